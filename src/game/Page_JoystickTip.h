#pragma once

#include "engine/scene/Weak.h"
#include "ui/UIBase.h"

namespace engine {
class Image;
}

/// The tip page. It is registered first at start-up and never opened: once its template has
/// loaded, its picture (how to play, by finger and by remote) shows while its image fades in
/// and out over half a second each, and then it opens the game page for the first time and
/// records that the first run has passed ("isFirst").
class Page_JoystickTip : public UIBase {
public:
    /// Fade time of each of the two fades, in seconds of game time.
    static constexpr float kFadeSeconds = 0.5f;

    /// "Img_Tips": the picture that fades.
    engine::Weak<engine::Image> Img_Tips;

    void OnAutoLoadedUIObj() override;
    void OnLoadedUIObj() override;
    void refresh() override {}
    void OnAutoRelease() override;
    void OnRelease() override {}

private:
    /// Puts the picture on screen while the page stays hidden, or takes it back.
    void showPicture(bool shown);
    void fadeOut();
    void onFadedOut();
};
