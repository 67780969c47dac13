#include <gtest/gtest.h>

#include <string>

#include "engine/assets/CurlLibrary.h"

namespace {

using engine::CurlLibrary;

// A libcurl that is not installed, or a library that is not libcurl, is one readable error
// rather than a crash on the first call through a null function.
TEST(CurlLibraryTest, AMissingLibraryOrFunctionIsAnError) {
    const struct {
        const char* file;
        const char* error;
    } cases[] = {
        {"libvornex-absent.so.4", "cannot load libvornex-absent.so.4: "},
        {"libm.so.6", "cannot use libm.so.6: it has no function curl_global_init"},
    };
    for (const auto& c : cases) {
        auto library = CurlLibrary::open(c.file);
        ASSERT_FALSE(library.ok()) << c.file;
        EXPECT_EQ(library.error().rfind(c.error, 0), 0u) << library.error();
    }
}

}  // namespace
