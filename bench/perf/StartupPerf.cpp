// vornex_perf: the whole game measured from outside, beside the performance floor
// (../shared/perf-floor) run in the same session, and printed as ratios to it, so that the
// shared machine's noise weighs on both alike.
//
//   build/bench/vornex_perf [--runs N] [--swipe-runs N] [--only start|swipe]
//                           [--floor DIR] [--program FILE] [--script FILE]
//
// Both sides run in the same mode: a window on SDL's offscreen video driver (no display, no
// OpenGL, SDL_FRAMEBUFFER_ACCELERATION=0) drawn by SDL's software renderer; the game plays
// on the silent audio driver, which still runs the mixer and decodes the music as a sound
// card would. The floor runs its own script N times (600 frames each) and reports medians;
// the game is started N times for each start-up figure and the median is taken:
//   start to first frame    process start (just before the exec) to the "first frame" line
//                           of --timings: the first frame drawn in the window; "before main"
//                           is the part spent loading the shared libraries, and "a first
//                           start" the same on an empty data folder (the settings store and
//                           its key are made); beside the floor's to_first_present_ms and
//                           premain_ms
//   first content frame     the same to the first frame with anything drawn on it, and how
//                           many frames were drawn before it (blank ones; the goal is none)
//   title shown             the same to the title screen drawn, on the real clock, so the tip
//                           page's 0.5 s fade counts; the goal is for the time less the fade
//   peak RSS on the title   peak resident memory of a run that sits on the title (ru_maxrss),
//                           beside the floor's hwm_kb
//   idle CPU                the CPU share of a core from 1 s after the title is shown, over
//                           4 s: all threads, then each thread (from the scheduler's own
//                           account of each), with the pictures that reached the window
//                           meanwhile (counted in a separate run, as writing them costs)
// The swipe: the game is started --swipe-runs times (default 1) in a window of 1280x720,
// 1920x1080 and 3840x2160, where it draws at the window's own pixels, and plays the script
// (perf/swipes.script: a new game, then swipes round the four edges, one every 1.2 s so that
// each starts from a settled board). With --trace and --frame-cpu it writes each swipe with
// the board after it and, for every frame it drew, the main thread's CPU time of that frame
// (the whole loop: events, input, the move, updates, tweens, drawing and presenting). The
// frames that draw a swipe are the run of drawn frames after it, up to a pause; a swipe
// counts when it moved the board and the drawing had paused since the last swipe began, so
// no animation was running and its result was not already on screen; the first swipe of a
// run, which loads the tiles' pictures, is left out (see SwipeFrames). The median and 99th
// percentile of those frames, and of each swipe's first frame (the one that takes the input
// and makes the move), stand beside the floor's frame_cpu_med_ms and cpu_p99 in a window of
// the same size with its board drawn at the same scale (W, H, FIT=1): the floor's frame is
// the CPU time of one full redraw of its board, presented. Only frames that were really
// drawn and presented count; nothing in the game is timed by a test.
// The sound: the game plays perf/sound.script on SDL's disk audio driver, whose output (paced
// as a sound card takes it) is read through a named pipe as it comes (see SoundCapture): the
// onset of "move.wav" after each of 16 single swipes, from the swipe's trace line (written as
// the move is made), median, lowest and highest; then the samples at full scale while 16
// bursts of four swipes within 150 ms pile their sounds up, and how many bursts had any.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "GameRun.h"
#include "PerfFloor.h"
#include "SoundCapture.h"
#include "SwipeFrames.h"

