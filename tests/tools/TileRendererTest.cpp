// The tile renderer's legibility rules and what it writes. The rules are checked on the
// skin descriptions directly; the program itself is run as the build runs it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/render/ImageCodec.h"
#include "support/ProgramRun.h"
#include "support/TestApp.h"
#include "tools/tile_renderer/Colour.h"
#include "tools/tile_renderer/SkinCheck.h"
#include "tools/tile_renderer/SkinStyle.h"
#include "tools/tile_renderer/TileRenderer.h"

namespace {

namespace fs = std::filesystem;
using tile_renderer::Colour;
using tile_renderer::SkinCheck;
using tile_renderer::SkinStyle;

// For well-formed literals only: the optional is dereferenced unchecked, so text that does not
// parse is undefined behaviour.
Colour hex(const char* text) {
    return *Colour::parse(text);
}

/// A skin that passes: dark numbers on light tiles whose fills step far apart.
nlohmann::json goodSkin() {
    // Fills are matched to kTileValues by position, so this list needs at least as many entries as
    // that table. The lookalike test depends on the third, #00E5FF, belonging to tile 8.
    const char* fills[] = {"#FFFFFF", "#FFE600", "#00E5FF", "#33FF66", "#FF9900", "#FF80FF",
                           "#CCFF00", "#FFD0A0", "#A0FFE0", "#E0C0FF", "#FFFF99", "#99CCFF"};
    nlohmann::json tiles = nlohmann::json::object();
    for (size_t i = 0; i < tile_renderer::kTileValues.size(); ++i) {
        tiles[std::to_string(tile_renderer::kTileValues[i])] = {{"fill", fills[i]},
                                                                {"text", "#000000"}};
    }
    // The optional keys highContrast and borderWidth are left out; tests that need them add them
    // to their own copy.
    return {{"font", "DejaVu Sans:style=Bold"}, {"cornerRadius", 20}, {"tiles", tiles}};
}

// A file that cannot be opened gives an empty string, not an error, so a missing skin or page
// shows up later as a parse failure.
std::string readFile(const fs::path& file) {
    std::ifstream stream(file, std::ios::binary);
    std::stringstream text;
    text << stream.rdbuf();
    return text.str();
}

// ---- contrast and colour distance -----------------------------------------------------------

TEST(TileColour, ContrastRatioFollowsWcag) {
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. White on black gives
    // 1.05 / 0.05 = 21. Pure red has luminance 0.2126, so on black it gives 0.2626 / 0.05 = 5.25.
    // The first two rows swap the colours to show that the order of the arguments does not matter.
    struct Case {
        const char* a;
        const char* b;
        double ratio;
    };
    // #767676 is the lightest grey that still passes 4.5:1 on white; #777777 just misses it.
    const Case cases[] = {
        {"#FFFFFF", "#000000", 21.0}, {"#000000", "#FFFFFF", 21.0}, {"#123456", "#123456", 1.0},
        {"#767676", "#FFFFFF", 4.54}, {"#777777", "#FFFFFF", 4.48}, {"#595959", "#FFFFFF", 7.00},
        {"#0000FF", "#FFFFFF", 8.59}, {"#FF0000", "#000000", 5.25},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Colour::contrastRatio(hex(c.a), hex(c.b)), c.ratio, 0.01) << c.a << " " << c.b;
    }
}

TEST(TileColour, ParsesOnlySixDigitHex) {
    EXPECT_EQ(Colour::parse("#0aFf10"), (Colour{0x0A, 0xFF, 0x10}));
    // Each entry breaks one part of the form: nothing at all, no hash, five digits, seven digits,
    // a letter beyond F, and a colour name.
    for (const char* bad : {"", "0AFF10", "#0AFF1", "#0AFF100", "#0AFG10", "red"}) {
        EXPECT_FALSE(Colour::parse(bad).has_value()) << bad;
    }
}

TEST(TileColour, PerceivedDistanceSeparatesLookalikes) {
    // The three bounds pin down the scale: equal colours are at zero, a change of one step in each
    // channel stays below 1, and black to white spans at least 99.
    EXPECT_NEAR(Colour::perceivedDistance(hex("#336699"), hex("#336699")), 0.0, 1e-9);
    EXPECT_LT(Colour::perceivedDistance(hex("#336699"), hex("#34679A")), 1.0);
    EXPECT_GT(Colour::perceivedDistance(hex("#000000"), hex("#FFFFFF")), 99.0);
}

// ---- skin descriptions ----------------------------------------------------------------------

