/*
 * Steps an app by hand and compares scale, colour and callback counts with values worked out from
 * straight-line interpolation. Each test builds its UiTestScene first, because the tween stage is
 * reached through the current App. Tweens and clips then move only as frames are stepped, in game
 * time, so a test sets up the motion, steps, and reads the object's transform or colour. The
 * animator part plays a clip of keys by its trigger name in the same way.
 */
#include <gtest/gtest.h>

#include "engine/app/App.h"
#include "engine/runtime/TweenStage.h"
#include "engine/ui/Animator.h"
#include "engine/ui/UiTestScene.h"

namespace {

using engine::LoopMode;
using engine::TweenStage;
using engine::Vec3;
using ui_test::UiTestScene;

// Dereferences the current App and its stage unchecked, so a UiTestScene must be alive in the
// caller. Asking anew at each call keeps a test that builds several scenes off the stage of an
// earlier one.
TweenStage& tweens() {
    return *engine::App::current()->runtime().stage<TweenStage>();
}

TEST(TweenTest, ScaleTweenFollowsGameTimeThroughItsLoops) {
    // Times count from the start of the tween, not from the sample before, and must ascend, since
    // the loop below only steps forward.
    struct Sample {
        double afterSeconds;
        float expectedScale;
    };
    struct Case {
        const char* what;
        int loops;
        LoopMode mode;
        std::vector<Sample> samples;
    };
    // Scale 1 to 2 over 0.2 s, sampled on frames of 0.05 s.
    const Case cases[] = {
        {"one loop", 1, LoopMode::Restart, {{0.05, 1.25f}, {0.15, 1.75f}, {0.2, 2}, {0.4, 2}}},
        {"two loops from the start",
         2,
         LoopMode::Restart,
         {{0.15, 1.75f}, {0.25, 1.25f}, {0.4, 2}, {0.6, 2}}},
        {"back and forth",
         2,
         LoopMode::Yoyo,
         {{0.1, 1.5f}, {0.2, 2}, {0.3, 1.5f}, {0.4, 1}, {0.6, 1}}},
        {"back and forth for ever",
         -1,
         LoopMode::Yoyo,
         {{0.3, 1.5f}, {0.5, 1.5f}, {0.8, 1}, {1.0, 2}}},
    };
    for (const Case& c : cases) {
        UiTestScene ui;
        engine::SceneObject& tile = ui.place(ui.canvasObject, "Tile", {100, 100});
        int completions = 0;
        // With two restarting loops, 0.25 s is 0.05 s into the second: 1 + 0.05 / 0.2 = 1.25. Back
        // and forth, 0.3 s is halfway down again, 1.5.
        tweens().scaleTo(tile, {2, 2, 1}, 0.2f).setLoops(c.loops, c.mode).onComplete([&] {
            ++completions;
        });
        double elapsed = 0;
        for (const Sample& sample : c.samples) {
            // Sums of 0.05 are not exact; without the slack, one landing a hair below the sample
            // time would take a frame too many.
            while (elapsed < sample.afterSeconds - 1e-9) {
                ui.app().step(0.05);
                elapsed += 0.05;
            }
            EXPECT_NEAR(tile.transform().localScale().x, sample.expectedScale, 1e-4)
                << c.what << " at " << sample.afterSeconds;
        }
        // One call for the whole tween, not one per loop, and none for a tween that loops for
        // ever.
        EXPECT_EQ(completions, c.loops < 0 ? 0 : 1) << c.what;
    }
}

TEST(TweenTest, PopShorterThanAFrameEndsBackAtItsSize) {
    UiTestScene ui;
    engine::SceneObject& tile = ui.place(ui.canvasObject, "Tile", {100, 100});
    // Up and back take 0.02 s together, so the first frame must land inside the pop and the second
    // past its end, where the scale is exactly 1 and the stage has dropped the tween.
    tweens().scaleTo(tile, {1.3f, 1.3f, 1}, 0.01f).setLoops(2, LoopMode::Yoyo);
    ui.test.frames(1);
    EXPECT_GT(tile.transform().localScale().x, 1.0f);  // on its way back down
    ui.test.frames(1);
    EXPECT_EQ(tile.transform().localScale(), (Vec3{1, 1, 1}));
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST(TweenTest, ColourTweensFadeGraphicsAndPausedGameTimeHoldsThem) {
    UiTestScene ui;
    engine::Image& image = ui.box(ui.canvasObject, "Tip", {100, 100}, {0, 0}, {1, 1, 1, 1});
    tweens().fadeTo(image, 0, 0.5f);
    ui.app().step(0.25);
    EXPECT_NEAR(image.color().a, 0.5f, 1e-4);
    ui.app().runtime().setTimeScale(0);
    ui.app().step(0.25);
    EXPECT_NEAR(image.color().a, 0.5f, 1e-4);
    ui.app().runtime().setTimeScale(1);
    ui.app().step(0.25);
    EXPECT_EQ(image.color().a, 0);

    // The fade left the image transparent, so alpha has to return to 1 along with the colour.
    tweens().colorTo(image, {1, 0, 0, 1}, 0.1f);
    ui.app().step(0.1);
    EXPECT_EQ(image.color(), (engine::Color{1, 0, 0, 1}));
}

TEST(TweenTest, KilledOrTargetlessTweensStopWithoutCallingBack) {
    UiTestScene ui;
    engine::SceneObject& tile = ui.place(ui.canvasObject, "Tile", {100, 100});
    engine::SceneObject& doomed = ui.place(ui.canvasObject, "Doomed", {100, 100});
    int completions = 0;
    engine::TweenHandle handle =
        tweens().scaleTo(tile, {2, 2, 1}, 1).onComplete([&] { ++completions; });
    tweens().scaleTo(doomed, {2, 2, 1}, 1).onComplete([&] { ++completions; });
    // Two steps of 0.25 s bring the scale to 1.5; a single step of 0.5 s would count as only a
    // third of a second.
    ui.app().step(0.25);
    ui.app().step(0.25);
    doomed.destroy();
    handle.kill();
    ui.test.frames(60);
    EXPECT_FALSE(handle.active());
    EXPECT_EQ(completions, 0);
    EXPECT_NEAR(tile.transform().localScale().x, 1.5f, 1e-4);

    // Killed with `complete`, a tween jumps to its end and calls back.
    tweens().scaleTo(tile, {3, 3, 1}, 1).onComplete([&] { ++completions; });
    // No frame passes here: the end value and the callback both come from inside kill.
    tweens().kill(tile, true);
    EXPECT_EQ(tile.transform().localScale().x, 3);
    EXPECT_EQ(completions, 1);
}

// ---- animator -----------------------------------------------------------------------------------

TEST(AnimatorTest, TriggerPlaysItsKeysOnGameTime) {
    UiTestScene ui;
    engine::Image& title = ui.box(ui.canvasObject, "Tran_Begin", {300, 100}, {0, 0}, {1, 1, 1, 1});
    auto& animator = title.sceneObject().addComponent<engine::Animator>();
    engine::Animator::Clip clip;
    // The middle key sets no alpha, so alpha runs straight from 1 at 0 s to 0 at 0.4 s: 0.75 at
    // 0.1 s, where the scale is halfway to 1.4, at 1.2.
    clip.keys = {{0, Vec3{1, 1, 1}, std::nullopt, 1.0f},
                 {0.2f, Vec3{1.4f, 1.4f, 1}, std::nullopt, std::nullopt},
                 {0.4f, Vec3{1, 1, 1}, std::nullopt, 0.0f}};
    animator.addClip("begin", clip);
    std::vector<std::string> finished;
    animator.setOnFinished([&](const std::string& name) { finished.push_back(name); });

    animator.setTrigger("begin");
    ui.app().step(0.1);
    EXPECT_NEAR(title.sceneObject().transform().localScale().x, 1.2f, 1e-4);
    EXPECT_NEAR(title.color().a, 0.75f, 1e-4);
    ui.app().step(0.1);
    EXPECT_NEAR(title.sceneObject().transform().localScale().x, 1.4f, 1e-4);
    // Reaches 0.5 s, past the last key at 0.4 s: the last values hold and the finish is reported
    // once.
    ui.app().step(0.3);
    EXPECT_NEAR(title.sceneObject().transform().localScale().x, 1, 1e-4);
    EXPECT_EQ(title.color().a, 0);
    EXPECT_FALSE(animator.isPlaying());
    EXPECT_EQ(finished, std::vector<std::string>{"begin"});

    engine::LogCapture log;
    // An unknown trigger is logged the first time only.
    animator.setTrigger("nope");
    animator.setTrigger("nope");
    EXPECT_EQ(log.count("no animation for the trigger \"nope\""), 1);
}

}  // namespace
