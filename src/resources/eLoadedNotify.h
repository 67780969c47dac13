#pragma once

#include <cstdint>

/// How an asynchronous load ended; the one result every load callback receives.
enum eLoadedNotify : int32_t {
    Load_Failed = 0,
    Load_OneSuccessfull = 1,
};
