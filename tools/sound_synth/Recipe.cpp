/*
 * Turns a JSON sound recipe into a checked Recipe. loadRecipe parses the file and hands the tree
 * to Reader, whose recipe method walks it down through instruments, tracks, notes and pitches,
 * passing the JSON path along so that a message can point at the bad entry. An absent optional key
 * takes a default. Instruments are read before tracks, because a track is checked against the
 * instruments already collected.
 */
#include "Recipe.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <stdexcept>

namespace sound_synth {

namespace {

using nlohmann::json;

/// Reads one recipe, keeping the JSON path for messages.
class Reader {
public:
    explicit Reader(std::string file) : m_file(std::move(file)) {}

    // Being noreturn lets pitch end on a call to this without a return value. A message reads like
    // "beep.json: $.tracks[0].pan: expected a number".
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw std::runtime_error(m_file + ": " + path + ": " + what);
    }

    double number(const json& node, const std::string& key, double fallback,
                  const std::string& path) const {
        // The operator[] of a const json must not be given a missing key, so this test has to come
        // first. A key that is present but null still fails below.
        if (!node.contains(key)) {
            return fallback;
        }
        if (!node[key].is_number()) {
            fail(path + "." + key, "expected a number");
        }
        return node[key].get<double>();
    }

    double pitch(const json& node, const std::string& path) const {
        // Numbers pass through unchanged, so 60.5 is a quarter tone above C4, which no note name
        // can express.
        if (node.is_number()) {
            return node.get<double>();
        }
        if (!node.is_string()) {
            fail(path, "expected a note name or a MIDI number");
        }
        try {
            return midiOfName(node.get<std::string>());
        } catch (const std::invalid_argument& error) {
            fail(path, error.what());
        }
    }

    Instrument instrument(const json& node, const std::string& path) const {
        Instrument made;
        made.wave = node.value("wave", std::string("sine"));
        static const std::vector<std::string> kWaves = {"sine",   "triangle", "saw",
                                                        "square", "noise",    "partials"};
        // Oscillator::next takes a name it does not recognise for a list of partials, so a
        // misspelt one has to be stopped here.
        if (std::find(kWaves.begin(), kWaves.end(), made.wave) == kWaves.end()) {
            fail(path + ".wave", "unknown waveform \"" + made.wave + "\"");
        }
        if (node.contains("partials")) {
            // A list of partials wins over whatever "wave" says.
            made.wave = "partials";
            for (size_t i = 0; i < node["partials"].size(); ++i) {
                const json& p = node["partials"][i];
                const std::string where = path + ".partials[" + std::to_string(i) + "]";
                if (!p.is_array() || p.size() < 2) {
                    fail(where, "expected [ratio, amplitude] or [ratio, amplitude, decay scale]");
                }
                made.partials.push_back({p[0].get<double>(), p[1].get<double>(),
                                         p.size() > 2 ? p[2].get<double>() : 1.0});
            }
        }
        if (node.contains("envelope")) {
            const json& e = node["envelope"];
            const std::string where = path + ".envelope";
            // The values fill Envelope by position, so their order must follow its fields. The
            // fallbacks repeat the defaults in Recipe.h, which apply when the whole block is
            // absent; change both together.
            made.envelope = {number(e, "attack", 0.005, where), number(e, "decay", 0.3, where),
                             number(e, "sustain", 0.0, where), number(e, "release", 0.2, where)};
        }
        if (node.contains("filter")) {
            const json& f = node["filter"];
            const std::string where = path + ".filter";
            // The leading true sets enabled: the presence of the block is what turns the filter
            // on.
            made.filter = {true, number(f, "cutoff", 20000, where),
                           number(f, "resonance", 0.7, where), number(f, "envAmount", 0, where),
                           number(f, "envDecay", 0.2, where)};
        }
        made.detuneCents = number(node, "detune", 0, path);
        made.spread = number(node, "spread", 0, path);
        made.vibratoRate = number(node, "vibratoRate", 0, path);
        made.vibratoCents = number(node, "vibratoCents", 0, path);
        made.click = number(node, "click", 0, path);
        made.clickDecay = number(node, "clickDecay", 0.004, path);
        made.gain = number(node, "gain", 1, path);
        return made;
    }

    Note note(const json& node, const std::string& path) const {
        Note made;
        made.start = number(node, "t", 0, path);
        made.duration = number(node, "d", 1, path);
        made.velocity = number(node, "v", 0.8, path);
        if (!node.contains("n")) {
            fail(path, "a note needs \"n\": a pitch or a list of pitches");
        }
        const json& pitches = node["n"];
        if (pitches.is_array()) {
            for (size_t i = 0; i < pitches.size(); ++i) {
                made.pitches.push_back(pitch(pitches[i], path + ".n[" + std::to_string(i) + "]"));
            }
        } else {
            made.pitches.push_back(pitch(pitches, path + ".n"));
        }
        return made;
    }

    Track track(const json& node, const std::string& path, const Recipe& recipe) const {
        Track made;
        made.instrument = node.value("instrument", std::string());
        if (!recipe.instruments.contains(made.instrument)) {
            fail(path + ".instrument", "no instrument named \"" + made.instrument + "\"");
        }
        made.gain = number(node, "gain", 1, path);
        made.pan = number(node, "pan", 0, path);
        std::vector<Note> pattern;
        if (node.contains("notes")) {
            const json& notes = node["notes"];
            for (size_t i = 0; i < notes.size(); ++i) {
                pattern.push_back(note(notes[i], path + ".notes[" + std::to_string(i) + "]"));
            }
        }
        // "repeat": the pattern again every "period" beats, so a loop is not a wall of notes.
        const int times = static_cast<int>(number(node, "repeat", 1, path));
        const double period = number(node, "period", 0, path);
        for (int r = 0; r < times; ++r) {
            // Copied by value, so each round shifts from the pattern's own times: with repeat 3
            // and period 8, a note at beat 1 starts at beats 1, 9 and 17. Repeat 0 leaves the
            // track without notes.
            for (Note copy : pattern) {
                copy.start += r * period;
                made.notes.push_back(copy);
            }
        }
        return made;
    }

