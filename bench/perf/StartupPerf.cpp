// vornex_perf: the game's start-up, memory and idle figures as ratios to the performance floor,
// measured in one run so that the shared machine's noise hits both alike.
//
//   build/bench/vornex_perf [--runs N] [--floor DIR] [--program FILE] [--script FILE]
//
// The floor (../shared/perf-floor) is the least an SDL2 program needs to draw a board like the
// game's. For the game it starts the program N times for each figure and takes the median:
//   first frame    process start (just before exec) to the "first frame" line of --timings,
//                  for a usual start (the data folder of an earlier run) and a first start
//                  (an empty data folder, where the settings store and its key are made)
//   title shown    the same to the "title shown" line (the title screen drawn), on the real
//                  clock in a window of SDL's offscreen driver, so the tip page's fade counts
//   RSS on title   peak resident memory of a run that sits on the title screen
//   RSS in play    peak resident memory of a run that plays a game from an input script
//   content frame  the same to the "first content frame" line (the first frame with anything
//                  drawn), in the window of the title run
//   idle CPU       CPU share of a windowed run on the real clock while the title sits idle,
//                  all threads and each thread by name, and how many frames reached the
//                  window meanwhile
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

/// CPU seconds the process has used so far, all its threads together. The scheduler's own
/// nanosecond account (/proc/PID/task/TID/schedstat) is read rather than utime and stime,
/// whose 10 ms ticks are too coarse for a share well under one per cent.
/// CPU seconds of each thread of `pid` so far, by thread name (threads of one name summed).
std::map<std::string, double> threadCpuSeconds(pid_t pid) {
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    std::map<std::string, double> seconds;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        std::ifstream comm(task.path() / "comm");
        double onCpu = 0;
        std::string name;
        if (stat >> onCpu && std::getline(comm, name)) {
            seconds[name] += onCpu / 1e9;
        }
    }
    return seconds;
}

double cpuSeconds(pid_t pid) {
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::error_code error;
    double nanoseconds = 0;
    bool found = false;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        std::ifstream stat(task.path() / "schedstat");
        double onCpu = 0;
        if (stat >> onCpu) {
            nanoseconds += onCpu;
            found = true;
        }
    }
    return found ? nanoseconds / 1e9 : -1;
}

/// Counts the pictures that reached the window of a run under SDL's offscreen driver. With
/// SDL_VIDEO_OFFSCREEN_SAVE_FRAMES set, SDL writes every window update as a BMP file into the
/// program's working folder; the game updates its window only for a frame it has drawn anew,
/// so the files are its redraws. They are removed as they are counted.
class FrameCounter {
public:
    explicit FrameCounter(fs::path folder) : m_folder(std::move(folder)) {}
    /// Frames that arrived since the last call.
    int take() {
        int count = 0;
        std::error_code error;
        for (const fs::directory_entry& file : fs::directory_iterator(m_folder, error)) {
            if (file.path().extension() == ".bmp") {
                fs::remove(file.path(), error);
                count += 1;
            }
        }
        return count;
    }

private:
    fs::path m_folder;
};

/// What one run of the game showed.
struct Run {
    std::map<std::string, double> milestoneMs;  // arrival after the exec, by milestone
    std::map<std::string, double> reportedMs;   // what the program wrote, from its statics
    double peakRssKb = -1;
    double idleCpuShare = -1;
    std::map<std::string, double> idleThreadShare;  // the same share, by thread name
    int idleRedraws = -1;  // frames that reached the window while the title sat idle
    int status = -1;
};

/// How to start one run of the game.
struct Launch {
    Launch(std::vector<std::string> arguments, std::vector<std::string> environment,
           double idleWindow = 0, std::optional<fs::path> workFolder = std::nullopt)
        : arguments(std::move(arguments)),
          environment(std::move(environment)),
          idleWindow(idleWindow),
          workFolder(std::move(workFolder)) {}

    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    /// When positive: the CPU share and the redraws over that many seconds, from one second
    /// after the title is shown.
    double idleWindow;
    /// The child's working folder (where the offscreen driver writes its frames), if any.
    std::optional<fs::path> workFolder;
};

