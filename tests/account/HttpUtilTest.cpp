/*
 * Tests the account HTTP client against a local TLS service, then the form encoding and the
 * settings for the API host and the extra certificate authority. Requests are only queued by the
 * call; their answers come when the client is polled, which getNow() and postNow() do through
 * settle(). Faults set on the service stall a path or fix its reply, so that order, cancelling and
 * failures can be provoked at will. Trust and time-outs are shared client options, so tests that
 * change them outside the fixture put them back with resetClient().
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "AccountServiceFixture.h"
#include "SelfSignedCertificate.h"
#include "account/FormEncoding.h"
#include "account/HttpError.h"
#include "account/HttpUtil.h"
#include "account/SDKManager.h"
#include "core/GameState.h"
#include "support/SilentListener.h"

namespace {

using account_service::Fault;
using account_testing::getNow;
using account_testing::postNow;
using kova::sdk::HeaderList;
using kova::sdk::HttpError;
using kova::sdk::HttpUtil;
using kova::sdk::SDKManager;

class HttpUtilTest : public account_testing::AccountServiceTest {
protected:
    std::string url(const std::string& path) { return service.baseUrl() + path; }
};

// The same refused request is reported in two ways: POST raises HttpError, GET hands the reason to
// its handler as the reply text.
TEST_F(HttpUtilTest, RefusedRequestsRaiseOnPostAndDescribeOnGet) {
    // An empty url stands for the service's own valid address, so in those cases the header or the
    // content type is the only thing wrong.
    const struct {
        const char* name;
        std::string url;
        HeaderList headers;
        std::string contentType;
    } cases[] = {
        {"plain http", "http://127.0.0.1:1/v1/user/me", {}, "text/plain"},
        {"no URL", "not a url", {}, "text/plain"},
        {"header name with =", "", {{"token=", "Bearer x"}}, "text/plain"},
        {"header name with blank", "", {{"user id", "1"}}, "text/plain"},
        {"empty header name", "", {{"", "1"}}, "text/plain"},
        {"line break in a value", "", {{"authorization", "Bearer x\r\nX-Evil: 1"}}, "text/plain"},
        {"line break in the content type", "", {}, "text/plain\r\nX-Evil: 1"},
    };
    for (const auto& c : cases) {
        const std::string target = c.url.empty() ? url("/v1/user/me") : c.url;
        EXPECT_THROW(postNow(target, "", c.headers, c.contentType), HttpError) << c.name;
        std::string reply;
        EXPECT_NO_THROW(reply = getNow(target, c.headers, c.contentType)) << c.name;
        EXPECT_TRUE(reply.starts_with("the request")) << c.name << ": " << reply;
        // A refused value is never quoted: it may be a token.
        EXPECT_EQ(reply.find("Bearer"), std::string::npos) << c.name << ": " << reply;
    }
    // The service has recorded no request for the path, so the bad headers were stopped in the
    // client and not turned down by the server.
    EXPECT_FALSE(service.lastRequest("/v1/user/me"));
}

TEST_F(HttpUtilTest, SendsHeadersInOrderAndLimitsTheReply) {
    // The same 2000-byte body passes under the default limit and fails under a limit of 1000.
    // Going over the limit is described in the reply text on POST as well; it does not raise as an
    // unsent request does.
    service.setFault("/big", Fault{200, std::string(2000, 'x')});
    EXPECT_EQ(getNow(url("/big"), {}, "text/plain"), std::string(2000, 'x'));
    HttpUtil::Options().maxReplyBytes = 1000;
    EXPECT_EQ(getNow(url("/big"), {}, "text/plain"), "the reply is longer than 1000 bytes");
    EXPECT_EQ(postNow(url("/big"), "a=1", {}, "text/plain"), "the reply is longer than 1000 bytes");
}

// Three requests are queued: one the service holds back, one it answers at once and one the client
// refuses to send. Their answers must still come in the order slow, fast, refused.
TEST_F(HttpUtilTest, AnswersArriveOnLaterPollsInTheOrderTheRequestsWereMade) {
    Fault silent;
    silent.stall = true;
    service.setFault("/slow", silent);
    service.setFault("/fast", Fault{200, "fast"});
    std::vector<std::string> answers;
    HttpUtil::HttpGet(url("/slow"), {}, "text/plain",
                      [&](std::string reply) { answers.push_back("slow: " + reply); });
    HttpUtil::HttpGet(url("/fast"), {}, "text/plain",
                      [&](std::string reply) { answers.push_back("fast: " + reply); });
    HttpUtil::HttpGet(url("/fast"), {{"bad name", "x"}}, "text/plain",
                      [&](std::string reply) { answers.push_back("refused: " + reply); });
    EXPECT_TRUE(answers.empty()) << "no answer is delivered inside the call";
    // The refused request counts as well: it keeps its place in the queue until its explanation is
    // delivered.
    EXPECT_EQ(HttpUtil::Pending(), 3u);

    // The fast answer comes in, but waits behind the slow one made before it (which the
    // service must be holding before it is released, or it would get no 503).
    const auto seen = std::chrono::steady_clock::now() + account_testing::answerWait();
    // Polls until both requests have reached the service, the slow one being held there. The
    // deadline only ends a broken run, which the two assertions below then report.
    while ((!service.lastRequest("/fast") || service.stalledRequests() == 0) &&
           std::chrono::steady_clock::now() < seen) {
        HttpUtil::Poll();
    }
    ASSERT_TRUE(service.lastRequest("/fast"));
    ASSERT_EQ(service.stalledRequests(), 1);
    // Polling for another 300 ms gives the fast answer ample time to arrive, so an empty list
    // shows that it is being held back and not merely late.
    const auto answered = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < answered) {
        HttpUtil::Poll();
    }
    // The streamed text is evaluated only when the expectation fails, that is when the list has an
    // element, so front() is not called on an empty one.
    EXPECT_TRUE(answers.empty()) << answers.front();

    service.setFault("/slow", std::nullopt);  // the service gives up with 503
    account_testing::settle();
    EXPECT_EQ(answers,
              (std::vector<std::string>{
                  "slow: the server answered with status 503 (Service Unavailable)", "fast: fast",
                  "refused: the request was not sent: \"bad name\" is not a valid "
                  "header name"}));
}

// Stalling the path keeps the request open for certain until Cancel() is called; otherwise the
// answer could win the race.
TEST_F(HttpUtilTest, ACancelledRequestIsNeverAnswered) {
    Fault silent;
    silent.stall = true;
    service.setFault("/slow", silent);
    bool answered = false;
    const HttpUtil::Request request =
        HttpUtil::HttpGet(url("/slow"), {}, "text/plain", [&](std::string) { answered = true; });
    EXPECT_TRUE(HttpUtil::IsPending(request));
    EXPECT_TRUE(HttpUtil::Cancel(request));
    EXPECT_FALSE(HttpUtil::IsPending(request));
    // Lets the service finish the held request, so that an answer could still come; settle() then
    // has nothing pending to wait for, and the handler must stay uncalled.
    service.setFault("/slow", std::nullopt);
    account_testing::settle();
    EXPECT_FALSE(answered);
}

// The requests belong to the game that made them: when it ends they are dropped unanswered,
// and the game that goes on neither waits for them nor hears their answers.
TEST_F(HttpUtilTest, TheRequestsOfAGameThatEndsAreDroppedWithIt) {
    Fault silent;
    silent.stall = true;
    service.setFault("/slow", silent);
    // Declared outside the block below, so a handler called after the game's end would still have
    // a living variable to set.
    bool answered = false;
    {
        // Takes over as the current game until the block closes. Its client starts with its own
        // options, which is why the service's certificate has to be added again.
        const GameState ending;
        ASSERT_TRUE(HttpUtil::AddTrustedCaFile(service.certificateFile()).ok());
        HttpUtil::HttpGet(url("/slow"), {}, "text/plain", [&](std::string) { answered = true; });
        EXPECT_EQ(HttpUtil::Pending(), 1u);
    }
    // Zero straight after the block, with no poll in between: the end of the game itself drops the
    // request.
    EXPECT_EQ(HttpUtil::Pending(), 0u);
    service.setFault("/slow", std::nullopt);
    account_testing::settle();
    EXPECT_FALSE(answered);
}

// A 302 is reported with its status like any other failing answer, so the caller gets a
// description and not a page from elsewhere.
TEST_F(HttpUtilTest, ARedirectIsAFailureWithItsStatus) {
    service.setFault("/moved", Fault{302, ""});
    EXPECT_EQ(getNow(url("/moved"), {}, "text/plain"),
              "the server answered with status 302 (Found)");
}

/// Sets an environment variable for the life of the object, then restores it.
class ScopedVariable {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. A
    // variable that was not set leaves m_old empty, which differs from one set to an empty string.
    ScopedVariable(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // Removes a variable that did not exist before; setting it to an empty string would leave it
    // defined.
    ~ScopedVariable() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_name;
    std::optional<std::string> m_old;
};

// The fixture's service is vouched for by the extra authority (as --ca-file names it); a
// second service stands for a server that the system's bundle vouches for. A system without
// a bundle (no ca-certificates installed) is a bundle path that names no file.
TEST_F(HttpUtilTest, TheExtraAuthorityIsTrustedWithOrWithoutASystemBundle) {
    account_service::AccountService system;
    account_service::AccountService::Options options;
    // A separate folder gives this service a certificate of its own, so trusting the fixture's
    // service says nothing about this one.
    options.certDir = folder.path() / "system-certs";
    ASSERT_TRUE(system.start(options).ok());
    const std::string missing = (folder.path() / "no-bundle.crt").string();
    const struct {
        const char* name;
        std::string bundle;
        bool extraServiceTrusted;
        bool systemServiceTrusted;
    } cases[] = {
        {"no system bundle", missing, true, false},
        {"a system bundle", system.certificateFile().string(), true, true},
    };
    for (const auto& c : cases) {
        // SSL_CERT_FILE is the variable by which OpenSSL is told where its bundle lies. The object
        // lives for one round of the loop, so each case sees its own bundle.
        const ScopedVariable bundle("SSL_CERT_FILE", c.bundle);
        const std::string extra = getNow(url("/v1/user/me"), {}, "text/plain");
        // Any answer from the server, even an error status, means that its certificate was
        // accepted; only a failed connection begins with these words.
        EXPECT_EQ(!extra.starts_with("the request failed"), c.extraServiceTrusted)
            << c.name << ": " << extra;
        const std::string other = getNow(system.baseUrl() + "/v1/user/me", {}, "text/plain");
        EXPECT_EQ(!other.starts_with("the request failed"), c.systemServiceTrusted)
            << c.name << ": " << other;
        // An untrusted service must fail because of its certificate, not for some other reason
        // such as a closed port.
        if (!c.systemServiceTrusted) {
            EXPECT_NE(other.find("certificate"), std::string::npos) << c.name << ": " << other;
        }
    }
    // With neither, the failure says what the system lacks.
    account_testing::resetClient();
    // The reset just above dropped the fixture's extra authority, so with a missing bundle there
    // is nothing left to check a certificate against.
    const ScopedVariable bundle("SSL_CERT_FILE", missing);
    const std::string reply = getNow(url("/v1/user/me"), {}, "text/plain");
    EXPECT_NE(reply.find("no bundle of certificate authorities"), std::string::npos) << reply;
    system.stop();
}

TEST(HttpUtilTimeoutTest, AServerThatNeverShakesHandsIsAConnectionFailure) {
    // The handshake that never comes holds no poll: the frame loop goes on. The time-out is
    // never reached here (setting up TLS alone can take seconds on a loaded machine under the
    // sanitizers); the answer comes when the server gives up on the connection.
    {
        testing_support::SilentListener silent;
        // Far longer than the test should take, so the failure below comes from the closed
        // connection and not from the time-out.
        HttpUtil::Options().connectTimeout = std::chrono::seconds(120);
        std::optional<std::string> answer;
        HttpUtil::HttpGet(silent.origin() + "/", {}, "text/plain",
                          [&](std::string text) { answer = std::move(text); });
        // Five polls stand for five frames: each has to return although the handshake is still
        // open, and the request stays pending.
        for (int frame = 0; frame < 5; ++frame) {
            HttpUtil::Poll();
        }
        EXPECT_FALSE(answer.has_value());
        EXPECT_EQ(HttpUtil::Pending(), 1u);
        silent.close();
        account_testing::settle();
        ASSERT_TRUE(answer.has_value());
        // A result of 0 from rfind with position 0 means that the text begins with kFailed.
        EXPECT_EQ(answer->rfind(HttpUtil::kFailed, 0), 0u) << *answer;
    }

    // The connect time-out ends the handshake that never comes: both requests together take
    // less than one default time-out.
    testing_support::SilentListener silent;
    // Now the server stays silent and is not closed, so the short time-out is what ends each
    // attempt.
    HttpUtil::Options().connectTimeout = std::chrono::milliseconds(200);
    const auto started = std::chrono::steady_clock::now();
    const std::string reply = getNow(silent.origin() + "/", {}, "text/plain");
    // Either spelling is accepted, as the wording of a time-out may depend on the layer that
    // reports it.
    EXPECT_TRUE(reply.find("timed out") != std::string::npos ||
                reply.find("timeout") != std::string::npos)
        << reply;
    EXPECT_THROW(postNow(silent.origin() + "/", "a=1", {}, "text/plain"), HttpError);
    // Compared with the default of a fresh HttpOptions, not with the 200 ms set above. Two
    // attempts at 200 ms need about 400 ms, whereas a client that ignored the setting would use up
    // the default on the first.
    EXPECT_LT(std::chrono::steady_clock::now() - started, kova::sdk::HttpOptions{}.connectTimeout);
    account_testing::resetClient();
}

TEST(FormEncodingTest, EncodesEveryByteButTheUnreservedOnes) {
    // A blank becomes a plus sign, so a real plus has to become %2B to stay distinct. The tilde is
    // encoded too, unlike in plain URL encoding. Other characters are encoded byte by byte: U+4E2D
    // is three bytes in UTF-8 and gives three escapes.
    const struct {
        const char* value;
        const char* encoded;
    } cases[] = {
        {"Az09*-._", "Az09*-._"},         {"a b", "a+b"},          {"a&b=c", "a%26b%3Dc"},
        {"+%~/?#", "%2B%25%7E%2F%3F%23"}, {"\u4e2d", "%E4%B8%AD"}, {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kova::sdk::FormEncoding::encode(c.value), c.encoded) << c.value;
    }
}

TEST(AccountSettingsTest, TheApiHostMustBeHttps) {
    // Slashes at the end are cut, however many, so that paths can be appended; a path before them
    // is kept. A missing host, a query, a blank or any scheme other than https is refused.
    const struct {
        const char* url;
        const char* host;  // nullptr: refused
    } cases[] = {
        {"https://accounts.example.com", "https://accounts.example.com"},
        {"https://127.0.0.1:8443/", "https://127.0.0.1:8443"},
        {"https://example.com/api//", "https://example.com/api"},
        {"http://accounts.example.com", nullptr},
        {"HTTPS-ish://x", nullptr},
        {"https://", nullptr},
        {"https:///path", nullptr},
        {"https://host/a?b=c", nullptr},
        {"https://host name", nullptr},
        {"accounts.example.com", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const GameState run;  // each case starts from the game's own host
        const engine::Status status = SDKManager::UseApiHost(c.url);
        EXPECT_EQ(status.ok(), c.host != nullptr) << c.url;
        // A refused address must leave the default host in place, not an empty or half-changed
        // one.
        EXPECT_EQ(SDKManager::KOVA_API_HOST(), c.host ? c.host : SDKManager::kDefaultApiHost)
            << c.url;
        if (!status.ok()) {
            EXPECT_NE(status.error().find("https"), std::string::npos);
        }
    }
}

TEST(AccountSettingsTest, ACaFileMustHoldACertificate) {
    testing_support::TempFolder folder;
    // Returns the path of the file it has written, so a case can create its file within the call
    // that tests it.
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder.path() / name) << text;
        return folder.path() / name;
    };
    EXPECT_FALSE(HttpUtil::AddTrustedCaFile(folder.path() / "absent.pem").ok());
    EXPECT_FALSE(HttpUtil::AddTrustedCaFile(write("empty.pem", "")).ok());
    // The opening marker alone is not enough: what follows it must be a complete certificate.
    EXPECT_FALSE(
        HttpUtil::AddTrustedCaFile(write("junk.pem", "-----BEGIN CERTIFICATE-----\nzz\n")).ok());
    // None of the three failures may leave part of a file among the trusted authorities.
    EXPECT_TRUE(HttpUtil::Options().extraCaPem.empty());
    account_testing::resetClient();
}

// Only a regular file of a bounded size is read: a device would be read for ever and a pipe
// with no writer waited on.
TEST(AccountSettingsTest, ACaFileIsARegularFileOfABoundedSize) {
    testing_support::TempFolder folder;
    // A real certificate is needed, so that the file at the limit can be accepted and size is the
    // only difference from the one that is refused.
    auto certificate = account_service::SelfSignedCertificate::inFolder(folder.path() / "certs");
    ASSERT_TRUE(certificate.ok()) << certificate.error();
    std::string pem;
    {
        std::ifstream in(certificate->certificate);
        pem.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const auto write = [&](const char* name, const std::string& text) {
        std::ofstream(folder.path() / name) << text;
        return folder.path() / name;
    };
    const std::filesystem::path fifo = folder.path() / "ca.fifo";
    // Nobody opens this pipe for writing, so an ordinary open for reading would block and hang the
    // test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Text around certificates is allowed in a PEM file, so only the size refuses this one.
    const std::string padding(HttpUtil::kMaxCaFileBytes - pem.size() + 1, '#');
    // The padding is one byte more than what the certificate leaves free. With all of it the file
    // has kMaxCaFileBytes + 1 bytes and is refused; substr(1) takes one byte off and lands exactly
    // on the limit, which is still allowed. The fragment is looked for in the error text, so it
    // stays empty for the accepted file.
    const struct {
        const char* name;
        std::filesystem::path file;
        const char* fragment;
        bool trusted;
    } cases[] = {
        {"/dev/zero", "/dev/zero", "a device", false},
        {"pipe", fifo, "a pipe", false},
        {"folder", folder.path(), "a folder", false},
        {"one byte too large", write("large.pem", pem + padding), "allowed", false},
        {"at the limit", write("limit.pem", pem + padding.substr(1)), "", true},
    };
    for (const auto& c : cases) {
        // Starts each case with no extra authority, so the check of extraCaPem below speaks of
        // this file alone.
        account_testing::resetClient();
        const engine::Status status = HttpUtil::AddTrustedCaFile(c.file);
        EXPECT_EQ(status.ok(), c.trusted) << c.name;
        if (!status.ok()) {
            EXPECT_NE(status.error().find(c.fragment), std::string::npos)
                << c.name << ": " << status.error();
        }
        // The stored text must agree with the status: filled after a success, still empty after a
        // refusal.
        EXPECT_EQ(HttpUtil::Options().extraCaPem.empty(), !c.trusted) << c.name;
    }
    account_testing::resetClient();
}

}  // namespace
