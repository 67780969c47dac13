#pragma once

/// A pending piece of bundle work that the bundle manager updates once per frame and that a
/// frame task can wait on (engine::untilDone asks isDone() once per frame).
class AssetBundleOperation {
public:
    virtual ~AssetBundleOperation() = default;

    /// Advances the work; true while it still needs per-frame updates.
    virtual bool Update() = 0;
    /// Whether the waiter may go on.
    virtual bool IsDone() = 0;

    /// The waiting side of IsDone, for engine::untilDone.
    bool isDone() { return IsDone(); }
};
