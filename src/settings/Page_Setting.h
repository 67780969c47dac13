#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Signal.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "ui/UIBase.h"

namespace engine {
class Button;
}
class cd;

/// The settings page. It covers the board and shows one of two panels: the phone
/// registration while no account token is stored, the skin list once one is. A skin entry
/// only marks its skin; leaving through the exit button applies the marked skin.
class Page_Setting : public UIBase {
public:
    class RegiestKova;

    /// The stored account token whose presence picks the panel.
    static constexpr const char* kTokenKey = "kovaJWT";

    Page_Setting();
    ~Page_Setting() override;

    /// The skin list ("bg/Scroll View").
    engine::Weak<engine::SceneObject> sc;
    /// The registration flow on "bg/Login".
    std::unique_ptr<RegiestKova> regiestKova;
    /// The exit button ("bg/Btn_exit").
    engine::Weak<engine::Button> Btn_exit;
    /// The skin marked in the list.
    std::string selectSkin;
    /// Each skin entry's selection marker, by skin name.
    std::map<std::string, engine::Weak<engine::SceneObject>> selectDic;

    void OnAutoLoadedUIObj() override;
    const RequiredNodes& requiredNodes() const override;
    void OnLoadedUIObj() override;
    void refresh() override;
    /// Back leaves the page, as its exit button does.
    void onBackKey() override { OnClickExit(); }
    void OnAutoRelease() override;
    void OnRelease() override;

    /// Applies a changed skin, gives the board its input back and closes the page.
    void OnClickExit();
    /// Marks the skin `name` in the list; the skin itself changes only on exit.
    void UpdateSkin(const std::string& name);
    /// Kept for the page's button vocabulary; does nothing.
    void OnClickContinue() {}

protected:
    /// Keeps the code-request button's resend wait up to date.
    void update() override;

private:
    void buildSkinList(engine::SceneObject& content);
    void loadSamples(engine::SceneObject& entry);
    void offerOnlyIfUsable(engine::SceneObject& entry);
    /// Takes a skin that cannot be used out of the list.
    void withdraw(engine::SceneObject& entry);
    /// Shows the skin list when a token is stored, the registration panel otherwise.
    void showPanelForToken();
    void showSkinList();
    /// Gives the remote's focus to the control a player starts on: the marked skin in the
    /// list, the first field of the registration step shown.
    void focusFirstControl();
    /// The skin entry whose marker shows, or the first entry.
    engine::SceneObject* markedEntry() const;
    /// The page's countdown, if its template has one.
    cd* findCountdown() const;

    engine::Connection m_exitConnection;
    engine::Connection m_runOutConnection;
    std::vector<engine::Connection> m_entryConnections;
    /// The first skin entry, where the remote's focus starts on the skin list.
    engine::Weak<engine::SceneObject> m_firstEntry;
};
