/*
 * Checks which page origins the account service opens itself to, over a real TLS connection. Each
 * origin is sent twice, first in the preflight a browser makes before a request with an
 * authorization header, then in a plain GET. Both answers must agree on whether the origin is
 * allowed.
 */
#include <httplib.h>

#include <gtest/gtest.h>

#include <string>

#include "AccountServiceFixture.h"

namespace {

using account_testing::AccountServiceTest;

TEST_F(AccountServiceTest, PagesOnThisMachineMayCallTheServiceAndNoOthers) {
    // An origin is scheme, host and port, so any port of a loopback host passes, while a path
    // after it does not. A host name that merely begins with the loopback address is another host,
    // and "null" is what browsers send for a page without a usable origin.
    const struct {
        std::string origin;
        bool allowed;
    } cases[] = {
        {"http://127.0.0.1:8080", true},       {"http://localhost:41234", true},
        {"https://[::1]:8443", true},          {"http://127.0.0.1", true},
        {"https://example.com", false},        {"http://127.0.0.1.example.com", false},
        {"http://127.0.0.1:8080/path", false}, {"null", false},
    };
    // A client of the service as a browser's page is: it trusts the service's certificate and
    // names the page's origin.
    httplib::SSLClient client("127.0.0.1", service.port());
    // The service's own certificate serves as the authority here, so verification can stay on.
    client.set_ca_cert_path(service.certificateFile().string().c_str());
    client.enable_server_certificate_verification(true);
    for (const auto& c : cases) {
        const httplib::Headers asking = {{"Origin", c.origin},
                                         {"Access-Control-Request-Method", "GET"},
                                         {"Access-Control-Request-Headers", "authorization"}};
        const httplib::Result preflight = client.Options("/v1/user/me", asking);
        ASSERT_TRUE(preflight) << c.origin << ": " << httplib::to_string(preflight.error());
        if (c.allowed) {
            EXPECT_EQ(preflight->status, 204) << c.origin;
            EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), c.origin);
            EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Headers"), "authorization");
            EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"),
                      std::string::npos)
                << c.origin;
        } else {
            EXPECT_FALSE(preflight->has_header("Access-Control-Allow-Origin")) << c.origin;
        }

        // A refused origin still gets status 200: only the missing header tells the browser to
        // keep the answer from the page.
        const httplib::Result answer =
            client.Get("/v1/phone/verify?code=86&number=13800000000", {{"Origin", c.origin}});
        ASSERT_TRUE(answer) << c.origin;
        EXPECT_EQ(answer->status, 200) << c.origin;
        EXPECT_EQ(answer->has_header("Access-Control-Allow-Origin"), c.allowed) << c.origin;
    }
}

}  // namespace
