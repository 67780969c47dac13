#include "ui/FPS.h"

#include <charconv>

#include "engine/app/App.h"
#include "engine/ui/Text.h"

float FPS::realTimeNow() {
    const engine::App* app = engine::App::current();
    return app == nullptr ? 0.0f : static_cast<float>(app->clock().realTime);
}

void FPS::Init() {
    _LastInterval = realTimeNow();
    _Frames = 0;
}

void FPS::Update() {
    ++_Frames;
    const float now = realTimeNow();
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
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, rate);
    return std::string(buffer, written.ptr);
}
