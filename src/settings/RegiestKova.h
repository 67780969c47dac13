#pragma once

#include <functional>
#include <string>

#include "account/HttpUtil.h"
#include "account/ILoginApplyInterface.h"
#include "account/ILoginInterface.h"
#include "account/LoginResult.h"
#include "engine/base/Signal.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Weak.h"
#include "settings/FailureNotice.h"
#include "settings/Page_Setting.h"

namespace engine {
class Button;
class InputField;
class Text;
}  // namespace engine

/// The phone registration on the settings page: a phone group (number, code request, code,
/// login) and a name group (name, set name), with one message line. It asks the account
/// service for an SMS code, logs in with it, lets a player whose account still has a
/// "temp-" name choose one, and then keeps the service's token, sealed, and tells its owner.
/// A request's answer arrives on a later frame; until then the page goes on and the panel's
/// buttons send nothing.
class Page_Setting::RegiestKova {
public:
    /// The country code of every request.
    static constexpr const char* kCountryCode = "86";

    /// Turns the SMS-code request's callback interface into two plain callbacks.
    class LoginApplyCallback : public kova::sdk::ILoginApplyInterface {
    public:
        std::function<void(const std::string&, const std::string&)> OnSuccessEvent;
        std::function<void(const std::string&)> OnFailEvent;

        void OnSuccess(std::string countryCode, std::string number) override;
        void OnFail(std::string messagel) override;
    };

    /// Turns the login's callback interface into two plain callbacks.
    class LoginCallback : public kova::sdk::ILoginInterface {
    public:
        std::function<void(const kova::sdk::LoginResult&)> OnSuccessEvent;
        std::function<void(const std::string&)> OnFailEvent;

        void OnSuccess(kova::sdk::LoginResult data) override;
        void OnFail(std::string messagel) override;
    };

    /// Takes the panel's widgets below `node` and wires its buttons; the phone step shows.
    explicit RegiestKova(engine::SceneObject& node);
    RegiestKova(const RegiestKova&) = delete;
    RegiestKova& operator=(const RegiestKova&) = delete;
    ~RegiestKova();

    /// Called once the registration is complete (the token is stored).
    std::function<void()> OnRegiestEvent;

    /// The panel itself.
    engine::SceneObject* Root() const { return m_Root.get(); }
    /// Back to the phone step.
    void ReOpen();
    /// The control the remote's focus starts on in the step shown now.
    engine::SceneObject* firstControl() const;

    /// The number of the last successful code request; empty before and after a failed one.
    const std::string& phoneNumber() const { return m_phoneNumber; }
    /// The token of the last successful login; empty before.
    const std::string& tempJWT() const { return m_tempJWT; }

    /// Seconds a player waits after a code was sent before another can be asked for.
    static constexpr int kResendSeconds = 60;
    /// Seconds left until another code can be asked for the number in the field; 0 when one
    /// can be. A corrected number can ask at once, and a login ends the wait: its code has
    /// done its job.
    int resendWait() const;
    /// Brings the code-request button up to date with the wait; the page calls it each frame.
    void tick();

private:
    void RegiestNumber();
    void SendCode();
    void SetName();
    void ShowSetName();
    void onLoggedIn(const kova::sdk::LoginResult& record);
    void complete();
    void showError(const std::string& message);
    /// The message line with its smaller detail line below; the "code sent" notice goes.
    void showMessage(const std::string& lead, const std::string& detail);
    void codeSent();
    /// Seconds on the real clock, which keeps going while the page is closed.
    static double now();
    /// Empties the message line once a step has succeeded.
    void clearMessage();
    /// Shows and logs a failure of the service for the player.
    void showFailure(FailureNotice::Step step, const std::string& failure);
    /// Whether a request of the panel waits for its answer.
    bool waiting() const;
    /// Keeps the request until it is answered; the panel's buttons send nothing meanwhile.
    void await(kova::sdk::HttpUtil::Request request);
    /// The answer has been delivered: the buttons send again.
    void answered();
    void setButtonsLive(bool live);
    engine::SceneObject* child(const std::string& path) const;
    template <class T>
    engine::Weak<T> control(const std::string& path) const;
    /// The control at `path` when the panel has it; nothing is said when it has not.
    template <class T>
    engine::Weak<T> optional(const std::string& path) const;
    engine::Connection wire(const engine::Weak<engine::Button>& button,
                            void (RegiestKova::*handler)());

    std::string m_phoneNumber;
    std::string m_tempJWT;
    engine::Weak<engine::SceneObject> m_Root;
    engine::Weak<engine::SceneObject> RegionRoot;
    engine::Weak<engine::InputField> numberInput;
    engine::Weak<engine::Button> regionBtn;
    engine::Weak<engine::InputField> codeInput;
    engine::Weak<engine::Button> sendCodeBtn;
    engine::Weak<engine::SceneObject> NameRoot;
    engine::Weak<engine::InputField> nameInput;
    engine::Weak<engine::Button> nameBtn;
    engine::Weak<engine::Text> errTips;
    /// Optional parts of the panel: the detail line below the message, the "code sent"
    /// notice, and the code-request button's label, which carries the wait.
    engine::Weak<engine::Text> errDetail;
    engine::Weak<engine::SceneObject> sentNotice;
    engine::Weak<engine::Text> requestLabel;
    /// When another code can be asked for (real clock), for which number, and whether one
    /// was ever sent.
    double m_resendAt = 0;
    std::string m_waitNumber;
    bool m_everSent = false;
    engine::Connection m_regionConnection;
    engine::Connection m_sendCodeConnection;
    engine::Connection m_nameConnection;
    /// A corrected number may ask for its code at once.
    engine::Connection m_numberEdited;
    /// The callbacks of the code request and the login: they must outlive the request.
    LoginApplyCallback m_applyCallback;
    LoginCallback m_loginCallback;
    /// The request that waits for its answer, or 0.
    kova::sdk::HttpUtil::Request m_request = 0;
};
