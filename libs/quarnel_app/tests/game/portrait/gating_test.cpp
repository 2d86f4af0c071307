// The booth camera gating on a fake clock: the texture and pipeline waits, half-rate panes, parked
// rigs, the pre-game scene, the warm-up force and the test switch; and the three feeds beside it:
// the half-rate setting, the window aspect and the model revisions.
#include "quarnel_app/game/portrait/gating.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <string>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/tests/game/named_systems.hpp"

namespace quarnel_app::portrait {
namespace {

using quarnel_world::particles::ViewThrottled;
using quarnel_world::rig_anim::AnimParked;

// Counts the recent log lines that contain the text, whatever their level. The count adds up over
// the frames of one test, and SetUp clears the log so that earlier tests do not add to it.
size_t warnings_with(std::string_view text) {
    const auto lines = engine::log::recent();
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
}

// Three idle booths, each with a stage and one camera, on a clock the test moves by hand. Each
// test changes the state that should keep a camera on, calls frame(), and reads Camera::active,
// the throttle or the parked mark.
class Gating : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::clear_recent();
        w.init_resource<engine::Assets<engine::Image>>();
        w.insert_resource(engine::RealTime{});
        w.init_resource<PaneRate>();
        w.init_resource<BoothPanes>();
        w.init_resource<glue_booth::GluePreview>();
        pipe_warm::WarmPass done;
        // A pass that is not released turns the cameras on by itself, so the other tests need it
        // finished from the start.
        done.released = true;
        w.insert_resource(std::move(done));
        w.init_resource<loading_screen::EntryCover>();
        w.init_resource<pipe_warm::PipeWatch>();
        w.init_resource<Booths>();
        for (const char* name : {"paperdoll", "glue", "player"}) {
            Booth b;
            b.stage = w.spawn(engine::Transform{});
            w.res_mut<Booths>()->map.emplace(name, std::move(b));
            cams[name] = w.spawn(engine::Camera{}, BoothCam{name});
        }
    }
    Booth& booth(const char* name) { return *w.res_mut<Booths>()->find(name); }
    bool active(const char* name) { return w.get<engine::Camera>(cams.at(name))->active; }
    bool throttled(const char* name) { return w.has<ViewThrottled>(cams.at(name)); }
    // Takes the time since the start and not a step, so the tables below can list plain moments.
    void at(double secs) {
        w.res_mut<engine::RealTime>()->advance_to(std::chrono::duration_cast<engine::Duration>(std::chrono::duration<double>(secs)));
    }
    void frame() { systems.run<&gate_booth_cameras>("gate_booth_cameras"); }
    // One of two pipelines settled means still compiling; two of two means ready. The counters sit
    // behind a shared pointer, so they can be changed through the read-only resource.
    void pipelines_compiling(bool on) {
        auto& shared = *w.res<pipe_warm::PipeWatch>()->shared;
        shared.total = 2;
        shared.settled = on ? 1 : 2;
    }

    engine::World w;
    testing::NamedSystems systems{w};
    std::map<std::string, engine::Entity> cams;
};

TEST_F(Gating, NothingWantedTurnsEveryCameraOff) {
    // No wake, texture, settle, pane request or scene is set, so nothing asks for a frame.
    frame();
    for (const char* name : {"paperdoll", "glue", "player"}) EXPECT_FALSE(active(name)) << name;
}

TEST_F(Gating, ALandedTextureRendersOneMoreFrame) {
    auto& images = *w.res_mut<engine::Assets<engine::Image>>();
    // A reserved handle has an id but no image yet, which is how a texture still loading looks to
    // the gate.
    const auto texture = images.reserve_handle();
    booth("player").pending_textures.push_back(texture);
    at(1.0);
    frame();
    EXPECT_TRUE(active("player"));
    // The wait is timed from the first frame that finds the texture missing.
    EXPECT_TRUE(booth("player").textures_since.has_value());
    // Inserted under the reserved id, so the handle in the booth's list now finds it.
    images.insert(texture.id(), engine::Image::solid(1, 1, {0, 0, 0, 255}));
    frame();
    EXPECT_TRUE(active("player")) << "the frame it landed";
    EXPECT_TRUE(booth("player").pending_textures.empty());
    // The extra frame comes from the texture landing and not from a wake, which would have kept
    // the camera on longer.
    EXPECT_EQ(booth("player").wake, 0u);
    frame();
    EXPECT_FALSE(active("player"));
}

