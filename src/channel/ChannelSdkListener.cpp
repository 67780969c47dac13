#include "channel/ChannelSdkListener.h"

#include "engine/scene/Host.h"
#include "engine/scene/SceneObject.h"

void ChannelSdkListener::post(std::function<void(ChannelSdkListener&)> callback) {
    const uint64_t frame = engine::clockOf(host()).frameCount;
    m_inbox.push_back({frame, std::move(callback)});
}

// Callbacks may post again (a failed login retried at once); those wait for the next frame.
void ChannelSdkListener::update() {
    const uint64_t now = engine::clockOf(host()).frameCount;
    std::vector<Posted> due;
    std::vector<Posted> later;
    for (Posted& posted : m_inbox) {
        (posted.frame < now ? due : later).push_back(std::move(posted));
    }
    m_inbox = std::move(later);
    // A message posted for a later frame needs that frame to come.
    if (engine::Host* running = host(); running != nullptr && !m_inbox.empty()) {
        running->keepAwake();
    }
    const engine::Weak<ChannelSdkListener> self(this);
    for (Posted& posted : due) {
        if (!self) {
            return;
        }
        posted.callback(*this);
    }
}