TEST(TileSkin, MalformedSkinsAreRefusedWithThePlace) {
    struct Case {
        const char* name;
        std::string json;
        const char* message;
    };
    // Each broken skin differs from the good one in a single place, so the reported message can
    // only come from that place.
    nlohmann::json missingTile = goodSkin();
    missingTile["tiles"].erase("4096");
    nlohmann::json badColour = goodSkin();
    badColour["tiles"]["8"]["fill"] = "#12345";
    nlohmann::json noText = goodSkin();
    noText["tiles"]["64"].erase("text");
    nlohmann::json badRadius = goodSkin();
    badRadius["cornerRadius"] = -3;
    const Case cases[] = {
        {"not JSON", "{\"tiles\": ", "not a JSON object"},
        {"missing tile", missingTile.dump(), "tiles/4096: missing"},
        {"bad colour", badColour.dump(), "tiles/8/fill: \"#12345\" is not"},
        {"no number colour", noText.dump(), "tiles/64/text"},
        {"negative radius", badRadius.dump(), "cornerRadius"},
    };
    for (const Case& c : cases) {
        auto skin = SkinStyle::parse("broken", c.json);
        ASSERT_FALSE(skin.ok()) << c.name;
        // The name passed to parse must appear in front of the message, so that a failure among
        // several skins tells which one is at fault.
        EXPECT_NE(skin.error().find("skin broken: "), std::string::npos) << skin.error();
        EXPECT_NE(skin.error().find(c.message), std::string::npos) << skin.error();
    }
}

TEST(TileSkin, CheckFindsUnreadableNumbersAndLookalikeNeighbours) {
    struct Case {
        const char* name;
        bool highContrast;
        const char* tile;
        const char* fill;
        const char* text;
        std::vector<std::string> expected;  // fragments, one problem each
    };
    // The first grey's real ratio is about 4.478. The expected message says 4.47 because the
    // figure is cut, not rounded; in this way a ratio just below 4.50 is never printed as if it
    // had reached the floor. Red on black appears twice with the same colours, so only the
    // highContrast flag, which raises the floor from 4.5 to 7, decides the result.
    const Case cases[] = {
        {"passing skin", false, nullptr, nullptr, nullptr, {}},
        // 4.48:1 misses the ordinary floor by a hair.
        {"grey on white",
         false,
         "2",
         "#FFFFFF",
         "#777777",
         {"tile 2: number #777777 on #FFFFFF has contrast 4.47:1, needs 4.50:1"}},
        // 5.25:1 is enough for an ordinary skin but not for a high-contrast one.
        {"red on black, ordinary", false, "64", "#000000", "#FF0000", {}},
        {"red on black, high contrast",
         true,
         "64",
         "#000000",
         "#FF0000",
         {"tile 64: number #FF0000 on #000000 has contrast 5.25:1, needs 7.00:1"}},
        // Tile 16 takes almost the colour of tile 8 and so fails against it.
        {"lookalike neighbour",
         false,
         "16",
         "#00E4FE",
         "#000000",
         {"tile 16: fill #00E4FE is too close to tile 8's #00E5FF"}},
    };
    for (const Case& c : cases) {
        nlohmann::json json = goodSkin();
        json["highContrast"] = c.highContrast;
        if (c.tile != nullptr) {
            // This replaces the tile's whole entry, so nothing of its earlier colours remains; the
            // other tiles keep theirs and must add no problem of their own.
            json["tiles"][c.tile] = {{"fill", c.fill}, {"text", c.text}};
        }
        auto skin = SkinStyle::parse("probe", json.dump());
        ASSERT_TRUE(skin.ok()) << skin.error();
        const std::vector<std::string> problems = SkinCheck::problems(*skin);
        // The counts must match before the loop, since it uses one index for both lists. An exact
        // count also proves that a lookalike pair is reported once, from the later tile, and not
        // again from its neighbour.
        ASSERT_EQ(problems.size(), c.expected.size()) << c.name;
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_NE(problems[i].find(c.expected[i]), std::string::npos)
                << c.name << ": " << problems[i];
        }
    }
}