namespace {

namespace fs = std::filesystem;

struct Options {
    int runs = 7;
    int swipeRuns = 1;
    bool start = true;
    bool swipe = true;
    bool sound = true;
    std::string floorDir = VORNEX_FLOOR_DIR;
    std::string program = VORNEX_PROGRAM;
    std::string script = VORNEX_SWIPE_SCRIPT;
    std::string soundScript = VORNEX_SOUND_SCRIPT;
};

struct Size {
    int width;
    int height;
    /// The largest ratio of the swipe's median frame to the floor's, 0 for none.
    double medianGoal;
};
constexpr Size kSwipeSizes[] = {{1280, 720, 1.2}, {1920, 1080, 0}, {3840, 2160, 1.5}};
/// The p99 of a swipe's frames at 720p stays under this many milliseconds.
constexpr double kSwipeP99GoalMs = 3;
constexpr double kIdleSeconds = 4;
constexpr double kIdleGoalPercent = 0.5;

double median(std::vector<double> values) {
    return SwipeFrames::percentile(std::move(values), 0.5);
}

/// The floor's medians, the same figure when it is missing.
double figure(const std::map<std::string, double>& figures, const char* name) {
    const auto found = figures.find(name);
    return found == figures.end() ? -1.0 : found->second;
}

/// One line of the table: the game's figure, the floor's, their ratio and, when there is a
/// goal (a largest ratio), whether it is met.
void report(const std::string& name, double game, double floor, const char* unit, double goal = 0) {
    const int decimals = std::string(unit) == "kB" ? 0 : 2;
    if (game < 0 || floor <= 0) {
        std::printf("%-44s %12s    %12.*f %-2s\n", name.c_str(), "n/a", decimals, floor, unit);
        return;
    }
    const double ratio = game / floor;
    std::printf("%-44s %12.*f %-2s %12.*f %-2s %7.2fx", name.c_str(), decimals, game, unit,
                decimals, floor, unit, ratio);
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
        } else if (flag == "--swipe-runs") {
            options.swipeRuns = std::max(1, std::atoi(value.c_str()));
        } else if (flag == "--only" && (value == "start" || value == "swipe" || value == "sound")) {
            options.start = value == "start";
            options.swipe = value == "swipe";
            options.sound = value == "sound";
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

/// A fresh empty folder.
fs::path freshFolder(const fs::path& path) {
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

std::vector<std::string> with(std::vector<std::string> list, const std::vector<std::string>& more) {
    list.insert(list.end(), more.begin(), more.end());
    return list;
}

/// The floor's mode: SDL's software renderer in a window of the offscreen driver. Without
/// SDL_RENDER_DRIVER the game would take SDL's OpenGL renderer there, a software OpenGL that
/// costs some 100 ms and 90 MB more and says nothing about the game.
const std::vector<std::string> kWindowed{"SDL_VIDEODRIVER=offscreen",
                                         "SDL_FRAMEBUFFER_ACCELERATION=0",
                                         "SDL_RENDER_DRIVER=software", "SDL_AUDIODRIVER=dummy"};

/// Start-up, memory and idle figures; false when the game failed.
bool measureStart(const Options& options, PerfFloor& floorProgram, const fs::path& scratch) {
    std::printf("floor: %s/run %d 600 window (1280x720)\n", options.floorDir.c_str(), options.runs);
    std::fflush(stdout);
    const std::map<std::string, double> floor = floorProgram.window(options.runs, 1280, 720);
    if (floor.empty()) {
        std::fprintf(stderr, "vornex_perf: the floor printed no figures\n");
        return false;
    }
    const fs::path data = scratch / "data";
    const std::vector<std::string> dataDir{"--data-dir", data.string()};
    std::vector<double> beforeMain, firstFrame, firstStartFrame, titleRss, titleShown, firstContent,
        idleCpu;
    std::map<std::string, std::vector<double>> idleThreads;
    int mostRedraws = -1;
    int blankFrames = 0;  // frames drawn before the first content frame, most of the runs
    for (int i = 0; i < options.runs; ++i) {
        // A first start (an empty data folder: the settings store and its key are made)...
        freshFolder(data);
        const GameRun first = GameRun::run(
            options.program, {with({"--timings", "--frames", "1"}, dataDir), kWindowed});
        if (first.status != 0) {
            std::fprintf(stderr, "vornex_perf: the game ended with status %d:\n%s\n", first.status,
                         first.errors.c_str());
            return false;
        }
        if (first.milestoneMs.contains("first frame")) {
            firstStartFrame.push_back(first.milestoneMs.at("first frame"));
        }
        // ...then usual starts on the folder it left (the tip page runs at every start), on
        // the real clock: the tip page's fade takes its half second, and the title then sits
        // idle for the CPU share.
        const GameRun idle = GameRun::run(
            options.program, {with({"--timings", "--frame-cpu", "--seconds", "6"}, dataDir),
                              kWindowed, kIdleSeconds});
        if (idle.milestoneMs.contains("first frame")) {
            firstFrame.push_back(idle.milestoneMs.at("first frame"));
            // The program counts from its statics; what comes before is loading the libraries.
            beforeMain.push_back(idle.milestoneMs.at("first frame") -
                                 idle.reportedMs.at("first frame"));
        }
        if (idle.milestoneMs.contains("first content frame")) {
            firstContent.push_back(idle.milestoneMs.at("first content frame"));
        }
        // A run that never drew anything counts as the worst.
        blankFrames = idle.framesDrawnBeforeContent < 0
                          ? INT_MAX
                          : std::max(blankFrames, idle.framesDrawnBeforeContent);
        if (idle.milestoneMs.contains("title shown")) {
            titleShown.push_back(idle.milestoneMs.at("title shown"));
        }
        titleRss.push_back(idle.peakRssKb);
        if (idle.idleCpuShare >= 0) {
            idleCpu.push_back(idle.idleCpuShare * 100);
        }
        for (const auto& [label, share] : idle.idleThreadShare) {
            idleThreads[label].push_back(share * 100);
        }
        // The same again with every window update written out, to count redraws; apart, so
        // that writing the pictures weighs on neither the start nor the CPU share above.
        std::vector<std::string> counted = kWindowed;
        counted.push_back("SDL_VIDEO_OFFSCREEN_SAVE_FRAMES=1");
        const GameRun redraws =
            GameRun::run(options.program, {with({"--timings", "--seconds", "6"}, dataDir), counted,
                                           kIdleSeconds, freshFolder(scratch / "frames")});
        mostRedraws = std::max(mostRedraws, redraws.idleRedraws);
    }

    std::printf("\n%-44s %15s %15s %8s\n", "figure (median)", "game", "floor", "ratio");
    const double floorStart = figure(floor, "to_first_present_ms");
    report("start to first frame", median(firstFrame), floorStart, "ms", 1.5);
    report("  of which before main (libraries)", median(beforeMain), figure(floor, "premain_ms"),
           "ms");
    report("  a first start (empty data folder)", median(firstStartFrame), floorStart, "ms");
    report("start to first content frame", median(firstContent), floorStart, "ms");
    if (blankFrames == INT_MAX) {
        std::printf("%-44s %12s     goal none: MISSED\n", "  frames drawn before it (most of runs)",
                    "no content");
    } else {
        std::printf("%-44s %12d     goal none: %s\n", "  frames drawn before it (most of runs)",
                    blankFrames, blankFrames == 0 ? "met" : "MISSED");
    }
    const double title = median(titleShown);
    report("start to title shown (real clock)", title, floorStart, "ms");
    report("  the same less the tip page's 0.5 s fade", title < 0 ? -1 : title - 500, floorStart,
           "ms", 3);
    report("peak RSS on the title", median(titleRss), figure(floor, "hwm_kb"), "kB", 2);
    const double cpu = median(idleCpu);
    std::printf("%-44s %12.2f %%  goal at most %.1f %% of a core: %s\n",
                "CPU while the title sits idle (4 s)", cpu, kIdleGoalPercent,
                cpu >= 0 && cpu <= kIdleGoalPercent ? "met" : "MISSED");
    for (const auto& [label, shares] : idleThreads) {
        std::printf("  thread %-36s %12.2f %%\n", label.c_str(), median(shares));
    }
    std::printf("%-44s %12d     goal none: %s\n", "pictures redrawn meanwhile (most of runs)",
                mostRedraws, mostRedraws == 0 ? "met" : "MISSED");
    std::fflush(stdout);
    return true;
}

/// The swipe at each size beside the floor at the same size; false when the game failed.
bool measureSwipes(const Options& options, PerfFloor& floorProgram, const fs::path& scratch) {
    for (const Size& size : kSwipeSizes) {
        const std::string sizeText = std::to_string(size.width) + "x" + std::to_string(size.height);
        std::printf("\nfloor: W=%d H=%d FIT=1 %s/run %d 600 window%s\n", size.width, size.height,
                    options.floorDir.c_str(), options.runs,
                    size.height == 720 && options.start ? " (as above)" : "");
        std::fflush(stdout);
        const std::map<std::string, double> floor =
            floorProgram.window(options.runs, size.width, size.height);
        SwipeFrames swipes;
        std::vector<double> playRss;
        for (int i = 0; i < options.swipeRuns; ++i) {
            const fs::path data = freshFolder(scratch / "swipe-data");
            const GameRun play = GameRun::run(
                options.program, {{"--size", sizeText, "--seed", "7", "--trace", "--frame-cpu",
                                   "--script", options.script, "--data-dir", data.string()},
                                  kWindowed});
            if (play.status != 0) {
                std::fprintf(stderr, "vornex_perf: the game ended with status %d:\n%s\n",
                             play.status, play.errors.c_str());
                return false;
            }
            swipes.read(play.errors);
            playRss.push_back(play.peakRssKb);
        }
        const std::vector<double>& frames = swipes.frameCpuMs();
        std::printf(
            "swipes at %s: %d played, %zu counted (%d unsettled, %d moved nothing, %d "
            "drew nothing), %.0f frames each (median), %zu frames\n",
            sizeText.c_str(), swipes.swipes(), swipes.framesPerSwipe().size(), swipes.unsettled(),
            swipes.unmoved(), swipes.undrawn(), median(swipes.framesPerSwipe()), frames.size());
        report("  a swipe's frame, CPU median", median(frames), figure(floor, "frame_cpu_med_ms"),
               "ms", size.medianGoal);
        const double p99 = SwipeFrames::percentile(frames, 0.99);
        report("  a swipe's frame, CPU p99", p99, figure(floor, "cpu_p99"), "ms");
        if (size.height == 720) {
            std::printf("  %-42s %12.2f ms  goal under %.0f ms: %s\n", "the same p99", p99,
                        kSwipeP99GoalMs, p99 >= 0 && p99 < kSwipeP99GoalMs ? "met" : "MISSED");
        }
        // The frame that takes the input, makes the move and starts its animation: the one
        // that decides how soon the player sees the swipe answered.
        report("  the swipe's first frame, CPU median", median(swipes.firstFrameCpuMs()),
               figure(floor, "frame_cpu_med_ms"), "ms", size.medianGoal);
        report("  the swipe's first frame, CPU p99",
               SwipeFrames::percentile(swipes.firstFrameCpuMs(), 0.99), figure(floor, "cpu_p99"),
               "ms");
        report("  peak RSS in play", median(playRss), figure(floor, "hwm_kb"), "kB");
        std::fflush(stdout);
    }
    return true;
}

// ---- sound ---------------------------------------------------------------------------------

constexpr double kOnsetGoalMs = 30;
constexpr int kTimedSwipes = 16;
constexpr int kSwipesPerBurst = 4;

/// The samples of a 16-bit mono WAV file as the synthesiser writes them; empty if it is not one.
std::vector<int16_t> monoWavSamples(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
    const auto word = [&](size_t at) {
        return static_cast<uint32_t>(
            static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
            static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint8_t>(bytes[at + 3]) << 24);
    };
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const uint32_t size = word(at + 4);
        if (id == "data" && at + 8 + size <= bytes.size()) {
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), bytes.data() + at + 8, samples.size() * 2);
            return samples;
        }
        at += 8 + size + (size & 1);
    }
    return {};
}

