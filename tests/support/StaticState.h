#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "account/HttpOptions.h"
#include "core/GameState.h"

namespace testing_support {

/// Puts back what the engine keeps for the whole process (the fonts fontconfig named). The
/// game keeps nothing static: its state goes with its GameState.
void resetEngineStatics();

/// The account client's options with their time-outs stretched by patience(): a handshake
/// that takes seconds on a loaded emulated machine is slow, not broken.
kova::sdk::HttpOptions patientHttpOptions();

/// Gives the current game state's account client the patient time-outs, leaving its other
/// options as they are. Every game state a test makes needs them: the listener's, a fresh
/// one for a restarted game, and the one an app under test carries.
void usePatientHttpTimeouts();

/// A new game state, current from now until it is destroyed, with the patient time-outs: a
/// test that runs the game again within one case starts each run on one of these.
std::unique_ptr<GameState> freshGameState();

/// Gives every test of the program a fresh game state of its own, and puts the engine's
/// process-wide memory back before and after it, so no test sees what another left behind. The
/// shared test main installs it.
class StaticStateReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override {
        m_state = freshGameState();
        resetEngineStatics();
    }
    void OnTestEnd(const testing::TestInfo& /*test*/) override {
        resetEngineStatics();
        m_state.reset();
    }

private:
    std::unique_ptr<GameState> m_state;
};

}  // namespace testing_support
