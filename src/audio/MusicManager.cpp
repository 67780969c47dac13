/*
 * Runs the looping music on one player of the manager's own object and sends other sounds
 * elsewhere. A music request is noted in m_pendingMusic, the loader calls back, and the clip
 * starts only if that note still matches. Sounds without a time go to the AudioCenter; timed ones
 * loop on objects under the voice root that are parked in the pool and taken out again by path.
 * Delayed work on objects goes through weak references, since the object may be gone by then.
 */
#include "audio/MusicManager.h"

#include "audio/AudioCenter.h"
#include "core/LoadAssetpathName.h"
#include "core/ServiceSlots.h"
#include "core/util/Util.h"
#include "engine/log/Log.h"
#include "engine/scene/Host.h"
#include "engine/store/SettingsStore.h"
#include "engine/ui/Camera.h"
#include "resources/PoolMgr.h"
#include "resources/ResourceLoadManager.h"

namespace {

/// A timed sound goes back to the pool this long after its time, so its end is not clipped.
constexpr float kReturnMargin = 0.1f;

// `what` only completes the error line. A null result has already been logged, so callers just
// return.
ResourceLoadManager* loader(const std::string& what) {
    ResourceLoadManager* found = ServiceSlots::resourceLoadManager().get();
    if (found == nullptr) {
        engine::Log::error("MusicManager: no resource loader is running to load " + what);
    }
    return found;
}

// The cast gives null for a resource that is not an AudioClip, so the clip is checked even after a
// successful load notice.
std::shared_ptr<engine::AudioClip> cachedClip(ResourceLoadManager& resources,
                                              const std::string& path) {
    return std::dynamic_pointer_cast<engine::AudioClip>(resources.getRes(path));
}

}  // namespace

// ---- set-up -------------------------------------------------------------------------------

void MusicManager::Initialize() {
    engine::SceneObject& self = sceneObject();
    auto* player = self.getComponent<engine::AudioPlayer>();
    audioSource = player != nullptr ? player : &self.addComponent<engine::AudioPlayer>();
    auto* listener = self.getComponent<engine::AudioListener>();
    audioListener = listener != nullptr ? listener : &self.addComponent<engine::AudioListener>();
    // Every effect goes through the AudioCenter; when the first scene brought none, the music
    // manager's own object carries it, so that it exists before it is taken here.
    if (!AudioCenter::instance()) {
        self.addComponent<AudioCenter>();
    }
    audioCenter = AudioCenter::instance();
    // The handler holds a weak reference, so a scene load that comes after this component is gone
    // does nothing.
    engine::Weak<MusicManager> weakSelf(this);
    m_sceneLoaded = host()->sceneLoaded().connect([weakSelf](engine::Scene& scene) {
        if (weakSelf) {
            weakSelf->OnSceneLoaded(scene);
        }
    });
}

void MusicManager::OnSceneLoaded(engine::Scene& scene) {
    // A new scene may bring a camera with a listener of its own; ours stays the only one.
    for (size_t i = 0; i < scene.rootCount(); ++i) {
        for (engine::Camera* camera : scene.root(i)->getComponentsInChildren<engine::Camera>()) {
            if (!camera->isActiveAndEnabled()) {
                continue;
            }
            auto* listener = camera->sceneObject().getComponent<engine::AudioListener>();
            // Comparing with audioListener spares the manager's own listener if a camera sits on
            // the same object.
            if (listener != nullptr && listener != audioListener.get()) {
                listener->destroy();
            }
        }
    }
}

// Only the listener is switched; the players keep running at their own volumes, so unmuting has
// nothing to restore.
void MusicManager::IsMute(bool value) {
    if (engine::AudioListener* listener = audioListener.get()) {
        listener->setEnabled(!value);
    }
}

// ---- background music ---------------------------------------------------------------------

