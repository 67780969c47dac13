/*
 * Runs a program as a child process and measures it from outside: when its milestones appear, how
 * it exits, its peak memory and, if asked, its CPU use and redraws while idle. GameRun::run forks
 * the child with stderr tied to a pipe, then loops over that pipe, passing each complete line to
 * readLine and driving the idle window from the same loop. The window opens only after the "title
 * shown" milestone has been read, and its figures come from two threadCpuSeconds readings. The
 * loop ends when the pipe closes, and only then is the child waited for.
 */
#include "GameRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace fs = std::filesystem;

namespace {

/// Counts the pictures that reached the window of a run under SDL's offscreen driver. With
/// SDL_VIDEO_OFFSCREEN_SAVE_FRAMES set, SDL writes every window update as a BMP file into the
/// program's working folder; the game updates its window only for a frame it has drawn anew,
/// so the files are its redraws. They are removed as they are counted.
class FrameFiles {
public:
    explicit FrameFiles(fs::path folder) : m_folder(std::move(folder)) {}
    /// Pictures that arrived since the last call.
    int take() {
        int count = 0;
        // With an error code a folder that cannot be opened yields no entries instead of an
        // exception, and the count stays 0.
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

/// The share of a core each thread took between two readings of threadCpuSeconds.
std::map<std::string, double> sharesBetween(const std::map<std::string, double>& before,
                                            const std::map<std::string, double>& after,
                                            double seconds) {
    std::map<std::string, double> shares;
    // A thread that began between the readings counts from 0, and one that is gone from the second
    // reading gets no entry. A thread going from 1.2 to 1.5 CPU seconds over 3 seconds has a share
    // of 0.1.
    for (const auto& [label, used] : after) {
        const auto earlier = before.find(label);
        shares[label] = (used - (earlier == before.end() ? 0 : earlier->second)) / seconds;
    }
    return shares;
}

double total(const std::map<std::string, double>& seconds) {
    double sum = 0;
    for (const auto& [label, used] : seconds) {
        sum += used;
    }
    return sum;
}

// These texts are both the line beginnings readLine looks for and the keys of milestoneMs and
// reportedMs. GameRun::run waits for "title shown" by that exact text.
const char* const kMilestones[] = {"first frame", "first content frame", "tables loaded",
                                   "pages registered", "title shown"};

}  // namespace

// A steady clock with an arbitrary zero: only differences between two calls mean anything, and
// setting the system time does not disturb them.
double GameRun::nowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

std::map<std::string, double> GameRun::threadCpuSeconds(pid_t pid) {
    const fs::path tasks = fs::path("/proc") / std::to_string(pid) / "task";
    std::vector<pid_t> threads;
    std::error_code error;
    for (const fs::directory_entry& task : fs::directory_iterator(tasks, error)) {
        threads.push_back(static_cast<pid_t>(std::atol(task.path().filename().c_str())));
    }
    // Thread ids grow as threads begin, so the labels of a name keep their order.
    std::sort(threads.begin(), threads.end());
    std::map<std::string, double> seconds;
    std::map<std::string, int> seen;
    for (const pid_t thread : threads) {
        const fs::path task = tasks / std::to_string(thread);
        std::ifstream stat(task / "schedstat");
        std::ifstream comm(task / "comm");
        double onCpuNs = 0;
        std::string name;
        // The first field of schedstat is the thread's time on the CPU in nanoseconds.
        if (!(stat >> onCpuNs) || !std::getline(comm, name)) {
            continue;  // the thread ended meanwhile
        }
        // Counted by bare name, so threads that share one get distinct keys: a second "worker"
        // becomes "worker #2". Without the number they would overwrite each other in the map.
        const int count = ++seen[name];
        std::string label = thread == pid ? name + " (main)" : name;
        if (count > 1) {
            label += " #" + std::to_string(count);
        }
        seconds[label] = onCpuNs / 1e9;
    }
    return seconds;
}

void GameRun::readLine(const std::string& line, double arrivalMs) {
    // A frame's milestones come before its own --frame-cpu line.
    if (line.starts_with("frame drawn at ")) {
        m_framesDrawn += 1;
        return;
    }
    if (line.starts_with("trace: swipe ")) {
        swipeMs.push_back(arrivalMs);
        return;
    }
    // Keeps the count from the first such line only; a negative value means none has come yet.
    // There is no return here, because the same line is also a milestone for the loop below.
    if (line.starts_with("first content frame ") && framesDrawnBeforeContent < 0) {
        framesDrawnBeforeContent = m_framesDrawn;
    }
    for (const char* milestone : kMilestones) {
        const size_t length = std::strlen(milestone);
        // Accepts "<milestone> <number> ms" and only its first occurrence. "title shown 812.5 ms"
        // has a space at index 11, and the number read from index 12 gives 812.5. The length test
        // comes first so that the later indexing stays inside the line.
        if (line.size() > length + 3 && line.compare(0, length, milestone) == 0 &&
            line[length] == ' ' && line.compare(line.size() - 3, 3, " ms") == 0 &&
            !milestoneMs.contains(milestone)) {
            // Two clocks are kept apart: arrivalMs is measured here from just before the fork,
            // while reportedMs holds the figure the program printed itself.
            milestoneMs[milestone] = arrivalMs;
            reportedMs[milestone] = std::atof(line.c_str() + length + 1);
        }
    }
}

GameRun GameRun::run(const std::string& program, const Launch& launch) {
    GameRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    const double start = nowMs();
    run.startedAtMs = start;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        close(pipeEnds[0]);
        // Done before execv, so a relative program path is looked up from the work folder. _exit
        // leaves the child without running the exit handlers or flushing the stream buffers copied
        // from the parent.
        if (launch.workFolder && chdir(launch.workFolder->c_str()) != 0) {
            _exit(126);
        }
        for (const std::string& variable : launch.environment) {
            // putenv keeps the pointer instead of copying the text; the strings belong to launch,
            // which stays alive in the child until execv.
            putenv(const_cast<char*>(variable.c_str()));
        }
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : launch.arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    // The parent must give up its write end, or the pipe would never report its end and the loop
    // below would not finish.
    close(pipeEnds[1]);
    std::optional<FrameFiles> pictures;
    if (launch.workFolder) {
        pictures.emplace(*launch.workFolder);
    }
    size_t unread = 0;  // where the first line not yet read begins in run.errors
    double idleFrom = -1;
    std::map<std::string, double> idleThreadsFrom;
    bool idleStarted = false;
    bool idleDone = false;
    int idleRedraws = 0;
    bool open = true;
    while (open) {
        pollfd watch{pipeEnds[0], POLLIN, 0};
        // The 20 ms limit keeps the loop turning while the program prints nothing, so the idle
        // window can open and close on time.
        poll(&watch, 1, 20);
        if (watch.revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
            if (got <= 0) {
                open = false;
            } else {
                run.errors.append(buffer, static_cast<size_t>(got));
            }
        }
        size_t end;
        // A line split between two reads waits here until its newline arrives. Text after the last
        // newline stays in run.errors but is not passed to readLine.
        while ((end = run.errors.find('\n', unread)) != std::string::npos) {
            run.readLine(run.errors.substr(unread, end - unread), nowMs() - start);
            unread = end + 1;
        }
        // Pictures before the idle window are thrown away; those inside it are counted.
        const int arrived = pictures ? pictures->take() : 0;
        // Tested before the window can open further down, so pictures collected in the opening
        // pass are not counted.
        if (idleStarted && !idleDone) {
            idleRedraws += arrived;
        }
        if (launch.idleSeconds <= 0) {
            continue;
        }
        if (idleFrom < 0 && run.milestoneMs.contains("title shown")) {
            // One second for the program to settle after the title. Until the window opens
            // idleFrom is its planned start; after that it is the actual one.
            idleFrom = nowMs() + 1000;
        }
        if (idleFrom > 0 && !idleStarted && nowMs() >= idleFrom) {
            idleThreadsFrom = threadCpuSeconds(child);
            idleFrom = nowMs();
            idleStarted = true;
        }
        if (idleStarted && !idleDone && nowMs() >= idleFrom + launch.idleSeconds * 1000) {
            const std::map<std::string, double> now = threadCpuSeconds(child);
            // Divides by the time that really passed, not the time asked for: the loop may notice
            // the end some 20 ms late. 0.251 CPU seconds over 5.02 seconds give a share of 0.05.
            // With several busy threads the total can exceed 1. If the pipe closes before this
            // point, the idle fields keep their initial values.
            const double window = (nowMs() - idleFrom) / 1000;
            run.idleCpuShare = (total(now) - total(idleThreadsFrom)) / window;
            run.idleThreadShare = sharesBetween(idleThreadsFrom, now, window);
            run.idleRedraws = idleRedraws;
            idleDone = true;
        }
    }
    close(pipeEnds[0]);
    if (pictures) {
        // Clears away pictures written since the last pass; their number is not used.
        pictures->take();
    }
    int status = 0;
    rusage usage{};
    // Reaps the child and returns the resource use of this one process, where getrusage would mix
    // in other children. On Linux ru_maxrss is in kilobytes.
    wait4(child, &status, 0, &usage);
    // -1 stands for an end by signal. 126 and 127 are also what the child returns above when chdir
    // or execv fails.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakRssKb = static_cast<double>(usage.ru_maxrss);
    return run;
}
