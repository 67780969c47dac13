#include "AccountService.h"

#include <httplib.h>
#include <openssl/rand.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <regex>
#include <thread>

#include "SelfSignedCertificate.h"

namespace account_service {

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxCodeAttempts = 5;
// New accounts get a generated name with this prefix, and setup refuses it, so a chosen name
// cannot pass for a generated one.
constexpr const char* kTempPrefix = "temp-";

// Created at the first login of a phone number and kept in the users map. An empty invitedBy means
// that no invitation has been recorded.
struct User {
    std::string id;
    std::string countryCode;
    std::string number;
    std::string username;
    std::string name;
    std::string createdAt;
    std::string updatedAt;
    std::string invitedBy;
};

// Stored as a whole for each request, so a new code also brings back the full number of attempts.
struct PendingCode {
    std::string code;
    int attemptsLeft = kMaxCodeAttempts;
};

// Turns each random byte into two hex digits, high half first, so 12 bytes give 24 characters; the
// byte 0xAF becomes "af".
std::string randomHex(size_t bytes) {
    std::string raw(bytes, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(bytes));
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char c : raw) {
        // Converted to unsigned first, because char may be signed and a negative value would be
        // sign-extended before the shift.
        hex += kHex[(static_cast<unsigned char>(c) >> 4) & 0x0F];
        hex += kHex[static_cast<unsigned char>(c) & 0x0F];
    }
    return hex;
}

// Joins four random bytes into one number and takes the remainder by 1000000, so the result lies
// between 0 and 999999.
std::string smsCode() {
    unsigned char bytes[4];
    RAND_bytes(bytes, sizeof bytes);
    const uint32_t value =
        (uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3]) %
        1000000;
    std::string code = std::to_string(value);
    // Pads to six digits: 4217 becomes "004217". The value has at most six digits, so the
    // subtraction cannot go below zero.
    return std::string(6 - code.size(), '0') + code;
}

// Gives the time in UTC with whole seconds; the ".000" is fixed text that supplies the
// milliseconds field. The result has 24 characters and fits the buffer. gmtime_r fills a local
// structure, so concurrent requests do not share one.
std::string isoNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

// The empty text counts as not numeric, so callers need no separate check for a missing parameter.
// The unsigned parameter matters because isdigit is undefined for negative values.
bool allDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

void answer(httplib::Response& response, int status, const Json& body) {
    response.status = status;
    response.set_content(body.dump(), "application/json; charset=utf-8");
}

// The body repeats the HTTP status as "code"; the successful answers of verify, mine and invitedBy
// carry 0 there.
void refuse(httplib::Response& response, int status, const std::string& message) {
    answer(response, status, Json{{"code", status}, {"message", message}});
}

// A session that has not started: null times and zero rates beside a fixed base rate. It is the
// same for every user, since no mining state is stored.
Json miningSession() {
    return Json{{"startTime", nullptr}, {"endTime", nullptr}, {"rate", 0},
                {"baseRate", 0.25},     {"pending", 0},       {"referralRate", 0}};
}

// The user as the login answer shows it. It differs from profile in its field names, "_id" here
// and "id" there, so the two cannot be merged without changing what clients receive. providerId
// joins country code and number with nothing between them.
Json loginUser(const User& user) {
    return Json{{"_id", user.id},
                {"fbVerified", false},
                {"appleVerified", false},
                {"phoneVerified", true},
                {"provider", "phone"},
                {"role", "user"},
                {"balance", 0},
                {"confirmed", true},
                {"blocked", false},
                {"createdAt", user.createdAt},
                {"updatedAt", user.updatedAt},
                {"username", user.username},
                {"providerId", user.countryCode + user.number},
                {"name", user.name},
                {"notificationId", nullptr},
                {"country", "CN"},
                {"miningSession", miningSession()},
                {"members", Json::array()}};
}

// Used by both me and setup, so a client sees the same shape after changing its names. The nested
// "session" uses "start" and "end" where miningSession uses "startTime" and "endTime".
Json profile(const User& user) {
    return Json{{"id", user.id},
                {"name", user.name},
                {"username", user.username},
                {"providerId", user.countryCode + user.number},
                {"fbVerified", false},
                {"phoneVerified", true},
                {"appleVerified", false},
                {"session",
                 {{"start", nullptr},
                  {"end", nullptr},
                  {"rate", 0},
                  {"baseRate", 0.25},
                  {"pending", 0},
                  {"referralRate", 0}}},
                {"provider", "phone"},
                {"balance", 0},
                {"confirmed", true},
                {"notificationId", nullptr},
                {"language", "zh-CN"},
                {"platform", "android"},
                {"country", "CN"},
                {"members", Json::array()}};
}

