#pragma once

#include <gtest/gtest.h>

#include "account/HttpOptions.h"

namespace testing_support {

/// Puts the game's static state back as the program starts: every class with statics registers
/// its reset with StaticResets from its own source file, and this calls each of them.
void resetAllStatics();

/// The account client's options with their time-outs stretched by patience(): a handshake
/// that takes seconds on a loaded emulated machine is slow, not broken.
kova::sdk::HttpOptions patientHttpOptions();

/// Resets the static state before and after every test of the program, so no test sees what
/// another left behind. The shared test main installs it.
class StaticStateReset : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& /*test*/) override { resetAllStatics(); }
    void OnTestEnd(const testing::TestInfo& /*test*/) override { resetAllStatics(); }
};

}  // namespace testing_support
