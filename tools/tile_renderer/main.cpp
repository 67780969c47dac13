// vornex_tile_renderer: draws the tile sprites of one skin.
//
//   vornex_tile_renderer --skin assets/skins/def.json --out DIR
//                        [--preview-on #RRGGBB --preview-values 2,8,128,2048]
//
// Checks that the skin reads well (see SkinCheck), and that the tiles a page previews stand
// out from the colour that page shows them on, then writes for every tile value N from 2
// to 4096 the image N.png and its sprite carrier N@obj.json into DIR. A skin that fails the
// check, names a font that is not installed or cannot be drawn ends with one line per problem
// on stderr and exit status 1, so the build stops instead of shipping an unreadable skin.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/tile_renderer/FontLocator.h"
#include "tools/tile_renderer/SkinCheck.h"
#include "tools/tile_renderer/SkinStyle.h"
#include "tools/tile_renderer/TileRenderer.h"

namespace {

namespace fs = std::filesystem;
using tile_renderer::SkinStyle;

struct Options {
    fs::path skin;
    fs::path out;
    std::optional<tile_renderer::Colour> previewBackdrop;
    std::vector<int> previewValues;
};

/// "2,8,128" as numbers; anything else leaves `values` empty.
std::vector<int> parseValues(const std::string& text) {
    std::vector<int> values;
    std::stringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        try {
            size_t used = 0;
            values.push_back(std::stoi(item, &used));
            if (used != item.size()) {
                return {};
            }
        } catch (const std::exception&) {
            return {};
        }
    }
    return values;
}

int fail(const std::string& line) {
    std::cerr << "vornex_tile_renderer: " << line << "\n";
    return 1;
}

bool readOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        if (flag == "--skin") {
            options.skin = argv[i + 1];
        } else if (flag == "--out") {
            options.out = argv[i + 1];
        } else if (flag == "--preview-on") {
            options.previewBackdrop = tile_renderer::Colour::parse(argv[i + 1]);
            if (!options.previewBackdrop) {
                return false;
            }
        } else if (flag == "--preview-values") {
            options.previewValues = parseValues(argv[i + 1]);
            if (options.previewValues.empty()) {
                return false;
            }
        } else {
            return false;
        }
    }
    const bool previewComplete =
        options.previewBackdrop.has_value() == !options.previewValues.empty();
    return argc % 2 == 1 && previewComplete && !options.skin.empty() && !options.out.empty();
}

/// The sprite carrier of tile `value`: a template whose own object shows image `value`.
std::string carrierJson(int value) {
    const std::string name = std::to_string(value);
    const nlohmann::json carrier = {
        {"name", name + "@obj"},
        {"components",
         nlohmann::json::array({{{"type", "SpriteDisplay"},
                                 {"sprite", name},
                                 {"nativeSize",
                                  {tile_renderer::TileRenderer::kDesignTileSize,
                                   tile_renderer::TileRenderer::kDesignTileSize}}}})}};
    return carrier.dump(2) + "\n";
}

bool writeText(const fs::path& file, const std::string& text) {
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream << text;
    return static_cast<bool>(stream);
}

int render(const SkinStyle& skin, const fs::path& out) {
    auto fontFile = tile_renderer::FontLocator::find(skin.font);
    if (!fontFile) {
        return fail("skin " + skin.name + ": " + fontFile.error());
    }
    auto renderer = tile_renderer::TileRenderer::create(skin, *fontFile);
    if (!renderer) {
        return fail("skin " + skin.name + ": " + renderer.error());
    }
    std::error_code error;
    fs::create_directories(out, error);
    if (error) {
        return fail("cannot make " + out.string() + ": " + error.message());
    }
    for (int value : tile_renderer::kTileValues) {
        const std::string name = std::to_string(value);
        if (auto written = (*renderer)->writeTile(value, out / (name + ".png")); !written) {
            return fail("skin " + skin.name + ": " + written.error());
        }
        if (!writeText(out / (name + "@obj.json"), carrierJson(value))) {
            return fail("cannot write " + (out / (name + "@obj.json")).string());
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        return fail(
            "usage: vornex_tile_renderer --skin SKIN.json --out DIR "
            "[--preview-on #RRGGBB --preview-values N,N,...]");
    }
    std::ifstream file(options.skin, std::ios::binary);
    if (!file) {
        return fail("cannot read " + options.skin.string());
    }
    std::stringstream text;
    text << file.rdbuf();
    auto skin = SkinStyle::parse(options.skin.stem().string(), text.str());
    if (!skin) {
        return fail(skin.error());
    }
    std::vector<std::string> problems = tile_renderer::SkinCheck::problems(*skin);
    if (options.previewBackdrop) {
        for (std::string& problem : tile_renderer::SkinCheck::previewProblems(
                 *skin, *options.previewBackdrop, options.previewValues)) {
            problems.push_back(std::move(problem));
        }
    }
    for (const std::string& problem : problems) {
        std::cerr << "vornex_tile_renderer: " << problem << "\n";
    }
    if (!problems.empty()) {
        return 1;
    }
    return render(*skin, options.out);
}