// HTTP header names ignore case, so recorded headers are stored in lower case and looked up in
// that one form.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

/// "Bearer X" gives X; anything else gives the empty text.
std::string bearerValue(const std::string& header) {
    // The match is exact, including case and the single space. "Bearer " with nothing after it
    // also gives the empty text, which userFor rejects.
    const std::string prefix = "Bearer ";
    return header.starts_with(prefix) ? header.substr(prefix.size()) : std::string();
}

}  // namespace

struct AccountService::State {
    Options options;
    CertificateFiles certificate;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    std::condition_variable released;
    bool stopping = false;
    int stalled = 0;
    std::map<std::string, Fault> faults;
    std::map<std::string, ReceivedRequest> received;
    std::map<std::string, PendingCode> codes;   // by phone key
    std::map<std::string, User> users;          // by phone key
    // Each login adds a token and none is removed, so several tokens can lead to the same user.
    std::map<std::string, std::string> tokens;  // token to phone key

    // The dash keeps pairs apart that would otherwise join to the same text: "1" with "23" gives
    // "1-23", "12" with "3" gives "12-3".
    static std::string phoneKey(const std::string& countryCode, const std::string& number) {
        return countryCode + "-" + number;
    }

    // The output callback is optional. It is also called from server threads, so it must cope with
    // that.
    void say(const std::string& line) const {
        if (options.output) {
            options.output(line);
        }
    }

    /// The user whose token the request carries in header, or nullptr. Call with the lock.
    User* userFor(const std::string& token) {
        const auto found = tokens.find(token);
        if (token.empty() || found == tokens.end()) {
            return nullptr;
        }
        // The lookup cannot fail: a token is stored only after its user exists, and users are not
        // erased. The pointer stays valid as the map grows, but the fields behind it may be
        // touched only while the lock is held.
        return &users.at(found->second);
    }

    // Keeps just the latest request per path; the query string is in target and not part of the
    // key. The copy is made before the lock is taken, so the lock covers only the move into the
    // map.
    void record(const httplib::Request& request) {
        ReceivedRequest copy;
        copy.method = request.method;
        copy.target = request.target;
        copy.contentType = request.get_header_value("Content-Type");
        copy.body = request.body;
        for (const auto& [name, value] : request.headers) {
            copy.headers[lowerCase(name)] = value;
        }
        std::lock_guard lock(mutex);
        received[request.path] = std::move(copy);
    }

