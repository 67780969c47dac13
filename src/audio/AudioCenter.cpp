#include "audio/AudioCenter.h"

#include <filesystem>
#include <system_error>

#include "core/GameState.h"
#include "engine/log/Log.h"
#include "engine/runtime/Platform.h"
#include "engine/scene/Host.h"
#include "engine/scene/SceneObject.h"

namespace {

/// The effects every game plays, loaded when the AudioCenter is created.
constexpr const char* kEffects[] = {"move.wav", "win.wav", "loss.wav", "taskOver.wav"};
/// The values a merge's accent is made for (see assets/sounds): every value a merge can make.
constexpr int kLowestAccent = 4;
constexpr int kHighestAccent = 4096;

/// Whether `file` is there as something other than a regular file (a link is followed): a
/// device gives bytes without end and a pipe waits for a writer.
bool isThereButNotARegularFile(const std::filesystem::path& file) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    return std::filesystem::exists(status) && !std::filesystem::is_regular_file(status);
}

}  // namespace

engine::Weak<AudioCenter>& AudioCenter::instance() {
    return GameState::current().part<State>().instance;
}

int32_t AudioCenter::SoundId(std::string_view soundName) {
    uint32_t hash = 2166136261u;
    for (char c : soundName) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would give another ID for the same name.
        hash ^= static_cast<uint8_t>(c);
        // The product wraps modulo 2^32. For "a" the loop ends at 3826002220, which is returned as
        // -468965076, so negative IDs are normal.
        hash *= 16777619u;
    }
    return static_cast<int32_t>(hash);
}

std::string AudioCenter::MergeAccent(int value) {
    int made = kLowestAccent;
    while (made < value && made < kHighestAccent) {
        made *= 2;
    }
    return "merge" + std::to_string(made) + ".wav";
}

void AudioCenter::awake() {
    if (instance() && instance().get() != this) {
        destroy();
        return;
    }
    instance() = engine::Weak<AudioCenter>(this);
    audioSource =
        engine::Weak<engine::AudioPlayer>(&sceneObject().addComponent<engine::AudioPlayer>());
}

void AudioCenter::onEnable() {
    // The rest of the creation: it starts frame tasks, which a component can host only once
    // it is live, right after awake.
    if (m_effectsRequested || instance().get() != this) {
        return;
    }
    m_effectsRequested = true;
    for (const char* name : kEffects) {
        soundDic[name] = loadSound(name);
    }
    for (int value = kLowestAccent; value <= kHighestAccent; value *= 2) {
        const std::string name = MergeAccent(value);
        soundDic[name] = loadSound(name);
    }
}

void AudioCenter::update() {
    m_downloader.poll();
    // Sound downloads advance by being polled here.
    if (engine::Host* running = host(); running != nullptr && m_downloader.activeCount() > 0) {
        running->keepAwake();
    }
}

// This does not write soundDic itself: the name is entered by onEnable() for the fixed effects, or
// by loadAsset() once the clip has decoded.
int32_t AudioCenter::loadSound(const std::string& soundName) {
    startTask(loadAsset(soundName));
    return SoundId(soundName);
}

std::string AudioCenter::fileOf(const std::string& soundName) const {
    const engine::Host* host = this->host();
    const std::string folder =
        host != nullptr ? host->folders().streamingAssetsPath.string() + "/Sounds/" : "Sounds/";
    return folder + soundName;
}

std::string AudioCenter::urlOf(const std::string& soundName) const {
    const bool mobile = engine::Platform::isMobile(engine::Platform::kind());
    return (mobile ? "" : "file://") + fileOf(soundName);
}

engine::FrameTask AudioCenter::loadAsset(std::string soundName) {
    const int32_t id = SoundId(soundName);
    const std::string url = urlOf(soundName);
    if (isThereButNotARegularFile(fileOf(soundName))) {
        engine::Log::error("AudioCenter: " + url + ": not a regular file; it is not read");
        m_failed.insert(id);
        co_return;
    }
    // No more is read than a sound may have: a larger file fails as a download.
    std::shared_ptr<engine::Download> download =
        m_downloader.get(url, engine::AudioClip::kMaxFileBytes);
    co_await engine::untilDone(download);
    if (download->failed()) {
        // Left registered without a clip; playSound says so when the effect is first asked for.
        m_failed.insert(id);
        co_return;
    }
    auto clip = engine::AudioClip::decode(soundName, download->takeBytes());
    if (!clip.ok()) {
        engine::Log::error("AudioCenter: " + url + ": " + clip.error());
        m_failed.insert(id);
        co_return;
    }
    audioDic[id] = std::move(clip.value());
    soundDic[soundName] = id;
    m_failed.erase(id);
    m_unloaded.erase(id);
}

void AudioCenter::unloadSound(int32_t soundId) {
    if (audioDic.erase(soundId) == 0) {
        engine::Log::warning("AudioCenter: unloadSound(" + std::to_string(soundId) +
                             "): no clip is loaded under this ID");
        return;
    }
    // Without this mark effect() would take the missing clip for one that is still loading.
    m_unloaded.insert(soundId);
}

void AudioCenter::reportOnce(const std::string& line) {
    if (m_reported.insert(line).second) {
        engine::Log::error(line);
    }
}

std::shared_ptr<engine::AudioClip> AudioCenter::effect(const std::string& name) {
    auto registered = soundDic.find(name);
    if (registered == soundDic.end()) {
        reportOnce("AudioCenter: no sound named \"" + name + "\" is registered");
        return nullptr;
    }
    const int32_t id = registered->second;
    // A loaded clip wins over the marks below, so a failed reload does not silence a clip that is
    // already there.
    if (auto loaded = audioDic.find(id); loaded != audioDic.end()) {
        return loaded->second;
    }
    if (m_unloaded.contains(id)) {
        reportOnce("AudioCenter: sound \"" + name + "\" was unloaded; it stays silent");
    } else if (m_failed.contains(id)) {
        reportOnce("AudioCenter: sound \"" + name + "\" could not be loaded from " + urlOf(name) +
                   "; it stays silent");
    } else {
        // Only in the first frames after start, before the file has arrived.
        engine::Log::warning("AudioCenter: sound \"" + name + "\" is still loading; not played");
    }
    return nullptr;
}

void AudioCenter::playSound(const std::string& name) {
    playSound(name, 1.0f);
}

void AudioCenter::playSound(const std::string& name, float volume) {
    engine::AudioPlayer* player = audioSource.get();
    if (player == nullptr) {
        reportOnce("AudioCenter: the effects player is gone; \"" + name + "\" is not played");
        return;
    }
    if (auto clip = effect(name)) {
        player->playOneShot(std::move(clip), volume);
    }
}

void AudioCenter::playSound(const std::string& name, float volume, bool loop) {
    if (!loop) {
        playSound(name, volume);
        return;
    }
    engine::AudioPlayer* player = audioSource.get();
    if (player == nullptr) {
        reportOnce("AudioCenter: the effects player is gone; \"" + name + "\" is not played");
        return;
    }
    // The clip is looked up before the player is changed, so an unavailable effect leaves the
    // current loop and volume alone.
    if (auto clip = effect(name)) {
        player->setLoop(true);
        player->setVolume(volume);
        player->setClip(std::move(clip));
        player->play();
    }
}

void AudioCenter::playSound(const std::string& name, float leftVolume, float rightVolume,
                            int /*priority*/, int /*loop*/, float /*rate*/) {
    // Both sides merge into one scale: 1.0 left and 0.5 right play at 0.75.
    playSound(name, (leftVolume + rightVolume) * 0.5f);
}
