// The screen fade on a fake clock: how a fade runs to black and back, reverses half-way and
// completes at once with no fade time; and the cover node the driver keeps in step with it, shown
// only while it has some opacity and rewritten only when the opacity moved.
#include "quarnel_app/game/screen_fade/cover.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/screen_fade/plugin.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::screen_fade {
namespace {

// One frame: the time that passes, then the alpha and phase expected after it.
struct Step {
    float delta;
    float alpha;
    Phase phase;
};

// Alpha moves by delta / seconds each frame: 0.1 / 0.25 is 0.4, so a fade out goes 0.4, 0.8 and
// then 1.2, held to 1 and turned to black. The start values are alpha, seconds and phase.
TEST(FadeStep, RunsEachWayAndHoldsAtTheEnds) {
    struct Case {
        const char* what;
        ScreenFade start;
        std::vector<Step> steps;
    } cases[] = {
        {"0.25 s to black in 0.1 s frames: black in the frame the sum reaches 0.25, never above 1",
         {0.0f, 0.25f, Phase::Out},
         {{0.1f, 0.4f, Phase::Out}, {0.1f, 0.8f, Phase::Out}, {0.1f, 1.0f, Phase::Black}, {0.1f, 1.0f, Phase::Black}}},
        {"no fade time completes in one frame",
         {0.0f, 0.0f, Phase::Out},
         {{0.016f, 1.0f, Phase::Black}}},
        {"a negative fade time is none",
         {1.0f, -2.0f, Phase::In},
         {{0.0f, 0.0f, Phase::Clear}}},
        {"clearing from 0.4 at 0.25 s takes 0.1 s",
         {0.4f, 0.25f, Phase::In},
         {{0.05f, 0.2f, Phase::In}, {0.05f, 0.0f, Phase::Clear}, {0.05f, 0.0f, Phase::Clear}}},
        {"clear holds whatever alpha a writer left",
         {0.3f, 0.25f, Phase::Clear},
         {{0.1f, 0.3f, Phase::Clear}}},
        {"black holds",
         {1.0f, 0.25f, Phase::Black},
         {{0.1f, 1.0f, Phase::Black}}},
        {"an alpha that is no number still reaches black", {std::nanf(""), 0.25f, Phase::Out}, {{0.1f, 1.0f, Phase::Black}}},
        {"and clear", {std::nanf(""), 0.25f, Phase::In}, {{0.1f, 0.0f, Phase::Clear}}},
        {"a fade time that is no number completes at once", {0.0f, std::nanf(""), Phase::Out}, {{0.1f, 1.0f, Phase::Black}}},
        {"a fade started from clear starts from the current alpha",
         {0.5f, 0.25f, Phase::Out},
         {{0.1f, 0.9f, Phase::Out}, {0.1f, 1.0f, Phase::Black}}},
    };
    for (const Case& c : cases) {
        // Carried from step to step, so each row continues where the one before it ended.
        ScreenFade fade = c.start;
        int frame = 0;
        for (const Step& s : c.steps) {
            step_fade(fade, s.delta);
            EXPECT_NEAR(fade.alpha, s.alpha, 1e-5f) << c.what << ", frame " << frame;
            EXPECT_EQ(fade.phase, s.phase) << c.what << ", frame " << frame;
            // Exact bounds beside the tolerant check above. They also fail on an alpha that is not
            // a number, since any comparison with one is false.
            EXPECT_LE(fade.alpha, 1.0f);
            EXPECT_GE(fade.alpha, 0.0f);
            ++frame;
        }
    }
}

// Whether the cover's colour was written since this system's previous run.
struct ColourWritten {
    bool v = false;
};
// The filter compares with this system's own previous run, so it has to run once after every run
// of the driver; a skipped frame would be counted into the next.
void note_colour_written(engine::Query<engine::Entity, engine::Changed<engine::BackgroundColor>, engine::With<FadeCover>> changed,
                         engine::ResMut<ColourWritten> written) {
    written.edit().v = !changed.is_empty();
}

class CoverWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // The recent log lines outlive a single test, so they are emptied here; otherwise
        // fade_lines() could return phases from an earlier one.
        engine::log::clear_recent();
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(ScreenFade{});
        w.init_resource<ColourWritten>();
        systems.run<&spawn_cover>("spawn_cover");
        auto covers = w.query<engine::Entity, engine::With<FadeCover>>();
        // Has to stop the set-up when there is no cover, since the next line reads the first
        // match.
        ASSERT_EQ(covers.count(), 1u);
        cover = std::get<0>(*covers.begin());
    }
    // One frame by hand: the clock moves first so that the driver sees the new delta, then the
    // driver runs, then the check for a written colour.
    void frame(float delta) {
        w.res_mut<engine::FrameTime>()->advance_by(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<float>(delta)));
        // Moves change detection on as well, so that a write in this frame can be told from one
        // made in the frame before.
        w.increment_change_tick();
        systems.run<&drive_cover>("drive_cover");
        systems.run<&note_colour_written>("note_colour_written");
    }
    ScreenFade& fade() { return *w.res_mut<ScreenFade>(); }
    engine::Visibility visibility() { return *w.get<engine::Visibility>(cover); }
    float opacity() { return w.get<engine::BackgroundColor>(cover)->colour.a; }
    // Whether the driver's last run wrote the cover's colour.
    bool colour_written() { return w.res<ColourWritten>()->v; }
    std::vector<std::string> fade_lines() {
        std::vector<std::string> out;
        // Cuts off whatever the logger puts before the text and keeps the order, so a test can
        // compare the whole list of phases.
        for (const std::string& l : engine::log::recent())
            if (const auto at = l.find("screen fade: "); at != std::string::npos) out.push_back(l.substr(at));
        return out;
    }

    // Must stay above systems, which is built from it: members are initialised in the order they
    // are declared.
    engine::World w;
    testing::NamedSystems systems{w};
    engine::Entity cover;
};

