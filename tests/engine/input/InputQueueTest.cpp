/*
 * Pushes key events with different frame delays into an InputQueue and checks which codes come out
 * of successive takeDue() calls, each standing for one frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/InputQueue.h"

namespace {

using engine::InputEvent;
using engine::InputQueue;

InputEvent key(int code) {
    return {.kind = InputEvent::Kind::KeyDown, .code = code};
}

std::vector<int> codes(const std::vector<InputEvent>& events) {
    std::vector<int> result;
    for (const InputEvent& event : events) {
        result.push_back(event.code);
    }
    return result;
}

// An event queued for a later frame keeps its place ahead of what is queued after it.
TEST(InputQueue, LaterEventsWaitTheirFramesAndKeepTheirOrder) {
    InputQueue queue;
    queue.push(key(1));
    queue.push(key(2), 1);
    queue.push(key(3), 2);
    queue.push(key(4));
    EXPECT_EQ(codes(queue.takeDue()), (std::vector<int>{1, 4}));
    // Queued without a delay after the first take, so it is due together with 2, whose one frame
    // has now passed, and comes behind it.
    queue.push(key(5));
    EXPECT_EQ(codes(queue.takeDue()), (std::vector<int>{2, 5}));
    EXPECT_FALSE(queue.empty());
    EXPECT_EQ(codes(queue.takeDue()), (std::vector<int>{3}));
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(queue.takeDue().empty());
}

}  // namespace