    Recipe recipe(const json& root) const {
        Recipe made;
        made.sampleRate = static_cast<int>(number(root, "sampleRate", 44100, "$"));
        made.channels = static_cast<int>(number(root, "channels", 1, "$"));
        if (made.channels != 1 && made.channels != 2) {
            fail("$.channels", "expected 1 or 2");
        }
        made.tempo = number(root, "tempo", 120, "$");
        if (made.tempo <= 0 || made.sampleRate < 8000) {
            fail("$", "tempo must be positive and the sample rate at least 8000");
        }
        made.length = number(root, "length", 0, "$");
        made.loop = root.value("loop", false);
        // In a loop the length is where Renderer wraps sounds round, so no default would do. A
        // one-shot can leave it at 0 and grow as its notes are added.
        if (made.loop && made.length <= 0) {
            fail("$.length", "a loop needs its length in beats");
        }
        made.peakDb = number(root, "peak", -12, "$");
        // NaN marks a value as not given, since an ordinary number could be a genuine level.
        const double unset = std::numeric_limits<double>::quiet_NaN();
        made.loudnessDb = number(root, "loudness", unset, "$");
        made.oggQuality = static_cast<float>(number(root, "oggQuality", 0.5, "$"));
        // Compared as floats: -0.1 rounded to float lies slightly below the double -0.1, so a
        // double literal here would reject the lowest allowed quality.
        if (made.oggQuality < -0.1f || made.oggQuality > 1.0f) {
            fail("$.oggQuality", "expected -0.1 to 1");
        }
        if (root.contains("require")) {
            const json& r = root["require"];
            const std::string at = "$.require";
            // Filled by position too: swapping two of these would still compile and set the wrong
            // bounds.
            made.require = {
                number(r, "maxPeakDb", unset, at),     number(r, "minLoudnessDb", unset, at),
                number(r, "maxLoudnessDb", unset, at), number(r, "minShareAbove2k", unset, at),
                number(r, "minRolloffHz", unset, at),  number(r, "maxAttackMs", unset, at),
                number(r, "maxBytes", unset, at)};
        }
        if (root.contains("instruments")) {
            for (const auto& [name, node] : root["instruments"].items()) {
                made.instruments[name] = instrument(node, "$.instruments." + name);
            }
        }
        if (root.contains("tracks")) {
            const json& tracks = root["tracks"];
            for (size_t i = 0; i < tracks.size(); ++i) {
                made.tracks.push_back(
                    track(tracks[i], "$.tracks[" + std::to_string(i) + "]", made));
            }
        }
        if (root.contains("echo")) {
            const json& e = root["echo"];
            made.echo = {true, number(e, "delayLeft", 0.75, "$.echo"),
                         number(e, "delayRight", 0.5, "$.echo"),
                         number(e, "feedback", 0.3, "$.echo"), number(e, "mix", 0.25, "$.echo")};
            // Echoes die away only below 1, and at exactly 1 Renderer::applyEcho would divide by
            // log(1), which is 0.
            if (made.echo.feedback < 0 || made.echo.feedback >= 1) {
                fail("$.echo.feedback", "expected at least 0 and below 1");
            }
        }
        return made;
    }

private:
    std::string m_file;
};

}  // namespace

// Adds the accidentals to the letter's step, then the octave: "F#4" is 5 + 1 + 12 * 5 = 66 and
// "Bb3" is 11 - 1 + 12 * 4 = 58. Letters must be capitals. Accidentals may repeat and may cross
// the octave, so "Cb4" is 59, the same as "B3".
double midiOfName(const std::string& name) {
    static const std::map<char, int> kSteps = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                               {'G', 7}, {'A', 9}, {'B', 11}};
    if (name.empty() || !kSteps.contains(name[0])) {
        throw std::invalid_argument("bad note name \"" + name + "\"");
    }
    int semitone = kSteps.at(name[0]);
    size_t i = 1;
    for (; i < name.size() && (name[i] == '#' || name[i] == 'b'); ++i) {
        semitone += name[i] == '#' ? 1 : -1;
    }
    const std::string octave = name.substr(i);
    // std::stoi stops quietly at the first character it cannot use and would read "4x" as 4, so
    // other characters are refused beforehand.
    if (octave.empty() || octave.find_first_not_of("-0123456789") != std::string::npos) {
        throw std::invalid_argument("bad note name \"" + name + "\"");
    }
    return 12.0 * (std::stoi(octave) + 1) + semitone;
}

Recipe loadRecipe(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw std::runtime_error(file.string() + ": cannot open the recipe");
    }
    json root;
    try {
        root = json::parse(in);
    } catch (const json::exception& error) {
        throw std::runtime_error(file.string() + ": not valid JSON: " + error.what());
    }
    try {
        // Type errors from the JSON library inside Reader gain the file name here but no path.
        // Reader's own messages are std::runtime_error, which this catch does not match, so they
        // pass through unchanged.
        return Reader(file.string()).recipe(root);
    } catch (const json::exception& error) {
        throw std::runtime_error(file.string() + ": " + error.what());
    }
}

}  // namespace sound_synth