    /// Answers with a fault when one is set for the path (before the body is read).
    bool faulted(const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(mutex);
            if (!faults.contains(request.path)) {
                return false;
            }
        }
        record(request);
        std::unique_lock lock(mutex);
        const auto found = faults.find(request.path);
        if (found == faults.end()) {
            return false;
        }
        if (found->second.stall) {
            ++stalled;
            released.wait(lock, [&] { return stopping || !faults.contains(request.path); });
            --stalled;
            response.status = 503;
            return true;
        }
        response.status = found->second.status;
        response.set_content(found->second.body, found->second.contentType.c_str());
        return true;
    }

    // ---- endpoints ------------------------------------------------------------------------

    void verify(const httplib::Request& request, httplib::Response& response) {
        // A missing parameter reads as empty and fails the digit check, so it gets the same 400
        // answer as a malformed one.
        const std::string countryCode = request.get_param_value("code");
        const std::string number = request.get_param_value("number");
        if (!allDigits(countryCode) || countryCode.size() > 3) {
            refuse(response, 400, "the country code must be 1 to 3 digits");
            return;
        }
        if (!allDigits(number) || number.size() != 11) {
            refuse(response, 400, "the phone number must have 11 digits");
            return;
        }
        const std::string code = smsCode();
        {
            std::lock_guard lock(mutex);
            // Replaces an earlier code for the same number, which stops working at once.
            codes[phoneKey(countryCode, number)] = PendingCode{code};
        }
        // Called after the lock is released, so an output callback may itself call lastCode
        // without blocking on the mutex.
        say("SMS code for " + countryCode + " " + number + ": " + code);
        answer(response, 200,
               Json{{"code", 0}, {"message", "sms is sent"}, {"requestId", randomHex(12)}});
    }

    void login(const httplib::Request& request, httplib::Response& response) {
        const std::string countryCode = request.get_param_value("code");
        const std::string number = request.get_param_value("number");
        const std::string code = request.get_param_value("access_token");
        if (countryCode.empty() || number.empty() || code.empty()) {
            refuse(response, 400, "code, number and access_token are required");
            return;
        }
        // Held from the lookup of the code to the answer, so two logins arriving together cannot
        // both use the same code.
        std::lock_guard lock(mutex);
        const std::string key = phoneKey(countryCode, number);
        const auto pending = codes.find(key);
        if (pending == codes.end()) {
            refuse(response, 401, "no sms code was sent to this number");
            return;
        }
        if (pending->second.code != code) {
            // Starting from 5, four wrong codes leave 1 attempt. The fifth brings it to 0 and
            // removes the code, after which even the right one is refused until a new code is
            // requested.
            if (--pending->second.attemptsLeft <= 0) {
                codes.erase(pending);
            }
            refuse(response, 401, "the sms code is wrong");
            return;
        }
        // A code is good for one login; a repeat with the same code gets 401.
        codes.erase(pending);
        // Inserts only when the phone key is new. A returning user keeps the id, the names and the
        // creation time, and just receives another token.
        auto [entry, created] = users.try_emplace(key);
        User& user = entry->second;
        if (created) {
            user.id = randomHex(12);
            user.countryCode = countryCode;
            user.number = number;
            // Eight hex digits follow the prefix, and the display name starts out equal to this
            // user name.
            user.username = kTempPrefix + randomHex(4);
            user.name = user.username;
            user.createdAt = user.updatedAt = isoNow();
        }
        const std::string token = "kv1." + randomHex(32);
        tokens[token] = key;
        answer(response, 200, Json{{"jwt", token}, {"user", loginUser(user)}});
    }

    void me(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        // This endpoint and setup read the token from Authorization, while the mining and
        // invitation requests carry it in a header named "token".
        const User* user = userFor(bearerValue(request.get_header_value("Authorization")));
        if (user == nullptr) {
            refuse(response, 401, "unknown or missing token");
            return;
        }
        answer(response, 200, profile(*user));
    }

    void setup(const httplib::Request& request, httplib::Response& response) {
        const std::string name = request.get_param_value("name");
        const std::string username = request.get_param_value("username");
        std::lock_guard lock(mutex);
        // The token is checked before the parameters, so a caller without a valid one gets 401
        // whatever else the request holds.
        User* user = userFor(bearerValue(request.get_header_value("Authorization")));
        if (user == nullptr) {
            refuse(response, 401, "unknown or missing token");
            return;
        }
        // Both parameters must be present, but only username must have content; an empty name is
        // accepted.
        if (!request.has_param("name") || !request.has_param("username") || username.empty()) {
            refuse(response, 400, "name and username are required");
            return;
        }
        if (username.starts_with(kTempPrefix)) {
            refuse(response, 400, "the user name must not begin with temp-");
            return;
        }
        for (const auto& [key, other] : users) {
            // The user's own entry is skipped, so sending the current user name again succeeds.
            // The comparison respects case. The lock is held through the change below, so two
            // users cannot claim one name at the same time.
            if (&other != user && other.username == username) {
                refuse(response, 409, "the user name is taken");
                return;
            }
        }
        user->name = name;
        user->username = username;
        user->updatedAt = isoNow();
        answer(response, 200, profile(*user));
    }

    /// The user of the token and user_id headers of the mining and invitation requests.
    User* headerUser(const httplib::Request& request, httplib::Response& response) {
        // The caller must hold the lock and keep it while using the result. On nullptr the refusal
        // is already written, so the caller just returns. An unknown token gives 401; a valid
        // token with another user's id gives 403.
        User* user = userFor(bearerValue(request.get_header_value("token")));
        if (user == nullptr) {
            refuse(response, 401, "unknown or missing token");
            return nullptr;
        }
        // The user_id header also needs the "Bearer " prefix; without it the value reads as empty
        // and does not match.
        if (bearerValue(request.get_header_value("user_id")) != user->id) {
            refuse(response, 403, "user_id does not belong to the token");
            return nullptr;
        }
        return user;
    }

    void mine(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        if (headerUser(request, response) != nullptr) {
            answer(response, 200, Json{{"code", 0}, {"miningSession", miningSession()}});
        }
    }

    void invitedBy(const httplib::Request& request, httplib::Response& response) {
        const std::string inviter = request.get_param_value("username");
        std::lock_guard lock(mutex);
        User* user = headerUser(request, response);
        if (user == nullptr) {
            return;
        }
        if (inviter.empty()) {
            refuse(response, 400, "username is required");
            return;
        }
        // The inviter must be an existing user other than the caller, so nobody can name
        // themselves.
        const bool known = std::any_of(users.begin(), users.end(), [&](const auto& entry) {
            return entry.second.username == inviter && &entry.second != user;
        });
        if (!known) {
            refuse(response, 404, "no other user has this name");
            return;
        }
        // The first invitation stands: a second request gets 409, even with the same inviter.
        if (!user->invitedBy.empty()) {
            refuse(response, 409, "the invitation is already recorded");
            return;
        }
        // Stores the name as text and not a link to the user, so it stays the same if the inviter
        // later takes another name.
        user->invitedBy = inviter;
        answer(response, 200, Json{{"code", 0}, {"message", "invitation recorded"}});
    }

    /// Whether `origin` is a page served from this machine ("http://127.0.0.1:8080"): the only
    /// pages a local service answers across origins.
    static bool loopbackOrigin(const std::string& origin) {
        static const std::regex pattern(
            R"(^https?://(127\.0\.0\.1|localhost|\[::1\])(:[0-9]{1,5})?$)");
        return std::regex_match(origin, pattern);
    }

    /// The browser's cross-origin checks: a page on this machine may call the service, and its
    /// preflight (OPTIONS with the method and headers it will use) is answered at once. Other
    /// origins get no permission, so their pages cannot read the answers.
    static bool answerCrossOrigin(const httplib::Request& request, httplib::Response& response) {
        const std::string origin = request.get_header_value("Origin");
        if (origin.empty() || !loopbackOrigin(origin)) {
            return false;
        }
        response.set_header("Access-Control-Allow-Origin", origin);
        response.set_header("Vary", "Origin");
        if (request.method != "OPTIONS") {
            return false;
        }
        response.set_header("Access-Control-Allow-Methods", "GET, POST");
        const std::string asked = request.get_header_value("Access-Control-Request-Headers");
        response.set_header("Access-Control-Allow-Headers",
                            asked.empty() ? std::string("Authorization, Content-Type") : asked);
        response.set_header("Access-Control-Max-Age", "600");
        response.status = 204;
        return true;
    }

    void route() {
        using Handler = void (State::*)(const httplib::Request&, httplib::Response&);
        server->set_keep_alive_max_count(1);
        // A client on a loaded machine, or under an emulator, can take many seconds over its
        // half of the TLS handshake; the server's own five seconds would drop it mid-way.
        server->set_read_timeout(std::chrono::seconds(30));
        server->set_write_timeout(std::chrono::seconds(30));
        server->set_pre_routing_handler(
            [this](const httplib::Request& request, httplib::Response& response) {
                if (answerCrossOrigin(request, response)) {
                    return httplib::Server::HandlerResponse::Handled;
                }
                record(request);
                return faulted(request, response) ? httplib::Server::HandlerResponse::Handled
                                                  : httplib::Server::HandlerResponse::Unhandled;
            });
        const auto bind = [this](Handler handler) {
            return [this, handler](const httplib::Request& request, httplib::Response& response) {
                record(request);
                (this->*handler)(request, response);
            };
        };
        server->Get("/v1/phone/verify", bind(&State::verify));
        server->Get("/v1/auth/phone/callback", bind(&State::login));
        server->Get("/v1/user/me", bind(&State::me));
        server->Post("/v1/user/setup", bind(&State::setup));
        server->Post("/v1/user/mine", bind(&State::mine));
        server->Post("/v1/user/invitedby", bind(&State::invitedBy));
        server->set_error_handler([](const httplib::Request&, httplib::Response& response) {
            if (response.body.empty()) {
                refuse(response, response.status, "no such request");
            }
        });
    }
};

