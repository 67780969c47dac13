/*
 * Runs the registration panel: a phone number gets a code, the code gets a login token, and a
 * player whose account still needs it then chooses a name. The buttons start the requests, await()
 * remembers the one in flight, and the answers return through the callback members or the lambdas
 * of SetName(). tick() decides whether the code request button is live, from the request in flight
 * and the resend wait. The token stays in m_tempJWT until complete() stores it, and OnRegiestEvent
 * then tells the page. The client holds pointers to the callback members, so a running request
 * must be cancelled before the panel goes away.
 */
#include "settings/RegiestKova.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "account/LoggedText.h"
#include "account/SDKManager.h"
#include "engine/base/Utf8.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventDispatcher.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "settings/TokenVault.h"
#include "ui/UIManager.h"

namespace {

constexpr size_t kPhoneNumberLength = 11;

const char* const kWrongNumber = "请输入正确的手机号";
const char* const kWrongCode = "请输入正确的验证码";
const char* const kNoName = "请输入名字";
const char* const kTempName = "名字不能以 temp- 开头";

// A missing field reads as empty text, so the button handlers answer it as if the player had typed
// nothing.
std::string textOf(const engine::Weak<engine::InputField>& field) {
    return field ? field->text() : std::string();
}

engine::EventDispatcher* dispatcher() {
    engine::EventDispatcher* events = UIManager::eventSystem().get();
    return events != nullptr ? events : engine::EventDispatcher::of(ServiceSlots::host());
}

// Walks up from the object, which counts as inside itself; a null on either side gives false.
bool isInside(const engine::SceneObject* object, const engine::SceneObject* root) {
    for (; object != nullptr && root != nullptr; object = object->parent()) {
        if (object == root) {
            return true;
        }
    }
    return false;
}

}  // namespace

// ============================================================================================
// Callback adapters
// ============================================================================================

void Page_Setting::RegiestKova::LoginApplyCallback::OnSuccess(std::string countryCode,
                                                              std::string number) {
    if (OnSuccessEvent) {
        OnSuccessEvent(countryCode, number);
    }
}

void Page_Setting::RegiestKova::LoginApplyCallback::OnFail(std::string messagel) {
    if (OnFailEvent) {
        OnFailEvent(messagel);
    }
}

void Page_Setting::RegiestKova::LoginCallback::OnSuccess(kova::sdk::LoginResult data) {
    if (OnSuccessEvent) {
        OnSuccessEvent(data);
    }
}

void Page_Setting::RegiestKova::LoginCallback::OnFail(std::string messagel) {
    if (OnFailEvent) {
        OnFailEvent(messagel);
    }
}

// ============================================================================================
// Panel
// ============================================================================================