TEST(TileSkin, PreviewCheckFindsTilesLostOnTheirBackdrop) {
    // The limit comes from the contrast formula: the navy's luminance is about 0.023, so a fill
    // needs 3 * (0.023 + 0.05) - 0.05, or about 0.17. The two purple fills lie on either side of
    // it.
    struct Case {
        const char* name;
        int borderWidth;
        const char* fill;
        const char* border;  // nullptr: no rim
        bool passes;
    };
    // On the navy #1B2A41 a fill needs a relative luminance of about 0.17 to reach 3:1.
    const Case cases[] = {
        {"light fill", 0, "#FFF4E2", nullptr, true},
        {"dark fill", 0, "#221848", nullptr, false},
        {"fill just short of 3:1", 0, "#6B5CE0", nullptr, false},
        {"fill just past 3:1", 0, "#6E5FE6", nullptr, true},
        {"dark fill, bright rim", 5, "#1A1F33", "#9FB4FF", true},
        {"dark fill, dark rim", 5, "#1A1F33", "#2A2F43", false},
        {"a rim colour without a rim width counts for nothing", 0, "#1A1F33", "#9FB4FF", false},
    };
    for (const Case& c : cases) {
        nlohmann::json json = goodSkin();
        json["borderWidth"] = c.borderWidth;
        // The white number would be unreadable on the light fill, yet that case must pass: the
        // preview check judges the tile against its backdrop and leaves the number to
        // SkinCheck::problems.
        json["tiles"]["128"] = {{"fill", c.fill}, {"text", "#FFFFFF"}};
        if (c.border != nullptr) {
            json["tiles"]["128"]["border"] = c.border;
        }
        auto skin = SkinStyle::parse("probe", json.dump());
        ASSERT_TRUE(skin.ok()) << skin.error();
        // Tile 2 is white and stands far above 3:1 on the navy, so a single problem in the list
        // has to be tile 128's.
        const std::vector<std::string> problems =
            SkinCheck::previewProblems(*skin, hex("#1B2A41"), {2, 128});
        if (c.passes) {
            EXPECT_EQ(problems, std::vector<std::string>{}) << c.name;
        } else {
            ASSERT_EQ(problems.size(), 1u) << c.name;
            // The message quotes the fill even in the case where a dark rim was tried as well. The
            // ratio itself is left out of the comparison.
            EXPECT_NE(problems[0].find("tile 128: preview " + hex(c.fill).hex() +
                                       " on #1B2A41 has contrast "),
                      std::string::npos)
                << problems[0];
        }
    }
    auto skin = SkinStyle::parse("probe", goodSkin().dump());
    ASSERT_TRUE(skin.ok());
    // A value without a tile is reported as a problem like any other, so a mistyped preview list
    // neither passes silently nor throws.
    EXPECT_EQ(SkinCheck::previewProblems(*skin, hex("#FFFFFF"), {7}),
              std::vector<std::string>{"skin probe: tile 7: no such tile to preview"});
}

// Every skin entry of the settings page shows some of its skin's tiles on the entry's own
// colour: each of them must stand out there.
TEST(TileSkin, ShippedSkinsPreviewsStandOutOnTheSettingsPage) {
    const fs::path assets = fs::path(VORNEX_FIXTURES_DIR) / "../../assets";
    const nlohmann::json page =
        nlohmann::json::parse(readFile(assets / "gameui/Page_Setting.json"));
    // Both lists hold pointers into the page, which is const and outlives them, so no subtree is
    // copied and none can move. The open list works as a stack for a depth-first walk, which finds
    // the skin list at any depth of the page.
    std::vector<const nlohmann::json*> entries;
    std::vector<const nlohmann::json*> open = {&page};
    while (!open.empty()) {
        const nlohmann::json* node = open.back();
        open.pop_back();
        // The key is tested first because reading a missing key from a const JSON object is
        // undefined behaviour in this library.
        if (node->contains("name") && (*node)["name"] == "Content") {
            for (const nlohmann::json& entry : (*node)["children"]) {
                entries.push_back(&entry);
            }
        }
        if (node->contains("children")) {
            for (const nlohmann::json& child : (*node)["children"]) {
                open.push_back(&child);
            }
        }
    }
    // Without this bound, a renamed list node would leave no entries, and the loop below would
    // pass without checking anything.
    ASSERT_GE(entries.size(), 4u) << "the skin list of the settings page was not found";
    for (const nlohmann::json* entry : entries) {
        const std::string name = (*entry)["name"];
        std::optional<Colour> backdrop;
        for (const nlohmann::json& component : (*entry)["components"]) {
            if (component["type"] == "Image") {
                // If an entry has several Image components, the last one's colour counts. A colour
                // that does not parse leaves the backdrop empty and fails the assertion after the
                // loop.
                backdrop = Colour::parse(component["color"].get<std::string>());
            }
        }
        ASSERT_TRUE(backdrop.has_value()) << name << " has no colour of its own";
        std::vector<int> values;
        for (const nlohmann::json& part : (*entry)["children"]) {
            if (part["name"] == "sample") {
                for (const nlohmann::json& tile : part["children"]) {
                    // The names of the sample's children are the tile values themselves, so a
                    // child called 128 previews tile 128; a name that does not start with a number
                    // makes stoi throw and fails the test.
                    values.push_back(std::stoi(tile["name"].get<std::string>()));
                }
            }
        }
        ASSERT_FALSE(values.empty()) << name << " previews no tile";
        // The entry's name is also the skin's file name, so an entry called def is checked against
        // def.json in the skins folder.
        auto skin = SkinStyle::parse(name, readFile(assets / "skins" / (name + ".json")));
        ASSERT_TRUE(skin.ok()) << skin.error();
        EXPECT_EQ(SkinCheck::previewProblems(*skin, *backdrop, values), std::vector<std::string>{});
        // The build checks the previews on the colour and values it is given; they must be
        // the page's.
        EXPECT_EQ(backdrop->hex(), "#1B2A41") << name << ": update assets/skins/CMakeLists.txt";
        // The comparison includes the order, so the samples must also stand on the page in this
        // sequence.
        EXPECT_EQ(values, (std::vector<int>{2, 8, 128, 2048}))
            << name << ": update assets/skins/CMakeLists.txt";
    }
}