/// The move sound's onset after each timed swipe, and the samples at full scale while bursts
/// of swipes pile their sounds up, from the game's output on SDL's disk audio driver (see
/// SoundCapture and perf/sound.script); false when the game failed.
bool measureSound(const Options& options, const fs::path& scratch) {
    const fs::path moveFile =
        fs::path(options.program).parent_path() / "StreamingAssets/Sounds/move.wav";
    const std::vector<int16_t> move = monoWavSamples(moveFile);
    if (move.empty()) {
        std::fprintf(stderr, "vornex_perf: no mono move sound at %s\n", moveFile.c_str());
        return false;
    }
    fs::create_directories(scratch);
    SoundCapture capture(scratch / "sound.fifo");
    const fs::path data = freshFolder(scratch / "sound-data");
    std::vector<std::string> environment;
    for (const std::string& setting : kWindowed) {
        if (!setting.starts_with("SDL_AUDIODRIVER=")) {
            environment.push_back(setting);
        }
    }
    environment.push_back("SDL_AUDIODRIVER=disk");
    environment.push_back("SDL_DISKAUDIOFILE=" + (scratch / "sound.fifo").string());
    const GameRun play =
        GameRun::run(options.program, {{"--size", "1280x720", "--seed", "7", "--trace", "--script",
                                        options.soundScript, "--data-dir", data.string()},
                                       environment});
    capture.finish();
    if (play.status != 0) {
        std::fprintf(stderr, "vornex_perf: the game ended with status %d:\n%s\n", play.status,
                     play.errors.c_str());
        return false;
    }
    const auto swipeAt = [&](size_t i) { return play.startedAtMs + play.swipeMs[i]; };
    std::vector<double> onsets;
    for (size_t i = 0; i < std::min<size_t>(kTimedSwipes, play.swipeMs.size()); ++i) {
        const size_t from = capture.firstFrameAfter(swipeAt(i) - 50);
        const auto onset = capture.findOnset(
            move, from, std::min(capture.left().size(), from + SoundCapture::kRate / 2));
        if (onset) {
            onsets.push_back(capture.timeOfFrame(*onset) - swipeAt(i));
        }
    }
    std::printf("\nsound: %zu swipes traced, %zu frames of output\n", play.swipeMs.size(),
                capture.left().size());
    const double onset = median(onsets);
    std::printf("%-44s %12.1f ms  (%zu of %d found, %.1f to %.1f ms)  goal under %.0f ms: %s\n",
                "a move's sound after the move (median)", onset, onsets.size(), kTimedSwipes,
                onsets.empty() ? -1.0 : *std::min_element(onsets.begin(), onsets.end()),
                onsets.empty() ? -1.0 : *std::max_element(onsets.begin(), onsets.end()),
                kOnsetGoalMs, !onsets.empty() && onset < kOnsetGoalMs ? "met" : "MISSED");
    if (play.swipeMs.size() <= kTimedSwipes) {
        std::printf("%-44s %12s\n", "samples at full scale in the bursts", "n/a");
        return true;
    }
    // The bursts' swipes, grouped by the pauses between them: a swipe the game did not take
    // (pressed before the last one's release was seen) leaves no trace line.
    std::vector<std::vector<double>> bursts;
    for (size_t i = kTimedSwipes; i < play.swipeMs.size(); ++i) {
        if (bursts.empty() || swipeAt(i) - bursts.back().back() > 400) {
            bursts.emplace_back();
        }
        bursts.back().push_back(swipeAt(i));
    }
    int burstsAtFullScale = 0;
    std::vector<double> swipesPerBurst;
    for (const std::vector<double>& burst : bursts) {
        const size_t from = capture.firstFrameAfter(burst.front() - 50);
        const size_t to = capture.firstFrameAfter(burst.back() + 600);
        burstsAtFullScale += capture.fullScaleSamples(from) - capture.fullScaleSamples(to) > 0;
        swipesPerBurst.push_back(static_cast<double>(burst.size()));
    }
    const int64_t clipped = capture.fullScaleSamples(capture.firstFrameAfter(bursts[0][0] - 50));
    std::printf(
        "%-44s %12lld     (%d of %zu bursts of %.0f swipes (median) taken of %d)  goal "
        "none: %s\n",
        "samples at full scale in the bursts", static_cast<long long>(clipped), burstsAtFullScale,
        bursts.size(), median(swipesPerBurst), kSwipesPerBurst, clipped == 0 ? "met" : "MISSED");
    std::fflush(stdout);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!readOptions(argc, argv, options)) {
        std::fprintf(stderr,
                     "usage: vornex_perf [--runs N] [--swipe-runs N] [--only start|swipe|sound] "
                     "[--floor DIR] [--program FILE] [--script FILE]\n");
        return 2;
    }
    PerfFloor floorProgram(options.floorDir);
    if (!floorProgram.present()) {
        std::fprintf(stderr, "vornex_perf: no floor script %s/run (see --floor)\n",
                     options.floorDir.c_str());
        return 2;
    }
    for (const std::string& file : {options.program, options.script}) {
        if (!fs::exists(file)) {
            std::fprintf(stderr, "vornex_perf: no file %s (see --program and --script)\n",
                         file.c_str());
            return 2;
        }
    }
    const fs::path scratch =
        fs::temp_directory_path() / ("vornex-perf-" + std::to_string(getpid()));
    const bool measured = (!options.start || measureStart(options, floorProgram, scratch)) &&
                          (!options.swipe || measureSwipes(options, floorProgram, scratch)) &&
                          (!options.sound || measureSound(options, scratch));
    fs::remove_all(scratch);
    return measured ? 0 : 1;
}
