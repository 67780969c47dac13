// bundle_packer --out DIR [--manifest NAME] NAME=FOLDER[:DEP,DEP...]...
//
// Packs each FOLDER into the bundle DIR/NAME and writes the manifest bundle DIR/NAME of
// --manifest (default "StreamingAssets") listing every bundle's hash and dependencies.
// Unchanged bundles are not rewritten, so the build can run it every time.

#include <iostream>
#include <string>
#include <vector>

#include "engine/assets/BundlePacker.h"

namespace {

constexpr const char* kUsage =
    "usage: bundle_packer --out DIR [--manifest NAME] NAME=FOLDER[:DEP,DEP...]...";

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma - start);
        if (!item.empty()) {
            items.push_back(item);
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return items;
}

/// "gameui=/src/gameui:common,sprite" as a bundle source.
bool parseBundle(const std::string& argument, engine::BundlePacker::Source& source) {
    const size_t equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
        return false;
    }
    source.name = argument.substr(0, equals);
    std::string folder = argument.substr(equals + 1);
    // The dependency list follows the last ':' that comes after the last '/'.
    const size_t slash = folder.find_last_of('/');
    const size_t colon = folder.find_last_of(':');
    if (colon != std::string::npos && (slash == std::string::npos || colon > slash)) {
        source.dependencies = splitList(folder.substr(colon + 1));
        folder.resize(colon);
    }
    source.folder = folder;
    return !folder.empty();
}

}  // namespace

int main(int argc, char** argv) {
    std::string out;
    std::string manifest = "StreamingAssets";
    engine::BundlePacker packer;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--out" || argument == "--manifest") && i + 1 < argc) {
            (argument == "--out" ? out : manifest) = argv[++i];
            continue;
        }
        engine::BundlePacker::Source source;
        if (!parseBundle(argument, source)) {
            std::cerr << "bundle_packer: cannot read \"" << argument << "\"\n" << kUsage << "\n";
            return 2;
        }
        if (auto added = packer.add(std::move(source)); !added) {
            std::cerr << "bundle_packer: " << added.error() << "\n";
            return 2;
        }
    }
    if (out.empty()) {
        std::cerr << "bundle_packer: --out is required\n" << kUsage << "\n";
        return 2;
    }
    auto written = packer.write(out, manifest);
    if (!written) {
        std::cerr << "bundle_packer: " << written.error() << "\n";
        return 1;
    }
    return 0;
}
