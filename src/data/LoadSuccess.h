#pragma once

#include <functional>

/// Called once a table file has been fetched and decoded.
using LoadSuccess = std::function<void()>;
