#pragma once

#include <string>

namespace engine {
class Text;
}

/// A frame-rate meter that its owner drives: Init once, Update every frame, OnGUI to draw.
/// It samples the frames counted over each interval of real time (not scaled or paused).
class FPS {
public:
    /// Seconds of real time between two samples.
    float _UpdateInterval = 0.1f;
    /// Real time of the last sample.
    float _LastInterval = 0;
    /// Frames since the last sample.
    int _Frames = 0;
    /// The last measured rate.
    float _FPS = 0;

    /// Starts counting from now.
    void Init();
    /// Counts a frame and takes a sample once the interval has passed.
    void Update();
    /// Shows the last rate in `label`.
    void OnGUI(engine::Text& label) const;

    /// The rate in its default text form: the shortest text that reads back as the same number.
    static std::string rateText(float rate);

private:
    static float realTimeNow();
};