void MusicManager::PlayBacksound(const std::string& name, bool canPlay, float volume) {
    engine::AudioPlayer* player = audioSource.get();
    if (player == nullptr) {
        engine::Log::error("MusicManager: the music player is gone; \"" + name +
                           "\" is not played");
        return;
    }
    if (player->clip() != nullptr) {
        // The volume belongs to the player, not to the clip, so asking for another music also
        // changes the loudness of the one still sounding while the new one loads.
        player->setVolume(volume);
        // A plain substring test: "bgm2" counts as the loaded "bgm".
        if (name.find(player->clip()->name()) != std::string::npos) {
            // Forgets a different music still on its way. With "a" playing and "b" loading, asking
            // for "a" again keeps "a", and "b" is not started when it arrives.
            m_pendingMusic.reset();
            if (!canPlay) {
                StopMusic();
            }
            return;
        }
    }
    if (!canPlay) {
        StopMusic();
        return;
    }
    player->setLoop(true);
    ResourceLoadManager* resources = loader("the music \"" + name + "\"");
    if (resources == nullptr) {
        return;
    }
    // Noted before the request goes out, because OnMusicLoaded compares against it.
    m_pendingMusic = name;
    engine::Weak<MusicManager> weakSelf(this);
    resources->requestRes<engine::AudioClip>(
        LoadAssetpathName::CommonSound + name, engine::AssetKind::AudioClip,
        [weakSelf, name](std::any /*param*/, eLoadedNotify notify) {
            if (weakSelf) {
                weakSelf->OnMusicLoaded(name, notify);
            }
        },
        name);
}

// Clearing the clip matters as much as stopping: PlayBacksound takes a clip on the player as the
// current music, so a clip left here would make a later request for the same name return without
// playing.
void MusicManager::StopMusic() {
    m_pendingMusic.reset();
    if (engine::AudioPlayer* player = audioSource.get()) {
        player->stop();
        player->setClip(nullptr);
    }
}

void MusicManager::OnMusicLoaded(const std::string& name, eLoadedNotify notify) {
    // Only the latest request counts: a music that arrives after another was asked for, or
    // after a stop, is not started.
    const bool current = m_pendingMusic == name;
    // An empty m_pendingMusic equals no name. If "a" and then "b" are requested, the arrival of
    // "a" leaves the note on "b". If "a" is requested twice, the first arrival starts it and
    // clears the note, so the second is ignored.
    if (current) {
        m_pendingMusic.reset();
    }
    // Tested before `current`, so a failed load is logged even when the request is outdated.
    if (notify != Load_OneSuccessfull) {
        engine::Log::error("MusicManager: the music \"" + name +
                           "\" could not be loaded; the music playing goes on");
        return;
    }
    if (!current) {
        return;
    }
    ResourceLoadManager* resources = loader("the music \"" + name + "\"");
    engine::AudioPlayer* player = audioSource.get();
    if (resources == nullptr || player == nullptr) {
        return;
    }
    std::shared_ptr<engine::AudioClip> clip =
        cachedClip(*resources, LoadAssetpathName::CommonSound + name);
    // Called before the null check because it also writes the error for a missing clip.
    HandlePreLoadedAudio(clip.get());
    if (clip == nullptr) {
        // What arrived is not a sound: the player gets no clip and stays silent. Nothing
        // started playing, so "music" keeps naming the last music that did.
        StopMusic();
        return;
    }
    player->setClip(std::move(clip));
    player->play();
    host()->settings().setString("music", name);
}

// ---- one-off and timed sounds ---------------------------------------------------------------

void MusicManager::HandlePreLoadedAudio(const engine::AudioClip* clip) {
    if (clip == nullptr) {
        engine::Log::error("HandlePreLoadedAudio error: audio is null");
        return;
    }
    clip->loadAudioData();
}

void MusicManager::Play(std::shared_ptr<const engine::AudioClip> clip, float strenth, float pitch) {
    if (clip == nullptr) {
        return;
    }
    // The length and, below, the name are read before the clip is moved into the player, which
    // leaves `clip` empty.
    const double length = clip->length();
    engine::Host* host = this->host();
    if (host == nullptr) {
        return;
    }
    engine::SceneObject& object = host->scene().createObject(clip->name());
    auto& player = object.addComponent<engine::AudioPlayer>();
    player.setRolloff(engine::AudioRolloff::Linear);
    player.setClip(std::move(clip));
    player.setVolume(strenth);
    player.setPitch(pitch);
    player.play();
    engine::Weak<engine::SceneObject> weakObject(&object);
    // A clip of 1.5 seconds has its object destroyed after 1.6. The weak reference covers an
    // object that went earlier, for instance with its scene.
    Util::DelayCall(static_cast<float>(length) + kReturnMargin, [weakObject] {
        if (weakObject) {
            weakObject->destroy();
        }
    });
}

