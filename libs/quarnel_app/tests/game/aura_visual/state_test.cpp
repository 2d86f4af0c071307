// The aura node stacks: procedures as nodes, newest first with the older returning, the opacity
// ramp restarted from what is shown, and the state a unit gets with its first aura or its own
// translucent display.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "engine/anim/player.hpp"
#include "engine/core/env.hpp"
#include "quarnel_assets/trace.hpp"

#include "quarnel_app/tests/game/aura_visual/aura_app.hpp"

namespace game_aura_visual_state_test_file {

namespace {

using namespace aura_app;
using quarnel_formats::spell_visual::CharProc;

TEST(AuraNodeFor, MapsTheThreeProcedureKinds) {
    struct Case {
        int32_t kind;
        float value;
        std::optional<av::AuraNode> node;
    };
    const Case cases[] = {
        {14, 0.3f, alpha(0.3f)},
        {1, 16711680.0f, tint(255, 0, 0)},
        {1, 65280.4f, tint(0, 255, 0)},  // rounded to the nearest whole word
        {1, -5.0f, tint(0, 0, 0)},
        {1, 2.0e7f, tint(255, 255, 255)},
        {1, std::numeric_limits<float>::quiet_NaN(), tint(0, 0, 0)},
        {11, 0.0f, rate(0.0f)},
        {11, 0.5f, rate(0.5f)},
        {8, 1.0f, std::nullopt},  // a weapon trail is no aura node
        {0, 3.0f, std::nullopt},
    };
    for (const Case& c : cases) {
        CharProc proc;
        proc.kind = c.kind;
        proc.params[0] = c.value;
        EXPECT_EQ(av::node_for(proc), c.node) << "kind " << c.kind << " value " << c.value;
    }
}

TEST(AuraNodesStack, NewestWinsAndTheOlderReturnsWhenItEnds) {
    av::AuraNodes s;
    av::install(s, 10, {alpha(0.5f), tint(1, 2, 3), rate(0.0f)}, 0.0f);
    av::install(s, 20, {tint(9, 9, 9), tint(4, 5, 6)}, 0.0f);  // a later node of one arm wins too
    ASSERT_NE(s.first_tint(), nullptr);
    EXPECT_EQ(*s.first_tint(), (av::TintEntry{20, 4, 5, 6}));
    EXPECT_TRUE(s.frozen());
    EXPECT_FLOAT_EQ(s.target(), 0.5f);

    av::install(s, 10, {alpha(0.8f)}, 1.0f);  // arming again replaces, it does not stack
    EXPECT_EQ(s.alpha, (std::vector<std::pair<uint32_t, float>>{{10, 0.8f}}));
    EXPECT_FALSE(s.frozen()) << "the re-armed spell no longer carries its rate";

    av::reap(s, 20);
    EXPECT_TRUE(s.tint.empty()) << "spell 10's tint went with its re-arm";
    av::reap(s, 99);  // never armed: nothing changes
    EXPECT_EQ(s.alpha.size(), 1u);
}

TEST(AuraRamp, RetargetMidRampStartsFromTheShownOpacity) {
    AuraApp a;
    const auto u = a.unit();
    a.frame();
    a.arm(u, 1, {alpha(0.2f)});
    a.frame();  // armed at 0.2 s
    ASSERT_NE(a.nodes(u), nullptr);
    EXPECT_FLOAT_EQ(a.nodes(u)->fade_start, a.clock());
    a.frames_until(0.7);  // half-way: 1 + (0.2 − 1) × 0.5³
    const float mid = a.nodes(u)->alpha_now;
    EXPECT_NEAR(mid, 0.9f, 1e-5f);

    a.arm(u, 2, {alpha(0.6f)});  // a newer opacity aura takes over mid-ramp
    a.frame();
    const av::AuraNodes& s = *a.nodes(u);
    EXPECT_FLOAT_EQ(s.fade_from, mid) << "restarted from what was shown, not from the old start";
    EXPECT_FLOAT_EQ(s.fade_to, 0.6f);
    EXPECT_FLOAT_EQ(s.fade_start, a.clock());
    a.frames_until(2.0);
    EXPECT_FLOAT_EQ(a.nodes(u)->alpha_now, 0.6f);

    a.reap(u, 2);  // the first aura decides again, with a new one-second ramp
    a.frame();
    EXPECT_FLOAT_EQ(a.nodes(u)->fade_from, 0.6f);
    EXPECT_FLOAT_EQ(a.nodes(u)->fade_to, 0.2f);
    a.frames_until(3.2);
    EXPECT_FLOAT_EQ(a.nodes(u)->alpha_now, 0.2f);
    EXPECT_FLOAT_EQ(a.w().get<quarnel_world::model_mat::ModelFade>(u)->v, 0.2f);
}

TEST(AuraDrain, OneFrameOfMessagesBuildsOneNewStateOnTheDisplayOpacity) {
    AuraApp a;
    a.creatures_with_display_alpha(128);
    const float own = 128.0f / 255.0f;
    const auto u = a.unit(7u);
    const auto plain = a.unit();
    a.frame();
    ASSERT_NE(a.nodes(u), nullptr) << "a translucent display authors its own state";
    EXPECT_FLOAT_EQ(a.nodes(u)->fade_from, 1.0f) << "shown opaque first, ramping to its own opacity";
    EXPECT_FLOAT_EQ(a.nodes(u)->fade_to, own);
    EXPECT_EQ(a.nodes(plain), nullptr);

    a.arm(plain, 5, {});  // procedures of other kinds only: nothing
    a.reap(plain, 5);
    a.frame();
    EXPECT_EQ(a.nodes(plain), nullptr);

    a.arm(plain, 1, {alpha(0.5f)});
    a.arm(plain, 2, {tint(10, 20, 30)});
    a.reap(plain, 1);
    a.arm(plain, 3, {rate(0.5f)});
    a.frame();
    ASSERT_NE(a.nodes(plain), nullptr);
    EXPECT_TRUE(a.nodes(plain)->alpha.empty()) << "the reap applied to the state built in the same frame";
    EXPECT_EQ(a.nodes(plain)->tint.size(), 1u);
    EXPECT_EQ(a.nodes(plain)->anim_rate.size(), 1u);

    a.arm(u, 4, {alpha(0.5f)});
    a.frame();
    EXPECT_NEAR(a.nodes(u)->target(), own * 0.5f, 1e-6f) << "the aura's factor times the display's own";

    a.w().get_mut<NetEntity>(u)->display = std::nullopt;  // an opaque display now
    a.frame();
    EXPECT_FLOAT_EQ(a.nodes(u)->base_alpha, 1.0f);
    EXPECT_FLOAT_EQ(a.nodes(u)->fade_to, 0.5f);
}

TEST(AuraTrace, ArmReapFreezeAndThawLines) {
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-aur-trace-" + std::to_string(::getpid()));
    std::string text;
    AuraApp a;
    const auto u = a.unit();
    a.w().insert(u, engine::AnimationPlayer{});
    a.w().get_mut<engine::AnimationPlayer>(u)->start(4);
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "aur"}});
        quarnel_assets::trace::reset_for_tests();
        // A whole opacity keeps its ".0"; the latest node leads the list.
        a.arm(u, 1, {alpha(1.0f), alpha(0.5f), tint(10, 20, 30), rate(0.0f)});
        a.frame();
        a.reap(u, 1);
        a.frame();
        quarnel_assets::trace::reset_for_tests();  // closes the file
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    quarnel_assets::trace::reset_for_tests();
    const auto e = fmt::format("{}v{}", u.index, u.gen);
    for (const std::string& want :
         {fmt::format("arm e={} spell=1 alpha=[0.5, 1.0] tint=#0a141e animrate=0 -> base 1.00 cur 1.00 target 0.50\n", e),
          fmt::format("freeze rig={} clips=[4@0]\n", e), fmt::format("reap e={} spell=1 alpha=[] -> base 1.00 cur 1.00 target 1.00\n", e),
          fmt::format("thaw rig={} clips=[4@0]\n", e)})
        EXPECT_NE(text.find(want), std::string::npos) << want << "in\n" << text;
}

}  // namespace
}  // namespace game_aura_visual_state_test_file