Page_Setting::RegiestKova::RegiestKova(engine::SceneObject& node) : m_Root(&node) {
    // The lookups from here on go through m_Root, which the initializer has already set. The panel
    // starts on the phone step: this group is shown and the name group hidden.
    RegionRoot = child("region");
    if (engine::SceneObject* region = RegionRoot.get()) {
        region->setActive(true);
    }
    numberInput = control<engine::InputField>("region/NumberInputField");
    regionBtn = control<engine::Button>("region/Button");
    m_regionConnection = wire(regionBtn, &RegiestKova::RegiestNumber);
    if (engine::InputField* field = numberInput.get()) {
        // Typing another number can free the request button at once, and typing the waiting number
        // again blocks it, without waiting for the next update of the page.
        m_numberEdited = field->onValueChanged().connect([this](const std::string&) { tick(); });
    }
    codeInput = control<engine::InputField>("region/CodeInputField");
    sendCodeBtn = control<engine::Button>("region/CodeButton");
    m_sendCodeConnection = wire(sendCodeBtn, &RegiestKova::SendCode);
    NameRoot = child("setname");
    nameInput = control<engine::InputField>("setname/NameInputField");
    nameBtn = control<engine::Button>("setname/NameBtn");
    m_nameConnection = wire(nameBtn, &RegiestKova::SetName);
    if (engine::SceneObject* name = NameRoot.get()) {
        name->setActive(false);
    }
    errTips = control<engine::Text>("codeError");
    // optional() looks this up without an error in the log, because showMessage() can do without
    // it.
    errDetail = optional<engine::Text>("codeDetail");
    sentNotice = node.find("codeSent");
    requestLabel = optional<engine::Text>("region/Button/Text");
    if (engine::SceneObject* notice = sentNotice.get()) {
        notice->setActive(false);
    }

    m_applyCallback.OnFailEvent = [this](const std::string& message) {
        m_phoneNumber.clear();
        showFailure(FailureNotice::Step::CodeRequest, message);
    };
    m_applyCallback.OnSuccessEvent = [this](const std::string&, const std::string& sentTo) {
        // Must be set before codeSent(), which copies it as the number the resend wait applies to.
        m_phoneNumber = sentTo;
        codeSent();
    };
    m_loginCallback.OnSuccessEvent = [this](const kova::sdk::LoginResult& record) {
        onLoggedIn(record);
    };
    m_loginCallback.OnFailEvent = [this](const std::string& message) {
        engine::Log::error(kova::sdk::LoggedText::of(message));
        showFailure(FailureNotice::Step::Login, message);
    };
}

Page_Setting::RegiestKova::~RegiestKova() {
    // The answer's callbacks point here.
    kova::sdk::SDKManager::Cancel(m_request);
}

engine::SceneObject* Page_Setting::RegiestKova::child(const std::string& path) const {
    engine::SceneObject* root = m_Root.get();
    engine::SceneObject* found = root != nullptr ? root->find(path) : nullptr;
    if (found == nullptr) {
        // A template without the child loses that control only; the rest of the panel works.
        engine::Log::error("Page_Setting: the registration panel has no \"" + path + "\"");
    }
    return found;
}

template <class T>
engine::Weak<T> Page_Setting::RegiestKova::optional(const std::string& path) const {
    engine::SceneObject* root = m_Root.get();
    engine::SceneObject* found = root != nullptr ? root->find(path) : nullptr;
    return found != nullptr ? found->getComponent<T>() : nullptr;
}

// Logs which of the two is missing, the child or its component, and gives an empty handle in both
// cases, so the handles have to be tested before use.
template <class T>
engine::Weak<T> Page_Setting::RegiestKova::control(const std::string& path) const {
    engine::SceneObject* object = child(path);
    if (object == nullptr) {
        return {};
    }
    T* found = object->getComponent<T>();
    if (found == nullptr) {
        engine::Log::error("Page_Setting: \"" + path + "\" of the registration panel lacks its " +
                           "control");
    }
    return found;
}

// Lets the three buttons share one piece of connection code through a member function pointer. A
// missing button yields an empty connection, and the rest of the panel still gets wired.
engine::Connection Page_Setting::RegiestKova::wire(const engine::Weak<engine::Button>& button,
                                                   void (RegiestKova::*handler)()) {
    if (!button) {
        return {};
    }
    return button->onClick().connect([this, handler] { (this->*handler)(); });
}

// Goes back from the name step to the phone step; the typed text, the message and the resend wait
// stay as they are.
void Page_Setting::RegiestKova::ReOpen() {
    if (engine::SceneObject* region = RegionRoot.get()) {
        region->setActive(true);
    }
    if (engine::SceneObject* name = NameRoot.get()) {
        name->setActive(false);
    }
}

void Page_Setting::RegiestKova::ShowSetName() {
    engine::EventDispatcher* events = dispatcher();
    engine::SceneObject* focused = events != nullptr ? events->selected() : nullptr;
    const bool phoneGroupHadFocus = isInside(focused, RegionRoot.get());
    if (engine::SceneObject* region = RegionRoot.get()) {
        region->setActive(false);
    }
    if (engine::SceneObject* name = NameRoot.get()) {
        name->setActive(true);
    }
    // A remote's focus sat on a control that is hidden now: it moves on to the name field.
    if (events != nullptr && phoneGroupHadFocus) {
        // firstControl() picks by which group is active, so it is asked after the switch and gives
        // the name field.
        events->setSelected(firstControl());
    }
}