std::unique_ptr<engine::SceneObject> MusicManager::GetAudioSource(
    std::shared_ptr<const engine::AudioClip> clip) {
    if (clip == nullptr) {
        return nullptr;
    }
    auto object = std::make_unique<engine::SceneObject>(clip->name());
    auto& player = object->addComponent<engine::AudioPlayer>();
    player.setClip(std::move(clip));
    player.setRolloff(engine::AudioRolloff::Linear);
    return object;
}

// Chooses between three routes: the AudioCenter for a time of exactly 0, a pooled object if there
// is one for the path, and otherwise a load that ends in OnTimedSoundLoaded. On the first route
// `path` must be a name registered with the AudioCenter, such as "move.wav", not a resource path.
void MusicManager::PlaySound(const std::string& path, float strenth, float time) {
    if (time == 0) {
        if (AudioCenter* center = audioCenter.get()) {
            center->playSound(path, strenth);
        } else {
            engine::Log::error("MusicManager: no AudioCenter to play \"" + path + "\"");
        }
        return;
    }
    if (engine::SceneObject* pooled = PoolMgr::Instance().GetObj(path)) {
        PlayPooled(*pooled, time);
        return;
    }
    ResourceLoadManager* resources = loader("the sound \"" + path + "\"");
    if (resources == nullptr) {
        return;
    }
    // The callback copies its values and calls a static method, so it does not depend on this
    // component still existing.
    resources->requestRes<engine::AudioClip>(
        path, engine::AssetKind::AudioClip,
        [path, strenth, time](std::any /*param*/, eLoadedNotify notify) {
            OnTimedSoundLoaded(path, strenth, time, notify);
        },
        path);
}

void MusicManager::PlayPooled(engine::SceneObject& pooled, float time) {
    engine::SceneObject* voiceRoot = ServiceSlots::voiceRoot().get();
    if (voiceRoot == nullptr) {
        engine::Log::error("MusicManager: there is no voice root to play \"" + pooled.name() +
                           "\" under");
        return;
    }
    // Has to come before play(): under the inactive pool root the player would stay silent.
    pooled.setParent(voiceRoot);
    // The object keeps the clip and the volume of its first use.
    if (auto* player = pooled.getComponent<engine::AudioPlayer>()) {
        // Looping fills the requested time when the clip is shorter: a clip of 0.5 seconds played
        // for 2 repeats until the object is parked.
        player->setLoop(true);
        player->play();
    }
    ReturnToPoolLater(pooled, time);
}

void MusicManager::OnTimedSoundLoaded(const std::string& path, float strenth, float time,
                                      eLoadedNotify notify) {
    if (notify != Load_OneSuccessfull) {
        engine::Log::error(path + "播放失败");
        return;
    }
    // Looked up on arrival, not at the request, since the voice root may have changed or gone
    // while the sound was loading.
    engine::SceneObject* voiceRoot = ServiceSlots::voiceRoot().get();
    ResourceLoadManager* resources = loader("the sound \"" + path + "\"");
    if (voiceRoot == nullptr || resources == nullptr) {
        // Only the voice root is reported here; loader() has already logged a missing loader.
        if (voiceRoot == nullptr) {
            engine::Log::error("MusicManager: there is no voice root to play \"" + path +
                               "\" under");
        }
        return;
    }
    // Named after the path, the same text with which PlaySound asks the pool for an object.
    engine::SceneObject& object = voiceRoot->createChild(path);
    auto& player = object.addComponent<engine::AudioPlayer>();
    std::shared_ptr<engine::AudioClip> clip = cachedClip(*resources, path);
    HandlePreLoadedAudio(clip.get());
    player.setRolloff(engine::AudioRolloff::Linear);
    // Copied, not moved, because `clip` is tested again below.
    player.setClip(clip);
    player.setVolume(strenth);
    player.setLoop(true);
    if (clip != nullptr) {
        player.play();
    }
    ReturnToPoolLater(object, time);
}

// Shared by first use and reuse: a time of 3 seconds parks the object after 3.1. It is kept for
// the next sound of that path, not destroyed as in Play.
void MusicManager::ReturnToPoolLater(engine::SceneObject& object, float time) {
    engine::Weak<engine::SceneObject> weakObject(&object);
    Util::DelayCall(time + kReturnMargin, [weakObject] {
        // Parked under the inactive pool root, its player falls silent.
        if (weakObject) {
            PoolMgr::Instance().pushToPool(*weakObject);
        }
    });
}
