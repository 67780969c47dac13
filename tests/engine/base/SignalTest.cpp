/*
 * Pins down what a Signal does when its listeners change it while it is emitting: connecting,
 * disconnecting, emitting again or destroying the signal itself. Most tests write each call into a
 * journal and compare the whole journal, so a missing call, an extra one and a wrong order all
 * show up. Two kinds of listener are covered: functions that stay connected while their Connection
 * is held, and member functions that stay connected while their object's life token exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Signal.h"

namespace {

using engine::Connection;
using engine::Signal;

/// A signal with listeners that write what they heard into a journal.
struct Fixture {
    Signal<int> signal;
    std::vector<std::string> journal;
    // Declared after the signal and journal, so the connections are dropped before either of them
    // is destroyed. An index here equals the order of connecting, which the tests use to reach one
    // listener.
    std::vector<Connection> connections;

    void listen(const std::string& name) {
        // The Connection has to be stored, because dropping it would disconnect the listener
        // straight away.
        connections.push_back(signal.connect(
            [this, name](int value) { journal.push_back(name + std::to_string(value)); }));
    }
};

TEST(Signal, ListenerConnectedWhileEmittingHearsOnlyLaterEmits) {
    Fixture f;
    std::optional<Connection> late;
    f.connections.push_back(f.signal.connect([&](int value) {
        f.journal.push_back("a" + std::to_string(value));
        // Connects once, during the first emit. The new listener misses value 1 and is heard last
        // for value 2, as it stands behind b.
        if (!late) {
            late = f.signal.connect(
                [&](int heard) { f.journal.push_back("late" + std::to_string(heard)); });
        }
    }));
    f.listen("b");
    f.signal.emit(1);
    f.signal.emit(2);
    EXPECT_EQ(f.journal, (std::vector<std::string>{"a1", "b1", "a2", "b2", "late2"}));
}

TEST(Signal, ListenerDisconnectedWhileEmittingIsNotCalledAgain) {
    Fixture f;
    f.connections.push_back(f.signal.connect([&](int value) {
        f.journal.push_back("a" + std::to_string(value));
        // Index 1 is b, which comes after this listener and so is cut off before its turn. The
        // second emit disconnects it again, which has no effect.
        f.connections[1].disconnect();
    }));
    f.listen("b");
    f.listen("c");
    f.signal.emit(1);
    f.signal.emit(2);
    EXPECT_EQ(f.journal, (std::vector<std::string>{"a1", "c1", "a2", "c2"}));
    EXPECT_EQ(f.signal.listenerCount(), 2u);
}

TEST(Signal, RunningListenerMayDisconnectItself) {
    Fixture f;
    f.connections.push_back(f.signal.connect([&](int value) {
        // The capture lives in the slot being removed; it must survive the call.
        const std::string name = "once";
        f.connections[0].disconnect();
        f.journal.push_back(name + std::to_string(value));
    }));
    f.listen("b");
    f.signal.emit(1);
    f.signal.emit(2);
    EXPECT_EQ(f.journal, (std::vector<std::string>{"once1", "b1", "b2"}));
    EXPECT_FALSE(f.connections[0].connected());
}

TEST(Signal, DisconnectingEveryoneFromInsideStopsTheRestOfTheEmit) {
    Fixture f;
    f.connections.push_back(f.signal.connect([&](int value) {
        f.journal.push_back("a" + std::to_string(value));
        // Removes this running listener as well as b, so the second emit finds nobody.
        f.signal.disconnectAll();
    }));
    f.listen("b");
    f.signal.emit(1);
    f.signal.emit(2);
    EXPECT_EQ(f.journal, (std::vector<std::string>{"a1"}));
    EXPECT_EQ(f.signal.listenerCount(), 0u);
}

TEST(Signal, ListenerDestroyingTheOwnerEndsTheEmit) {
    struct Owner {
        Signal<int> changed;
    };
    auto owner = std::make_unique<Owner>();
    std::vector<std::string> journal;
    Connection first = owner->changed.connect([&](int value) {
        journal.push_back("first" + std::to_string(value));
        // Destroys the signal in the middle of its own emit. The emit must therefore touch nothing
        // of the signal after this call returns, and must not go on to the second listener.
        owner.reset();
    });
    Connection second = owner->changed.connect([&](int) { journal.push_back("second"); });
    owner->changed.emit(7);
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"first7"}));
    // The Connection outlives its signal and must still be able to answer.
    EXPECT_FALSE(second.connected());
}

TEST(Signal, NestedEmitThatDisconnectsKeepsTheOuterEmitInOrder) {
    // The inner emit must not drop removed slots while the outer one walks them by index.
    Fixture f;
    // Keeps the inner emit from starting another one should this listener be called again.
    bool nested = false;
    f.connections.push_back(f.signal.connect([&](int value) {
        f.journal.push_back("a" + std::to_string(value));
        if (!nested) {
            nested = true;
            f.connections[0].disconnect();
            // Runs to its end before the outer emit goes on: b11 and c11 come first, then b1 and
            // c1. This listener is already disconnected and does not hear 11.
            f.signal.emit(value + 10);
        }
    }));
    f.listen("b");
    f.listen("c");
    f.signal.emit(1);
    EXPECT_EQ(f.journal, (std::vector<std::string>{"a1", "b11", "c11", "b1", "c1"}));
}

TEST(Signal, DroppedConnectionDisconnects) {
    Fixture f;
    f.listen("a");
    f.connections.clear();
    f.signal.emit(1);
    EXPECT_TRUE(f.journal.empty());
    EXPECT_EQ(f.signal.listenerCount(), 0u);
}

/// An object that watches its own life as scene objects do, and counts what it heard.
struct Listener {
    // The value in it is irrelevant; only its lifetime counts. Weak pointers to it expire when the
    // object dies or when a test resets it early.
    std::shared_ptr<const void> token = std::make_shared<char>(0);
    std::vector<int> heard;

    std::weak_ptr<const void> lifeToken() const { return token; }
    void hear(int value) { heard.push_back(value); }
};

TEST(Signal, MemberListenerIsCalledUntilItsObjectIsDestroyed) {
    Signal<int> signal;
    auto first = std::make_unique<Listener>();
    Listener second;
    // The returned value is ignored on purpose: a member listener depends on the life token, not
    // on a held Connection.
    signal.connect(first.get(), &Listener::hear);
    signal.connect(&second, &Listener::hear);
    signal.emit(1);
    EXPECT_EQ(first->heard, (std::vector<int>{1}));

    first.reset();
    // The dead listener is no longer counted, even before the next emit.
    EXPECT_EQ(signal.listenerCount(), 1u);
    signal.emit(2);
    EXPECT_EQ(second.heard, (std::vector<int>{1, 2}));
}

// Scene objects are destroyed at once but freed later: the token goes first, the memory stays.
TEST(Signal, MemberListenerWhoseObjectIsDestroyedDuringTheEmitIsNotCalled) {
    Signal<int> signal;
    Listener doomed;
    std::vector<Connection> kept;
    // Connected first, so the token is gone by the time the turn of the doomed object comes in the
    // same emit.
    kept.push_back(signal.connect([&](int) { doomed.token.reset(); }));
    signal.connect(&doomed, &Listener::hear);
    signal.emit(1);
    EXPECT_TRUE(doomed.heard.empty());
    EXPECT_EQ(signal.listenerCount(), 1u);
}

}  // namespace
