// vornex_tile_renderer: draws the tile sprites of one skin.
//
//   vornex_tile_renderer --skin assets/skins/def.json --out DIR
//
// Checks that the skin reads well (see SkinCheck), then writes for every tile value N from 2
// to 4096 the image N.png and its sprite carrier N@obj.json into DIR. A skin that fails the
// check, names a font that is not installed or cannot be drawn ends with one line per problem
// on stderr and exit status 1, so the build stops instead of shipping an unreadable skin.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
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
};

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
        } else {
            return false;
        }
    }
    return argc == 5 && !options.skin.empty() && !options.out.empty();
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
        return fail("usage: vornex_tile_renderer --skin SKIN.json --out DIR");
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
    const std::vector<std::string> problems = tile_renderer::SkinCheck::problems(*skin);
    for (const std::string& problem : problems) {
        std::cerr << "vornex_tile_renderer: " << problem << "\n";
    }
    if (!problems.empty()) {
        return 1;
    }
    return render(*skin, options.out);
}