AccountService::AccountService() : m_state(std::make_unique<State>()) {}

// The thread must be joined before it is destroyed, since destroying a joinable std::thread ends
// the program.
AccountService::~AccountService() {
    stop();
}

// Returns only once the server accepts requests, or with an error. The failures after the server
// object is made reset it, because a non-null server means "running" and would block a further
// try. Users, codes and tokens from an earlier run of the same object are kept.
engine::Status AccountService::start(Options options) {
    State& state = *m_state;
    if (state.server) {
        return engine::Error{"the account service is already running"};
    }
    state.options = std::move(options);
    std::filesystem::path folder = state.options.certDir;
    if (folder.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vornex-account-service-XXXXXX").string();
        // mkdtemp replaces the X characters in place with a unique ending, so it needs a writable
        // buffer, and pattern holds the real path afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) {
            return engine::Error{"cannot make a temporary folder for the certificate"};
        }
        folder = pattern;
    }
    auto certificate = SelfSignedCertificate::inFolder(folder);
    if (!certificate.ok()) {
        return engine::Error{certificate.error()};
    }
    state.certificate = certificate.value();
    state.server = std::make_unique<httplib::SSLServer>(state.certificate.certificate.c_str(),
                                                        state.certificate.key.c_str());
    if (!state.server->is_valid()) {
        state.server.reset();
        return engine::Error{"cannot use the certificate " +
                             state.certificate.certificate.string()};
    }
    // The handlers are in place before the port is opened, so no request can meet a server without
    // routes.
    state.route();
    // Loopback only: the service is for development on this machine.
    state.port = state.options.port == 0 ? state.server->bind_to_any_port("127.0.0.1")
                 : state.server->bind_to_port("127.0.0.1", state.options.port) ? state.options.port
                                                                               : -1;
    // Port 0 asks the system for a free port; any other number is used as given, or becomes -1
    // when it cannot be bound. Both kinds of failure end up at or below zero.
    if (state.port <= 0) {
        state.server.reset();
        return engine::Error{"cannot listen on 127.0.0.1 port " +
                             std::to_string(state.options.port)};
    }
    // Cleared before the thread starts. Left true by an earlier stop, it would let stalled
    // requests through at once.
    state.stopping = false;
    state.thread = std::thread([&state] { state.server->listen_after_bind(); });
    // The server's own stop takes effect only while it is running, so returning earlier would let
    // a quick stop pass it by and then wait for the thread without end.
    while (!state.server->is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    state.say("certificate: " + state.certificate.certificate.string());
    state.say("listening on " + baseUrl());
    return engine::Status::success();
}

