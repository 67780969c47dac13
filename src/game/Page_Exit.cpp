#include "game/Page_Exit.h"

#include <cmath>

#include "audio/sliderfunc.h"
#include "core/GameConst.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/BoardHandover.h"
#include "game/RemoteFocus.h"
#include "ui/UIManager.h"

namespace {

/// What the page finds below its visual.
const RequiredNodes& pageNodes() {
    static const RequiredNodes nodes = RequiredNodes()
                                           .add<engine::Button>("bg/Btn_exit")
                                           .add<engine::Button>("bg/Btn_Continue")
                                           .add<engine::Slider>("bg/Sld_Music")
                                           .add<engine::Slider>("bg/Sld_Sound")
                                           .add<engine::Text>("bg/Txt_MusicLevel")
                                           .add<engine::Text>("bg/Txt_SoundLevel");
    return nodes;
}

}  // namespace

const RequiredNodes& Page_Exit::requiredNodes() const {
    return pageNodes();
}

void Page_Exit::OnAutoLoadedUIObj() {
    engine::SceneObject* visual = mUIShowObj.get();
    Btn_exit = pageNodes().control<engine::Button>(visual, "bg/Btn_exit");
    Btn_Continue = pageNodes().control<engine::Button>(visual, "bg/Btn_Continue");
    Sld_Music = pageNodes().control<engine::Slider>(visual, "bg/Sld_Music");
    Sld_Sound = pageNodes().control<engine::Slider>(visual, "bg/Sld_Sound");
    Txt_MusicLevel = pageNodes().control<engine::Text>(visual, "bg/Txt_MusicLevel");
    Txt_SoundLevel = pageNodes().control<engine::Text>(visual, "bg/Txt_SoundLevel");
    OnLoadedUIObj();
}

void Page_Exit::OnLoadedUIObj() {
    GameConst::Passed() = true;
    if (engine::Button* button = Btn_Continue.get()) {
        m_continueClick = button->onClick().connect([this] { OnClickContinue(); });
    }
    if (engine::Button* button = Btn_exit.get()) {
        m_exitClick = button->onClick().connect([this] { OnClickExit(); });
    }
    showStoredLevels();
    if (engine::Slider* slider = Sld_Music.get()) {
        m_musicChange = slider->onValueChanged().connect(
            [this](float value) { OnVolumeChanged(SoundVolumes::Channel::Music, value); });
    }
    if (engine::Slider* slider = Sld_Sound.get()) {
        m_soundChange = slider->onValueChanged().connect(
            [this](float value) { OnVolumeChanged(SoundVolumes::Channel::Effects, value); });
    }
    bindEffectsReport();
    // The template usually arrives at start-up with the page hidden; taking the focus then
    // would leave the remote's OK on a button nobody sees. Opening the page focuses it.
    if (sceneObject().activeInHierarchy()) {
        focusContinue();
    }
}

void Page_Exit::refresh() {
    GameConst::Passed() = true;
    if (bShowUILoaded()) {
        showStoredLevels();
        focusContinue();
    }
}

void Page_Exit::OnAutoRelease() {
    OnRelease();
    Btn_exit.reset();
    Btn_Continue.reset();
    Sld_Music.reset();
    Sld_Sound.reset();
    Txt_MusicLevel.reset();
    Txt_SoundLevel.reset();
}

void Page_Exit::OnRelease() {
    m_continueClick.disconnect();
    m_exitClick.disconnect();
    m_musicChange.disconnect();
    m_soundChange.disconnect();
}

void Page_Exit::OnClickContinue() {
    UIManager::closeUIInRoot<Page_Exit>();
    // Unlocked in a game, locked on the title screen (where an unlocked board would play the
    // hidden game under it) or when a page opened meanwhile covers the board.
    BoardHandover::settleAfterClick();
}

void Page_Exit::OnClickExit() {
    engine::Log::info("退出");
    if (engine::Host* host = this->host()) {
        host->quit();
    }
}

void Page_Exit::OnVolumeChanged(SoundVolumes::Channel channel, float value) {
    engine::Host* running = host();
    if (running == nullptr) {
        return;
    }
    const int level = static_cast<int>(std::lround(value));
    SoundVolumes::setLevel(running->settings(), channel, level);
    engine::Text* shown =
        channel == SoundVolumes::Channel::Music ? Txt_MusicLevel.get() : Txt_SoundLevel.get();
    if (shown != nullptr) {
        shown->setText(levelText(SoundVolumes::level(running->settings(), channel)));
    }
}

std::string Page_Exit::levelText(int level) {
    if (level <= 0) {
        return "关";
    }
    return std::to_string(level * 100 / SoundVolumes::kFullLevel) + "%";
}

void Page_Exit::showStoredLevels() {
    engine::Host* running = host();
    if (running == nullptr) {
        return;
    }
    const engine::SettingsStore& store = running->settings();
    // Without notifying: showing what is stored must not store it again or log a change.
    const auto show = [](engine::Slider* slider, engine::Text* text, int level) {
        if (slider != nullptr) {
            slider->setRange(0, static_cast<float>(SoundVolumes::kFullLevel));
            slider->setWholeNumbers(true);
            slider->setValueWithoutNotify(static_cast<float>(level));
        }
        if (text != nullptr) {
            text->setText(levelText(level));
        }
    };
    show(Sld_Music.get(), Txt_MusicLevel.get(),
         SoundVolumes::level(store, SoundVolumes::Channel::Music));
    show(Sld_Sound.get(), Txt_SoundLevel.get(),
         SoundVolumes::level(store, SoundVolumes::Channel::Effects));
}

void Page_Exit::bindEffectsReport() {
    // The effects slider carries the report of its value to the engine log: one listener per
    // loaded template, added here because the template's loader knows no game components.
    engine::Slider* slider = Sld_Sound.get();
    if (slider == nullptr) {
        return;
    }
    engine::SceneObject& control = slider->sceneObject();
    sliderfunc* report = control.getComponent<sliderfunc>();
    if (report != nullptr) {
        return;
    }
    report = &control.addComponent<sliderfunc>();
    report->slider = slider;
    report->SliderTest(0);
}

void Page_Exit::focusContinue() {
    RemoteFocus::give(Btn_Continue.get());
}

void Page_Exit::update() {
    RemoteFocus::keep(Btn_Continue.get());
}