/// Starts the game as `launch` says and reads its milestones as they arrive.
Run runGame(const Options& options, const Launch& launch) {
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
        if (launch.workFolder && chdir(launch.workFolder->c_str()) != 0) {
            _exit(126);
        }
        for (const std::string& variable : launch.environment) {
            putenv(const_cast<char*>(variable.c_str()));
        }
        std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
        for (const std::string& argument : launch.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(options.program.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    std::optional<FrameCounter> frames;
    if (launch.workFolder) {
        frames.emplace(*launch.workFolder);
    }
    std::string pending;
    double idleFrom = -1;
    double idleCpuFrom = -1;
    std::map<std::string, double> idleThreadsFrom;
    int idleRedraws = 0;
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
            for (const char* milestone : {"first frame", "first content frame", "tables loaded",
                                          "pages registered", "title shown"}) {
                if (line.rfind(std::string(milestone) + " ", 0) == 0 && line.size() > 3 &&
                    line.compare(line.size() - 3, 3, " ms") == 0 &&
                    !run.milestoneMs.contains(milestone)) {
                    run.milestoneMs[milestone] = nowMs() - start;
                    run.reportedMs[milestone] =
                        std::atof(line.c_str() + std::strlen(milestone) + 1);
                }
            }
        }
        // Frames before the idle window are thrown away; those inside it are counted.
        const int arrived = frames ? frames->take() : 0;
        if (idleCpuFrom >= 0 && run.idleCpuShare < 0) {
            idleRedraws += arrived;
        }
        if (launch.idleWindow > 0 && idleFrom < 0 && run.milestoneMs.contains("title shown")) {
            idleFrom = nowMs() + 1000;
        }
        if (idleFrom > 0 && idleCpuFrom < 0 && nowMs() >= idleFrom) {
            idleCpuFrom = cpuSeconds(child);
            idleThreadsFrom = threadCpuSeconds(child);
            idleFrom = nowMs();
        }
        if (idleCpuFrom >= 0 && run.idleCpuShare < 0 &&
            nowMs() >= idleFrom + launch.idleWindow * 1000) {
            const double used = cpuSeconds(child) - idleCpuFrom;
            const double window = (nowMs() - idleFrom) / 1000;
            run.idleCpuShare = used / window;
            for (const auto& [name, seconds] : threadCpuSeconds(child)) {
                const auto before = idleThreadsFrom.find(name);
                run.idleThreadShare[name] =
                    (seconds - (before == idleThreadsFrom.end() ? 0 : before->second)) / window;
            }
            run.idleRedraws = idleRedraws;
        }
    }
    close(pipeEnds[0]);
    if (frames) {
        frames->take();
    }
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

/// One line of the table: the game's figure, the floor's, their ratio and, when there is a
/// goal (a largest ratio), whether it is met.
void report(const char* figure, double game, double floor, const char* unit, double goal = 0) {
    if (game < 0 || floor <= 0) {
        std::printf("%-40s %13s %10.1f %s\n", figure, "n/a", floor, unit);
        return;
    }
    const double ratio = game / floor;
    std::printf("%-40s %10.1f %s %10.1f %s %7.2fx", figure, game, unit, floor, unit, ratio);
    if (goal > 0) {
        std::printf("  goal %.1fx: %s", goal, ratio <= goal ? "met" : "MISSED");
    }
    std::printf("\n");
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

/// A fresh empty folder below the temporary folder.
fs::path freshFolder(const fs::path& path) {
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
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
    if (!fs::exists(fs::path(options.floorDir) / "run")) {
        std::fprintf(stderr, "vornex_perf: no floor script %s/run (see --floor)\n",
                     options.floorDir.c_str());
        return 2;
    }
    if (!fs::exists(options.program)) {
        std::fprintf(stderr, "vornex_perf: no program %s (see --program)\n",
                     options.program.c_str());
        return 2;
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("vornex-perf-" + std::to_string(getpid()));
    const fs::path data = scratch / "data";
    const std::vector<std::string> headless{"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy"};
    // The floor's window mode: SDL's software renderer on the offscreen driver. Without
    // SDL_RENDER_DRIVER SDL picks its OpenGL renderer there, a software OpenGL that costs
    // some 100 ms and 90 MB more and says nothing about the game.
    std::vector<std::string> windowed{"SDL_VIDEODRIVER=offscreen", "SDL_FRAMEBUFFER_ACCELERATION=0",
                                      "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"};
    std::vector<std::string> counted = windowed;
    counted.push_back("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES=1");

    std::printf("floor: %s/run %d 600 surface\n", options.floorDir.c_str(), options.runs);
    const std::map<std::string, double> floor = runFloor(options);
    if (floor.empty()) {
        std::fprintf(stderr, "vornex_perf: the floor printed no figures\n");
        return 1;
    }
    const auto floorFigure = [&](const char* name) {
        const auto found = floor.find(name);
        return found == floor.end() ? -1.0 : found->second;
    };

    const std::vector<std::string> dataDir{"--data-dir", data.string()};
    const auto with = [](std::vector<std::string> arguments, const std::vector<std::string>& more) {
        arguments.insert(arguments.end(), more.begin(), more.end());
        return arguments;
    };
    std::vector<double> beforeMain, firstFrame, firstStartFrame, titleRss, playRss, titleShown,
        firstContent, idleCpu;
    std::map<std::string, std::vector<double>> idleThreads;
    int mostRedraws = -1;
    for (int i = 0; i < options.runs; ++i) {
        // A first start (an empty data folder: the settings store and its key are made)...
        freshFolder(data);
        const Run first = runGame(
            options, {with({"--headless", "--timings", "--frames", "1"}, dataDir), headless});
        if (first.status != 0) {
            std::fprintf(stderr, "vornex_perf: the game ended with status %d\n", first.status);
            return 1;
        }
        if (first.milestoneMs.contains("first frame")) {
            firstStartFrame.push_back(first.milestoneMs.at("first frame"));
        }
        // ...then usual starts on the folder it left. The tip page runs at every start.
        const Run title = runGame(
            options, {with({"--headless", "--timings", "--seconds", "3"}, dataDir), headless});
        if (title.milestoneMs.contains("first frame")) {
            firstFrame.push_back(title.milestoneMs.at("first frame"));
            // The program counts from its statics; what comes before is loading the libraries.
            beforeMain.push_back(title.milestoneMs.at("first frame") -
                                 title.reportedMs.at("first frame"));
        }
        titleRss.push_back(title.peakRssKb);
        if (fs::exists(options.script)) {
            const Run play = runGame(
                options,
                {with({"--headless", "--seconds", "60", "--seed", "7", "--script", options.script},
                      dataDir),
                 headless});
            playRss.push_back(play.peakRssKb);
        }
        // On the real clock, in a window of SDL's offscreen driver: the tip page's fade takes
        // its half second, and the title then sits idle for the CPU share.
        const Run idle =
            runGame(options, {with({"--timings", "--seconds", "6"}, dataDir), windowed, 4});
        if (idle.milestoneMs.contains("title shown")) {
            titleShown.push_back(idle.milestoneMs.at("title shown"));
        }
        if (idle.milestoneMs.contains("first content frame")) {
            firstContent.push_back(idle.milestoneMs.at("first content frame"));
        }
        if (idle.idleCpuShare >= 0) {
            idleCpu.push_back(idle.idleCpuShare * 100);
        }
        for (const auto& [name, share] : idle.idleThreadShare) {
            idleThreads[name].push_back(share * 100);
        }
        // The same again with every window update written out, to count redraws; apart, so
        // that writing the pictures weighs on neither the start nor the CPU share above.
        const Run redraws = runGame(options, {with({"--timings", "--seconds", "6"}, dataDir),
                                              counted, 4, freshFolder(scratch / "frames")});
        mostRedraws = std::max(mostRedraws, redraws.idleRedraws);
    }
    fs::remove_all(scratch);

    std::printf("\n%-40s %13s %13s %8s\n", "figure (median)", "game", "floor", "ratio");
    const double floorStart = floorFigure("to_first_present_ms");
    report("start to first frame (headless)", median(firstFrame), floorStart, "ms", 1.5);
    report("  of which before main (libraries)", median(beforeMain), floorFigure("premain_ms"),
           "ms");
    report("  a first start (empty data folder)", median(firstStartFrame), floorStart, "ms");
    report("start to first content frame (real clock)", median(firstContent), floorStart, "ms");
    const double title = median(titleShown);
    report("start to title shown (real clock)", title, floorStart, "ms");
    report("  the same less the tip page's 0.5 s fade", title < 0 ? -1 : title - 500, floorStart,
           "ms", 3);
    const double floorRss = floorFigure("hwm_kb");
    report("peak RSS on the title", median(titleRss), floorRss, "kB", 2);
    report("peak RSS in play", median(playRss), floorRss, "kB", 2);
    const double cpu = median(idleCpu);
    std::printf("%-40s %10.2f %%  goal at most 0.5 %% of a core: %s\n",
                "CPU while the title sits idle (4 s)", cpu,
                cpu >= 0 && cpu <= 0.5 ? "met" : "MISSED");
    for (const auto& [name, shares] : idleThreads) {
        std::printf("  thread %-31s %10.2f %%\n", name.c_str(), median(shares));
    }
    std::printf("%-40s %10d     goal none: %s\n", "frames redrawn meanwhile (most of runs)",
                mostRedraws, mostRedraws == 0 ? "met" : "MISSED");
    return 0;
}
