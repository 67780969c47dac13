// vornex_perf: the game's start-up, memory and idle figures as ratios to the performance floor,
// measured in one run so that the shared machine's noise hits both alike.
//
//   build/bench/vornex_perf [--runs N] [--floor DIR] [--program FILE] [--script FILE]
//
// The floor (../shared/perf-floor) is the least an SDL2 program needs to draw a board like the
// game's. For the game it starts the program N times for each figure and takes the median:
//   first frame    process start (just before exec) to the "first frame" line of --timings
//   title shown    the same to the "title shown" line (the title screen drawn), on the real
//                  clock in a window of SDL's offscreen driver, so the tip page's fade counts
//   RSS on title   peak resident memory of a run that sits on the title screen
//   RSS in play    peak resident memory of a run that plays a game from an input script
//   idle CPU       CPU share of a windowed run on the real clock while the title sits idle
// Every figure is a whole-process measurement from outside: nothing in the game is timed by
// a test.

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
    int runs = 7;
    std::string floorDir = VORNEX_FLOOR_DIR;
    std::string program = VORNEX_PROGRAM;
    std::string script = VORNEX_PLAY_SCRIPT;
};

double nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// CPU seconds (user and system) the process has used, from /proc.
double cpuSeconds(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), {});
    const size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    std::vector<std::string> values;
    while (fields >> field) {
        values.push_back(field);
    }
    // After the name: state is field 3, utime 14 and stime 15 of the whole line.
    if (values.size() < 13) {
        return -1;
    }
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    return (std::stod(values[11]) + std::stod(values[12])) / ticks;
}

/// What one run of the game showed.
struct Run {
    std::map<std::string, double> milestoneMs;  // arrival after the exec, by milestone
    std::map<std::string, double> reportedMs;   // what the program wrote, from its statics
    double peakRssKb = -1;
    double idleCpuShare = -1;
    int status = -1;
};

/// Starts the game with `arguments` and `environment` added, reads its milestones as they
/// arrive, and, when `idleWindow` is positive, measures the CPU share over that many seconds
/// starting one second after the title is shown.
Run runGame(const Options& options, const std::vector<std::string>& arguments,
            const std::vector<std::string>& environment, double idleWindow) {
    Run run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    const double start = nowMs();
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(pipeEnds[0]);
        for (const std::string& variable : environment) {
            putenv(const_cast<char*>(variable.c_str()));
        }
        std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string pending;
    double idleFrom = -1;
    double idleCpuFrom = -1;
    bool open = true;
    while (open) {
        pollfd watch{pipeEnds[0], POLLIN, 0};
        poll(&watch, 1, 20);
        if (watch.revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) {
                open = false;
            } else {
                pending.append(buffer, static_cast<size_t>(got));
            }
        }
        size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            for (const char* milestone :
                 {"first frame", "tables loaded", "pages registered", "title shown"}) {
                if (line.rfind(std::string(milestone) + " ", 0) == 0 && line.size() > 3 &&
                    line.compare(line.size() - 3, 3, " ms") == 0 &&
                    !run.milestoneMs.contains(milestone)) {
                    run.milestoneMs[milestone] = nowMs() - start;
                    run.reportedMs[milestone] =
                        std::atof(line.c_str() + std::strlen(milestone) + 1);
                }
            }
        }
        if (idleWindow > 0 && idleFrom < 0 && run.milestoneMs.contains("title shown")) {
            idleFrom = nowMs() + 1000;
        }
        if (idleFrom > 0 && idleCpuFrom < 0 && nowMs() >= idleFrom) {
            idleCpuFrom = cpuSeconds(child);
            idleFrom = nowMs();
        }
        if (idleCpuFrom >= 0 && run.idleCpuShare < 0 && nowMs() >= idleFrom + idleWindow * 1000) {
            const double used = cpuSeconds(child) - idleCpuFrom;
            run.idleCpuShare = used / ((nowMs() - idleFrom) / 1000);
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakRssKb = static_cast<double>(usage.ru_maxrss);
    return run;
}

/// The floor's medians by name, from its run script.
std::map<std::string, double> runFloor(const Options& options) {
    std::map<std::string, double> figures;
    const std::string command =
        "'" + options.floorDir + "/run' " + std::to_string(options.runs) + " 600 surface";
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
            if (equals != std::string::npos) {
                try {
                    figures[word.substr(0, equals)] = std::stod(word.substr(equals + 1));
                } catch (const std::exception&) {
                }
            }
        }
    }
    pclose(output);
    return figures;
}

