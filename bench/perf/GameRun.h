#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// One run of the game program, started and watched from outside: when each start-up
/// milestone of --timings arrived, the peak resident memory, what the program wrote on
/// standard error and, when asked, the CPU share of each thread over a window while the
/// title sits idle and the pictures that reached the window meanwhile.
class GameRun {
public:
    /// How to start the run.
    struct Launch {
        Launch(std::vector<std::string> arguments, std::vector<std::string> environment,
               double idleSeconds = 0, std::optional<std::filesystem::path> workFolder = {})
            : arguments(std::move(arguments)),
              environment(std::move(environment)),
              idleSeconds(idleSeconds),
              workFolder(std::move(workFolder)) {}

        std::vector<std::string> arguments;
        /// NAME=value settings added to the program's environment.
        std::vector<std::string> environment;
        /// When positive: the CPU shares and the redraws over this many seconds, from one
        /// second after the title is shown.
        double idleSeconds;
        /// The program's working folder, where SDL's offscreen driver writes the window's
        /// pictures when SDL_VIDEO_OFFSCREEN_SAVE_FRAMES is set; they are counted as redraws.
        std::optional<std::filesystem::path> workFolder;
    };

    /// Starts `program` as `launch` says and waits for it to end.
    static GameRun run(const std::string& program, const Launch& launch);

    /// Arrival after the exec, by milestone ("first frame", "title shown", ...).
    std::map<std::string, double> milestoneMs;
    /// What the program wrote for each milestone, counting from its statics.
    std::map<std::string, double> reportedMs;
    double peakRssKb = -1;
    /// All threads together, and each thread by label (see threadCpuSeconds), as a share of
    /// one core; -1 / empty when no idle window was asked for or reached.
    double idleCpuShare = -1;
    std::map<std::string, double> idleThreadShare;
    /// Pictures that reached the window during the idle window.
    int idleRedraws = -1;
    /// With --frame-cpu: the frames drawn before the first one with anything on it (0 when
    /// the very first drawn frame shows something), -1 when none came.
    int framesDrawnBeforeContent = -1;
    /// With --trace: when each swipe's line arrived (it is written as the move is made), in
    /// milliseconds after the exec.
    std::vector<double> swipeMs;
    /// The steady clock's reading at the exec, in milliseconds (see nowMs).
    double startedAtMs = 0;
    /// The exit status, -1 when the program did not exit normally.
    int status = -1;
    /// Everything written on standard error.
    std::string errors;

    /// The steady clock in milliseconds, the one every time here is read on.
    static double nowMs();

    /// CPU seconds each thread of `pid` has used so far, from the scheduler's nanosecond
    /// account (/proc/PID/task/TID/schedstat; utime and stime tick in 10 ms, too coarse for a
    /// share well under one per cent). A thread is labelled by its name, the main thread as
    /// "NAME (main)", and a name that recurs gets " #2", " #3" in the order the threads began.
    static std::map<std::string, double> threadCpuSeconds(pid_t pid);

private:
    void readLine(const std::string& line, double arrivalMs);

    int m_framesDrawn = 0;
};
