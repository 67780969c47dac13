#pragma once

#include "engine/runtime/FrameStage.h"

namespace kova::sdk {

/// Polls the account client's requests at the start of every frame, so that their answers
/// arrive on the main thread while the game goes on. An error raised by an answer's handler
/// is logged; the game never stops for it. The program adds it at start-up; a tool or a test
/// without a frame loop polls HttpUtil itself.
class AccountRequestStage : public engine::FrameStage {
public:
    void beginFrame(engine::Runtime& runtime) override;
};

}  // namespace kova::sdk