TEST_F(Gating, ATextureMissingTenSecondsWarnsOnceAndRendersOnceMore) {
    booth("player").pending_textures.push_back(w.res_mut<engine::Assets<engine::Image>>()->reserve_handle());
    const struct {
        double t;
        bool active;
        size_t warned;
    } steps[] = {{0.0, true, 0}, {10.0, true, 0}, {10.01, true, 1}, {10.02, false, 1}, {30.0, false, 1}};
    for (const auto& s : steps) {
        at(s.t);
        frame();
        EXPECT_EQ(active("player"), s.active) << s.t;
        EXPECT_EQ(warnings_with("booth player: 1 texture(s) never landed after 10s"), s.warned) << s.t;
    }
    EXPECT_TRUE(booth("player").pending_textures.empty());
    EXPECT_FALSE(booth("player").textures_since);
}

TEST_F(Gating, ASettleWaitsForPipelinesAtMostFifteenSeconds) {
    pipelines_compiling(true);
    booth("paperdoll").settling = true;
    const struct {
        double t;
        bool active;
        bool settling;
    } steps[] = {{0.0, true, true}, {15.0, true, true}, {15.5, true, false}, {16.0, false, false}};
    for (const auto& s : steps) {
        at(s.t);
        frame();
        EXPECT_EQ(active("paperdoll"), s.active) << s.t;
        EXPECT_EQ(booth("paperdoll").settling, s.settling) << s.t;
    }
    EXPECT_EQ(warnings_with("booth paperdoll: pipelines still compiling after 15s"), 1u);
}

TEST_F(Gating, ASettleEndsWithTheFirstReadyFrameWithoutAWakeHold) {
    pipelines_compiling(false);
    booth("paperdoll").settling = true;
    booth("paperdoll").wake = 2;
    // The pipelines are ready from the start, yet the settle does not end during the wake frames.
    // It takes the third frame for itself, and the fourth is off.
    const bool want[] = {true, true, true, false};  // wake 2, 1, then the settle's own frame
    for (bool on : want) {
        frame();
        EXPECT_EQ(active("paperdoll"), on);
    }
    EXPECT_FALSE(booth("paperdoll").settling);
}

TEST_F(Gating, AVisiblePaneAtRestRendersEvenFramesWhileHalfRateIsOn) {
    booth("paperdoll").is_pane = true;
    // A request is what makes a pane visible; its value is the aspect. Half rate is on because
    // PaneRate starts that way.
    w.res_mut<BoothPanes>()->requests["paperdoll"] = 1.0f;
    for (int f = 0; f < 4; ++f) {
        frame();
        EXPECT_EQ(active("paperdoll"), f % 2 == 0) << f;
        // The throttle mark stays on in the skipped frames too, so it does not flicker with the
        // camera.
        EXPECT_TRUE(throttled("paperdoll")) << f;
    }
    // A wake hold renders every frame and lifts the throttle; so does the setting turned off.
    booth("paperdoll").wake = 2;
    // Two frames use up the wake of 2. The second is the one checked, and it must render as well.
    frame();
    frame();
    EXPECT_TRUE(active("paperdoll"));
    EXPECT_FALSE(throttled("paperdoll"));
    w.res_mut<PaneRate>()->half = false;
    // Two frames in a row, since at half rate one of them would be off.
    for (int f = 0; f < 2; ++f) {
        frame();
        EXPECT_TRUE(active("paperdoll"));
        EXPECT_FALSE(throttled("paperdoll"));
    }
    // Not shown by the interface, or not a pane: nothing.
    w.res_mut<BoothPanes>()->requests.clear();
    // The booth is still a pane and half rate is off, so the missing request alone turns it off.
    frame();
    EXPECT_FALSE(active("paperdoll"));
}

