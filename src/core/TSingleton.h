#pragma once

#include <atomic>
#include <mutex>
#include <type_traits>

/// Base of a lazily created single instance: `class PoolMgr : public TSingleton<PoolMgr>`.
///
/// The derived class must not be publicly default-constructible, so nobody can make a second
/// instance by hand. That is checked at compile time rather than looked up at run time: give T
/// a private (or protected) parameterless constructor and declare `friend class TSingleton<T>;`
/// so that this base, and only this base, can build it. A T that is publicly default-
/// constructible fails to compile with "class must contain a private constructor".
///
/// The instance is created on the first call of Instance(), under a lock with a second test
/// inside it, so callers on different threads get the same object. If T's constructor throws,
/// nothing is stored, the exception reaches the caller and the next call tries again.
///
/// The instance is never destroyed: it lives for the whole run, and leaving it alone at exit
/// spares it from being torn down after objects it may still refer to.
template <class T>
class TSingleton {
public:
    TSingleton(const TSingleton&) = delete;
    TSingleton& operator=(const TSingleton&) = delete;

    /// The single instance, created on first use.
    static T& Instance();

protected:
    TSingleton() = default;
    virtual ~TSingleton() = default;

    /// Runs once on the new instance right after it is created; empty by default.
    virtual void registerMsgFunc() {}

private:
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::mutex syslock;
};

template <class T>
T& TSingleton<T>::Instance() {
    // Checked here because T is complete only where Instance() is instantiated.
    static_assert(std::is_base_of_v<TSingleton<T>, T>, "T must derive from TSingleton<T>");
    static_assert(!std::is_default_constructible_v<T>, "class must contain a private constructor");

    if (T* existing = _instance.load(std::memory_order_acquire)) {
        return *existing;
    }
    std::lock_guard<std::mutex> guard(syslock);
    if (T* existing = _instance.load(std::memory_order_relaxed)) {
        return *existing;
    }
    T* created = new T();
    // Stored before the hook runs, so a hook that reaches Instance() itself finds the object
    // instead of waiting on the lock it already holds.
    _instance.store(created, std::memory_order_release);
    // Through the base, so a hook that T overrides privately is still reachable.
    static_cast<TSingleton<T>*>(created)->registerMsgFunc();
    return *created;
}
