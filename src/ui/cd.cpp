/*
 * Runs the countdown widget: start() finds the bar and the clock and begins at the full length,
 * then update() takes off each frame's time, redraws both and hands over to runOut() at zero.
 * isCooling decides whether time passes. The reset request lives in the current game state rather
 * than in the widget, so raising it needs no reference to a countdown.
 */
#include "ui/cd.h"

#include <cmath>
#include <cstdio>

#include "core/GameMain.h"
#include "core/GameState.h"
#include "core/LogManager.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/FieldReader.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/UIManager.h"

std::string cd::FormatTime(float seconds) {
    // Halves to the even neighbour, as the clock has always shown them.
    const double whole = std::nearbyint(static_cast<double>(seconds));
    // The last frame usually overshoots zero; a negative time shows as 00:00.
    const long long total = whole < 0 ? 0 : static_cast<long long>(whole);
    // Hours wrap at 24, and the wrapped value picks the format: 90000 seconds are 25 hours and
    // show as 01:00:00, while 86400 show as 00:00.
    const long long hours = (total / 3600) % 24;
    const long long minutes = (total / 60) % 60;
    const long long secs = total % 60;
    char buffer[32];
    if (hours > 0) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld:%02lld", hours, minutes, secs);
    } else if (minutes > 0) {
        std::snprintf(buffer, sizeof buffer, "%02lld:%02lld", minutes, secs);
    } else {
        std::snprintf(buffer, sizeof buffer, "00:%02lld", secs);
    }
    return buffer;
}

void cd::start() {
    if (!image) {
        if (engine::SceneObject* found = sceneObject().find(imagePath)) {
            image = found->getComponent<engine::Image>();
        }
    }
    if (!text) {
        if (engine::SceneObject* found = sceneObject().find(textPath)) {
            text = found->getComponent<engine::Text>();
        }
    }
    // A copy of a running countdown arrives with isCooling set and goes on from its copied time.
    if (isCooling) {
        return;
    }
    engine::Log::info("开始计时");
    timeCD = kLength;
    if (image) {
        image->setFillAmount(1);
    }
    show(true);
    if (text) {
        text->setText(FormatTime(timeCD));
    }
    isCooling = true;
    timeCount = timeCD;
}

void cd::update() {
    // Taken before the isCooling test, so a finished countdown gets its full time back too but
    // stays stopped.
    if (resettime()) {
        engine::Log::info("时间重置了");
        timeCount = kLength;
        timeCD = kLength;
        resettime() = false;
    }
    if (!isCooling) {
        return;
    }
    timeCount -= static_cast<float>(engine::clockOf(host()).deltaTime);
    if (image) {
        // The fraction left: 1800 of 7200 seconds fill a quarter of the bar. start() sets timeCD
        // before isCooling, so the divisor is not zero here.
        image->setFillAmount(timeCount / timeCD);
    }
    if (text) {
        text->setText(FormatTime(timeCount));
    }
    if (timeCount <= 0) {
        runOut();
    }
}

void cd::runOut() {
    // Cleared first, so that the next update() neither counts on nor comes back here.
    isCooling = false;
    // By name: the settings page sits in a folder above this widget.
    if (!UIManager::closeUIInRoot(std::string_view("Page_Setting"))) {
        LogManager::LogError("closeUI failed! ==Page_Setting== not found!");
    }
    GameMain::if_game_over() = false;
    show(false);
    // Emitted last: listeners find the game-over flag cleared and the widget hidden.
    m_runOut.emit();
}

void cd::show(bool visible) {
    if (image) {
        image->sceneObject().setActive(visible);
    }
    if (text) {
        text->sceneObject().setActive(visible);
    }
}

// The copy constructor takes over the original's references; the map exchanges them for the copy's
// own.
void cd::remapReferences(const engine::CloneMap& map) {
    image = map.remap(image);
    text = map.remap(text);
}

void cd::registerType(engine::ComponentRegistry& registry) {
    registry.add(
        "cd",
        [](const nlohmann::json& fields,
           engine::TemplateContext&) -> engine::Result<std::unique_ptr<engine::Component>> {
            auto countdown = std::make_unique<cd>();
            engine::FieldReader read(fields);
            read.text("image", [&](const std::string& path) { countdown->imagePath = path; });
            read.text("text", [&](const std::string& path) { countdown->textPath = path; });
            if (!read.ok()) {
                return read.asError();
            }
            return std::unique_ptr<engine::Component>(std::move(countdown));
        });
}

bool& cd::resettime() {
    return GameState::current().part<State>().resettime;
}
