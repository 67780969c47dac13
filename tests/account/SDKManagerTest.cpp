/*
 * Runs the account client against a local account service and checks both ends: the request the
 * service received, and the callbacks and log lines the client produced. Each test starts a
 * request, calls settle() and only then reads the results, since callbacks and their exceptions
 * surface there. Faults set on a path replace the service's own answer until they are reset to
 * nullopt. Two rules run through the tests: tokens must not show up in logs or failure texts, and
 * a GET that cannot connect ends in OnFail while a POST throws HttpError from settle().
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AccountServiceFixture.h"
#include "account/HttpError.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"

namespace {

using account_service::Fault;
using account_testing::settle;
using kova::sdk::HttpError;
using kova::sdk::HttpUtil;
using kova::sdk::LoginResult;
using kova::sdk::SDKManager;
using kova::sdk::UserMeResult;

constexpr const char* kNumber = "13800138000";

/// Records what an SMS-code request reports; can be told to fail in its callbacks.
struct ApplyRecorder : kova::sdk::ILoginApplyInterface {
    // Entries have the form "86 13800138000", so one comparison covers both arguments and the
    // number of calls.
    std::vector<std::string> successes;
    std::vector<std::string> failures;
    // Both switches throw after the call has been recorded, so the vectors also count the calls
    // that failed.
    bool throwOnSuccess = false;
    bool throwOnFail = false;

    void OnSuccess(std::string countryCode, std::string number) override {
        successes.push_back(countryCode + " " + number);
        if (throwOnSuccess) {
            throw std::runtime_error("success handler broke");
        }
    }
    void OnFail(std::string messagel) override {
        failures.push_back(messagel);
        if (throwOnFail) {
            throw std::runtime_error("failure handler broke");
        }
    }
};

/// Records what a login reports.
struct LoginRecorder : kova::sdk::ILoginInterface {
    // Stays empty until OnSuccess runs, which tells "not called" from a result with empty members.
    std::optional<LoginResult> result;
    std::vector<std::string> failures;
    bool throwOnSuccess = false;

    void OnSuccess(LoginResult data) override {
        // Stored before the throw, so a test can still read the token of a login whose handler
        // failed.
        result.emplace(std::move(data));
        if (throwOnSuccess) {
            throw std::runtime_error("login handler broke");
        }
    }
    void OnFail(std::string messagel) override { failures.push_back(messagel); }
};

// Adds the steps shared by the tests. The recorders inside them are locals handed over by pointer,
// so settle() has to run before they go out of scope.
class SDKManagerTest : public account_testing::AccountServiceTest {
protected:
    /// Asks for a code and logs in with the printed one, as a player does.
    LoginResult login(const std::string& number = kNumber) {
        ApplyRecorder apply;
        SDKManager::LoginApply("86", number, &apply);
        settle();
        EXPECT_EQ(apply.failures, std::vector<std::string>{});
        LoginRecorder recorder;
        SDKManager::OnLogin("86", number, printedCode(number), &recorder);
        settle();
        EXPECT_EQ(recorder.failures, std::vector<std::string>{});
        // The EXPECT checks above do not stop the function, and ASSERT cannot be used where a
        // value is returned. Throwing ends the test before an empty optional is read.
        if (!recorder.result) {
            throw std::runtime_error("no login");
        }
        return *recorder.result;
    }

    /// No log line holds the token.
    void expectTokenNeverLogged(const std::string& jwt) {
        // An empty token would be found at position 0 of every line and make each check below fail
        // for the wrong reason.
        ASSERT_FALSE(jwt.empty());
        for (const std::string& line : log.texts()) {
            EXPECT_EQ(line.find(jwt), std::string::npos) << line;
        }
    }

    // Returns nullopt when the callback was not called, which is how a refused or unreadable
    // profile shows. The callback writes to a local by reference, so it must have run before the
    // return.
    std::optional<UserMeResult> fetchMe(const std::string& jwt) {
        std::optional<UserMeResult> me;
        SDKManager::FetchMe(jwt, [&](UserMeResult result) { me.emplace(std::move(result)); });
        settle();
        return me;
    }
};

// Follows one new player from the code request to the second login and pins the exact form of each
// request on the way.
TEST_F(SDKManagerTest, RegistersAPhoneNumberAndChoosesAName) {
    ApplyRecorder apply;
    SDKManager::LoginApply("86", kNumber, &apply);
    settle();
    EXPECT_EQ(apply.successes, std::vector<std::string>{"86 13800138000"});
    EXPECT_TRUE(apply.failures.empty());
    auto verify = service.lastRequest("/v1/phone/verify");
    ASSERT_TRUE(verify);
    EXPECT_EQ(verify->method, "GET");
    EXPECT_EQ(verify->target, "/v1/phone/verify?code=86&number=13800138000");
    // The semicolon at the end is part of the value the GET requests send. The POST further down
    // sends the type without it.
    EXPECT_EQ(verify->contentType, "application/x-www-form-urlencoded;");

    const std::string code = printedCode(kNumber);
    ASSERT_EQ(code.size(), 6u);
    LoginRecorder recorder;
    SDKManager::OnLogin("86", kNumber, code, &recorder);
    settle();
    ASSERT_TRUE(recorder.result) << (recorder.failures.empty() ? "" : recorder.failures[0]);
    const std::string jwt = recorder.result->JWT().value_or("");
    // A new account has a made-up name starting with "temp-", and the check says no until the
    // player has chosen one.
    EXPECT_FALSE(SDKManager::CheckUserIsOkByLoginData(*recorder.result));
    EXPECT_TRUE(recorder.result->User().Username()->starts_with("temp-"));
    auto callback = service.lastRequest("/v1/auth/phone/callback");
    ASSERT_TRUE(callback);
    // The "&" straight after "?" belongs to the expected target. The SMS code travels as
    // access_token.
    EXPECT_EQ(callback->target,
              "/v1/auth/phone/callback?&code=86&number=13800138000&access_token=" + code);
    EXPECT_EQ(callback->contentType, "application/x-www-form-urlencoded;");
    // The reply is logged with its token blanked.
    EXPECT_TRUE(log.contains("\"jwt\":\"\""));

    std::optional<UserMeResult> setUp;
    SDKManager::SetupAccount("Ann & Bo=1", "annbo", jwt,
                             [&](UserMeResult result) { setUp.emplace(std::move(result)); });
    settle();
    ASSERT_TRUE(setUp);
    EXPECT_EQ(setUp->Name(), "Ann & Bo=1");
    EXPECT_EQ(setUp->UserName(), "annbo");
    auto setup = service.lastRequest("/v1/user/setup");
    ASSERT_TRUE(setup);
    EXPECT_EQ(setup->method, "POST");
    // Form encoding turns the spaces into "+", "&" into "%26" and "=" into "%3D", so the name
    // cannot split into further fields.
    EXPECT_EQ(setup->body, "name=Ann+%26+Bo%3D1&username=annbo");
    EXPECT_EQ(setup->contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(setup->headers["authorization"], "Bearer " + jwt);

    auto me = fetchMe(jwt);
    ASSERT_TRUE(me);
    EXPECT_EQ(me->UserName(), "annbo");
    // The id from the login must survive the set-up, since only the names change.
    EXPECT_EQ(me->Id(), recorder.result->User().Id());
    EXPECT_EQ(service.lastRequest("/v1/user/me")->headers["authorization"], "Bearer " + jwt);

    // Logging in again finds the chosen name.
    const LoginResult again = login();
    EXPECT_TRUE(SDKManager::CheckUserIsOkByLoginData(again));
    // Checked at the end, so the log of all the requests above is covered, for the tokens of both
    // logins.
    expectTokenNeverLogged(jwt);
    expectTokenNeverLogged(again.JWT().value_or(""));
}

TEST_F(SDKManagerTest, MiningAndInvitationCarryTheTokenAndUserIdAsHeaders) {
    // The inviter needs an account with a chosen name first, because the invitation below refers
    // to it by that name.
    const LoginResult inviter = login("13900139000");
    SDKManager::SetupAccount("Inviter", "inviter", *inviter.JWT(), nullptr);
    settle();
    const LoginResult user = login();
    const std::string jwt = *user.JWT();
    const std::string id = *user.User().Id();

    SDKManager::UserMine(jwt, id);
    settle();
    auto mine = service.lastRequest("/v1/user/mine");
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->method, "POST");
    EXPECT_EQ(mine->body, "");
    // These two requests carry the token in a header called token, not in authorization as set-up
    // and profile do. The user id gets the "Bearer " prefix as well.
    EXPECT_EQ(mine->headers["token"], "Bearer " + jwt);
    EXPECT_EQ(mine->headers["user_id"], "Bearer " + id);
    // No callback is passed to these calls, so the log is the place where their replies can be
    // seen.
    EXPECT_TRUE(log.contains("\"miningSession\""));

    SDKManager::InvitedBy("inviter", jwt, id);
    settle();
    auto invited = service.lastRequest("/v1/user/invitedby");
    ASSERT_TRUE(invited);
    EXPECT_EQ(invited->body, "username=inviter");
    EXPECT_EQ(invited->headers["token"], "Bearer " + jwt);
    EXPECT_TRUE(log.contains("invitation recorded"));
    // A wrong user id is the service's error, logged like any reply.
    SDKManager::UserMine(jwt, "someone-else");
    settle();
    EXPECT_TRUE(log.contains("status 403"));
    expectTokenNeverLogged(jwt);
}

TEST_F(SDKManagerTest, EveryInsertedValueIsFormEncoded) {
    // The values are chosen to break an unencoded query: a bare "+" would be read as a space, and
    // "&x=1" would add a parameter. The answer does not matter here, so no callback is passed.
    SDKManager::LoginApply("+86", "1380 0138&x=1", nullptr);
    settle();
    EXPECT_EQ(service.lastRequest("/v1/phone/verify")->target,
              "/v1/phone/verify?code=%2B86&number=1380+0138%26x%3D1");
    SDKManager::OnLogin("86", "", "12&34", nullptr);
    settle();
    // An empty number keeps its key, giving "number=" instead of a missing parameter.
    EXPECT_EQ(service.lastRequest("/v1/auth/phone/callback")->target,
              "/v1/auth/phone/callback?&code=86&number=&access_token=12%2634");
    SDKManager::InvitedBy("a=b&c", "token", "id");
    settle();
    EXPECT_EQ(service.lastRequest("/v1/user/invitedby")->body, "username=a%3Db%26c");
}

TEST_F(SDKManagerTest, CodeRequestsSucceedOnlyOnTheExactMessage) {
    // An error status wins over the body: the first row holds the right message and still fails
    // with the status text. The other rows are handed on as they came, apart from the blanked
    // token.
    const struct {
        const char* name;
        Fault fault;
        std::string expectedFailure;
    } cases[] = {
        {"error status",
         {500, R"({"message":"sms is sent"})", "application/json"},
         "the server answered with status 500 (Internal Server Error)"},
        {"plain text", {200, "service is down for maintenance"}, "service is down for maintenance"},
        {"other case", {200, R"({"message":"SMS is sent"})"}, R"({"message":"SMS is sent"})"},
        {"no message", {200, R"({"code":0})"}, R"({"code":0})"},
        {"array", {200, R"(["sms is sent"])"}, R"(["sms is sent"])"},
        {"token in reply",
         {200, R"({"message":"no","jwt":"leaked"})"},
         R"({"message":"no","jwt":""})"},
    };
    for (const auto& c : cases) {
        service.setFault("/v1/phone/verify", c.fault);
        ApplyRecorder recorder;
        SDKManager::LoginApply("86", kNumber, &recorder);
        settle();
        EXPECT_TRUE(recorder.successes.empty()) << c.name;
        // Compares the whole vector, so a second OnFail call would fail the row too.
        EXPECT_EQ(recorder.failures, std::vector<std::string>{c.expectedFailure}) << c.name;
    }
    // The service's own refusal of a short number.
    service.setFault("/v1/phone/verify", std::nullopt);
    // Ten digits, one fewer than kNumber. With the fault removed, the 400 comes from the service
    // itself.
    ApplyRecorder shortNumber;
    SDKManager::LoginApply("86", "1380013800", &shortNumber);
    settle();
    EXPECT_EQ(shortNumber.failures,
              std::vector<std::string>{"the server answered with status 400 (Bad Request)"});
    // Nothing of a code request is logged.
    EXPECT_TRUE(log.lines().empty()) << log.texts()[0];
}

TEST_F(SDKManagerTest, FailingCallbacksOfACodeRequestEndInOnFail) {
    ApplyRecorder brokenSuccess;
    brokenSuccess.throwOnSuccess = true;
    SDKManager::LoginApply("86", kNumber, &brokenSuccess);
    settle();
    // OnSuccess is not repeated after it threw. OnFail then gets the reply text, although the
    // service did send the code.
    EXPECT_EQ(brokenSuccess.successes.size(), 1u);
    ASSERT_EQ(brokenSuccess.failures.size(), 1u);
    EXPECT_NE(brokenSuccess.failures[0].find("sms is sent"), std::string::npos);

    // A failing OnFail is called a second time, and its error then reaches the caller.
    const std::string refused = R"({"message":"refused"})";
    service.setFault("/v1/phone/verify", Fault{200, refused});
    ApplyRecorder brokenFail;
    brokenFail.throwOnFail = true;
    SDKManager::LoginApply("86", kNumber, &brokenFail);
    // The callbacks run inside settle(), so the exception comes out there and not from LoginApply.
    EXPECT_THROW(settle(), std::runtime_error);
    EXPECT_EQ(brokenFail.failures, (std::vector<std::string>{refused, refused}));

    // Without a callback the request is still sent.
    service.setFault("/v1/phone/verify", std::nullopt);
    SDKManager::LoginApply("86", "13700137000", nullptr);
    settle();
    // A printed code is the proof that the request arrived, since nobody was told of the outcome.
    EXPECT_FALSE(printedCode("13700137000").empty());
}

TEST_F(SDKManagerTest, LoginFailuresReachOnFailWithTheTokenBlanked) {
    // A wrong code: the service's refusal.
    SDKManager::LoginApply("86", kNumber, nullptr);
    settle();
    LoginRecorder wrongCode;
    // The letter at the end makes sure that this cannot equal the printed code, which has six
    // digits.
    SDKManager::OnLogin("86", kNumber, "000000x", &wrongCode);
    settle();
    EXPECT_FALSE(wrongCode.result);
    EXPECT_EQ(wrongCode.failures,
              std::vector<std::string>{"the server answered with status 401 (Unauthorized)"});

    // A plain-text answer.
    service.setFault("/v1/auth/phone/callback", Fault{200, "gateway says hello"});
    LoginRecorder plain;
    SDKManager::OnLogin("86", kNumber, "123456", &plain);
    settle();
    EXPECT_EQ(plain.failures, std::vector<std::string>{"gateway says hello"});
    EXPECT_TRUE(log.contains("gateway says hello"));
    // The part below needs a real login, so the service has to answer for itself again.
    service.setFault("/v1/auth/phone/callback", std::nullopt);

    // A success handler that fails: its message is an error line, OnFail gets the reply.
    SDKManager::LoginApply("86", kNumber, nullptr);
    settle();
    LoginRecorder broken;
    broken.throwOnSuccess = true;
    // Leaves only the lines of the login below, so the error line found later must come from its
    // handler.
    log.clear();
    SDKManager::OnLogin("86", kNumber, printedCode(kNumber), &broken);
    settle();
    ASSERT_TRUE(broken.result);
    const std::string jwt = *broken.result->JWT();
    ASSERT_EQ(broken.failures.size(), 1u);
    // The failure text is the reply with its token emptied and the rest intact, as the user name
    // checked below shows.
    EXPECT_NE(broken.failures[0].find("\"jwt\":\"\""), std::string::npos) << broken.failures[0];
    EXPECT_EQ(broken.failures[0].find(jwt), std::string::npos);
    EXPECT_NE(broken.failures[0].find("\"username\":\"temp-"), std::string::npos);
    bool errorLogged = false;
    for (const auto& line : log.lines()) {
        // The handler's own message has to be the whole text of an error line. It is not what
        // OnFail receives.
        errorLogged |= line.level == engine::LogLevel::Error && line.text == "login handler broke";
    }
    EXPECT_TRUE(errorLogged);
    expectTokenNeverLogged(jwt);
}

// Every token the client knows, from a login or sent with a request, is blanked wherever a
// later reply repeats it, whichever request it answers and whatever key or text holds it
// (a reply text in place of a body is where the HTTP layer's status and reason phrase go too).
// Before, only the "jwt" member of a reply was blanked.
TEST_F(SDKManagerTest, ATokenTheClientKnowsIsBlankedWhereverAReplyRepeatsIt) {
    // This login makes the first token known to the client. Several rows below then have the
    // service repeat it under other keys, in plain text or on another path.
    const std::string jwt = *login().JWT();
    // The same token stands under jwt, as the user's id and as the message, so blanking one member
    // would leave two copies.
    const std::string repeated = R"({"jwt":"kv1.repeated-token","user":{"username":"ann",)"
                                 R"("id":"kv1.repeated-token"},"message":"kv1.repeated-token"})";
    const struct {
        const char* path;
        Fault fault;
    } cases[] = {
        {"/v1/auth/phone/callback", Fault{200, repeated, "application/json"}},
        {"/v1/auth/phone/callback", Fault{200, "session " + jwt + " ended", "text/plain"}},
        {"/v1/auth/phone/callback", Fault{200, R"({"Token":")" + jwt + R"("})", "text/plain"}},
        {"/v1/phone/verify", Fault{200, "no code while " + jwt + " is valid", "text/plain"}},
        {"/v1/user/me", Fault{200, R"({"data":{"access_token":"x"},"m":")" + jwt + R"("})"}},
    };
    for (const auto& c : cases) {
        service.setFault(c.path, c.fault);
        ApplyRecorder apply;
        LoginRecorder recorder;
        recorder.throwOnSuccess = true;  // the reply is handed on to OnFail as well
        if (std::string(c.path) == "/v1/phone/verify") {
            SDKManager::LoginApply("86", kNumber, &apply);
        } else if (std::string(c.path) == "/v1/user/me") {
            // This token is made known by sending it. The last check of the test relies on that,
            // as no reply has contained it before.
            SDKManager::FetchMe("kv1.sent-with-the-request", [](UserMeResult) {});
        } else {
            SDKManager::OnLogin("86", kNumber, "123456", &recorder);
        }
        settle();
        service.setFault(c.path, std::nullopt);
        // Gathers each place where a reply can surface. The log is not cleared between the rows,
        // so earlier lines are checked again after each of them.
        std::vector<std::string> shown = log.texts();
        shown.insert(shown.end(), apply.failures.begin(), apply.failures.end());
        shown.insert(shown.end(), recorder.failures.begin(), recorder.failures.end());
        for (const std::string& text : shown) {
            // Both tokens are looked for in each text, whichever of them the row's reply repeats.
            for (const std::string& token : {jwt, std::string("kv1.repeated-token")}) {
                EXPECT_EQ(text.find(token), std::string::npos) << c.path << ": " << text;
            }
        }
    }
    // The reply to the first case made its token known: it is blanked in a later reply too.
    service.setFault("/v1/phone/verify", Fault{200, "old kv1.repeated-token", "text/plain"});
    ApplyRecorder apply;
    SDKManager::LoginApply("86", kNumber, &apply);
    settle();
    // Only the token is cut out of "old kv1.repeated-token", so the space before it stays.
    EXPECT_EQ(apply.failures, std::vector<std::string>{"old "});
    // So is a token that was sent with a request.
    service.setFault("/v1/phone/verify", Fault{200, "kv1.sent-with-the-request?", "text/plain"});
    ApplyRecorder sent;
    SDKManager::LoginApply("86", kNumber, &sent);
    settle();
    // The token is removed even with a question mark directly after it, leaving just that mark.
    EXPECT_EQ(sent.failures, std::vector<std::string>{"?"});
}

// These calls take a callback for success and none for failure, so an error line in the log is the
// sole sign of an answer that cannot be used.
TEST_F(SDKManagerTest, UnreadableProfileAndSetUpAnswersCallNothingAndLogAnError) {
    const std::string jwt = *login().JWT();
    const struct {
        const char* path;
        Fault fault;
    } cases[] = {
        {"/v1/user/setup", {200, "Saved!"}},
        {"/v1/user/setup", {200, R"({"members":null})", "application/json"}},
        {"/v1/user/me", {502, "{}", "application/json"}},
        {"/v1/user/me", {200, "<html>login first</html>", "text/html"}},
    };
    for (const auto& c : cases) {
        service.setFault(c.path, c.fault);
        // Cleared for each row, or the error line of an earlier row would satisfy the check.
        log.clear();
        bool called = false;
        const auto callback = [&](UserMeResult) { called = true; };
        if (std::string(c.path) == "/v1/user/setup") {
            SDKManager::SetupAccount("Ann", "ann", jwt, callback);
            settle();
        } else {
            SDKManager::FetchMe(jwt, callback);
            settle();
        }
        EXPECT_FALSE(called) << c.path << " " << c.fault.body;
        bool errorLogged = false;
        for (const auto& line : log.lines()) {
            errorLogged |= line.level == engine::LogLevel::Error;
        }
        EXPECT_TRUE(errorLogged) << c.path << " " << c.fault.body;
        // Gives the path back to the service before the next row and before the checks after the
        // loop.
        service.setFault(c.path, std::nullopt);
    }
    // An unknown token is refused by the service.
    EXPECT_FALSE(fetchMe("not-a-token"));
    // Any JSON object completes a set-up.
    service.setFault("/v1/user/setup", Fault{200, "{}", "application/json"});
    bool completed = false;
    // Sets completed only if the callback ran and the user name is absent, which is what an empty
    // object must give.
    SDKManager::SetupAccount("Ann", "ann", jwt,
                             [&](UserMeResult me) { completed = !me.UserName().has_value(); });
    settle();
    EXPECT_TRUE(completed);
    expectTokenNeverLogged(jwt);
}

TEST_F(SDKManagerTest, AStalledServiceTimesOut) {
    const std::string jwt = *login().JWT();
    // Set after the login, which must not race a short limit on a loaded machine; still far
    // below the 15 s default, so only a working time-out ends both requests in time.
    const auto limit = testing_support::patient(std::chrono::milliseconds(1000));
    // Bounds a request as a whole, so a service that accepts the connection and then stays silent
    // is covered.
    HttpUtil::Options().totalTimeout = limit;
    Fault silent;
    silent.stall = true;
    service.setFault("/v1/phone/verify", silent);
    service.setFault("/v1/user/setup", silent);

    // Taken before the first of the two requests, so the bound at the end covers both time-outs
    // together.
    const auto started = std::chrono::steady_clock::now();
    ApplyRecorder apply;
    SDKManager::LoginApply("86", kNumber, &apply);
    settle();
    ASSERT_EQ(apply.failures.size(), 1u);
    EXPECT_NE(apply.failures[0].find("timed out"), std::string::npos) << apply.failures[0];

    // The set-up was sent before the service fell silent: a failure text, not an error.
    bool called = false;
    SDKManager::SetupAccount("Ann", "ann", jwt, [&](UserMeResult) { called = true; });
    // This differs from a POST that cannot connect, which throws HttpError. Here the request went
    // out, so the time-out is logged and the callback stays uncalled.
    EXPECT_NO_THROW(settle());
    EXPECT_FALSE(called);
    EXPECT_TRUE(log.contains("timed out"));
    // With a limit of 1000 ms the bound is 10 s. Two time-outs take about 2 s, while a single wait
    // for the default would already exceed it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10 * limit);
}

TEST_F(SDKManagerTest, AnUntrustedCertificateIsRefusedLikeNoConnection) {
    account_testing::resetClient();  // the service's certificate is no longer trusted
    ApplyRecorder apply;
    SDKManager::LoginApply("86", kNumber, &apply);
    settle();
    // A GET reports the refused certificate through OnFail, with the reason in the text.
    ASSERT_EQ(apply.failures.size(), 1u);
    EXPECT_NE(apply.failures[0].find("certificate"), std::string::npos) << apply.failures[0];
    EXPECT_TRUE(printedCode(kNumber).empty());  // the request never reached the service
    SDKManager::SetupAccount("Ann", "ann", "token", nullptr);
    // A POST that gets no connection throws from settle() instead. The mining and invitation
    // requests below must do the same.
    EXPECT_THROW(settle(), HttpError);
    SDKManager::UserMine("token", "id");
    EXPECT_THROW(settle(), HttpError);
    SDKManager::InvitedBy("ann", "token", "id");
    EXPECT_THROW(settle(), HttpError);
    // The certificate is checked before any request is sent, so the service has seen nothing of
    // the set-up.
    EXPECT_FALSE(service.lastRequest("/v1/user/setup"));

    // No service at all: the same split between GET and POST.
    ASSERT_TRUE(HttpUtil::AddTrustedCaFile(service.certificateFile()).ok());
    // The certificate is trusted again before the service stops, so the failures below come from
    // the missing service and not from the certificate.
    service.stop();
    LoginRecorder login;
    SDKManager::OnLogin("86", kNumber, "123456", &login);
    settle();
    ASSERT_EQ(login.failures.size(), 1u);
    // The login is a GET and ends in OnFail like the code request above, while the set-up after it
    // throws.
    EXPECT_NE(login.failures[0].find("the request failed"), std::string::npos);
    SDKManager::SetupAccount("Ann", "ann", "token", nullptr);
    EXPECT_THROW(settle(), HttpError);
}

}  // namespace