engine::SceneObject* Page_Setting::RegiestKova::firstControl() const {
    const bool nameStep = NameRoot && NameRoot->activeSelf();
    const engine::Weak<engine::InputField>& field = nameStep ? nameInput : numberInput;
    return field ? &field->sceneObject() : nullptr;
}

void Page_Setting::RegiestKova::showError(const std::string& message) {
    showMessage(message, "");
}

// Takes down the notice of a sent code as well, so that a new message replaces it. codeSent()
// depends on this order: it clears the message first and raises the notice afterwards.
void Page_Setting::RegiestKova::showMessage(const std::string& lead, const std::string& detail) {
    if (engine::SceneObject* notice = sentNotice.get()) {
        notice->setActive(false);
    }
    engine::Text* small = errDetail.get();
    if (engine::Text* line = errTips.get()) {
        // A panel without the detail line keeps the detail below the lead in its one line.
        line->setText(small != nullptr || detail.empty() ? lead : lead + "\n" + detail);
    }
    if (small != nullptr) {
        small->setText(detail);
    }
}

void Page_Setting::RegiestKova::codeSent() {
    clearMessage();
    if (engine::SceneObject* notice = sentNotice.get()) {
        notice->setActive(true);
    }
    m_everSent = true;
    m_waitNumber = m_phoneNumber;
    m_resendAt = now() + kResendSeconds;
    tick();
}

double Page_Setting::RegiestKova::now() {
    return engine::clockOf(ServiceSlots::host()).realTime;
}