TEST_F(CoverWorld, TheCoverIsAWholeWindowTransparentBlackNodeAboveTheLetterboxHidden) {
    const engine::Node* node = w.get<engine::Node>(cover);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->width, engine::Val::percent(100));
    EXPECT_EQ(node->height, engine::Val::percent(100));
    EXPECT_EQ(w.get<engine::GlobalZIndex>(cover)->v, 1050);
    EXPECT_EQ(w.get<engine::BackgroundColor>(cover)->colour, glm::vec4(0.0f));
    EXPECT_EQ(visibility(), engine::Visibility::Hidden);
}

TEST_F(CoverWorld, TheCoverFollowsAFadeOutAndBackWithOneLogLinePerPhase) {
    // This idle frame logs the first "clear" in the list checked at the end.
    frame(0.1f);
    EXPECT_EQ(visibility(), engine::Visibility::Hidden) << "nothing asked yet";
    fade().phase = Phase::Out;
    fade().seconds = 0.25f;
    frame(0.1f);  // asked in the update, shown in the same frame
    EXPECT_EQ(visibility(), engine::Visibility::Inherited);
    EXPECT_NEAR(opacity(), 0.4f, 1e-5f);
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(fade().phase, Phase::Black);
    EXPECT_FLOAT_EQ(opacity(), 1.0f);
    EXPECT_TRUE(colour_written()) << "the frame that reached black";
    frame(0.1f);
    EXPECT_FALSE(colour_written()) << "held black: the colour is not rewritten";

    // At 0.4 a frame the cover goes from 1 to 0.6, 0.2 and 0, so it is still shown after two
    // frames and hidden after the third.
    fade().phase = Phase::In;
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ(visibility(), engine::Visibility::Inherited);
    frame(0.1f);
    EXPECT_EQ(fade().phase, Phase::Clear);
    EXPECT_EQ(visibility(), engine::Visibility::Hidden) << "nothing drawn at alpha 0";
    // Five lines for eight frames: a line is written when the phase differs from the last one
    // logged, not on every frame.
    EXPECT_EQ(fade_lines(), (std::vector<std::string>{"screen fade: clear", "screen fade: out", "screen fade: black",
                                                      "screen fade: in", "screen fade: clear"}));
}

TEST_F(CoverWorld, AWriterCancelsAtOnceAndReversesHalfWay) {
    fade().phase = Phase::Out;
    fade().seconds = 0.25f;
    frame(0.1f);
    // Only the phase is changed. The fade goes on from the alpha it has, and 0.05 / 0.25 takes 0.2
    // off the 0.4.
    fade().phase = Phase::In;  // back from 0.4
    frame(0.05f);
    EXPECT_NEAR(opacity(), 0.2f, 1e-5f);
    // Alpha is reset together with the phase, because a clear fade holds whatever alpha it finds
    // and the cover would otherwise stay visible at 0.2.
    fade() = ScreenFade{0.0f, 0.25f, Phase::Clear};  // cancelled
    frame(0.05f);
    EXPECT_EQ(visibility(), engine::Visibility::Hidden);
    EXPECT_FLOAT_EQ(opacity(), 0.0f);
}

TEST(ScreenFadePlugin, KeepsAFadeAWriterInsertedAndSpawnsOneCover) {
    engine::App app;
    app.insert_resource(engine::FrameTime{});
    // Inserted before the plugin is added, so the test would fail if the plugin put its own
    // default over it.
    app.insert_resource(ScreenFade{1.0f, 0.25f, Phase::Black});
    app.add_plugin(ScreenFadePlugin{});
    // A single update has to both spawn the cover and bring it in step with the black fade, or a
    // first frame would show the scene uncovered.
    app.update();
    EXPECT_EQ(app.world().res<ScreenFade>()->phase, Phase::Black);
    auto covers = app.world().query<const engine::Visibility&, engine::With<FadeCover>>();
    ASSERT_EQ(covers.count(), 1u);
    EXPECT_EQ(std::get<0>(*covers.begin()), engine::Visibility::Inherited) << "drawn in the first frame";
}

}  // namespace
}  // namespace quarnel_app::screen_fade
