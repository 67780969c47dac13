/*
 * Runs one table of names through BundleName::check and compares each verdict with the outcome its
 * row expects. A row with a null error must be accepted; any other must be refused with a message
 * that contains the row's fragment.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/assets/BundleName.h"

namespace {

TEST(BundleName, OnlyPlainRelativeNamesPass) {
    const struct {
        std::string name;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"gameui", nullptr},
        {"music/common", nullptr},
        {"skin-2_b.v1@hd", nullptr},
        {"", "it is empty"},
        {std::string(201, 'a'), "longer than 200"},
        {"/etc/passwd", "an absolute path"},
        {"../../outside", "it leaves its folder"},
        {"a/./b", "it leaves its folder"},
        {"a//b", "an empty part"},
        {"a/", "an empty part"},
        {"%2e%2e/%2e%2e/pct", "a percent escape"},
        {"a\\b", "only letters, digits"},
        {"file:gameui", "only letters, digits"},
        {"new\nline", "only letters, digits"},
        {"游戏", "only letters, digits"},
    };
    for (const auto& c : cases) {
        const engine::Status status = engine::BundleName::check(c.name);
        if (c.error == nullptr) {
            EXPECT_TRUE(status.ok()) << c.name << ": " << status.error();
            continue;
        }
        ASSERT_FALSE(status.ok()) << c.name;
        EXPECT_NE(status.error().find(c.error), std::string::npos) << status.error();
        // A refused name can hold a line break itself, as "new\nline" does, so the message must
        // not carry it through raw and has to stay on one line.
        EXPECT_EQ(status.error().find('\n'), std::string::npos) << status.error();
    }
}

}  // namespace
