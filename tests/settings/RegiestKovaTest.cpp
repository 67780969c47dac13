// The phone registration on the settings page, against the local account service over TLS:
// input checks, the code request, the login, the name step, and the token kept sealed.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "engine/store/SecretBox.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "settings/RegistrationWorld.h"
#include "settings/TokenVault.h"

namespace {

// Plays the registration against a running service and checks three sides of it: what the player
// sees, which requests went out, and what was stored or logged. The steps go from the code request
// to the login, then to a name for a user who still has a temp- one, after which the token is
// sealed and stored and the skin list shows. The flow carries the accepted number and the unsealed
// token from one step to the next. setFault replaces the answer of one path, and nullopt lifts it.
// Cases that share a page delete the token and call ReOpen to begin again.
constexpr const char* kVerify = "/v1/phone/verify";
constexpr const char* kLogin = "/v1/auth/phone/callback";
constexpr const char* kSetup = "/v1/user/setup";

using RegiestKovaTest = RegistrationWorld;

TEST_F(RegiestKovaTest, AWrongInputShowsItsMessageAndSendsNothing) {
    struct Case {
        const char* name;
        const char* number;
        const char* code;
        const char* button;
        const char* message;
        // The path the pressed button would use if the input were accepted; no request may have
        // arrived there.
        const char* path;
    };
    const Case cases[] = {
        {"number of 10", "1380013800", "", "region/Button", "请输入正确的手机号", kVerify},
        {"number of 12", "138001380001", "", "region/Button", "请输入正确的手机号", kVerify},
        {"no number", "", "", "region/Button", "请输入正确的手机号", kVerify},
        {"no code", kNumber, "", "region/CodeButton", "请输入正确的验证码", kLogin},
    };
    // The template's own limits would cut a 12-digit number; the panel must still check it.
    object("bg/Login/region/NumberInputField")
        ->getComponent<engine::InputField>()
        ->setCharacterLimit(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both fields are written in each case, empty ones too, so no text from the case before
        // can take part.
        fill("region/NumberInputField", c.number);
        fill("region/CodeInputField", c.code);
        clickAndWait(std::string("bg/Login/") + c.button);
        EXPECT_EQ(message(), c.message);
        EXPECT_FALSE(service.lastRequest(c.path).has_value()) << "a request went out";
    }
}

TEST_F(RegiestKovaTest, ElevenCharactersOfAnyKindAreSentAndTheRefusalIsShown) {
    auto* field = object("bg/Login/region/NumberInputField")->getComponent<engine::InputField>();
    field->setContentType(engine::InputField::ContentType::Standard);
    // Eleven letters pass the panel's check, which goes by length. The field must first take the
    // Standard content type, as a number field could refuse letters.
    fill("region/NumberInputField", "abcdefghijk");
    clickAndWait("bg/Login/region/Button");
    ASSERT_TRUE(service.lastRequest(kVerify).has_value());
    EXPECT_NE(service.lastRequest(kVerify)->target.find("number=abcdefghijk"), std::string::npos);
    EXPECT_FALSE(message().empty()) << "the service's refusal is shown";
    // The flow takes over a number after the service has accepted it, so a refused one leaves it
    // empty.
    EXPECT_EQ(flow().phoneNumber(), "");
}

TEST_F(RegiestKovaTest, ASuccessfulCodeRequestClearsTheMessageAndAFailedOneForgetsTheNumber) {
    // Puts a message on the line first; without it, the empty line after the successful request
    // would prove nothing.
    fill("region/NumberInputField", "123");
    clickAndWait("bg/Login/region/Button");
    ASSERT_EQ(message(), "请输入正确的手机号");

    fill("region/NumberInputField", kNumber);
    clickAndWait("bg/Login/region/Button");
    EXPECT_FALSE(printedCode(kNumber).empty()) << "the service sent no code";
    EXPECT_EQ(message(), "") << "the number's message is out of date once a code is sent";
    // The flow keeps the number the code was sent to. The login sends this number, so it has to
    // match the code.
    EXPECT_EQ(flow().phoneNumber(), kNumber);
    EXPECT_TRUE(shown("bg/Login/region"));

    // Another number: the one the code went to waits before it can ask again.
    fill("region/NumberInputField", "13900139000");
    app->frames(1);  // a player's typing takes frames; the button hears of the number on one
    service.setFault(kVerify, account_service::Fault{500, "busy", "text/plain"});
    clickAndWait("bg/Login/region/Button");
    // Even the number accepted earlier is forgotten, so a login after this failure cannot go out
    // with it.
    EXPECT_EQ(flow().phoneNumber(), "");
    // Tells the service's failure from the panel's own length check, which would also leave a
    // message.
    EXPECT_NE(message(), "请输入正确的手机号") << "the failure is shown";
    EXPECT_FALSE(message().empty());
}

TEST_F(RegiestKovaTest, LoggingInWithoutACodeRequestSendsAnEmptyNumberAndShowsTheRefusal) {
    fill("region/CodeInputField", "123456");
    clickAndWait("bg/Login/region/CodeButton");
    const auto sent = service.lastRequest(kLogin);
    ASSERT_TRUE(sent.has_value());
    // The ampersands on both sides pin the value as empty; "number=" alone would match a filled
    // one too.
    EXPECT_NE(sent->target.find("&number=&"), std::string::npos) << sent->target;
    // The player reads what failed in Chinese, with the client's failure text beside it; the
    // log keeps the whole failure text as an error.
    EXPECT_TRUE(message().starts_with("登录失败：")) << message();
    EXPECT_NE(message().find("the server answered"), std::string::npos) << message();
    bool logged = false;
    for (const auto& line : log.lines()) {
        // "status 4" takes in the whole range of 4xx answers. The first 30 characters end inside
        // the word "status", so the link between log and message rests on the wording, and a
        // message shortened after that point still matches.
        logged |= line.level == engine::LogLevel::Error &&
                  line.text.starts_with("the server answered with status 4") &&
                  message().find(line.text.substr(0, 30)) != std::string::npos;
    }
    EXPECT_TRUE(logged) << "a failed login is logged as an error: " << message() << " / "
                        << log.texts().back();
    EXPECT_EQ(storedToken(), "<none>");
}

// A login answer the flow cannot complete with is a failed login: its text is shown and
// nothing is stored.
TEST_F(RegiestKovaTest, ALoginAnswerWithoutUserNameOrTokenCountsAsFailed) {
    struct Case {
        const char* name;
        const char* body;
    };
    const Case cases[] = {
        {"no user name", R"({"jwt": "kv1.abc", "user": {"id": "u1"}})"},
        {"no token", R"({"user": {"id": "u1", "username": "Mei"}})"},
        {"numeric token", R"({"jwt": 12345, "user": {"id": "u1", "username": "Mei"}})"},
        {"boolean token", R"({"jwt": true, "user": {"id": "u1", "username": "Mei"}})"},
        {"plain text", "service down for maintenance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fault sits on the login path alone, so the code request is answered as usual. The
        // fixed login answer comes whatever the code is, which is why "123456" will do.
        service.setFault(kLogin, account_service::Fault{200, c.body, "application/json"});
        fill("region/NumberInputField", kNumber);
        clickAndWait("bg/Login/region/Button");
        fill("region/CodeInputField", "123456");
        clickAndWait("bg/Login/region/CodeButton");
        EXPECT_FALSE(message().empty());
        // The page stays on the phone step, where the player can try again.
        EXPECT_TRUE(shown("bg/Login/region"));
        EXPECT_FALSE(shown("bg/Login/setname"));
        EXPECT_EQ(storedToken(), "<none>");
    }
}

// A message on the line is about a step the player has since got through: a later step
// that succeeds clears it (the code request's own case is the test above).
class MessageLineTest : public RegiestKovaTest {
protected:
    // Each value fails at another place: NoCode at the panel's check of the code, RefusedLogin at
    // the service, NoName at the panel's check of the name.
    enum class FirstAttempt { NoCode, RefusedLogin, NoName };

    /// Leaves a message on the line, with the step that then succeeds ready to be pressed.
    void failFirst(FirstAttempt attempt) {
        // The name field belongs to the step after the login, so this attempt logs in first. It
        // ends with a valid name filled in but not sent.
        if (attempt == FirstAttempt::NoName) {
            logIn();
            fill("setname/NameInputField", "");
            clickAndWait("bg/Login/setname/NameBtn");
            fill("setname/NameInputField", "Mei");
            return;
        }
        fill("region/NumberInputField", kNumber);
        clickAndWait("bg/Login/region/Button");
        if (attempt == FirstAttempt::NoCode) {
            fill("region/CodeInputField", "");
            clickAndWait("bg/Login/region/CodeButton");
        } else {
            fill("region/CodeInputField", printedCode(kNumber));
            // Set after the code has been requested, so that the login alone fails, and lifted
            // right after the click so that the caller's next press gets a real answer.
            service.setFault(kLogin, account_service::Fault{500, "busy", "text/plain"});
            clickAndWait("bg/Login/region/CodeButton");
            service.setFault(kLogin, std::nullopt);
        }
        // Leaves the real code in the field without pressing the button; that press is the success
        // the test is about.
        fill("region/CodeInputField", printedCode(kNumber));
    }
};

TEST_F(MessageLineTest, AStepThatSucceedsClearsTheMessageOfAnEarlierOne) {
    struct Case {
        const char* name;
        FirstAttempt attempt;
        /// The message the first attempt leaves; empty for the service's refusal.
        std::string message;
    };
    // The set-up case stands last. It gives the number a chosen name at the service, and a login
    // after that would skip the name step the two login cases wait for.
    const Case cases[] = {
        {"a login after no code", FirstAttempt::NoCode, "请输入正确的验证码"},
        {"a login after a refused one", FirstAttempt::RefusedLogin, ""},
        {"a set-up after no name", FirstAttempt::NoName, "请输入名字"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The token goes before the page opens again, as the opening chooses the panel by it.
        // ReOpen is needed as well, because the name step outlives closing the page.
        settings().deleteKey(Page_Setting::kTokenKey);
        UIManager::closeUIInRoot<Page_Setting>();
        UIManager::openUI<Page_Setting>();
        flow().ReOpen();
        failFirst(c.attempt);
        if (!c.message.empty()) {
            ASSERT_EQ(message(), c.message);
        } else {
            ASSERT_FALSE(message().empty()) << "the refusal is shown";
        }
        // The button to press depends on the step failFirst stopped at. Each branch also asserts
        // that the step went through, so the empty message below cannot come from a press that did
        // nothing.
        if (c.attempt == FirstAttempt::NoName) {
            clickAndWait("bg/Login/setname/NameBtn");
            ASSERT_TRUE(settings().hasKey(Page_Setting::kTokenKey)) << "the set-up failed";
        } else {
            clickAndWait("bg/Login/region/CodeButton");
            ASSERT_TRUE(shown("bg/Login/setname")) << "the login failed";
        }
        EXPECT_EQ(message(), "");
    }
}

TEST_F(RegiestKovaTest, ATempUserChoosesANameAndLandsOnTheSkinListWithTheTokenSealed) {
    int completed = 0;
    auto showList = flow().OnRegiestEvent;
    // Wraps the page's own handler to count completions. It must still call the old one, which is
    // what brings up the skin list.
    flow().OnRegiestEvent = [&] {
        ++completed;
        showList();
    };
    logIn();
    EXPECT_TRUE(log.contains("Login App Success kova.sdk.LoginResult"));
    EXPECT_FALSE(shown("bg/Login/region"));
    EXPECT_TRUE(shown("bg/Login/setname"));
    EXPECT_EQ(storedToken(), "<none>") << "a temp- user is not registered yet";
    // Copied now, while the flow still holds it in the clear, to compare with the stored and
    // logged text at the end.
    const std::string token = flow().tempJWT();
    ASSERT_FALSE(token.empty());

    struct Case {
        const char* name;
        const char* message;
    };
    const Case refused[] = {{"", "请输入名字"}, {"temp-mei", "名字不能以 temp- 开头"}};
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        fill("setname/NameInputField", c.name);
        clickAndWait("bg/Login/setname/NameBtn");
        EXPECT_EQ(message(), c.message);
        // Both names are turned down on the page itself, so the set-up path has seen no request
        // yet.
        EXPECT_FALSE(service.lastRequest(kSetup).has_value());
    }

    fill("setname/NameInputField", "Mei & Co=1");
    clickAndWait("bg/Login/setname/NameBtn");
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(shown("bg/Scroll View")) << "the skin list shows on the same opening";
    EXPECT_FALSE(shown("bg/Login"));
    const auto setup = service.lastRequest(kSetup);
    ASSERT_TRUE(setup.has_value());
    // The name goes into both fields in form encoding: a space becomes "+", "&" becomes "%26" and
    // "=" becomes "%3D". Left as they are, "&" and "=" would split the body into other fields.
    EXPECT_EQ(setup->body, "name=Mei+%26+Co%3D1&username=Mei+%26+Co%3D1");

    // The token is stored sealed: it opens with the install's key, and its bytes are nowhere
    // in the settings database or the log.
    ASSERT_TRUE(settings().save().ok());
    auto box = engine::SecretBox::open(TokenVault::keyFile());
    ASSERT_TRUE(box.ok()) << box.error();
    auto opened = box.value().unseal(storedToken());
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(opened.value(), token);
    const std::filesystem::path database = settings().file();
    // SQLite can hold recent writes in the "-wal" file beside the database before moving them
    // over, so looking through the database file alone could miss the token.
    for (const auto& file : {database, std::filesystem::path(database.string() + "-wal")}) {
        EXPECT_EQ(fileText(file).find(token), std::string::npos) << file << " holds the token";
    }
    for (const std::string& line : log.texts()) {
        EXPECT_EQ(line.find(token), std::string::npos) << "logged: " << line;
    }
    EXPECT_NE(TokenVault::keyFile().parent_path(), database.parent_path())
        << "the key lives apart from the database";
    struct stat keyStat {};
    ASSERT_EQ(::stat(TokenVault::keyFile().c_str(), &keyStat), 0);
    // st_mode also carries the file type, and the mask leaves the permission bits. 0600 lets the
    // owner alone read and write the key; the folder needs the execute bit to be entered, hence
    // 0700 below.
    EXPECT_EQ(keyStat.st_mode & 0777, 0600u);
    struct stat folderStat {};
    ASSERT_EQ(::stat(TokenVault::keyFile().parent_path().c_str(), &folderStat), 0);
    EXPECT_EQ(folderStat.st_mode & 0777, 0700u);
}

TEST_F(RegiestKovaTest, APlayerWithAChosenNameIsRegisteredAtLoginWithoutTheNameStep) {
    logInAndName("Mei");
    ASSERT_NE(storedToken(), "<none>");

    // The same player on a fresh install of the page: the service knows the name now.
    settings().deleteKey(Page_Setting::kTokenKey);
    resetGame();
    start();
    // The restart gives a new app and a new page, so the trust in the service's certificate is set
    // up again and the page pointer is replaced before the login.
    trustService();
    page = openPage();
    ASSERT_TRUE(shown("bg/Login/region"));
    logIn();
    EXPECT_NE(storedToken(), "<none>");
    EXPECT_TRUE(shown("bg/Scroll View"));
    // activeSelf reads the object's own flag. shown would be false in any case here, as the whole
    // Login panel is hidden by now.
    EXPECT_FALSE(object("bg/Login/setname")->activeSelf()) << "the name step never showed";
}

TEST_F(RegiestKovaTest, TheNameStepSurvivesClosingThePageAndReOpenGoesBackToThePhone) {
    logIn();
    const std::string token = flow().tempJWT();
    // Closing and opening leave both the step and the token in the flow, so a player can come back
    // to choose a name without a second login.
    UIManager::closeUIInRoot<Page_Setting>();
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    EXPECT_TRUE(shown("bg/Login/setname"));
    EXPECT_EQ(flow().tempJWT(), token);

    flow().ReOpen();
    EXPECT_TRUE(shown("bg/Login/region"));
    EXPECT_FALSE(shown("bg/Login/setname"));
}

TEST_F(RegiestKovaTest, ASetUpAnswerCompletesOnlyWhenItIsASuccessWithAJsonObject) {
    struct Case {
        const char* name;
        std::optional<account_service::Fault> fault;
        // Whether the answer counts as a finished set-up. It needs a success status and a JSON
        // object, whose members do not matter: {"whatever": 1} is enough.
        bool completes;
    };
    const Case cases[] = {
        {"error status", account_service::Fault{500, R"({"error": "busy"})", "application/json"},
         false},
        {"not JSON", account_service::Fault{200, "ok", "text/plain"}, false},
        {"any object", account_service::Fault{200, R"({"whatever": 1})", "application/json"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings().deleteKey(Page_Setting::kTokenKey);
        UIManager::closeUIInRoot<Page_Setting>();
        UIManager::openUI<Page_Setting>();
        flow().ReOpen();
        logIn();
        ASSERT_TRUE(shown("bg/Login/setname"));
        fill("setname/NameInputField", "Mei");
        // A failed set-up leaves the message line as it was, so the text from before the click is
        // what is expected after it.
        const std::string before = message();
        service.setFault(kSetup, c.fault);
        clickAndWait("bg/Login/setname/NameBtn");
        service.setFault(kSetup, std::nullopt);
        // The token was deleted at the start of the case, so finding the key here means that this
        // very set-up stored it.
        EXPECT_EQ(settings().hasKey(Page_Setting::kTokenKey), c.completes);
        EXPECT_EQ(shown("bg/Scroll View"), c.completes);
        if (!c.completes) {
            EXPECT_TRUE(shown("bg/Login/setname"));
            EXPECT_EQ(message(), before);
        }
    }
}

TEST_F(RegiestKovaTest, ASetUpThatCannotBeSentIsLoggedAndKeepsTheNameStep) {
    logIn();
    // Stopped after the login, so the set-up is the one request that finds no service.
    service.stop();
    fill("setname/NameInputField", "Mei");
    // Empties the log just before the click, so an error found below comes from the set-up and not
    // from an earlier step.
    log.clear();
    clickAndWait("bg/Login/setname/NameBtn");
    EXPECT_TRUE(shown("bg/Login/setname"));
    EXPECT_EQ(storedToken(), "<none>");
    bool loggedError = false;
    for (const engine::LogLine& line : log.lines()) {
        loggedError = loggedError || line.level == engine::LogLevel::Error;
    }
    EXPECT_TRUE(loggedError);
}

}  // namespace

namespace {

using RegiestKovaVaultTest = RegistrationWorld;

// A key file that cannot serve: the token is not stored at all (never in the clear), the
// reason is logged, and the player stays on the step that would have completed.
TEST_F(RegiestKovaVaultTest, AKeyThatCannotBeUsedStoresNothingAndKeepsTheStep) {
    const std::filesystem::path key = TokenVault::keyFile();
    // Opening a file for writing does not create its folder. Both have to be there before the
    // login, so that the vault finds this file when it comes to seal the token.
    std::filesystem::create_directories(key.parent_path());
    std::ofstream(key) << "not a key";
    // The service accepts the name; what fails is sealing the token afterwards. The flow therefore
    // has to treat a token it could not store as a step not completed.
    logInAndName("Mei");
    EXPECT_FALSE(settings().hasKey(Page_Setting::kTokenKey));
    EXPECT_TRUE(log.contains("token not stored under \"kovaJWT\""));
    EXPECT_TRUE(shown("bg/Login/setname"));
    EXPECT_FALSE(shown("bg/Scroll View"));
}

}  // namespace

namespace {

class CodeSentTest : public RegistrationWorld {
protected:
    /// How many codes the service has sent to the number.
    size_t codesSentTo(const std::string& number) {
        // The lock is held for the whole count, because the service can add lines to output while
        // the test reads it.
        std::lock_guard lock(outputMutex);
        // The closing colon ends the number, so a longer number that begins with the same digits
        // is not counted.
        const std::string line = "SMS code for 86 " + number + ":";
        size_t sent = 0;
        for (const std::string& said : output) {
            sent += said.starts_with(line) ? 1 : 0;
        }
        return sent;
    }
    std::string requestButton() {
        return object("bg/Login/region/Button/Text")->getComponent<engine::Text>()->text();
    }
    bool requestLive() {
        return object("bg/Login/region/Button")->getComponent<engine::Button>()->isInteractable();
    }
    // Sixty frames make one second of the game's time, so the resend wait passes without the test
    // really waiting.
    void seconds(int count) { app->frames(count * 60); }
};

// A sent code says so, and the button carries the wait before the same number can ask again;
// the wait goes on while the page is closed.
TEST_F(CodeSentTest, ASentCodeSaysSoAndTheButtonCountsDownTheResendWait) {
    EXPECT_EQ(requestButton(), "获取验证码");
    fill("region/NumberInputField", kNumber);
    clickAndWait("bg/Login/region/Button");
    ASSERT_EQ(codesSentTo(kNumber), 1u);
    // The button takes up its new text and state on a frame, so one has to pass after the answer.
    app->frames(1);
    ASSERT_TRUE(shown("bg/Login/codeSent"));
    EXPECT_EQ(object("bg/Login/codeSent")->getComponent<engine::Text>()->text(), "验证码已发送");
    EXPECT_EQ(message(), "") << "nothing went wrong";
    EXPECT_EQ(requestButton(), "60秒后重发");
    EXPECT_FALSE(requestLive());

    const struct {
        // Seconds since the step before, not since the code was sent. They add up to 1, 30 and 61,
        // so the button reads 59, then 30, and is live once the 60 are over.
        int after;
        const char* button;
        bool live;
    } steps[] = {{1, "59秒后重发", false}, {29, "30秒后重发", false}, {31, "重新发送", true}};
    for (const auto& step : steps) {
        seconds(step.after);
        EXPECT_EQ(requestButton(), step.button) << step.after;
        EXPECT_EQ(requestLive(), step.live) << step.after;
        if (!step.live) {
            // A plain click, as no answer is expected from a button that is still waiting.
            click("bg/Login/region/Button");
            EXPECT_EQ(codesSentTo(kNumber), 1u) << "sent again during the wait";
        }
    }
    // This second code starts a new wait of 60 seconds, from which the time after reopening is
    // counted.
    clickAndWait("bg/Login/region/Button");
    EXPECT_EQ(codesSentTo(kNumber), 2u) << "after the wait the same number asks again";

    // Closed and opened again, the page shows the time that is really left.
    UIManager::closeUIInRoot<Page_Setting>();
    // Twenty seconds pass while the page is closed, which leaves 60 - 20 = 40 on the button.
    app->frames(20 * 60);
    UIManager::openUI<Page_Setting>();
    app->frames(1);
    EXPECT_EQ(requestButton(), "40秒后重发");

    // A failure takes the place of the notice.
    fill("region/NumberInputField", "13900139000");
    app->frames(1);
    // The wait belongs to the number and not to the button: kNumber still has about 40 seconds
    // left, while the new number has none.
    EXPECT_TRUE(requestLive()) << "a corrected number asks at once";
    service.setFault(kVerify, account_service::Fault{500, "busy", "text/plain"});
    clickAndWait("bg/Login/region/Button");
    // The notice and the failure exclude each other, so the failed request has to hide the notice
    // of the earlier code.
    EXPECT_FALSE(shown("bg/Login/codeSent"));
    EXPECT_TRUE(message().starts_with("验证码发送失败：")) << message();
}

}  // namespace