TEST_F(Gating, ARigIsParkedWhileItsBoothRendersNothing) {
    Booth& b = booth("player");
    b.has_rig = true;
    // A wake of 1 pays for exactly one frame, so the rig runs in the first frame and is parked in
    // the second.
    b.wake = 1;
    frame();
    EXPECT_FALSE(w.has<AnimParked>(b.stage));
    frame();
    EXPECT_TRUE(w.has<AnimParked>(booth("player").stage));
    // The booth's own flag has to agree with the component on the stage, both here and after the
    // rig wakes.
    EXPECT_TRUE(booth("player").parked);
    booth("player").wake = 1;
    frame();
    EXPECT_FALSE(w.has<AnimParked>(booth("player").stage));
    EXPECT_FALSE(booth("player").parked);
    // Without a rig nothing is parked.
    frame();
    // The glue booth is just as idle, but its has_rig was not set.
    EXPECT_FALSE(w.has<AnimParked>(booth("glue").stage));
}

TEST_F(Gating, TheGlueBoothRendersWhileAScreenWantsItsScene) {
    w.res_mut<glue_booth::GluePreview>()->scene = glue_booth::MainMenu{};
    // Three frames, to show that a wanted scene renders without the half-rate gaps and does not
    // turn on another booth.
    for (int f = 0; f < 3; ++f) {
        frame();
        EXPECT_TRUE(active("glue"));
        EXPECT_FALSE(active("player"));
    }
    // An empty scene means that no screen wants one, and the camera goes off in the next frame.
    w.res_mut<glue_booth::GluePreview>()->scene = std::monostate{};
    frame();
    EXPECT_FALSE(active("glue"));
}

TEST_F(Gating, TheWarmUpPassForcesEveryBoothButInTheCoversFirstTwoFrames) {
    w.res_mut<pipe_warm::WarmPass>()->released = false;
    const struct {
        uint32_t cover;
        bool forced;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, true}, {400, true}};
    // Only cover frames 1 and 2 are exempt. A count of 0 is forced like 3 and 400, so the check
    // cannot simply be for fewer than three frames.
    for (const auto& c : cases) {
        w.res_mut<loading_screen::EntryCover>()->frames = c.cover;
        frame();
        for (const char* name : {"paperdoll", "glue", "player"}) EXPECT_EQ(active(name), c.forced) << name << " cover " << c.cover;
    }
    // With the pass released, the cover count no longer matters: 3 was forced above and is off
    // here.
    w.res_mut<pipe_warm::WarmPass>()->released = true;
    w.res_mut<loading_screen::EntryCover>()->frames = 3;
    frame();
    EXPECT_FALSE(active("player"));
}

TEST_F(Gating, TheTestSwitchRendersEveryBoothEveryFrame) {
    engine::env::ScopedEnv env{{"QUARNEL_PORTRAIT_TEST", "1"}};
    booth("paperdoll").is_pane = true;
    w.res_mut<BoothPanes>()->requests["paperdoll"] = 1.0f;  // no half rate under the switch
    // The second frame is the one a half-rate pane would skip.
    for (int f = 0; f < 2; ++f) {
        frame();
        for (const char* name : {"paperdoll", "glue", "player"}) EXPECT_TRUE(active(name)) << name;
        EXPECT_FALSE(throttled("paperdoll"));
    }
}

TEST_F(Gating, ACameraOfAnUnknownBoothIsLeftAlone) {
    // No booth has this name. The gate must skip the camera and not switch it off as unwanted, so
    // it stays active as it was spawned.
    const engine::Entity stray = w.spawn(engine::Camera{}, BoothCam{"mouseover"});
    frame();
    EXPECT_TRUE(w.get<engine::Camera>(stray)->active);
}

