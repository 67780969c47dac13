#pragma once

#include <string>

#include "engine/base/Signal.h"
#include "engine/scene/Weak.h"
#include "ui/UIBase.h"

#include "audio/SoundVolumes.h"

namespace engine {
class Button;
class Slider;
class Text;
}  // namespace engine

/// The exit page: asks whether to leave. Continue hands the board back as it was; exit
/// quits the application. Continue holds the focus whenever the page opens, so a remote's
/// OK key keeps the player in the game. Two sliders set the music and the effects levels
/// (left and right on a remote), stored for the next start and heard at once.
class Page_Exit : public UIBase {
public:
    /// "bg/Btn_exit": quits.
    engine::Weak<engine::Button> Btn_exit;
    /// "bg/Btn_Continue": back to the board.
    engine::Weak<engine::Button> Btn_Continue;
    /// "bg/Sld_Music": the music level, 0 (off) to SoundVolumes::kFullLevel.
    engine::Weak<engine::Slider> Sld_Music;
    /// "bg/Sld_Sound": the effects level; a sliderfunc on it reports each change.
    engine::Weak<engine::Slider> Sld_Sound;
    /// "bg/Txt_MusicLevel" and "bg/Txt_SoundLevel": each level in words beside its slider.
    engine::Weak<engine::Text> Txt_MusicLevel;
    engine::Weak<engine::Text> Txt_SoundLevel;

    void OnAutoLoadedUIObj() override;
    const RequiredNodes& requiredNodes() const override;
    void OnLoadedUIObj() override;
    void refresh() override;
    /// Back continues the game, as the continue button does.
    void onBackKey() override { OnClickContinue(); }
    void OnAutoRelease() override;
    void OnRelease() override;

    /// Closes the page and hands the board back; the game goes on where it was.
    void OnClickContinue();
    /// Logs "退出" and quits the application.
    void OnClickExit();
    /// A slider moved: stores the level and applies it.
    void OnVolumeChanged(SoundVolumes::Channel channel, float value);

    /// What a level reads as beside its slider: "关" for off, else a percentage.
    static std::string levelText(int level);

protected:
    /// Continue gets the focus back whenever nothing holds it.
    void update() override;

private:
    void focusContinue();
    void showStoredLevels();
    void bindEffectsReport();

    engine::Connection m_continueClick;
    engine::Connection m_exitClick;
    engine::Connection m_musicChange;
    engine::Connection m_soundChange;
};
