/*
 * Runs the floor's script through a shell and keeps the NAME=value figures it prints by window
 * size, so that a size already measured is answered without another run.
 */
#include "PerfFloor.h"

#include <cstdio>
#include <filesystem>
#include <sstream>

bool PerfFloor::present() const {
    return std::filesystem::exists(std::filesystem::path(m_folder) / "run");
}

const std::map<std::string, double>& PerfFloor::window(int runs, int width, int height) {
    std::map<std::string, double>& figures = m_measured[{width, height}];
    // Empty means not yet measured or no figures came, so a failed run is tried again; `runs` is
    // not in the key, so the first successful count stands.
    if (!figures.empty()) {
        return figures;
    }
    const std::string command = "W=" + std::to_string(width) + " H=" + std::to_string(height) +
                                " FIT=1 '" + m_folder + "/run' " + std::to_string(runs) +
                                " 600 window";
    FILE* output = popen(command.c_str(), "r");
    if (output == nullptr) {
        return figures;
    }
    char line[2048];
    while (std::fgets(line, sizeof line, output) != nullptr) {
        std::istringstream words(line);
        std::string word;
        while (words >> word) {
            const size_t equals = word.find('=');
            if (equals == std::string::npos) {
                continue;
            }
            try {
                // The right side is evaluated first, so a word on which stod throws leaves no
                // entry behind.
                figures[word.substr(0, equals)] = std::stod(word.substr(equals + 1));
            } catch (const std::exception&) {
                // A word that is not a figure (mode=window).
            }
        }
    }
    pclose(output);
    return figures;
}
