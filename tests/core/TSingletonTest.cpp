#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/GameState.h"
#include "core/TSingleton.h"

// TSingleton refuses at compile time a T that anyone could default-construct, so the cases
// here are the ones that run: one instance per game state, the hook once, and a failed
// construction. Every case runs in a game state of its own.

namespace {

class Counted : public TSingleton<Counted> {
    friend class TSingleton<Counted>;

public:
    static inline int constructed = 0;
    static inline int destroyed = 0;
    int hookCalls = 0;
    ~Counted() override { ++destroyed; }

private:
    Counted() { ++constructed; }
    void registerMsgFunc() override { ++hookCalls; }
};

class Other : public TSingleton<Other> {
    friend class TSingleton<Other>;
    Other() = default;
};

// Throws from its constructor until told otherwise.
class Flaky : public TSingleton<Flaky> {
    friend class TSingleton<Flaky>;

public:
    static inline bool fail = true;
    static inline int attempts = 0;
    int hookCalls = 0;

private:
    Flaky() {
        ++attempts;
        if (fail) {
            throw std::runtime_error("not ready");
        }
    }
    void registerMsgFunc() override { ++hookCalls; }
};

// Reaches Instance() from its own hook: must find itself, not wait on the creation lock.
class Reentrant : public TSingleton<Reentrant> {
    friend class TSingleton<Reentrant>;

public:
    Reentrant* seenFromHook = nullptr;

private:
    Reentrant() = default;
    void registerMsgFunc() override { seenFromHook = &Instance(); }
};

// Slow to build, so that racing callers really overlap the creation.
class Raced : public TSingleton<Raced> {
    friend class TSingleton<Raced>;

public:
    static inline std::atomic<int> constructed{0};

private:
    Raced() {
        ++constructed;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

TEST(TSingletonTest, OneInstanceHookedOnce) {
    Counted::constructed = 0;
    Counted& first = Counted::Instance();
    Counted& second = Counted::Instance();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(Counted::constructed, 1);
    EXPECT_EQ(first.hookCalls, 1);
}

// A new game gets a fresh instance, destroyed when that game ends; the game before it keeps its
// own all along.
TEST(TSingletonTest, EachGameStateHasItsOwnInstanceForItsWholeLife) {
    Counted::constructed = 0;
    Counted::destroyed = 0;
    Counted& outer = Counted::Instance();
    {
        const GameState inner;
        Counted& innerInstance = Counted::Instance();
        EXPECT_NE(&innerInstance, &outer);
        EXPECT_EQ(innerInstance.hookCalls, 1);
        EXPECT_EQ(&Counted::Instance(), &innerInstance);
        EXPECT_EQ(Counted::constructed, 2);
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(Counted::destroyed, 1);
    EXPECT_EQ(&Counted::Instance(), &outer);
    EXPECT_EQ(Counted::constructed, 2);
}

TEST(TSingletonTest, EachClassHasItsOwnInstance) {
    void* counted = &Counted::Instance();
    void* other = &Other::Instance();
    EXPECT_NE(counted, other);
    EXPECT_EQ(&Other::Instance(), other);
}

TEST(TSingletonTest, FailedConstructionStoresNothingAndIsRetried) {
    Flaky::fail = true;
    Flaky::attempts = 0;
    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    EXPECT_EQ(Flaky::attempts, 2);

    Flaky::fail = false;
    Flaky& instance = Flaky::Instance();
    EXPECT_EQ(Flaky::attempts, 3);
    EXPECT_EQ(instance.hookCalls, 1);
    EXPECT_EQ(&Flaky::Instance(), &instance);
    EXPECT_EQ(Flaky::attempts, 3);
}

TEST(TSingletonTest, HookMayUseInstance) {
    Reentrant& instance = Reentrant::Instance();
    EXPECT_EQ(instance.seenFromHook, &instance);
}

TEST(TSingletonTest, RacingCallersShareOneInstance) {
    constexpr int kThreads = 8;
    Raced::constructed = 0;
    std::vector<Raced*> seen(kThreads, nullptr);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int index = 0; index < kThreads; ++index) {
        threads.emplace_back([&, index] {
            while (!go.load()) {
                std::this_thread::yield();
            }
            seen[index] = &Raced::Instance();
        });
    }
    go = true;
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(Raced::constructed.load(), 1);
    for (Raced* instance : seen) {
        EXPECT_EQ(instance, seen[0]);
    }
}

}  // namespace
