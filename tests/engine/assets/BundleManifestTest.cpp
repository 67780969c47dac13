/*
 * Checks the manifest that lists bundles with their hashes, dependencies and optional sizes. A
 * manifest is either parsed from JSON, which validates it and returns an error text on failure, or
 * built entry by entry with add. Queries then work by bundle name, and the order of entries
 * decides the order of names and of collected dependencies. The error cases run through one
 * parameterized test that compares whole messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/BundleManifest.h"

namespace {

using engine::BundleManifest;

// 64 digits is the exact length of a SHA-256 digest in hexadecimal. The second hash is in upper
// case, so the round trip also shows that case is kept.
const std::string kHashA(64, 'a');
const std::string kHashB(64, 'B');

// The dependencies are pasted in as raw JSON, so the caller supplies the quotes: passing "common"
// with its quotes gives a list of one name, and an empty string gives an empty list.
std::string entry(const std::string& name, const std::string& deps) {
    return R"({"name": ")" + name + R"(", "hash": ")" + kHashA + R"(", "dependencies": [)" + deps +
           "]}";
}

TEST(BundleManifest, ReadsHashesAndDependencies) {
    const std::string json =
        R"({"bundles": [)" + entry("common", "") + "," + entry("gameui", R"("common")") + "]}";
    auto manifest = BundleManifest::parse("AssetBundleManifest", json);
    ASSERT_TRUE(manifest.ok()) << manifest.error();
    EXPECT_EQ(manifest.value()->bundleNames(), (std::vector<std::string>{"common", "gameui"}));
    EXPECT_EQ(manifest.value()->hash("gameui"), kHashA);
    // An unlisted bundle gives an empty hash, not a failure.
    EXPECT_EQ(manifest.value()->hash("absent"), "");
    EXPECT_EQ(manifest.value()->dependencies("gameui"), std::vector<std::string>{"common"});
}

TEST(BundleManifest, AllDependenciesAreTransitiveInManifestOrder) {
    BundleManifest manifest;
    manifest.add({"fonts", kHashA, {}});
    // "skin" is named here before it is added, so add must accept dependencies that are not listed
    // yet.
    manifest.add({"ui", kHashA, {"skin"}});
    manifest.add({"common", kHashA, {"fonts"}});
    manifest.add({"skin", kHashA, {"common", "ui"}});  // a cycle back to ui
    manifest.add({"game", kHashA, {"skin"}});
    // From game the walk reaches skin, then common and ui, then fonts; ui leads back to skin,
    // which is already known. The result follows the order of adding, not the order of discovery.
    EXPECT_EQ(manifest.allDependencies("game"),
              (std::vector<std::string>{"fonts", "ui", "common", "skin"}));
    // The cycle reaches ui again through skin, yet a bundle is not listed as its own dependency.
    EXPECT_EQ(manifest.allDependencies("ui"),
              (std::vector<std::string>{"fonts", "common", "skin"}));
    EXPECT_TRUE(manifest.allDependencies("fonts").empty());
    EXPECT_TRUE(manifest.allDependencies("unlisted").empty());
}

TEST(BundleManifest, JsonFormRoundTrips) {
    BundleManifest manifest;
    manifest.add({"common", kHashA, {}});
    // The fourth value is the size in bytes; the entry above leaves it out and must read back as
    // 0.
    manifest.add({"gameui", kHashB, {"common"}, 4096});
    auto read = BundleManifest::parse("copy", manifest.toJson());
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read.value()->bundleNames(), manifest.bundleNames());
    EXPECT_EQ(read.value()->hash("gameui"), kHashB);
    EXPECT_EQ(read.value()->dependencies("gameui"), manifest.dependencies("gameui"));
    EXPECT_EQ(read.value()->size("gameui"), 4096u);
    EXPECT_EQ(read.value()->size("common"), 0u) << "a size is optional";
}

// The JSON is a std::string because most cases are joined from pieces at run time.
struct BadManifest {
    const char* label;
    std::string json;
    const char* message;
};

class BundleManifestErrors : public testing::TestWithParam<BadManifest> {};

TEST_P(BundleManifestErrors, NameTheManifestAndThePath) {
    auto manifest = BundleManifest::parse("AssetBundleManifest", GetParam().json);
    ASSERT_FALSE(manifest.ok());
    // The full text is compared: the manifest's name, the path to the faulty value, then the
    // reason. Rewording a message in the parser means changing it here too.
    EXPECT_EQ(manifest.error(), GetParam().message);
}

// Each case breaks one rule and keeps the rest valid, so the expected message is unambiguous.
// Indexes count from 0, so a duplicate is reported at bundles[1], the second entry. Names and
// dependencies are both checked for paths that leave the folder; "%2e%2e" would decode to "..",
// and the percent escape itself is refused. The labels become test names and must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, BundleManifestErrors,
    testing::Values(
        BadManifest{"NotJson", "{bundles", "AssetBundleManifest: not valid JSON"},
        BadManifest{"NoList", R"({"bundles": 3})",
                    "AssetBundleManifest: bundles: a list of bundles is required"},
        BadManifest{"ShortHash", R"({"bundles": [{"name": "a", "hash": "abc"}]})",
                    "AssetBundleManifest: bundles[0].hash: a SHA-256 digest (64 hexadecimal "
                    "digits) is required"},
        BadManifest{"NoName", R"({"bundles": [{"hash": ")" + kHashA + R"("}]})",
                    "AssetBundleManifest: bundles[0].name: a bundle name is required"},
        BadManifest{
            "DependencyNotText",
            R"({"bundles": [{"name": "a", "hash": ")" + kHashA + R"(", "dependencies": [1]}]})",
            "AssetBundleManifest: bundles[0].dependencies[0]: a bundle name is required"},
        BadManifest{"UnlistedDependency", R"({"bundles": [)" + entry("a", R"("zz")") + "]}",
                    "AssetBundleManifest: bundles[0].dependencies: \"zz\" is not a listed bundle"},
        BadManifest{"NegativeSize",
                    R"({"bundles": [{"name": "a", "hash": ")" + kHashA + R"(", "size": -5}]})",
                    "AssetBundleManifest: bundles[0].size: the archive's size in bytes is "
                    "required"},
        BadManifest{"ClimbingName",
                    R"({"bundles": [{"name": "../../outside", "hash": ")" + kHashA + R"("}]})",
                    "AssetBundleManifest: bundles[0].name: bundle name \"../../outside\" is "
                    "refused: it leaves its folder (\"..\")"},
        BadManifest{
            "EscapedDependency",
            R"({"bundles": [{"name": "a", "hash": ")" + kHashA +
                R"(", "dependencies": ["%2e%2e/pct"]}]})",
            "AssetBundleManifest: bundles[0].dependencies[0]: bundle name \"%2e%2e/pct\" is "
            "refused: it holds a percent escape"},
        BadManifest{"Twice", R"({"bundles": [)" + entry("a", "") + "," + entry("a", "") + "]}",
                    "AssetBundleManifest: bundles[1].name: bundle \"a\" is listed twice"}),
    [](const testing::TestParamInfo<BadManifest>& info) { return info.param.label; });

}  // namespace