TEST(TileSkin, ShippedSkinsReadWellAndLookApart) {
    std::vector<SkinStyle> skins;
    for (const auto& entry :
         fs::directory_iterator(fs::path(VORNEX_FIXTURES_DIR) / "../../assets/skins")) {
        // The folder holds other files too, such as the build script, which are not skins.
        if (entry.path().extension() != ".json") {
            continue;
        }
        auto skin = SkinStyle::parse(entry.path().stem().string(), readFile(entry.path()));
        ASSERT_TRUE(skin.ok()) << skin.error();
        EXPECT_EQ(SkinCheck::problems(*skin), std::vector<std::string>{});
        // The skins are kept because the comparison below needs all of them at once. A directory
        // is listed in no fixed order, so nothing after this relies on a skin's position.
        skins.push_back(std::move(*skin));
    }
    ASSERT_GE(skins.size(), 4u);
    int highContrast = 0;
    bool hasDefault = false;
    for (const SkinStyle& skin : skins) {
        highContrast += skin.highContrast ? 1 : 0;
        hasDefault = hasDefault || skin.name == "def";
    }
    EXPECT_TRUE(hasDefault);
    EXPECT_GE(highContrast, 1);
    // Clearly different: on average a tile's fill moves far when the skin changes.
    for (size_t i = 0; i < skins.size(); ++i) {
        // Starting at i + 1 compares each pair once and no skin with itself: four skins give six
        // comparisons.
        for (size_t j = i + 1; j < skins.size(); ++j) {
            double total = 0;
            for (int value : tile_renderer::kTileValues) {
                total += Colour::perceivedDistance(skins[i].tiles.at(value).fill,
                                                   skins[j].tiles.at(value).fill);
            }
            // The limit applies to the mean over all tile values, so two skins may share a few
            // similar tiles if the others differ enough to make up for it.
            EXPECT_GT(total / tile_renderer::kTileValues.size(), 25.0)
                << skins[i].name << " and " << skins[j].name;
        }
    }
}

// ---- the program --------------------------------------------------------------------------

struct RunResult {
    // The exit code, or -1 when the command did not exit normally.
    int status;
    std::string errors;
};

// Only the error stream goes to the log. The paths are wrapped in single quotes here and so must
// not contain one. The extra text is inserted as it stands, so that it can hold several arguments;
// a colour in it needs its own quotes, because the shell would take a bare # as the start of a
// comment.
RunResult runRenderer(const fs::path& skinFile, const fs::path& out, const fs::path& log,
                      const std::string& extra = "") {
    const fs::path program =
        fs::path(VORNEX_BUILD_DIR) / "tools/tile_renderer/vornex_tile_renderer";
    const std::string command = testing_support::ProgramRun::builtProgramCommand(program.string()) +
                                " --skin '" + skinFile.string() + "' --out '" + out.string() +
                                "' " + extra + " 2> '" + log.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code, so it is unpacked first. The log is
    // read only after the command has ended and is therefore complete.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(log)};
}

