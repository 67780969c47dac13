#pragma once

#include "engine/runtime/FrameStage.h"

namespace kova::sdk {

/// Polls the account client's requests at the start of every frame, so that their answers
/// arrive on the main thread while the game goes on. An error raised by an answer's handler
/// is logged; the game never stops for it.
class AccountRequestStage : public engine::FrameStage {
public:
    /// Adds the stage to the running game unless it has one; nothing without a running game
    /// (a tool or a test polls HttpUtil itself).
    static void attachToRunningGame();

    void beginFrame(engine::Runtime& runtime) override;
};

}  // namespace kova::sdk
