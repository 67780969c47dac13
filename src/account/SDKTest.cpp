/*
 * Wires three buttons to account requests and logs what comes back. start() has to run first,
 * because it creates the two listeners that LoginApply and OnLogin hand over as raw pointers, and
 * connects the clicks. A successful login writes its token into m_jwt, which FetchMe then sends.
 * Every request goes through keep(), so that onDestroy() can cancel what is still open before the
 * listeners are freed.
 */
#include "account/SDKTest.h"

#include <memory>

#include "account/LoggedText.h"
#include "account/SDKManager.h"
#include "engine/log/Log.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"

namespace kova::sdk {

namespace {

std::string shown(const OptionalText& text) {
    return LoggedText::of(text.value_or("(none)"));
}

/// Writes the outcome of a code request.
class ApplyLog : public ILoginApplyInterface {
public:
    void OnSuccess(std::string countryCode, std::string number) override {
        engine::Log::info("SDKTest LoginApply sent a code to " + LoggedText::of(countryCode) + " " +
                          LoggedText::maskedNumber(LoggedText::of(number)));
    }
    void OnFail(std::string messagel) override {
        engine::Log::warning("SDKTest LoginApply failed: " + LoggedText::of(messagel));
    }
};

/// Writes the outcome of a login and keeps its token for FetchMe.
class LoginLog : public ILoginInterface {
public:
    // Holds a reference to the component's m_jwt, so this listener must not outlive the component
    // that owns the string.
    explicit LoginLog(std::string& jwt) : m_jwt(jwt) {}
    void OnSuccess(LoginResult data) override {
        // A success without a token empties the stored one, whereas a failed login leaves the
        // token of an earlier login in place.
        m_jwt = data.JWT().value_or("");
        engine::Log::info("SDKTest OnLogin succeeded: user " + shown(data.User().Username()) +
                          " (" + shown(data.User().Id()) + ")");
    }
    void OnFail(std::string messagel) override {
        engine::Log::warning("SDKTest OnLogin failed: " + LoggedText::of(messagel));
    }

private:
    std::string& m_jwt;
};

}  // namespace

SDKTest::SDKTest() = default;

// The body runs before the members are destroyed, so the requests are cancelled while both
// listeners still exist. A second pass after an earlier onDestroy() finds an empty list and does
// nothing.
SDKTest::~SDKTest() {
    onDestroy();
}

void SDKTest::onDestroy() {
    for (const HttpUtil::Request request : m_requests) {
        SDKManager::Cancel(request);
    }
    m_requests.clear();
}

void SDKTest::keep(HttpUtil::Request request) {
    // Finished requests are pruned only when a new one is added, which keeps the list from growing
    // with each click.
    std::erase_if(m_requests, [](HttpUtil::Request kept) { return !HttpUtil::IsPending(kept); });
    m_requests.push_back(request);
}

void SDKTest::start() {
    m_applyLog = std::make_unique<ApplyLog>();
    m_loginLog = std::make_unique<LoginLog>(m_jwt);
    engine::SceneObject& self = sceneObject();
    if (engine::SceneObject* field = self.find("CodeInputField")) {
        m_codeInput = field->getComponent<engine::InputField>();
    }
    const std::pair<const char*, void (SDKTest::*)()> actions[] = {
        {"Btn_LoginApply", &SDKTest::LoginApply},
        {"Btn_OnLogin", &SDKTest::OnLogin},
        {"Btn_FetchMe", &SDKTest::FetchMe}};
    for (const auto& [path, action] : actions) {
        engine::SceneObject* object = self.find(path);
        engine::Button* button = object ? object->getComponent<engine::Button>() : nullptr;
        if (button == nullptr) {
            engine::Log::error(std::string("SDKTest: no button at ") + path);
            // A missing object and an object without a Button end up here alike; the remaining
            // buttons are still connected.
            continue;
        }
        // Copied by name: clang 14 cannot capture a structured binding.
        m_clicks.push_back(button->onClick().connect([this, run = action] { (this->*run)(); }));
    }
}

void SDKTest::LoginApply() {
    keep(SDKManager::LoginApply(kCountryCode, kTestNumber, m_applyLog.get()));
}

void SDKTest::OnLogin() {
    // Without an input field the login is still sent, with an empty code.
    const std::string code = m_codeInput ? m_codeInput->text() : std::string();
    keep(SDKManager::OnLogin(kCountryCode, kTestNumber, code, m_loginLog.get()));
}

void SDKTest::FetchMe() {
    if (m_jwt.empty()) {
        engine::Log::warning("SDKTest FetchMe: no login yet, sending without a token");
    }
    // The callback captures nothing, so unlike the login listeners it touches no member of the
    // component.
    keep(SDKManager::FetchMe(m_jwt, [](UserMeResult me) {
        engine::Log::info("SDKTest FetchMe: user " + shown(me.UserName()) + " (" + shown(me.Id()) +
                          "), name " + shown(me.Name()));
    }));
}

// The copy starts blank: token, open requests and click connections stay with the original, and
// the copy's own start() builds its set.
std::unique_ptr<engine::Component> SDKTest::clone() const {
    return std::make_unique<SDKTest>();
}

void SDKTest::registerType(engine::ComponentRegistry& registry) {
    registry.add(
        "SDKTest",
        [](const nlohmann::json&,
           engine::TemplateContext&) -> engine::Result<std::unique_ptr<engine::Component>> {
            return std::unique_ptr<engine::Component>(std::make_unique<SDKTest>());
        });
}

}  // namespace kova::sdk
