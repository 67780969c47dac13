/*
 * Exercises downloads over file and https URLs, and the bundle requests built on them, against
 * temporary folders and a loopback TLS server. A test starts a transfer with the fixture's
 * Downloader, drives it by polling from its own thread, and looks at the result once isDone()
 * holds. Bundle requests add a content hash and a BundleCache, so their tests also check where the
 * bundle came from and what the cache holds afterwards. The https fixture runs its server on a
 * second thread, which must be listening before a test body starts and is joined when the test
 * ends.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "engine/assets/BundleCache.h"
#include "engine/assets/BundlePacker.h"
#include "engine/assets/BundleRequest.h"
#include "engine/assets/Downloader.h"
#include "engine/assets/Sha256.h"
#include "fixtures/assets/BundleFixture.h"
#include "support/engine/EngineTestApp.h"
#include "support/engine/Patience.h"

namespace {

using engine::BundleCache;
using engine::BundleRequest;
using engine::Downloader;

/// Polls like the frame loop does until `done`; the wall-clock limit only keeps a broken
/// download from waiting for CTest's time-out.
template <class Done>
bool pollUntil(Downloader& downloader, Done done) {
    // A steady clock keeps a change of the system time from shortening or stretching the wait.
    const auto end =
        std::chrono::steady_clock::now() + testing_support::patient(std::chrono::seconds(20));
    // The condition comes first, so a request that is already done returns without a single poll.
    while (!done() && std::chrono::steady_clock::now() < end) {
        downloader.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Asked once more rather than reporting a time-out: a download finished by the last poll
    // counts even when the limit has just passed.
    return done();
}

std::string fileUrl(const std::filesystem::path& file) {
    return "file://" + file.string();
}

// Packs the text as the single entry notes.txt, which the tests look up as "notes". Equal texts
// must give equal bytes, because some tests hash the result of one call and store that of another.
std::vector<uint8_t> archive(const std::string& text) {
    return engine::BundlePacker::pack({{"notes.txt", {text.begin(), text.end()}}}).value();
}

// The folder is declared before the Downloader and so is destroyed after it: files stay in place
// for as long as a transfer could still read them.
class FileDownloads : public testing::Test {
protected:
    testing_support::TempFolder folder;
    Downloader downloader;
};

TEST_F(FileDownloads, FetchesALocalFile) {
    // Games get installed below folders with spaces and non-ASCII names.
    const std::filesystem::path file = folder.path() / "My Games" / "\u6e38\u620f" / "gameui";
    fixtures::writeText(file, "bundle bytes");
    auto download = downloader.get(fileUrl(file));
    // get() only starts the transfer. Even a local file is not done before the first poll.
    EXPECT_FALSE(download->isDone());
    ASSERT_TRUE(pollUntil(downloader, [&] { return download->isDone(); }));
    EXPECT_FALSE(download->failed()) << download->error();
    EXPECT_EQ(std::string(download->bytes().begin(), download->bytes().end()), "bundle bytes");
    // A finished download leaves the active count although the test still holds its handle.
    EXPECT_EQ(downloader.activeCount(), 0u);
}

// The forms of a file URL that name the same local file, and a host that is not this machine.
TEST_F(FileDownloads, FileUrlsNameLocalPaths) {
    fixtures::writeText(folder.path() / "a b" / "gameui", "bundle bytes");
    const std::string path = (folder.path() / "a b" / "gameui").string();
    std::string encoded = path;
    // Swaps the three characters of the folder name for their escaped form: .../a b/gameui becomes
    // .../a%20b/gameui. The file on disk keeps the space, so the fetch works only if the URL is
    // decoded.
    encoded.replace(encoded.find("a b"), 3, "a%20b");
    // The third case joins an upper-case scheme with a query and a fragment; both must be cut off
    // before the file is opened, as no file of that longer name exists.
    const struct {
        std::string url;
        bool fetched;
    } cases[] = {
        {"file://" + encoded, true},
        {"file://localhost" + path, true},
        {"FILE://" + path + "?version=2#top", true},
        {"file://elsewhere" + path, false},
    };
    for (const auto& c : cases) {
        auto download = downloader.get(c.url);
        ASSERT_TRUE(pollUntil(downloader, [&] { return download->isDone(); })) << c.url;
        EXPECT_EQ(download->failed(), !c.fetched) << c.url << ": " << download->error();
        // 12 is the length of "bundle bytes"; a refused host must leave no bytes behind.
        EXPECT_EQ(download->bytes().size(), c.fetched ? 12u : 0u) << c.url;
    }
}

TEST_F(FileDownloads, FailuresCarryAnErrorText) {
    // These fail for different reasons, from an absent file to text without a scheme, yet get()
    // must return a usable handle for each and report the failure through it.
    const std::string cases[] = {fileUrl(folder.path() / "absent"), "http://127.0.0.1:9/plain",
                                 "ftp://127.0.0.1/x", "not a url"};
    for (const std::string& url : cases) {
        auto download = downloader.get(url);
        ASSERT_TRUE(pollUntil(downloader, [&] { return download->isDone(); })) << url;
        EXPECT_TRUE(download->failed()) << url;
        EXPECT_NE(download->error().find("download of " + url + " failed"), std::string::npos)
            << download->error();
        EXPECT_TRUE(download->bytes().empty());
    }
}

TEST_F(FileDownloads, CachedRequestsDownloadOnceAndVerifyTheHash) {
    testing_support::EngineTestApp app;
    BundleCache cache(folder.path() / "cache");
    const auto bytes = archive("version one");
    fixtures::writeFile(folder.path() / "gameui", bytes);
    const std::string url = fileUrl(folder.path() / "gameui");
    // The hash covers the packed archive as it is stored and sent, not the text inside it.
    const std::string hash = engine::Sha256::hex(bytes);

    auto first = BundleRequest::cached(downloader, cache, "gameui", url, hash);
    ASSERT_TRUE(pollUntil(downloader, [&] { return first->isDone(); }));
    ASSERT_EQ(first->error(), "");
    EXPECT_FALSE(first->fromCache());
    EXPECT_TRUE(first->bundle()->contains("notes"));

    // The source is gone; the cached version still serves.
    std::filesystem::remove(folder.path() / "gameui");
    auto second = BundleRequest::cached(downloader, cache, "gameui", url, hash);
    // No poll comes before this check: a cache hit has to be complete when cached() returns.
    ASSERT_TRUE(second->isDone());
    EXPECT_TRUE(second->fromCache());
    EXPECT_TRUE(second->bundle()->contains("notes"));
    EXPECT_EQ(downloader.activeCount(), 0u);
}

// A stored copy larger than the request's limit, or the Downloader's when it names none, is
// not served: it is fetched again, and here the source is gone.
TEST_F(FileDownloads, ACachedCopyPastTheSizeLimitIsNotServed) {
    testing_support::EngineTestApp app;
    const auto bytes = archive("version one");
    // Each limit is one byte short of the stored copy. A request limit of 0 names none, which
    // leaves the Downloader's own limit to decide in the second case.
    const struct {
        const char* what;
        uint64_t requestLimit;
        uint64_t downloaderLimit;
    } cases[] = {
        {"the request's limit", bytes.size() - 1, Downloader::kDefaultMaxBytes},
        {"the Downloader's limit", 0, bytes.size() - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BundleCache cache(folder.path() / "cache");
        // Written anew in each round, because the round before removed it.
        fixtures::writeFile(folder.path() / "gameui", bytes);
        const std::string url = fileUrl(folder.path() / "gameui");
        const std::string hash = engine::Sha256::hex(bytes);
        auto first = BundleRequest::cached(downloader, cache, "gameui", url, hash);
        ASSERT_TRUE(pollUntil(downloader, [&] { return first->isDone(); }));
        ASSERT_EQ(first->error(), "");

        std::filesystem::remove(folder.path() / "gameui");
        // Lowered only now: set any earlier, the limit would already refuse the first request and
        // no copy would be there to test.
        downloader.setMaxBytes(c.downloaderLimit);
        auto second = BundleRequest::cached(downloader, cache, "gameui", url, hash, c.requestLimit);
        ASSERT_TRUE(pollUntil(downloader, [&] { return second->isDone(); }));
        EXPECT_FALSE(second->fromCache());
        // The error shows that the copy was passed over and a fetch was tried, which fails on the
        // removed file.
        EXPECT_NE(second->error(), "");
        // The rounds share one Downloader, so a lowered limit would otherwise carry over into the
        // next round's first request.
        downloader.setMaxBytes(Downloader::kDefaultMaxBytes);
    }
}

TEST_F(FileDownloads, BadArchivesAndWrongHashesAreFetchErrors) {
    BundleCache cache(folder.path() / "cache");
    const auto good = archive("content");
    const std::string garbage = "not an archive";
    fixtures::writeFile(folder.path() / "good", good);
    fixtures::writeText(folder.path() / "garbage", garbage);
    // The first file is a readable archive with the hash of another, so only the hash check can
    // refuse it. The garbage carries its own correct hash, so it passes that check and fails when
    // it is read as an archive.
    const struct {
        const char* file;
        std::string hash;
        const char* message;
    } cases[] = {
        {"good", engine::Sha256::hex(archive("other content")), "content hash mismatch"},
        {"garbage", engine::Sha256::hex(garbage), "not a readable archive"},
        {"good", "", "no content hash"},
    };
    for (const auto& c : cases) {
        auto request = BundleRequest::cached(downloader, cache, c.file,
                                             fileUrl(folder.path() / c.file), c.hash);
        ASSERT_TRUE(pollUntil(downloader, [&] { return request->isDone(); }));
        EXPECT_NE(request->error().find(c.message), std::string::npos) << request->error();
        // A failed request has a null bundle, so callers must look at the error before using it.
        EXPECT_EQ(request->bundle(), nullptr);
    }
    // download() takes neither hash nor cache, so reading the archive is the check that stops the
    // garbage here.
    auto plain = BundleRequest::download(downloader, "garbage", fileUrl(folder.path() / "garbage"));
    ASSERT_TRUE(pollUntil(downloader, [&] { return plain->isDone(); }));
    EXPECT_NE(plain->error().find("not a readable archive"), std::string::npos);
}

// A cache that cannot be written costs only the copy: the bundle is served from the bytes that
// arrived, an error line says why, and the write is made once the disk takes it. Before, the
// bundle failed for the whole run.
TEST_F(FileDownloads, ABundleIsServedWhenItsCacheCopyCannotBeWritten) {
    testing_support::EngineTestApp app;
    const std::filesystem::path cacheFolder = folder.path() / "cache";
    // A file where the cache's folder should be: no copy can be stored below it.
    fixtures::writeText(cacheFolder / "bundles", "in the way");
    BundleCache cache(cacheFolder);
    const auto bytes = archive("version one");
    fixtures::writeFile(folder.path() / "gameui", bytes);
    const std::string url = fileUrl(folder.path() / "gameui");
    const std::string hash = engine::Sha256::hex(bytes);

    // In place before the request starts, so that the line logged while polling is caught.
    engine::LogCapture log;
    auto first = BundleRequest::cached(downloader, cache, "gameui", url, hash);
    ASSERT_TRUE(pollUntil(downloader, [&] { return first->isDone(); }));
    EXPECT_EQ(first->error(), "");
    ASSERT_NE(first->bundle(), nullptr);
    EXPECT_TRUE(first->bundle()->contains("notes"));
    EXPECT_TRUE(log.contains("bundle \"gameui\": cannot create the bundle cache folder"));
    EXPECT_FALSE(cache.find(url, hash));
    // The copy that could not be stored is kept for a later try instead of being dropped.
    EXPECT_EQ(cache.pendingWrites(), 1u);

    // The disk takes writes again: the next fetch stores the waiting copy first.
    std::filesystem::remove(cacheFolder / "bundles");
    fixtures::writeFile(folder.path() / "other", archive("other"));
    auto next = BundleRequest::cached(downloader, cache, "other", fileUrl(folder.path() / "other"),
                                      engine::Sha256::hex(archive("other")));
    // Checked before any poll: the waiting copy is written inside the cached() call itself, not
    // when the second download ends.
    EXPECT_EQ(cache.pendingWrites(), 0u);
    EXPECT_TRUE(cache.find(url, hash));
    ASSERT_TRUE(pollUntil(downloader, [&] { return next->isDone(); }));
}

// A download that would grow past its limit ends at the limit with an error; before, a
// manifest naming /dev/zero grew memory until the process died.
TEST_F(FileDownloads, ADownloadPastItsSizeLimitIsRefused) {
    // Exactly 100 bytes, so the limits 99 and 100 show that the limit itself is still allowed.
    // /dev/zero has no end, so that case can finish only through its limit of 1 << 20 = 1048576
    // bytes.
    fixtures::writeText(folder.path() / "hundred", std::string(100, 'h'));
    const struct {
        std::string url;
        uint64_t limit;
        const char* error;  // nullptr: fetched
    } cases[] = {
        {fileUrl(folder.path() / "hundred"), 99, "larger than the 99 bytes allowed"},
        {fileUrl(folder.path() / "hundred"), 100, nullptr},
        {"file:///dev/zero", 1 << 20, "larger than the 1048576 bytes allowed"},
    };
    for (const auto& c : cases) {
        auto download = downloader.get(c.url, c.limit);
        ASSERT_TRUE(pollUntil(downloader, [&] { return download->isDone(); })) << c.url;
        if (c.error == nullptr) {
            EXPECT_FALSE(download->failed()) << download->error();
            EXPECT_EQ(download->bytes().size(), 100u);
            continue;
        }
        EXPECT_NE(download->error().find(c.error), std::string::npos) << download->error();
        // Bytes that arrived before the limit was passed are not handed out as a partial result.
        EXPECT_TRUE(download->bytes().empty());
    }
    // Without a limit of its own a download has the Downloader's.
    downloader.setMaxBytes(10);
    auto capped = downloader.get(fileUrl(folder.path() / "hundred"));
    ASSERT_TRUE(pollUntil(downloader, [&] { return capped->isDone(); }));
    EXPECT_NE(capped->error().find("larger than the 10 bytes"), std::string::npos);
}

// ---- https from a loopback server ---------------------------------------------------------

/// A self-signed certificate for 127.0.0.1, made for the test run, as PEM files.
struct TestCertificate {
    // Both files lie below the folder given to the constructor. The server loads the pair, and
    // tests pass the certificate to setCaFile() as well, so it acts as its own authority.
    std::filesystem::path certificate;
    std::filesystem::path key;

    explicit TestCertificate(const std::filesystem::path& folder)
        : certificate(folder / "cert.pem"), key(folder / "key.pem") {
        EVP_PKEY* pkey = EVP_EC_gen("P-256");
        X509* x509 = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(x509), 1);
        // Valid from a minute ago until an hour from now, so a handshake right after creation
        // falls inside the period.
        X509_gmtime_adj(X509_getm_notBefore(x509), -60);
        X509_gmtime_adj(X509_getm_notAfter(x509), 3600);
        X509_set_pubkey(x509, pkey);
        X509_NAME* name = X509_get_subject_name(x509);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which lets the certificate be verified against
        // itself.
        X509_set_issuer_name(x509, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, x509, x509, nullptr, nullptr, 0);
        // A client that connects to an address compares it with the IP entry of the alternative
        // name. CA:TRUE marks the certificate as one that may issue others, here itself.
        for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                                  std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
            X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
            // The certificate takes a copy of the extension and -1 appends it, so the local one
            // still has to be freed.
            X509_add_ext(x509, extension, -1);
            X509_EXTENSION_free(extension);
        }
        // Signed last, because the signature covers the fields and extensions set above; a change
        // after this line would make it invalid.
        X509_sign(x509, pkey, EVP_sha256());
        FILE* out = std::fopen(certificate.c_str(), "w");
        PEM_write_X509(out, x509);
        std::fclose(out);
        out = std::fopen(key.c_str(), "w");
        // A null cipher writes the key unencrypted, so the server can load it without a
        // passphrase.
        PEM_write_PrivateKey(out, pkey, nullptr, nullptr, 0, nullptr, nullptr);
        std::fclose(out);
        X509_free(x509);
        EVP_PKEY_free(pkey);
    }
};

class HttpsDownloads : public testing::Test {
protected:
    void SetUp() override {
        // Fails when the server could not load the certificate or key. The test body is then
        // skipped, but TearDown still runs.
        ASSERT_TRUE(server.is_valid());
        // One request per connection, so stopping the server does not wait on an idle one.
        server.set_keep_alive_max_count(1);
        // A client slowed by an emulator or a loaded machine takes long over its handshake.
        server.set_read_timeout(testing_support::patient(std::chrono::seconds(5)));
        server.set_write_timeout(testing_support::patient(std::chrono::seconds(5)));
        server.Get("/bundles/gameui", [this](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(served.begin(), served.end()), "application/zip");
        });
        // Fails with 503 for its first two requests, then serves.
        server.Get("/bundles/flaky", [this](const httplib::Request&, httplib::Response& response) {
            // Requests 1 and 2 get the 503, request 3 the archive.
            if (++requests["/bundles/flaky"] <= 2) {
                response.status = 503;
                return;
            }
            response.set_content(std::string(served.begin(), served.end()), "application/zip");
        });
        server.Get("/bundles/down", [this](const httplib::Request&, httplib::Response& response) {
            ++requests["/bundles/down"];
            response.status = 503;
        });
        server.Get("/bundles/gone", [this](const httplib::Request&, httplib::Response& response) {
            ++requests["/bundles/gone"];
            response.status = 404;
        });
        // Streams without announcing a length, for as long as the client reads.
        server.Get("/bundles/endless", [](const httplib::Request&, httplib::Response& response) {
            // Called again for each 64 KiB block; once the client has gone, write() returns false
            // and that ends the reply.
            response.set_chunked_content_provider(
                "application/zip", [](size_t, httplib::DataSink& sink) {
                    static const std::string block(64 * 1024, 'z');
                    return sink.write(block.data(), block.size());
                });
        });
        // Bound before the thread starts, so the port chosen by the system is known to url() from
        // here on. listen_after_bind() blocks until the server stops, hence the thread.
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        // Without this wait a request, or the stop() of a very short test, could come before the
        // server runs.
        while (!server.is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    void TearDown() override {
        // stop() makes the listening call return; joining first would wait forever. The thread is
        // not joinable when SetUp ended before starting it.
        server.stop();
        if (thread.joinable()) {
            thread.join();
        }
    }
    std::string url(const std::string& path) {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }

    // The order of these members matters: the certificate is written into the folder, and the
    // server reads both PEM files in its constructor.
    testing_support::TempFolder folder;
    TestCertificate certificate{folder.path()};
    httplib::SSLServer server{certificate.certificate.c_str(), certificate.key.c_str()};
    std::thread thread;
    int port = 0;
    std::vector<uint8_t> served = archive("served over https");
    // Counts requests by path. The handlers count on the server's threads and the test reads on
    // its own, hence the atomic values.
    std::map<std::string, std::atomic<int>> requests;
    Downloader downloader;
};

TEST_F(HttpsDownloads, FetchesABundleFromATrustedServer) {
    downloader.setCaFile(certificate.certificate);
    BundleCache cache(folder.path() / "cache");
    auto request = BundleRequest::cached(downloader, cache, "gameui", url("/bundles/gameui"),
                                         engine::Sha256::hex(served));
    ASSERT_TRUE(pollUntil(downloader, [&] { return request->isDone(); }));
    ASSERT_EQ(request->error(), "");
    EXPECT_TRUE(request->bundle()->contains("notes"));
    // The copy is filed under both URL and hash, and is in the cache by the time the request is
    // done.
    EXPECT_TRUE(cache.find(url("/bundles/gameui"), engine::Sha256::hex(served)));
}

TEST_F(HttpsDownloads, RefusesAnUntrustedCertificateAndMissingFiles) {
    // No CA file is set yet, so the self-signed certificate cannot be verified and the transfer
    // must end without any bytes.
    auto untrusted = downloader.get(url("/bundles/gameui"));
    ASSERT_TRUE(pollUntil(downloader, [&] { return untrusted->isDone(); }));
    EXPECT_TRUE(untrusted->failed());
    EXPECT_TRUE(untrusted->bytes().empty());

    downloader.setCaFile(certificate.certificate);
    // No handler is registered for this path, so the server answers 404. The same Downloader takes
    // up the CA file set after its first failure.
    auto missing = downloader.get(url("/bundles/absent"));
    ASSERT_TRUE(pollUntil(downloader, [&] { return missing->isDone(); }));
    EXPECT_TRUE(missing->failed());
    EXPECT_NE(missing->error().find("404"), std::string::npos) << missing->error();
}

// Passing failures (a 503) are tried again after a pause, up to three tries; a 404 is final.
// Before, every failure was final at once.
TEST_F(HttpsDownloads, PassingFailuresAreTriedAgainAFewTimes) {
    downloader.setCaFile(certificate.certificate);
    // The 3 counts the first try too: flaky is served on its third request, and down gives up
    // after three. The small second value keeps the pauses between tries short.
    downloader.setRetries(3, 0.01);
    const struct {
        const char* path;
        int requests;
        const char* error;  // nullptr: fetched
    } cases[] = {
        {"/bundles/flaky", 3, nullptr},
        {"/bundles/down", 3, "failed after 3 tries"},
        {"/bundles/gone", 1, "404"},
    };
    for (const auto& c : cases) {
        auto download = downloader.get(url(c.path));
        ASSERT_TRUE(pollUntil(downloader, [&] { return download->isDone(); })) << c.path;
        // The server's own count proves how many tries were made, whatever the error text says.
        EXPECT_EQ(requests[c.path], c.requests) << c.path;
        EXPECT_EQ(downloader.activeCount(), 0u);
        if (c.error == nullptr) {
            EXPECT_FALSE(download->failed()) << download->error();
            EXPECT_EQ(download->bytes(), served);
            continue;
        }
        EXPECT_NE(download->error().find(c.error), std::string::npos) << download->error();
    }
}

TEST_F(HttpsDownloads, AnEndlessReplyEndsAtTheSizeLimit) {
    downloader.setCaFile(certificate.certificate);
    // With no length announced, the limit can act only on bytes as they arrive: 16 blocks of 64
    // KiB make exactly 1048576, and the next byte is too many.
    auto download = downloader.get(url("/bundles/endless"), 1 << 20);
    ASSERT_TRUE(pollUntil(downloader, [&] { return download->isDone(); }));
    EXPECT_NE(download->error().find("larger than the 1048576 bytes allowed"), std::string::npos)
        << download->error();
}

}  // namespace