// The wait holds only while the field shows the number that the last code went to; another number
// gives 0, and typing the first one again brings back what is left of the wait. Seconds are
// rounded up: 12.3 left show as 13 and 0.4 as 1, so the button does not come back early.
int Page_Setting::RegiestKova::resendWait() const {
    if (m_waitNumber.empty() || textOf(numberInput) != m_waitNumber) {
        return 0;
    }
    const double left = m_resendAt - now();
    return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

void Page_Setting::RegiestKova::tick() {
    const int wait = resendWait();
    // Until a first code has gone out, the label keeps the wording of its template.
    if (engine::Text* label = requestLabel.get(); label != nullptr && m_everSent) {
        const std::string words =
            wait > 0 ? std::to_string(wait) + "秒后重发" : std::string("重新发送");
        if (label->text() != words) {
            label->setText(words);
        }
    }
    if (engine::Button* request = regionBtn.get()) {
        const bool live = wait == 0 && !waiting();
        if (request->isInteractable() != live) {
            request->setInteractable(live);
        }
    }
}

// What the line said is about a step the player has got through.
void Page_Setting::RegiestKova::clearMessage() {
    showError("");
}

void Page_Setting::RegiestKova::showFailure(FailureNotice::Step step, const std::string& failure) {
    showMessage(FailureNotice::lead(step, failure), FailureNotice::detail(failure));
}

// ============================================================================================
// Requests
// ============================================================================================

bool Page_Setting::RegiestKova::waiting() const {
    return kova::sdk::HttpUtil::IsPending(m_request);
}

void Page_Setting::RegiestKova::await(kova::sdk::HttpUtil::Request request) {
    // Stored first, so that waiting() and the destructor refer to this request. The buttons are
    // disabled only when WhenAnswered() returns true, since answered() is what enables them again.
    m_request = request;
    if (kova::sdk::HttpUtil::WhenAnswered(request, [this] { answered(); })) {
        setButtonsLive(false);
    }
}

void Page_Setting::RegiestKova::answered() {
    // Cleared before the buttons are set: setButtonsLive() ends in tick(), which keeps the code
    // request button off while waiting() is true.
    m_request = 0;
    setButtonsLive(true);
}

void Page_Setting::RegiestKova::setButtonsLive(bool live) {
    for (const engine::Weak<engine::Button>* button : {&sendCodeBtn, &nameBtn}) {
        if (engine::Button* control = button->get()) {
            control->setInteractable(live);
        }
    }
    // The code request also waits out the resend time.
    tick();
}

// ============================================================================================
// Buttons
// ============================================================================================

void Page_Setting::RegiestKova::RegiestNumber() {
    // Tests again what tick() tests for the button, because a click can come between two ticks,
    // when the button's state is out of date.
    if (waiting() || resendWait() > 0) {
        return;  // one request at a time: the answer to the last one decides the next step
    }
    const std::string number = textOf(numberInput);
    // Counted in characters rather than bytes; ten digits are turned down here and no request is
    // sent.
    if (number.empty() || engine::utf8::length(number) != kPhoneNumberLength) {
        showError(kWrongNumber);
        return;
    }
    await(kova::sdk::SDKManager::LoginApply(kCountryCode, number, &m_applyCallback));
}

void Page_Setting::RegiestKova::SendCode() {
    if (waiting()) {
        return;
    }
    const std::string code = textOf(codeInput);
    if (code.empty()) {
        showError(kWrongCode);
        return;
    }
    // The number is the one the last code went to, not what the field shows now.
    await(kova::sdk::SDKManager::OnLogin(kCountryCode, m_phoneNumber, code, &m_loginCallback));
}

void Page_Setting::RegiestKova::onLoggedIn(const kova::sdk::LoginResult& record) {
    engine::Log::info("Login App Success " + record.ToString());
    const std::string token = record.JWT().value_or("");
    // Without a token nothing could be stored, and a "registered" player would hold nothing:
    // the login is refused, and the client shows its answer as the failure.
    if (token.empty()) {
        throw std::runtime_error("the login answer carries no token");
    }
    // Kept in memory for SetupAccount() and complete(). When a name is still needed, the vault
    // gets the token only after that step, so a player who leaves before it finds the registration
    // panel again.
    m_tempJWT = token;
    // The login ends the resend wait: resendWait() gives 0 for an empty number.
    m_waitNumber.clear();
    clearMessage();
    if (!kova::sdk::SDKManager::CheckUserIsOkByLoginData(record)) {
        ShowSetName();
        return;
    }
    complete();
}

void Page_Setting::RegiestKova::SetName() {
    if (waiting()) {
        return;
    }
    const std::string name = textOf(nameInput);
    if (name.empty()) {
        showError(kNoName);
        return;
    }
    if (!kova::sdk::SDKManager::CheckUserNameLegitimate(name)) {
        showError(kTempName);
        return;
    }
    // Serves both ways the request can fail: as the failure callback given to SetupAccount(), and
    // for an HttpError thrown while the request is being started. If SetupAccount() throws,
    // await() has not run, so the buttons were not disabled and the player can try again at once.
    const auto unsent = [this](const kova::sdk::HttpError& failure) {
        engine::Log::error(kova::sdk::LoggedText::of(failure.what()));
        showFailure(FailureNotice::Step::SetName, failure.what());
    };
    try {
        // The one name is both the display name and the user name.
        await(kova::sdk::SDKManager::SetupAccount(
            name, name, m_tempJWT,
            [this](const kova::sdk::UserMeResult&) {
                clearMessage();
                complete();
            },
            unsent));
    } catch (const kova::sdk::HttpError& failure) {
        unsent(failure);
    }
}

// Both paths end here: from onLoggedIn() when the account passes its test, and from SetName() once
// the name is accepted. The event is raised only after the token is stored, because the page picks
// its panel by the stored token and would otherwise show the registration again when next opened.
void Page_Setting::RegiestKova::complete() {
    if (!TokenVault::Store(kTokenKey, m_tempJWT)) {
        return;  // the vault has said why; the panel stays where it is
    }
    if (OnRegiestEvent) {
        OnRegiestEvent();
    }
}
