// The object pool: objects wait hidden under the pool root and come back by name, oldest first.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/log/Log.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "resources/PoolMgr.h"
#include "support/TestApp.h"
#include "ui/UIManager.h"

namespace engine {
// Only the qualified name of this class matters: the class variant of GetObj turns the type into a
// string and looks that up, so the class needs no members.
class PooledProbe {};
}  // namespace engine

namespace {

// Gives each test its own scene and an empty pool. PoolMgr and the pool root are reached through
// static functions and outlive the fixture, so both have to be set up again before each test.
class Pool : public ::testing::Test {
protected:
    Pool() {
        engine::SceneObject& root = m_app.scene().createObject("Pool");
        // Objects under an inactive root are inactive in the hierarchy while their own active flag
        // stays set, which is how pooled objects are hidden.
        root.setActive(false);
        UIManager::Pool() = &root;
        pool().objPool.clear();
    }
    // This body runs before m_app is destroyed, so the lists are emptied while the scene still
    // exists and the next test finds no leftovers.
    ~Pool() override { pool().objPool.clear(); }

    static PoolMgr& pool() { return PoolMgr::Instance(); }
    engine::SceneObject& make(const std::string& name) { return m_app.scene().createObject(name); }
    engine::Scene& scene() { return m_app.scene(); }

private:
    testing_support::TestApp m_app;
};

TEST_F(Pool, ObjectsComeBackFirstInFirstOut) {
    engine::SceneObject& a = make("tile");
    engine::SceneObject& b = make("tile");
    engine::SceneObject& c = make("tile");
    for (engine::SceneObject* object : {&a, &b, &c}) {
        pool().pushToPool(*object);
    }

    EXPECT_EQ(pool().GetObj("tile"), &a);
    EXPECT_EQ(pool().GetObj("tile"), &b);
    EXPECT_EQ(pool().GetObj("tile"), &c);
    EXPECT_EQ(pool().GetObj("tile"), nullptr);
}

TEST_F(Pool, PooledObjectsWaitHiddenUnderThePoolRootAtScaleOne) {
    engine::SceneObject& holder = make("board");
    engine::SceneObject& tile = holder.createChild("tile");
    // Starts away from scale one, and under another parent, so the checks below pass only if
    // pushToPool changes both.
    tile.transform().setLocalScale({0.2f, 3, 1});

    pool().pushToPool(tile);

    EXPECT_EQ(tile.parent(), UIManager::Pool().get());
    EXPECT_TRUE(tile.activeSelf());
    EXPECT_FALSE(tile.activeInHierarchy());
    EXPECT_EQ(tile.transform().localScale(), (engine::Vec3{1, 1, 1}));
    // Taking it out does not move it: the caller places it.
    EXPECT_EQ(pool().GetObj("tile"), &tile);
    EXPECT_EQ(tile.parent(), UIManager::Pool().get());
}

TEST_F(Pool, PushingTwiceListsTheObjectTwice) {
    engine::SceneObject& tile = make("tile");
    pool().pushToPool(tile);
    // A push adds an entry without looking for an earlier one, so two pushes of one object answer
    // two lookups with the same pointer, and the third finds the list empty.
    pool().pushToPool(tile);

    EXPECT_EQ(pool().GetObj("tile"), &tile);
    EXPECT_EQ(pool().GetObj("tile"), &tile);
    EXPECT_EQ(pool().GetObj("tile"), nullptr);
}

TEST_F(Pool, NamesKeepSeparateLists) {
    engine::SceneObject& tile = make("tile");
    engine::SceneObject& voice = make("voice");
    pool().pushToPool(tile);
    pool().pushToPool(voice);

    EXPECT_EQ(pool().GetObj("unknown"), nullptr);
    EXPECT_EQ(pool().GetObj("voice"), &voice);
    EXPECT_EQ(pool().GetObj("tile"), &tile);
}

TEST_F(Pool, TargetOnAnEmptyPoolGivesANewUnpooledCloneNamedLikeIt) {
    engine::SceneObject& target = make("Img_tile");
    target.createChild("glow");

    engine::SceneObject* copy = pool().GetObj(target);

    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &target);
    EXPECT_EQ(copy->name(), "Img_tile");
    EXPECT_NE(copy->find("glow"), nullptr);
    EXPECT_EQ(copy->scene(), &scene());
    // The copy went straight to the caller and left no entry behind, so a lookup by name still
    // finds nothing.
    EXPECT_EQ(pool().GetObj("Img_tile"), nullptr);
}

TEST_F(Pool, TargetPrefersAPooledObjectOfItsName) {
    engine::SceneObject& pooled = make("Img_tile");
    pool().pushToPool(pooled);
    engine::SceneObject& target = make("Img_tile");

    EXPECT_EQ(pool().GetObj(target), &pooled);
}

TEST_F(Pool, ClassVariantLooksUpTheFullClassName) {
    EXPECT_EQ(PoolMgr::typeKey(typeid(engine::PooledProbe)), "engine::PooledProbe");
    EXPECT_EQ(pool().GetObj<engine::PooledProbe>(), nullptr);
    engine::SceneObject& probe = make("engine::PooledProbe");
    pool().pushToPool(probe);

    EXPECT_EQ(pool().GetObj<engine::PooledProbe>(), &probe);
}

TEST_F(Pool, NewObjectsCanBePooledDirectly) {
    auto fresh = std::make_unique<engine::SceneObject>("tile");
    // Taken before the move, which leaves fresh null. Afterwards the object hangs under the pool
    // root, and raw is the way to compare it.
    engine::SceneObject* raw = fresh.get();

    pool().pushToPool(std::move(fresh));

    EXPECT_EQ(raw->parent(), UIManager::Pool().get());
    EXPECT_EQ(pool().GetObj("tile"), raw);
}

TEST_F(Pool, ObjectDestroyedWhilePooledIsPassedOver) {
    engine::SceneObject& gone = make("tile");
    engine::SceneObject& kept = make("tile");
    pool().pushToPool(gone);
    pool().pushToPool(kept);

    // gone is the older entry, so the next lookup meets it first, skips it and returns kept in the
    // same call.
    gone.destroyImmediate();

    EXPECT_EQ(pool().GetObj("tile"), &kept);
    EXPECT_EQ(pool().GetObj("tile"), nullptr);
}

TEST(PoolWithoutAGame, TargetOnAnEmptyPoolIsRefusedWhenNoGameRuns) {
    // Nothing to put a copy in: say so rather than fail on the missing game.
    ASSERT_EQ(engine::App::current(), nullptr);
    // Built on the stack outside a scene, in a test without the fixture, so no TestApp provides a
    // current game.
    engine::SceneObject target("Img_tile");
    engine::LogCapture log;

    EXPECT_EQ(PoolMgr::Instance().GetObj(target), nullptr);
    EXPECT_EQ(log.count("cannot copy \"Img_tile\" for the pool: no game is running"), 1);
}

}  // namespace
