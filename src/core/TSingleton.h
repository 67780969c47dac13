#pragma once

#include <memory>
#include <mutex>
#include <type_traits>

#include "core/GameState.h"

/// Base of a lazily created single instance: `class PoolMgr : public TSingleton<PoolMgr>`.
///
/// The derived class must not be publicly default-constructible, so nobody can make a second
/// instance by hand. That is checked at compile time rather than looked up at run time: give T
/// a private (or protected) parameterless constructor and declare `friend class TSingleton<T>;`
/// so that this base, and only this base, can build it. A T that is publicly default-
/// constructible fails to compile with "class must contain a private constructor".
///
/// The instance belongs to the current game state: it is created on the first call of
/// Instance() in that state and destroyed with it, so a new game (or a test case) starts from
/// a fresh one. The game asks for it on the main thread, which owns the game states; the
/// creation still runs under a lock, so that callers racing on the first use of one T get the
/// same object. If T's constructor throws, nothing is stored, the exception reaches the caller
/// and the next call tries again.
template <class T>
class TSingleton {
public:
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    /// The single instance of the current game state, created on first use.
    static T& Instance();

protected:
    TSingleton() = default;
    virtual ~TSingleton() = default;

    /// Runs once on the new instance right after it is created; empty by default.
    virtual void registerMsgFunc() {}

private:
    /// The game state's share: the instance, absent until first use.
    struct State {
        /// Destroys through the base, whose destructor only this class may call.
        struct Release {
            void operator()(T* instance) const { delete static_cast<TSingleton<T>*>(instance); }
        };
        std::unique_ptr<T, Release> _instance;
    };

    /// The lock of the first creation, one per T (it guards no state of its own). It is held
    /// while the share is looked up too: a game state makes a share unguarded, and racing
    /// callers would otherwise make this one twice. Recursive, so a hook that reaches
    /// Instance() itself finds its object.
    static std::recursive_mutex& syslock() {
        static std::recursive_mutex lock;
        return lock;
    }
};

template <class T>
T& TSingleton<T>::Instance() {
    // Checked here because T is complete only where Instance() is instantiated.
    static_assert(std::is_base_of_v<TSingleton<T>, T>, "T must derive from TSingleton<T>");
    static_assert(!std::is_default_constructible_v<T>, "class must contain a private constructor");

    GameState& game = GameState::current();
    std::lock_guard<std::recursive_mutex> guard(syslock());
    State& state = game.part<State>();
    if (state._instance == nullptr) {
        // Stored before the hook runs, so a hook that reaches Instance() itself finds the
        // object instead of making a second one.
        state._instance.reset(new T());
        // Through the base, so a hook that T overrides privately is still reachable.
        static_cast<TSingleton<T>&>(*state._instance).registerMsgFunc();
    }
    return *state._instance;
}