TEST(BoothHalfRate, TheSettingReadsAsASwitchInAnyLetterCase) {
    struct Case {
        const char* name;
        const char* value;
        bool half;
    };
    // The value is read as a number after trimming, and anything but 0 is on. "-0" equals 0, and
    // text or an empty value also turns it off. The setting's name must match as a whole in any
    // case: the last two rows leave the starting value, which is on.
    const Case cases[] = {
        {"boothHalfRate", "0", false},  {"boothHalfRate", " 1 ", true},  {"BOOTHHALFRATE", "0.0", false},
        {"boothhalfrate", "2.5", true}, {"boothHalfRate", "-0", false},  {"boothHalfRate", "yes", false},
        {"boothHalfRate", "", false},   {"farclip", "0", true},          {"boothHalfRates", "0", true},
    };
    for (const Case& c : cases) {
        // A new world for each row, so the value left by one row cannot pass for the result of the
        // next.
        engine::World w;
        w.init_resource<PaneRate>();
        w.add_observer("on_cvar", &on_cvar);
        w.trigger(cvars::CvarChanged{c.name, "1", c.value});
        EXPECT_EQ(w.res<PaneRate>()->half, c.half) << c.name << " = '" << c.value << "'";
    }
}

TEST(GxAspectFeed, TheLogicalSizeOfThePrimaryWindow) {
    engine::World w;
    w.init_resource<GxAspect>();
    testing::NamedSystems systems{w};
    engine::platform::Window window;
    window.physical = {1920, 1080};
    window.scale_factor = 1.5f;
    const engine::Entity e = w.spawn(window, engine::platform::PrimaryWindow{});
    systems.run<&feed_gx_aspect>("feed_gx_aspect");
    // 1920 / 1.5 = 1280 and 1080 / 1.5 = 720, and 1280 / 720 = 1.7777778.
    EXPECT_FLOAT_EQ(w.res<GxAspect>()->v, 1.7777778f);
    // A change within 0.0001 is left alone; two primary windows are none.
    w.res_mut<GxAspect>()->v = 1.77775f;
    systems.run<&feed_gx_aspect>("feed_gx_aspect");
    // The new value differs by about 0.00003, so the stored one is kept and whatever watches it
    // sees no change.
    EXPECT_FLOAT_EQ(w.res<GxAspect>()->v, 1.77775f);
    // This window alone would give 1.0 and the second one 1.7777778, so a write from either would
    // show.
    w.get_mut<engine::platform::Window>(e)->physical = {1000, 1000};
    w.spawn(window, engine::platform::PrimaryWindow{});
    systems.run<&feed_gx_aspect>("feed_gx_aspect");
    EXPECT_FLOAT_EQ(w.res<GxAspect>()->v, 1.77775f);
}

// Three models get swap messages: one without a revision, one at 7 and one despawned before the
// system runs. Two swaps take the first from nothing to 1, and a swap together with a glow takes
// the second from 7 to 8.
TEST(ModelRevisions, OneRaisePerModelAndFrame) {
    engine::World w;
    w.add_message<creature_anim::SheathSwapMessage>();
    testing::NamedSystems systems{w};
    const engine::Entity bare = w.spawn(engine::Transform{});
    const engine::Entity dressed = w.spawn(ModelRevision{7});
    const engine::Entity gone = w.spawn(engine::Transform{});
    w.write(creature_anim::SheathSwapMessage{bare});
    w.write(creature_anim::SheathSwapMessage{bare});
    w.write(creature_anim::SheathSwapMessage{dressed});
    w.write(creature_anim::SheathSwapMessage{gone});
    // Its message is still queued, so the system has to cope with an entity that is gone.
    w.despawn(gone);
    // A glow on a part of the dressed model in the same frame counts once with its swap.
    w.spawn(quarnel_world::model_mat::ParentModel{dressed}, dressing::ItemGlowAttached{});
    systems.run<&bump_model_revision>("bump_model_revision");
    // The system must add the missing component itself; the assert keeps the next line from
    // reading through null.
    ASSERT_NE(w.get<ModelRevision>(bare), nullptr);
    EXPECT_EQ(w.get<ModelRevision>(bare)->v, 1u);
    EXPECT_EQ(w.get<ModelRevision>(dressed)->v, 8u);
    // Next frame: nothing new, nothing raised; the same glow is not added again.
    w.update_messages();
    w.update_messages();
    systems.run<&bump_model_revision>("bump_model_revision");
    // The glow component is still on its part, so counting its presence and not its arrival would
    // make this 9.
    EXPECT_EQ(w.get<ModelRevision>(dressed)->v, 8u);
}

}  // namespace
}  // namespace quarnel_app::portrait