void report(const char* figure, double game, double floor, const char* unit, const char* goal) {
    if (game < 0 || floor <= 0) {
        std::printf("%-40s %13s %10.1f %s %8s  goal %s\n", figure, "n/a", floor, unit, "", goal);
        return;
    }
    std::printf("%-40s %10.1f %s %10.1f %s %7.2fx  %s%s\n", figure, game, unit, floor, unit,
                game / floor, *goal ? "goal " : "", goal);
}

bool readOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; i += 2) {
        const std::string flag = argv[i];
        if (i + 1 >= argc) {
            return false;
        }
        const std::string value = argv[i + 1];
        if (flag == "--runs") {
            options.runs = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--floor") {
            options.floorDir = value;
        } else if (flag == "--program") {
            options.program = value;
        } else if (flag == "--script") {
            options.script = value;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: vornex_perf [--runs N] [--floor DIR] [--program FILE] "
                     "[--script FILE]\n");
        return 2;
    }
    const fs::path data = fs::temp_directory_path() / ("vornex-perf-" + std::to_string(getpid()));
    const std::vector<std::string> headless{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    const std::vector<std::string> windowed{
        "SDL_VIDEODRIVER=offscreen", "SDL_FRAMEBUFFER_ACCELERATION=0", "SDL_AUDIODRIVER=dummy"};

    std::printf("floor: %s/run %d 600 surface\n", options.floorDir.c_str(), options.runs);
    const std::map<std::string, double> floor = runFloor(options);
    const auto floorFigure = [&](const char* name) {
        const auto found = floor.find(name);
        return found == floor.end() ? -1.0 : found->second;
    };

    std::vector<double> beforeMain;
    std::vector<double> firstFrame, titleRss, playRss, titleShown, idleCpu;
    for (int i = 0; i < options.runs; ++i) {
        // A first start each time (an empty data folder): the tip page runs before the title.
        fs::remove_all(data);
        const Run title = runGame(
            options, {"--headless", "--timings", "--seconds", "3", "--data-dir", data.string()},
            headless, 0);
        if (title.status != 0) {
            std::fprintf(stderr, "vornex_perf: the game ended with status %d\n", title.status);
            return 1;
        }
        if (title.milestoneMs.contains("first frame")) {
            firstFrame.push_back(title.milestoneMs.at("first frame"));
            // The program counts from its statics; what comes before is loading the libraries.
            beforeMain.push_back(title.milestoneMs.at("first frame") -
                                 title.reportedMs.at("first frame"));
        }
        titleRss.push_back(title.peakRssKb);
        if (fs::exists(options.script)) {
            fs::remove_all(data);
            const Run play = runGame(options,
                                     {"--headless", "--seconds", "60", "--seed", "7", "--script",
                                      options.script, "--data-dir", data.string()},
                                     headless, 0);
            playRss.push_back(play.peakRssKb);
        }
        // On the real clock, in a window of SDL's offscreen driver: the tip page's fade takes
        // its half second, and the title then sits idle for the CPU share.
        fs::remove_all(data);
        const Run idle = runGame(
            options, {"--timings", "--seconds", "6", "--data-dir", data.string()}, windowed, 3);
        if (idle.milestoneMs.contains("title shown")) {
            titleShown.push_back(idle.milestoneMs.at("title shown"));
        }
        if (idle.idleCpuShare >= 0) {
            idleCpu.push_back(idle.idleCpuShare * 100);
        }
    }
    fs::remove_all(data);

    std::printf("\n%-40s %13s %13s %8s\n", "figure (median)", "game", "floor", "ratio");
    const double floorStart = floorFigure("to_first_present_ms");
    report("start to first frame (headless)", median(firstFrame), floorStart, "ms", "1.5x");
    report("  of which before main (libraries)", median(beforeMain), floorFigure("premain_ms"),
           "ms", "");
    const double title = median(titleShown);
    report("start to title shown (real clock)", title, floorStart, "ms", "");
    report("  the same less the 0.5 s fade", title < 0 ? -1 : title - 500, floorStart, "ms", "3x");
    const double floorRss = floorFigure("hwm_kb");
    report("peak RSS on the title", median(titleRss), floorRss, "kB", "2x");
    report("peak RSS in play", median(playRss), floorRss, "kB", "2x");
    std::printf("%-40s %10.2f %%  goal under 1 %% of a core, no redraw\n",
                "CPU while the title sits idle", median(idleCpu));
    return 0;
}
