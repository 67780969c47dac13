/*
 * Measures the frame rate as frames counted divided by the real time they took, and prints it into
 * a text.
 */
#include "ui/FPS.h"

#include <charconv>

#include "engine/scene/Host.h"
#include "engine/ui/Text.h"
#include "core/ServiceSlots.h"

float FPS::realTimeNow() {
    return static_cast<float>(engine::clockOf(ServiceSlots::host()).realTime);
}

void FPS::Init() {
    _LastInterval = realTimeNow();
    _Frames = 0;
}

void FPS::Update() {
    ++_Frames;
    const float now = realTimeNow();
    // Divides by the time that really passed, not by the nominal interval: 6 frames in 0.12 s give
    // 50.
    if (now > _LastInterval + _UpdateInterval) {
        _FPS = static_cast<float>(_Frames) / (now - _LastInterval);
        _Frames = 0;
        _LastInterval = now;
    }
}

void FPS::OnGUI(engine::Text& label) const {
    label.setText(rateText(_FPS));
}

std::string FPS::rateText(float rate) {
    // The shortest form of a float fits easily in 32 characters.
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, rate);
    return std::string(buffer, written.ptr);
}