TEST(TileRendererProgram, RefusesABadSkinAndWritesNothing) {
    struct Case {
        const char* name;
        std::string json;
        const char* message;
        std::string extra = "";
    };
    nlohmann::json faint = goodSkin();
    // Light grey on white has a contrast of about 2.3:1, well below the ordinary floor of 4.5:1.
    faint["tiles"]["256"] = {{"fill", "#FFFFFF"}, {"text", "#AAAAAA"}};
    nlohmann::json noFont = goodSkin();
    noFont["font"] = "Vornex Missing Sans:style=Bold";
    // The cases cover the stages at which a run can stop: reading the skin, its contrast rules,
    // finding the font, the preview check and the arguments. A backdrop without values, or a value
    // that is not a number, is answered with the usage text. The skin names in the messages are
    // the file names without their extension.
    const Case cases[] = {
        {"faint", faint.dump(), "skin faint: tile 256: number #AAAAAA on #FFFFFF"},
        {"nofont", noFont.dump(), "font \"Vornex Missing Sans:style=Bold\" is not installed"},
        {"broken", "{\"tiles\": [", "skin broken: not a JSON object"},
        // Light tiles vanish on a white page.
        {"pale", goodSkin().dump(),
         "skin pale: tile 2: preview #FFFFFF on #FFFFFF has contrast 1.00:1, needs 3.00:1",
         "--preview-on '#FFFFFF' --preview-values 2,8"},
        {"halfpreview", goodSkin().dump(), "usage:", "--preview-on '#FFFFFF'"},
        {"badvalues", goodSkin().dump(), "usage:", "--preview-on '#000000' --preview-values 2,x"},
    };
    for (const Case& c : cases) {
        // Each case gets a new folder, so an out folder found at the end can only come from this
        // run.
        testing_support::TempFolder folder;
        const fs::path skinFile = folder.path() / (std::string(c.name) + ".json");
        // The temporary stream is destroyed at the end of this statement, which writes and closes
        // the file before the program opens it.
        std::ofstream(skinFile) << c.json;

        const RunResult result =
            runRenderer(skinFile, folder.path() / "out", folder.path() / "log", c.extra);

        // Checking for exactly 1 separates a refusal from a program that could not be started, for
        // which the shell returns 126 or 127.
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
        EXPECT_FALSE(fs::exists(folder.path() / "out")) << c.name;
    }
}

TEST(TileRendererProgram, DrawsRoundedTilesAndTheirCarriers) {
    testing_support::TempFolder folder;
    const fs::path skinFile = folder.path() / "probe.json";
    std::ofstream(skinFile) << goodSkin().dump();
    const fs::path out = folder.path() / "out";

    const RunResult result = runRenderer(skinFile, out, folder.path() / "log");
    // If the run failed there are no images to read, so the test stops here and shows the
    // program's own errors.
    ASSERT_EQ(result.status, 0) << result.errors;

    for (int value : tile_renderer::kTileValues) {
        const std::string name = std::to_string(value);
        const std::string png = readFile(out / (name + ".png"));
        auto texture =
            engine::ImageCodec::decodePng(name, std::vector<uint8_t>(png.begin(), png.end()));
        ASSERT_TRUE(texture.ok()) << texture.error();
        // Drawn at the size of a 1080p cell; the positions below are those of a 128-pixel
        // design cell, scaled.
        static constexpr int size = tile_renderer::TileRenderer::kTileSize;
        // Multiplying before dividing matters in whole numbers: design / 128 alone would be 0 for
        // every position inside the cell.
        const auto at128 = [](int design) { return design * size / 128; };
        ASSERT_EQ((*texture)->width(), size);
        ASSERT_EQ((*texture)->height(), size);
        const auto& pixels = (*texture)->pixels();
        // Pixels are stored row by row with four bytes each, and the fourth is alpha.
        auto alphaAt = [&](int x, int y) { return pixels[(y * size + x) * 4 + 3]; };
        EXPECT_EQ(alphaAt(0, 0), 0) << name << ": corners are cut round";
        EXPECT_EQ(alphaAt(at128(64), 2), 255) << name << ": the edge's middle is solid";
        // Between the edge and the number the tile shows its own fill.
        const Colour fill = *Colour::parse(goodSkin()["tiles"][name]["fill"].get<std::string>());
        // The sample point is four design pixels below the top edge in the middle column. The skin
        // sets no border, so the fill must appear there unchanged, and the colours are compared
        // exactly, without a tolerance.
        const size_t at = (static_cast<size_t>(at128(4)) * size + at128(64)) * 4;
        EXPECT_EQ((Colour{pixels[at], pixels[at + 1], pixels[at + 2]}), fill) << name;
        // Some of the number's dark ink lies on the middle row.
        bool ink = false;
        for (int x = 0; x < size; ++x) {
            ink = ink || pixels[(at128(64) * size + x) * 4] < 64;
        }
        EXPECT_TRUE(ink) << name;

        const auto carrier = nlohmann::json::parse(readFile(out / (name + "@obj.json")));
        EXPECT_EQ(carrier["name"], name + "@obj");
        EXPECT_EQ(carrier["components"][0]["type"], "SpriteDisplay");
        EXPECT_EQ(carrier["components"][0]["sprite"], name);
    }
}

}  // namespace
