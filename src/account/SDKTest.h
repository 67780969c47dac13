#pragma once

#include <memory>
#include <string>
#include <vector>

#include "account/HttpUtil.h"
#include "account/ILoginApplyInterface.h"
#include "account/ILoginInterface.h"
#include "engine/base/Signal.h"
#include "engine/scene/Component.h"
#include "engine/scene/Weak.h"

namespace engine {
class ComponentRegistry;
class InputField;
}  // namespace engine

namespace kova::sdk {

/// Developer tool for trying the account service by hand: asks for a code for a fixed test
/// number, logs in with the code typed into its field, and fetches the profile with the token
/// of its last login. Outcomes go to the engine log, never the token. It sits on a developer
/// template of its own (children "CodeInputField", "Btn_LoginApply", "Btn_OnLogin",
/// "Btn_FetchMe"); the game never opens it.
class SDKTest : public engine::Component {
public:
    static constexpr const char* kCountryCode = "86";
    static constexpr const char* kTestNumber = "13800138000";

    /// Asks for an SMS code for the test number.
    void LoginApply();
    /// Logs in with the test number and the code in the field.
    void OnLogin();
    /// Fetches the profile with the token of the last login.
    void FetchMe();

    /// Lets templates name the component as "SDKTest".
    static void registerType(engine::ComponentRegistry& registry);

    std::unique_ptr<engine::Component> clone() const override;

    SDKTest();
    ~SDKTest() override;

protected:
    void start() override;
    /// Drops the requests not answered yet: their callbacks point here.
    void onDestroy() override;

private:
    /// Forgets the requests that have been answered.
    void keep(HttpUtil::Request request);

    engine::Weak<engine::InputField> m_codeInput;
    std::string m_jwt;
    std::vector<engine::Connection> m_clicks;
    /// The callbacks of the requests, alive as long as the component.
    std::unique_ptr<ILoginApplyInterface> m_applyLog;
    std::unique_ptr<ILoginInterface> m_loginLog;
    std::vector<HttpUtil::Request> m_requests;
};

}  // namespace kova::sdk