// Does nothing when the service is not running, so calling it by hand and again from the
// destructor does no harm.
void AccountService::stop() {
    State& state = *m_state;
    if (!state.server) {
        return;
    }
    {
        // Changed under the lock, so a request that has just checked its condition and is about to
        // wait cannot miss the signal.
        std::lock_guard lock(state.mutex);
        state.stopping = true;
    }
    // Must come before the join: a stalled request occupies a server thread, and the listening
    // thread does not finish until its workers do.
    state.released.notify_all();
    state.server->stop();
    if (state.thread.joinable()) {
        state.thread.join();
    }
    // Only after the join, because the thread uses the server object until it ends.
    state.server.reset();
}

// Zero before the first start; after stop it still gives the last port.
int AccountService::port() const {
    return m_state->port;
}

std::string AccountService::baseUrl() const {
    return "https://127.0.0.1:" + std::to_string(m_state->port);
}

std::filesystem::path AccountService::certificateFile() const {
    return m_state->certificate.certificate;
}

// The path is matched exactly and without a query string. An empty fault removes the entry, which
// lets requests stalled on that path finish; waking them is needed because they sleep until
// signalled.
void AccountService::setFault(const std::string& path, std::optional<Fault> fault) {
    {
        std::lock_guard lock(m_state->mutex);
        if (fault) {
            m_state->faults[path] = std::move(*fault);
        } else {
            m_state->faults.erase(path);
        }
    }
    m_state->released.notify_all();
}

// Returns a copy, so the caller can read it without the lock while new requests replace the stored
// one.
std::optional<ReceivedRequest> AccountService::lastRequest(const std::string& path) const {
    std::lock_guard lock(m_state->mutex);
    const auto found = m_state->received.find(path);
    return found == m_state->received.end() ? std::nullopt
                                            : std::optional<ReceivedRequest>(found->second);
}

int AccountService::stalledRequests() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->stalled;
}

// Finds a code only while it is pending: after a successful login or the fifth wrong attempt there
// is none, and the result is empty.
std::optional<std::string> AccountService::lastCode(const std::string& countryCode,
                                                    const std::string& number) const {
    std::lock_guard lock(m_state->mutex);
    const auto found = m_state->codes.find(State::phoneKey(countryCode, number));
    return found == m_state->codes.end() ? std::nullopt
                                         : std::optional<std::string>(found->second.code);
}

}  // namespace account_service
