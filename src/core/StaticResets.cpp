#include "core/StaticResets.h"

#include <algorithm>
#include <vector>

namespace {

// A function-local list: sources register while statics are initialised, in any order.
std::vector<StaticResets::Reset>& resets() {
    static std::vector<StaticResets::Reset> list;
    return list;
}

}  // namespace

bool StaticResets::add(Reset reset) {
    if (reset != nullptr && std::find(resets().begin(), resets().end(), reset) == resets().end()) {
        resets().push_back(reset);
    }
    return true;
}

void StaticResets::resetAll() {
    // A reset may register no new one, but index the list rather than trust its iterators.
    for (size_t i = 0; i < resets().size(); ++i) {
        resets()[i]();
    }
}

size_t StaticResets::count() {
    return resets().size();
}
