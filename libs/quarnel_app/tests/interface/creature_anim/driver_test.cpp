// The creature animation driver on the engine's animation player with synthetic clips: the base
// mode machine's scenarios, one-shots and their routing, overlay and wound weights over time, the
// model-event spans, the swing road from report to impact, the attack, parry and ready tables,
// landing dust, the local auto-attack's commands and its seam, the level-of-detail gate and the hand
// grip; the server's emote and melee events as messages, chat lines and combat text.
#include <gtest/gtest.h>

#include "quarnel_app/tests/game/recording.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <variant>

#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/anim/player.hpp"
#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/motion/remote.hpp"
#include "quarnel_app/game/aura_visual/state.hpp"
#include "quarnel_app/game/creature_anim/anim_events.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/creature_anim/base_mode.hpp"
#include "quarnel_app/game/creature_anim/driver.hpp"
#include "quarnel_app/game/creature_anim/dust.hpp"
#include "quarnel_app/game/creature_anim/grip.hpp"
#include "quarnel_app/game/creature_anim/lod.hpp"
#include "quarnel_app/game/creature_anim/oneshot.hpp"
#include "quarnel_app/game/combat_log/text.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/creature_anim/spell_visual.hpp"
#include "quarnel_app/game/creature_anim/swing.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/tests/game/anim_rig.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_unit/combat_text.hpp"
#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_world/view.hpp"

namespace interface_creature_anim_driver_test_file {

namespace {

namespace ca = quarnel_app::creature_anim;
namespace drv = ca::driver;
using anim_rig::ClipSpec;
using anim_rig::marker;
using anim_rig::Stage;
using ca::AnimDriver;
using ca::Mode;
using ca::MovementState;
using ca::Overlay;
using ca::Special;

// ---- the base mode machine ---------------------------------------------------------------------

struct ModeStage : Stage {
    ca::Wielded wielded;
    ca::CastHold cast{};
    // The hold reaches the machine only while this is true. Otherwise step passes a null pointer,
    // so filling in cast alone changes nothing.
    bool with_cast = false;
    // The durations matter as much as the ids, because the tests count frames of 0.1 s against
    // them: 37 lasts 0.3 s, 39 lasts 0.4 s, 96 and 105 last 0.5 s. Changing one moves the frame on
    // which a mode is expected to change.
    ModeStage() {
        rig.add({.id = 0, .duration = 1.0f, .loops = true});
        rig.add({.id = 4, .duration = 1.0f, .loops = true, .move_speed = 2.5f});
        rig.add({.id = 5, .duration = 1.0f, .loops = true, .move_speed = 7.0f});
        rig.add({.id = 13, .duration = 1.0f, .loops = true, .move_speed = 2.5f});
        // The one clip of this stage with an upper-body node. The transplant test needs it, since
        // a swing can leave the whole body only if it has such a node to go to.
        rig.add({.id = 17, .duration = 0.8f, .upper = true});
        rig.add({.id = 37, .duration = 0.3f});
        rig.add({.id = 38, .duration = 0.5f, .loops = true});
        rig.add({.id = 39, .duration = 0.4f});
        rig.add({.id = 187, .duration = 0.4f});
        rig.add({.id = 96, .duration = 0.5f});
        rig.add({.id = 97, .duration = 1.0f, .loops = true});
        rig.add({.id = 98, .duration = 0.5f});
        rig.add({.id = 105, .duration = 0.5f});
        rig.add({.id = 109, .duration = 1.0f, .loops = true});
        rig.add({.id = 121, .duration = 1.0f});
        rig.add({.id = 91, .duration = 1.0f, .loops = true});
        rig.add({.id = 1, .duration = 1.0f});
    }
    // One frame: the machine, then the player's advance.
    void step(MovementState state, std::optional<Special> wanted, float dt = 0.1f, bool mounted = false,
              bool auto_repeat = false) {
        drv::mode::ModeInputs in;
        in.anims = &rig.anims;
        in.state = state;
        in.wanted = wanted;
        // The low four flag bits count as movement; higher bits do not. 0x200001 & 0xF is 1, so
        // that case moves just as 0x1 does.
        in.moving = (state.flags & 0xF) != 0;
        in.mounted = mounted;
        in.auto_repeat = auto_repeat;
        in.wielded = &wielded;
        in.cast_hold = with_cast ? &cast : nullptr;
        // The machine decides before the player advances, so a clip started in this step is
        // already dt into its run when step returns, and a clip that ends during the advance is
        // noticed only by the next step. That is why several tests take one step more than the
        // duration suggests.
        drv::mode::run(in, d, tr, player, rng);
        advance(dt);
    }
};

// The speed is the first member and the flags the third, the reverse of the parameter order here,
// so a change to the order of members in MovementState has to be followed in this initializer.
MovementState moving(uint32_t flags, float speed) { return {speed, 0, flags, 0, false, false}; }

TEST(AnimDriveMode, JumpLandingAndGait) {
    ModeStage s;
    s.step({}, std::nullopt);
    EXPECT_EQ(s.main_id(), 0);
    s.step({}, Special::jump());
    EXPECT_EQ(s.d.mode, Mode::entering(Special::jump()));
    EXPECT_EQ(s.main_id(), 37);
    // The first jump step already brought 37 to 0.1 s. The four steps here carry it past its 0.3
    // s, so the change from the entry clip to the looping 38 happens inside this loop.
    for (int i = 0; i < 4; ++i) s.step({}, Special::jump());
    EXPECT_EQ(s.d.mode, Mode::looping(Special::jump()));
    EXPECT_EQ(s.main_id(), 38);
    // Landing while standing: the arc's clip freezes under the landing.
    const uint32_t arc = *s.tr.main_animation;
    // The arc's node was copied before this step because the landing replaces main_animation;
    // afterwards the frozen node could not be read from there for the rate_hold check.
    s.step({}, std::nullopt);
    EXPECT_EQ(s.d.mode, Mode::land(39, 0));
    EXPECT_EQ(s.main_id(), 39);
    EXPECT_EQ(s.d.rate_hold, arc);
    // The landing step left 39 at 0.1 s, and its 0.4 s run out within these five steps. The mode
    // is checked first, and the gait's own clip one step later.
    for (int i = 0; i < 5; ++i) s.step({}, std::nullopt);
    EXPECT_EQ(s.d.mode.kind, Mode::Kind::Gait);
    s.step({}, std::nullopt);
    EXPECT_EQ(s.d.gait, 0);
    EXPECT_EQ(s.main_id(), 0);
}

// A landing depends on the flags held at touchdown. 0x1 plays 187 and keeps the flags in the mode,
// while 0x2 goes straight to the gait. 0x200001 does so too, although its low bits equal those of
// the first case, so the high bit decides there.
TEST(AnimDriveMode, LandingRunningOrWalkingBackward) {
    struct Case {
        uint32_t flags;
        Mode want;
    };
    for (const Case& c : {Case{0x1, Mode::land(187, 0x1)}, Case{0x2, Mode::gait()}, Case{0x200001, Mode::gait()}}) {
        ModeStage s;
        s.step({}, Special::jump());
        for (int i = 0; i < 4; ++i) s.step({}, Special::jump());
        // The arc must really be looping before the landing. If it were still in its entry clip,
        // the check after the next step would judge a different transition.
        ASSERT_EQ(s.d.mode, Mode::looping(Special::jump()));
        s.step(moving(c.flags, 7.0f), std::nullopt);
        EXPECT_EQ(s.d.mode, c.want) << std::hex << c.flags;
    }
}

TEST(AnimDriveMode, SitStandUpAndMoveCut) {
    ModeStage s;
    const Special sit = Special::posture(1);
    s.step({}, sit);
    EXPECT_EQ(s.main_id(), 96);
    // 96 lasts 0.5 s and stands at 0.1 s after the first step, so six more steps pass its end with
    // a frame to spare and the posture settles into 97.
    for (int i = 0; i < 6; ++i) s.step({}, sit);
    EXPECT_EQ(s.d.mode, Mode::looping(sit));
    EXPECT_EQ(s.main_id(), 97);
    s.step({}, std::nullopt);
    EXPECT_EQ(s.d.mode, Mode::exiting(sit, 98));
    EXPECT_EQ(s.main_id(), 98);
    // Moving during the stand-up cuts to the gait at once.
    s.step(moving(0x1, 7.0f), std::nullopt);
    EXPECT_EQ(s.d.mode.kind, Mode::Kind::Gait);
    // The cut changes the mode in one step, and the running clip is looked for only after another.
    // Testing main_id right after the cut would ask for more than the machine promises here.
    s.step(moving(0x1, 7.0f), std::nullopt);
    EXPECT_EQ(s.main_id(), 5);
}

TEST(AnimDriveMode, SwingMovesToTheUpperBodyWhenTheUnitRuns) {
    ModeStage s;
    s.step({}, std::nullopt);
    const auto& attack = s.rig.clip(17);
    // The swing is set up by hand instead of through a request: its clip is started, the mode is
    // set to the swing and the gait is emptied. All three belong together, because the machine
    // reads the mode and the gait to decide what the unit is doing.
    ASSERT_TRUE(drv::play::play_clip(s.d.lock, s.tr, s.player, attack, engine::RepeatAnimation::never(), 1.0f));
    s.d.mode = Mode::swing(17, std::nullopt);
    s.d.gait.reset();
    // Part of the way into the 0.8 s clip, so that the time to be carried over is neither zero,
    // which a restart would also show, nor past the end.
    s.advance(0.3f);
    // The process id keeps test processes that run side by side from writing to and deleting the
    // same file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-transplant-trace-" + std::to_string(::getpid()));
    std::string trace;
    {
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "fct"}});
        // The trace is reset after the variables are set, and again once their scope has ended, so
        // that nothing it holds from one environment is carried into the other.
        quarnel_assets::trace::reset_for_tests();
        // A step of zero seconds leaves every clip where it is. The seek time is therefore still
        // 0.3 s, both in the trace line and in the checks on the overlay below.
        s.step(moving(0x1, 7.0f), std::nullopt, 0.0f);
        quarnel_assets::trace::reset_for_tests();  // closes the file
        std::ifstream f(path);
        trace.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    quarnel_assets::trace::reset_for_tests();
    EXPECT_NE(trace.find("id=17 -> key-bone at 0.300s (bone 0 takes the request)\n"), std::string::npos)
        << "the seek time with three decimals, in\n" << trace;
    EXPECT_EQ(s.d.mode.kind, Mode::Kind::Gait);
    EXPECT_EQ(s.d.overlay, (Overlay{*attack.upper_node, 17, Overlay::OneShot}));
    // The upper-body node goes on from the same 0.3 s and already has weight 8, the value at which
    // an overlay's fade-in ends, so the swing neither restarts nor fades when the base is handed
    // to the gait.
    const auto* up = s.active(*attack.upper_node);
    ASSERT_NE(up, nullptr);
    EXPECT_FLOAT_EQ(up->seek_time, 0.3f);
    EXPECT_FLOAT_EQ(up->weight, 8.0f);
    s.step(moving(0x1, 7.0f), std::nullopt);
    EXPECT_EQ(s.main_id(), 5);
    EXPECT_EQ(s.d.gait, 5);
}

TEST(AnimDriveMode, BowLoadsThenHolds) {
    ModeStage s;
    s.wielded.ranged = ca::ItemKind{2, 2};
    s.d.sheath = 2;
    // The mounted argument is spelled out only to reach auto_repeat behind it. Auto-repeat
    // together with a ranged item and sheath 2 chooses 105 here, and once its 0.5 s have passed
    // the hold 109 becomes the gait itself.
    s.step({}, std::nullopt, 0.1f, false, true);
    EXPECT_EQ(s.main_id(), 105);
    for (int i = 0; i < 5; ++i) s.step({}, std::nullopt, 0.1f, false, true);
    EXPECT_EQ(s.main_id(), 109);
    EXPECT_EQ(s.d.gait, 109);
}

TEST(AnimDriveMode, LockHeldUntilItsClipEndsButMountAndDeathBreakIt) {
    // The two breakers arrive by different inputs: 91 by the mounted flag, and 1 by a cast hold
    // that names it. Each gets its own stage, as breaking the lock uses it up.
    for (const uint16_t breaker : {uint16_t(91), uint16_t(1)}) {
        ModeStage s;
        // Played with false and true, the clip leaves its id in the lock, which the next line
        // confirms. The calls that put a looping clip on the base pass true and false in the same
        // places.
        drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 121, false, true, nullptr, s.rng, s.d.base_loop);
        ASSERT_EQ(s.d.lock.id, 121);
        // At speed 7 the gait would be 5, as the last check of this test shows. Seeing 121 here
        // means that the lock outranks the gait.
        s.step(moving(0x1, 7.0f), std::nullopt);
        EXPECT_EQ(s.main_id(), 121);
        EXPECT_EQ(s.d.lock.id, 121);
        if (breaker == 91) {
            s.step({}, std::nullopt, 0.1f, true);
        } else {
            s.with_cast = true;
            s.cast.anim = 1;
            s.step({}, std::nullopt);
        }
        EXPECT_EQ(s.main_id(), breaker);
        // Showing the breaker's clip is not enough. The lock has to be empty as well, or it would
        // still claim the base for 121 afterwards.
        EXPECT_FALSE(s.d.lock.id);
    }
    // Without a breaker the lock goes when its clip has ended.
    ModeStage s;
    drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 121, false, true, nullptr, s.rng, s.d.base_loop);
    // 1.1 s is past the clip's 1.0 s. The release is then asked for directly, before any step, so
    // the emptied lock is owed to the ended clip and not to a decision of the mode machine.
    s.advance(1.1f);
    drv::play::release_finished(s.d.lock, s.player, s.rig.anims, nullptr);
    EXPECT_FALSE(s.d.lock.id);
    s.step(moving(0x1, 7.0f), std::nullopt);
    EXPECT_EQ(s.main_id(), 5);
}

TEST(AnimDrivePlayback, RepeatRangesMissingClipsAndRate) {
    Stage s;
    // A replay range of one to one plays the clip a single time, which the player expresses as
    // never repeating and not as a count of one.
    s.rig.add({.id = 60, .duration = 1.0f, .replay = {1, 1}});
    s.rig.add({.id = 61, .duration = 1.0f, .replay = {2, 6}});
    s.rig.add({.id = 0, .duration = 1.0f, .loops = true});
    drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 60, false, true, nullptr, s.rng, s.d.base_loop);
    EXPECT_EQ(s.active(s.rig.clip(60).node)->repeat, engine::RepeatAnimation::never());
    drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 61, false, true, nullptr, s.rng, s.d.base_loop);
    // The number of repeats is a random pick, so only its kind and its bounds of 2 and 6, both
    // included, can be tested.
    const auto r = s.active(s.rig.clip(61).node)->repeat;
    EXPECT_EQ(r.kind, engine::RepeatAnimation::Count);
    EXPECT_GE(r.count, 2u);
    EXPECT_LE(r.count, 6u);
    // A clip that the model does not have counts as finished, so a caller waiting for its end is
    // not held up. The clip 61 started just above is still running and does not.
    EXPECT_TRUE(drv::play::oneshot_finished(s.player, s.rig.anims, 999, nullptr));
    EXPECT_FALSE(drv::play::oneshot_finished(s.player, s.rig.anims, 61, nullptr));
    // The stand clip keeps its speed; no speed or scale never divides by zero.
    drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 0, true, false, nullptr, s.rng, s.d.base_loop);
    drv::play::sync_base_rate(s.d, s.tr, s.player, s.rig.anims, 3.5f, 0.0f);
    EXPECT_FLOAT_EQ(s.d.base_rate, 1.0f);
}

// ---- one-shots ----------------------------------------------------------------------------------

struct ShotStage : Stage {
    ShotStage() {
        rig.add({.id = 0, .duration = 1.0f, .loops = true});
        rig.add({.id = 2, .duration = 1.0f, .upper = true, .blend = 0.2f});
        rig.add({.id = 17, .duration = 0.6f, .upper = true});
        rig.add({.id = 18, .duration = 0.6f, .upper = true});
        rig.add({.id = 60, .duration = 1.0f, .upper = true});
        rig.add({.id = 1, .duration = 1.0f});
        // The base is started by hand because no mode machine runs on this stage. The gait must be
        // set along with it: the armed skip compares a request with the gait, so the first request
        // of the dedup test relies on this pair.
        drv::play::play(d.lock, tr, player, rig.anims, 0, true, false, nullptr, rng, d.base_loop);
        d.gait = 0;
    }
    // The frame refers to the stage's own driver and player, so whatever a request changes can be
    // read from s.d afterwards. The null is the place of the catalog, which only the fallback test
    // fills in.
    drv::UnitFrame frame(uint32_t flags = 0) {
        return drv::UnitFrame{engine::Entity{1, 0}, d, player, tr, rig.anims, nullptr, rng, flags};
    }
    void request(uint16_t id, bool armed = false, uint32_t flags = 0) {
        auto u = frame(flags);
        drv::play_request(u, id, armed);
    }
};

TEST(AnimDriveOneShot, ArmedSkipAndDedup) {
    ShotStage s;
    s.request(0, true);  // already the base: nothing to do
    EXPECT_EQ(s.d.mode.kind, Mode::Kind::Gait);
    s.request(60);
    EXPECT_EQ(s.d.mode, Mode::swing(60, std::nullopt));
    // Moves the clip off zero, so that a restart would be visible as a seek time of 0 in the two
    // checks that follow.
    s.advance(0.1f);
    s.request(60);  // still playing: eaten, not restarted
    EXPECT_FLOAT_EQ(s.active(s.rig.clip(60).node)->seek_time, 0.1f);
    s.request(60, true);
    EXPECT_FLOAT_EQ(s.active(s.rig.clip(60).node)->seek_time, 0.1f);
}

// The armed skip asks whether the unit shows the requested id itself: the base counts as its resolved
// id, the request as it was asked, so an id that only falls back to the shown clip is played.
TEST(AnimDriveOneShot, ArmedSkipTakesTheRequestAsAsked) {
    constexpr uint16_t kShown = 60, kMissing = 64;  // the model lacks 64, which falls back to 60
    struct Case {
        uint16_t gait, request;
        bool skipped;
    };
    const Case cases[] = {
        {kMissing, kShown, true},     // the base asks for 64 and shows 60
        {kMissing, kMissing, false},  // ... 64 itself is not what shows
        {kShown, kMissing, false},
    };
    for (const Case& c : cases) {
        ShotStage s;
        drv::play::Catalog data;
        // The entry sends 64 on to 60, the clip that the rig does have. This is what makes the
        // gait 64 and the gait 60 look the same on screen while they remain different ids in the
        // driver.
        data.entries[kMissing] = {0, kShown};
        s.rig.anims.playable = {{0, 0}};  // a lookup table that ends before the asked ids
        drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, c.gait, true, false, &data, s.rng, s.d.base_loop);
        s.d.gait = c.gait;
        drv::UnitFrame u{engine::Entity{1, 0}, s.d, s.player, s.tr, s.rig.anims, &data, s.rng, 0};
        drv::play_request(u, c.request, true);
        // A request that is played is recorded under the id that was asked for. The second and
        // third cases therefore expect a swing of 64, although the clip that runs for it is 60.
        EXPECT_EQ(s.d.mode, c.skipped ? Mode::gait() : Mode::swing(c.request, std::nullopt))
            << "gait " << c.gait << " request " << c.request;
    }
}

TEST(AnimDriveOneShot, AttackOverAttackHurriesAndDefers) {
    ShotStage s;
    s.request(17);
    s.advance(0.1f);
    // The second attack neither cuts the first nor is lost. The running clip goes to double speed
    // and 18 waits in the deferred slot, while the mode still names 17.
    s.request(18);
    const uint32_t first = s.rig.clip(17).node;
    EXPECT_FLOAT_EQ(s.active(first)->speed, 2.0f);
    EXPECT_EQ(s.d.deferred, 18);
    EXPECT_EQ(s.d.mode.id, 17);
    // Still airborne or still swinging: the deferred attack waits.
    auto u = s.frame();
    // Asking too early changes nothing and keeps the deferred attack, so the replay can be tried
    // on every frame until the first attack has ended.
    drv::replay_deferred(u);
    EXPECT_EQ(s.d.mode.id, 17);
    s.advance(0.3f);  // 0.1 + 0.3 × 2 ≥ 0.6: the first attack ended
    auto later = s.frame();
    drv::replay_deferred(later);
    EXPECT_EQ(s.d.mode, Mode::swing(18, std::nullopt));
    // The slot is emptied as the attack starts; if it were not, the same attack would be played
    // again at the next replay.
    EXPECT_FALSE(s.d.deferred);
}

TEST(AnimDriveOneShot, RoutingByMovementAndMount) {
    {
        ShotStage s;
        s.request(2, false, 0x1);  // a cast while running: upper body
        EXPECT_EQ(s.d.mode.kind, Mode::Kind::Gait);
        EXPECT_EQ(s.d.overlay.anim, 2);
        EXPECT_EQ(s.d.overlay.node, *s.rig.clip(2).upper_node);
    }
    {
        ShotStage s;
        s.request(2);  // standing: the whole body
        EXPECT_EQ(s.d.mode, Mode::swing(2, std::nullopt));
        EXPECT_EQ(s.d.overlay.state, Overlay::None);
    }
    {
        ShotStage s;
        auto u = s.frame();
        u.mounted = true;
        // Clip 1 was added without an upper-body node, whereas clip 2 has one. The same rider
        // therefore drops the first request and shows the second as an overlay, with the base left
        // to the riding pose.
        drv::play_request(u, 1, false);  // a rider drops what the upper body cannot play
        EXPECT_EQ(s.d.mode.kind, Mode::Kind::Gait);
        drv::play_request(u, 2, false);
        EXPECT_EQ(s.d.overlay.anim, 2);
    }
    {
        ShotStage s;
        // Flag 0x1 is the one that sent this clip to the upper body in the first block. With
        // mount_model set it no longer matters, and the swing takes the whole body.
        auto u = s.frame(0x1);
        u.mount_model = true;
        drv::play_request(u, 2, false);  // the mount plays everything on the whole body
        EXPECT_EQ(s.d.mode, Mode::swing(2, std::nullopt));
    }
}

TEST(AnimDriveOneShot, OverlayWeightsOverTime) {
    // Fading in over the clip's 0.2 s blend: 8 × (1 − smoothstep of the remaining share).
    ShotStage s;
    s.request(2, false, 0x1);
    // Copied, because ending the overlay clears its slot while the node itself goes on fading and
    // still has to be found.
    const uint32_t node = s.d.overlay.node;
    // After the first 0.05 s, 0.75 of the blend remains. Its smoothstep is 3 × 0.5625 − 2 ×
    // 0.421875 = 0.84375, so the weight is 8 × 0.15625 = 1.25. Half of the blend gives 4, a
    // remaining quarter gives 6.75, and none gives 8.
    const float in[] = {1.25f, 4.0f, 6.75f, 8.0f};
    for (float want : in) {
        drv::fade_overlays(s.d, s.player, 0.05f);
        EXPECT_NEAR(s.active(node)->weight, want, 1e-4f);
    }
    drv::fade_overlays(s.d, s.player, 0.05f);  // whatever the float residue of four steps
    EXPECT_EQ(s.d.fade.state, ca::FadeSlot::Idle);
    EXPECT_FLOAT_EQ(s.active(node)->weight, 8.0f);
    // Ending: the retiring node falls from 8 along 8s / (8(1 − s) + 1) over 0.15 s.
    s.advance(1.1f);
    auto u = s.frame(0x1);
    drv::end_overlay(u);
    EXPECT_EQ(s.d.overlay.state, Overlay::None);
    // After 0.075 of 0.15 s the share s is 0.5, and 8 × 0.5 / (8 × 0.5 + 1) = 4 / 5 = 0.8. The
    // curve drops far faster than a straight line, which would still be at 4.
    const float out[] = {0.8f, 0.0f};
    for (float want : out) {
        drv::fade_overlays(s.d, s.player, 0.075f);
        // At the end of the fade the node is stopped and active returns null, so the weight may be
        // read only while a value above zero is expected.
        if (want > 0) {
            EXPECT_NEAR(s.active(node)->weight, want, 1e-4f);
        }
    }
    EXPECT_EQ(s.active(node), nullptr);
}

TEST(AnimDriveWound, WeightsOverTimeAndTheBaseOwnedNode) {
    struct Case {
        bool overlay;
        float start;
    };
    // Both checks fit a weight of g × s / (1 − s). At the start s is 0.75, which gives 3g, so g is
    // 1 without an overlay and 9 with one. Halfway s is 0.375, which gives 0.6g: 0.6 in the first
    // case and 5.4 in the second.
    for (const Case c : {Case{false, 3.0f}, Case{true, 27.0f}}) {
        Stage s;
        s.rig.add({.id = 0, .duration = 1.0f, .loops = true});
        s.rig.add({.id = 8, .duration = 1.0f, .upper = true});
        s.rig.add({.id = 2, .duration = 2.0f, .upper = true});
        drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 0, true, false, nullptr, s.rng, s.d.base_loop);
        s.d.gait = 0;
        // Only the slot is filled; the overlay's clip is not started in the player. The ninefold
        // weight of the wound thus follows from the driver's state alone.
        if (c.overlay) s.d.overlay = {*s.rig.clip(2).upper_node, 2, Overlay::OneShot};
        // Moving: a stand-still wound of 8 would take the whole body.
        drv::wound::wound_trigger({}, s.d, s.player, s.rig.anims, nullptr, s.rng, 8, moving(0x1, 7.0f), false);
        ASSERT_EQ(s.d.wound.state, ca::WoundSlot::Masked);
        const uint32_t node = s.d.wound.node;
        EXPECT_FLOAT_EQ(s.active(node)->weight, c.start);
        // seek 0.5 of 1: s = 0.375, weight = g × 0.6.
        s.advance(0.5f);
        drv::wound::wound_upkeep({}, s.d, s.player);
        EXPECT_NEAR(s.active(node)->weight, c.start / 3.0f * 0.6f, 1e-4f);
        // The clip is now at 1.1 s of its 1.0 s, so this upkeep must both empty the slot and stop
        // the node. A node left running would go on weighing on the pose with no slot to end it.
        s.advance(0.6f);
        drv::wound::wound_upkeep({}, s.d, s.player);
        EXPECT_EQ(s.d.wound.state, ca::WoundSlot::Empty);
        EXPECT_EQ(s.active(node), nullptr);
    }
    // The base track's own node is no wound's, and the wound before it is still stopped.
    Stage s;
    s.rig.add({.id = 8, .duration = 1.0f, .loops = true});
    drv::play::play(s.d.lock, s.tr, s.player, s.rig.anims, 8, true, false, nullptr, s.rng, s.d.base_loop);
    s.d.gait = 8;
    // Node 99 belongs to no clip of the rig. It stands for an earlier wound, so that the test can
    // tell stopping the old wound apart from refusing the new one.
    s.d.wound = {99, 1.0f, ca::WoundSlot::FullBody};
    s.player.start(99);
    drv::wound::wound_trigger({}, s.d, s.player, s.rig.anims, nullptr, s.rng, 8, {}, false);
    EXPECT_EQ(s.d.wound.state, ca::WoundSlot::Empty);
    EXPECT_FALSE(s.player.is_playing_animation(99));
}

// The session's one random state steps once for every wound a living unit asks for, whether or not
// its model can play one, so the picks after it do not depend on which models lack a wound clip.
TEST(AnimDriveWound, EveryLivingTriggerStepsTheRandomStateOnce) {
    struct Case {
        const char* name;
        std::optional<float> wound_clip;  // the duration of the model's clip of 8, if it has one
        uint8_t stand_state;
        int draws;
        bool plays;
    };
    const Case cases[] = {
        {"played", 1.0f, 0, 1, true},
        {"no wound clip", std::nullopt, 0, 1, false},
        {"a zero span", 0.0f, 0, 1, false},
        {"dead: no wound at all", 1.0f, 7, 0, false},
    };
    for (const Case& c : cases) {
        Stage s;
        s.rig.add({.id = 0, .duration = 1.0f, .loops = true});
        if (c.wound_clip) s.rig.add({.id = 8, .duration = *c.wound_clip});
        // A copy of the random state, taken before the trigger and stepped by hand as often as the
        // case expects. Equal states afterwards prove the number of draws without knowing any
        // drawn value.
        auto expected = s.rng;
        for (int i = 0; i < c.draws; ++i) (void)expected.draw();
        MovementState snapshot{};
        snapshot.stand_state = c.stand_state;
        drv::wound::wound_trigger({}, s.d, s.player, s.rig.anims, nullptr, s.rng, 8, snapshot, false);
        EXPECT_EQ(s.rng.state, expected.state) << c.name;
        // Plays and draws are checked apart on purpose: two of the cases take their draw and still
        // leave the slot empty.
        EXPECT_EQ(s.d.wound.state != ca::WoundSlot::Empty, c.plays) << c.name;
    }
}

// ---- model events ------------------------------------------------------------------------------

struct EventBench {
    engine::Messages<ca::AnimSoundEvent> messages;
    engine::MessageCursor cursor;
    // The writer keeps a pointer to the bench's own messages, so a copied bench would still write
    // into the one it was copied from. Each case builds its bench in place.
    engine::MessageWriter<ca::AnimSoundEvent> writer{&messages};
    std::vector<char> fired() {
        std::vector<char> out;
        // The tags of this test differ only in their fourth character, so that character alone
        // gives the order of firing. Reading moves the cursor on, and a second call would return
        // only what was written since.
        for (const auto* m : messages.read(cursor)) out.push_back(char(m->tag[3]));
        return out;
    }
};

TEST(AnimDriveEvents, SpansAndTheirEnds) {
    anim_rig::AnimClip clip;
    clip.duration = 1.0f;
    clip.events = std::make_shared<const std::vector<anim_rig::ClipEvent>>(std::vector<anim_rig::ClipEvent>{
        marker("$AH0", 0.0f), marker("$AH1", 0.3f), marker("$AH2", 0.5f), marker("$AH3", 0.9f)});
    const engine::Entity e{1, 0};
    ca::events::TrackMap map;
    // The first sample only records; a start at most 0.25 s in counts from -1 on the next frame.
    EXPECT_EQ(ca::events::advance_track(map, e, 4, 0.1f), std::nullopt);
    // The returned value is the start of the span to scan, and the sample passed in becomes its
    // end. 0.1 was within the first 0.25 s, so this frame reaches back below zero; the next one
    // starts at the 0.3 recorded here.
    EXPECT_EQ(ca::events::advance_track(map, e, 4, 0.3f), -1.0f);
    EXPECT_EQ(ca::events::advance_track(map, e, 4, 0.5f), 0.3f);
    // A node switch starts over.
    EXPECT_EQ(ca::events::advance_track(map, e, 5, 0.6f), std::nullopt);
    // The first sample of node 5 was 0.6, too late to count as a start. The span begins there, so
    // markers that lie before 0.6 are not fired late.
    EXPECT_EQ(ca::events::advance_track(map, e, 5, 0.7f), 0.6f);  // fresh, but past 0.25 s

    struct Case {
        float from, to;
        std::vector<char> want;
    };
    // As the start of a span is excluded, a marker at time 0 can fire only from a start below
    // zero, which is what −1 is for. A span whose two ends are equal fires nothing, so a paused
    // clip does not repeat its markers.
    const Case cases[] = {
        {-1.0f, 0.3f, {'0', '1'}},     // start rule: time 0 fires, the end is included
        {0.3f, 0.5f, {'2'}},           // the start is excluded
        {0.8f, 0.4f, {'3', '0', '1'}},  // wrapped: the tail first, then the head
        {0.5f, 0.5f, {}},
    };
    for (const Case& c : cases) {
        EventBench b;
        ca::events::scan_events(clip, e, c.from, c.to, {}, b.writer);
        EXPECT_EQ(b.fired(), c.want) << c.from << " → " << c.to;
    }
}

// The records of units that are gone go with them (the maps would otherwise grow all session).
TEST(AnimDriveEvents, RecordsOfGoneUnitsAreDropped) {
    engine::World w;
    engine::Assets<engine::AnimationClip> store;
    anim_rig::Rig rig(store);
    rig.add({.id = 0, .duration = 1.0f, .loops = true, .events = {marker("$FSD", 0.05f)}});
    rig.add({.id = 2, .duration = 1.0f, .upper = true, .events = {marker("$CSS", 0.05f)}});
    engine::Messages<ca::AnimSoundEvent> messages;
    ca::events::EventTracks tracks;
    // Each run builds a new query and a new writer but hands in the same tracks, just as a
    // system's local state outlives its frames. Without that, no record could be left over to be
    // dropped.
    const auto run = [&] {
        ca::events::fire_anim_events(
            w.query<engine::Entity, const anim_rig::ModelAnimations&, const engine::AnimationPlayer&, const AnimDriver&,
                    engine::Opt<const quarnel_world::rig_anim::AnimParked>,
                    engine::Opt<const quarnel_app::net::ObjectStore>, const engine::GlobalTransform&,
                    engine::Opt<const quarnel_world::rig_anim::RigPose>>(),
            {}, {}, engine::MessageWriter<ca::AnimSoundEvent>(&messages), engine::Local<ca::events::EventTracks>(&tracks));
    };
    std::vector<engine::Entity> units;
    for (int i = 0; i < 3; ++i) {
        AnimDriver d;
        // The gait and the overlay both name a clip that the player below is running, so every
        // unit leaves one record in the base map and one in the overlay map.
        d.gait = 0;
        d.overlay = {*rig.clip(2).upper_node, 2, Overlay::OneShot};
        engine::AnimationPlayer p;
        p.start(rig.clip(0).node).repeat_forever();
        p.start(*rig.clip(2).upper_node);
        units.push_back(w.spawn(rig.anims, p, d, engine::GlobalTransform{}));
    }
    run();
    EXPECT_EQ(tracks.base.size(), 3u);
    EXPECT_EQ(tracks.overlay.size(), 3u);
    // Two ways for a unit to go: one entity is despawned, the other lives on but has lost its
    // driver and so no longer matches the query. The records of both must disappear on the next
    // run.
    w.despawn(units[1]);
    w.remove<AnimDriver>(units[2]);
    run();
    EXPECT_EQ(tracks.base.size(), 1u);
    EXPECT_EQ(tracks.overlay.size(), 1u);
    EXPECT_TRUE(tracks.base.contains(units[0]));
    // A parked unit samples afresh when it resumes.
    w.insert(units[0], quarnel_world::rig_anim::AnimParked{});
    run();
    // The record is dropped and not merely paused. After waking, the unit's first sample only
    // records again, so the time spent parked is never scanned as one long span of markers.
    EXPECT_TRUE(tracks.base.empty());
}

// ---- the app: driver, events and swings --------------------------------------------------------

using app_test::Recording;

struct DriveApp {
    engine::App app;
    double now = 0;
    DriveApp() {
        app.add_message<quarnel_app::net::EmoteMessage>();
        app.add_plugin(engine::AnimationPlugin{});
        app.add_plugin(ca::CreatureAnimPlugin{});
        w().insert_resource(engine::FrameTime{});
        w().insert_resource(quarnel_app::net::GuidIndex{});
        // A fixed seed makes the random picks the same in every run of the tests.
        w().res_mut<quarnel_assets::anim_rng::AnimRng>()->state = 777;
    }
    engine::World& w() { return app.world(); }
    void frame(double dt = 0.1) {
        now += dt;
        // The time is set before the update, so that every system of this frame sees the same
        // moment. Both the absolute time and the step are given, as some readers use the one and
        // some the other.
        w().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now), engine::duration_from_secs(dt));
        app.update();
    }
    // A unit with its own rig; `fill` adds its clips.
    template <class F>
    engine::Entity unit(F fill, uint64_t guid) {
        auto& store = *w().res_mut_untracked<engine::Assets<engine::AnimationClip>>();
        anim_rig::Rig rig(store);
        // The clips have to be added before the next step, because the graph is copied into the
        // asset store there. A clip added to the rig afterwards would have a node that the stored
        // graph does not know.
        fill(rig);
        const auto graph = w().res_mut_untracked<engine::Assets<engine::AnimationGraph>>()->add(rig.graph);
        rig.anims.graph = graph;
        // The handle given here and the one inside the rig's animations must name the same graph,
        // since the node numbers in the clips have a meaning only within it.
        const auto e = w().spawn(quarnel_app::net::NetEntity{quarnel_app::net::EntityKind::Unit, 1, 1.0f},
                                 rig.anims, engine::AnimationPlayer{}, engine::AnimationTransitions{},
                                 engine::AnimationGraphHandle{graph}, AnimDriver{}, engine::Transform{},
                                 engine::GlobalTransform{});
        // Server messages name units by GUID. This entry is what lets the handlers find the
        // entity, and a GUID left out of the map plays the unknown unit in the tests below.
        w().res_mut<quarnel_app::net::GuidIndex>()->map[guid] = e;
        return e;
    }
    const engine::AnimationPlayer& player(engine::Entity e) { return *w().get<engine::AnimationPlayer>(e); }
    const AnimDriver& driver(engine::Entity e) { return *w().get<AnimDriver>(e); }
    std::optional<uint16_t> main_id(engine::Entity e) {
        const auto* tr = w().get<engine::AnimationTransitions>(e);
        if (!tr->main_animation) return std::nullopt;
        // Walks back from the main node to the id of its clip. Only whole-body nodes are compared,
        // so an overlay never shows up here, and a node that no clip owns gives an empty result.
        for (const auto& c : w().get<anim_rig::ModelAnimations>(e)->clips)
            if (c.node == *tr->main_animation) return c.animation_id;
        return std::nullopt;
    }
};

void fighter(anim_rig::Rig& r) {
    r.add({.id = 0, .duration = 1.0f, .loops = true});
    r.add({.id = 25, .duration = 1.0f, .loops = true});
    // Frames are 0.1 s long, so a clip played at normal speed crosses $AH0 at 0.45 s on its fifth
    // advance, from 0.4 to 0.5 s. The fights below allow eight frames, which leaves room for that.
    r.add({.id = 16, .duration = 1.0f, .upper = true,
           .events = {marker("$CPP", 0.25f), marker("$AH0", 0.45f)}});
    r.add({.id = 17, .duration = 1.0f, .upper = true,
           .events = {marker("$CPP", 0.25f), marker("$AH0", 0.45f)}});
    r.add({.id = 21, .duration = 0.5f, .upper = true});
    r.add({.id = 8, .duration = 0.5f, .upper = true});
    r.add({.id = 60, .duration = 0.5f});
    r.add({.id = 61, .duration = 0.5f, .upper = true});
}

TEST(AnimDriveApp, RequestsPlayInPlaySeqOrder) {
    DriveApp a;
    const auto u = a.unit(fighter, 1);
    a.frame();
    // Written out of order in one frame: 5 plays first, 7 replaces it.
    a.w().write(ca::EmoteAnim{u, 7, 61, false});
    a.w().write(ca::EmoteAnim{u, 5, 60, false});
    a.frame();
    // 60 has no upper-body node and takes the whole body. 61 has one and is laid over it, so both
    // requests can be seen at the end, one in the mode and one in the overlay.
    EXPECT_EQ(a.driver(u).overlay.anim, 61);
    EXPECT_EQ(a.driver(u).mode, Mode::swing(60, std::nullopt));
}

// A rig parked out of sight costs no driver work: its requests of the frame go unplayed, and once
// it is woken the next request plays as usual.
TEST(AnimDriveApp, AParkedRigIsNotDriven) {
    DriveApp a;
    const auto u = a.unit(fighter, 1);
    a.frame();
    const Mode idle = a.driver(u).mode;
    // Guards the check after the parked frame: if the idle mode already equalled this swing, an
    // unchanged mode would prove nothing.
    ASSERT_NE(idle, Mode::swing(60, std::nullopt));
    a.w().insert(u, quarnel_world::rig_anim::AnimParked{});
    a.w().write(ca::EmoteAnim{u, a.w().res_mut<ca::PlaySeq>()->next(), 60, false});
    a.frame();
    EXPECT_EQ(a.driver(u).mode, idle);
    a.w().remove<quarnel_world::rig_anim::AnimParked>(u);
    a.w().write(ca::EmoteAnim{u, a.w().res_mut<ca::PlaySeq>()->next(), 60, false});
    a.frame();
    EXPECT_EQ(a.driver(u).mode, Mode::swing(60, std::nullopt));
}

struct Fight {
    // Must stay the first member. The attacker and the victim are created from it by their
    // initializers, and members are initialized in the order of their declaration.
    DriveApp a;
    engine::Entity attacker = a.unit(fighter, 1), victim = a.unit(fighter, 2);
    Recording<ca::SwingImpact> impacts;
    Recording<ca::DefenseAnim> defenses;
    Fight() {
        ca::Wielded sword;
        sword.main = ca::ItemKind{2, 7};  // a one-handed sword: attack 17, parry 21
        a.w().insert(attacker, sword);
        a.w().insert(victim, sword);
        // One frame before any fight lets both units settle on their base clip, so that a swing
        // starts from a standing unit and not from an empty player.
        a.frame();
    }
    // The state says what the victim did, while hit is the report's own bit field. It is 0x2 by
    // default even for a parry, so the test can see that bit being cleared on the way to the
    // impact.
    void swing(uint32_t victim_state, uint32_t hit = 0x2) {
        const uint64_t seq = a.w().res_mut<ca::PlaySeq>()->next();
        a.w().write(ca::SwingMessage{attacker, victim, seq, hit, victim_state, 10, true});
    }
};

TEST(AnimDriveApp, ParriedSwingLandsOnceOnTheHitFrame) {
    Fight f;
    f.swing(3);
    f.a.frame();
    EXPECT_EQ(f.a.driver(f.attacker).mode, Mode::swing(17, std::nullopt));
    std::vector<ca::SwingImpact> impacts;
    std::vector<ca::DefenseAnim> defenses;
    // Messages are gathered over all the frames instead of stopping at the first, so that a second
    // impact or a second parry in a later frame would break the counts of one.
    for (int i = 0; i < 8; ++i) {
        f.a.frame();
        for (auto& m : f.impacts.take(f.a.w())) impacts.push_back(m);
        for (auto& m : f.defenses.take(f.a.w())) defenses.push_back(m);
    }
    ASSERT_EQ(defenses.size(), 1u);
    EXPECT_EQ(defenses[0].victim_state, 3u);
    ASSERT_EQ(impacts.size(), 1u);
    EXPECT_FALSE(impacts[0].flushed);
    EXPECT_TRUE(impacts[0].hand_hit);
    // The swing was reported with 0x2 set, and the impact arrives without it. That cleared bit is
    // what keeps the parried victim from playing a wound.
    EXPECT_EQ(impacts[0].hit_info & 0x2, 0u);
    // The parry is the victim's defence, by its sword; no wound follows a cleared bit.
    EXPECT_EQ(f.a.driver(f.victim).mode, Mode::swing(21, std::nullopt));
    EXPECT_EQ(f.a.driver(f.victim).wound.state, ca::WoundSlot::Empty);
}

TEST(AnimDriveApp, WoundOnTheHitFrameAndFlushes) {
    Fight f;
    f.swing(1);
    bool wounded = false;
    // Stops at the first frame that shows the wound. The wound clip lasts only 0.5 s and its slot
    // empties by itself, so a look after all eight frames could come too late.
    for (int i = 0; i < 8 && !wounded; ++i) {
        f.a.frame();
        wounded = f.a.driver(f.victim).wound.state != ca::WoundSlot::Empty;
    }
    EXPECT_TRUE(wounded);
    // A swing whose attacker never reaches its hit frame lands when the attack stops.
    f.swing(1);
    f.a.frame();
    // Throws away the impact of the first swing, so that the count after the flush covers the
    // second swing alone.
    f.impacts.take(f.a.w());
    f.a.w().write(ca::SwingFlush{f.attacker});
    f.a.frame();
    const auto flushed = f.impacts.take(f.a.w());
    ASSERT_EQ(flushed.size(), 1u);
    EXPECT_TRUE(flushed[0].flushed);
    // A flushed swing never met its hit marker, and the marker is what supplies the position, so
    // the place stays empty. Whoever reads an impact has to allow for that.
    EXPECT_FALSE(flushed[0].at);
    EXPECT_TRUE(f.a.w().res<ca::impact::PendingImpacts>()->by_attacker.empty());
}

TEST(AnimDriveApp, LootableVictimGetsNoImpact) {
    Fight f;
    quarnel_app::net::ObjectStore store;
    store.fields.insert(143, 0x1);  // the dynamic flags: lootable
    f.a.w().insert(f.victim, store);
    // Confirms that the field written above is really read as lootable. If its index ever moved,
    // the test would stop here and not pass or fail for another reason.
    ASSERT_TRUE(f.a.w().get<quarnel_app::net::ObjectStore>(f.victim)->fields.unit_lootable());
    f.swing(1);
    size_t n = 0;
    for (int i = 0; i < 8; ++i) {
        f.a.frame();
        n += f.impacts.take(f.a.w()).size();
    }
    EXPECT_EQ(n, 0u);
    // The swing must be dropped, not held back. An entry left here could still land later, or be
    // flushed onto the corpse.
    EXPECT_TRUE(f.a.w().res<ca::impact::PendingImpacts>()->by_attacker.empty());
}

// ---- server events: emotes, the local victim's combat text -----------------------------------

namespace ev = quarnel_protocol::events;
namespace pmsg = quarnel_protocol::messages;
using quarnel_app::ui_unit::CombatTextEvent;

void send(engine::World& w, ev::SessionEvent e) {
    std::vector<ev::SessionEvent> v;
    v.push_back(std::move(e));
    quarnel_app::net::handlers::dispatch(w, std::move(v));
}

TEST(AnimDriveServer, EmotesWrittenWithOrWithoutTheirPerformer) {
    DriveApp a;
    const auto known = a.unit(fighter, 1);
    Recording<quarnel_app::net::EmoteMessage> emotes;
    send(a.w(), {ev::SessionEventKind::TextEmote, pmsg::TextEmote{1, 101, "Brann"}});
    send(a.w(), {ev::SessionEventKind::TextEmote, pmsg::TextEmote{0x77, 102, ""}});
    // The order of members differs between the two messages: a text emote starts with the GUID,
    // this one with the emote number. The expected rows give both in one order, emote first.
    send(a.w(), {ev::SessionEventKind::Emote, pmsg::Emote{10, 1}});
    send(a.w(), {ev::SessionEventKind::Emote, pmsg::Emote{11, 0x77}});
    const auto got = emotes.take(a.w());
    ASSERT_EQ(got.size(), 4u);
    // The first value tells the two kinds apart, 0 for a text emote and 1 for an emote. A
    // performer who is not in the index still yields a message with its GUID, only without an
    // entity.
    const std::tuple<uint8_t, uint32_t, uint64_t, std::optional<engine::Entity>> want[] = {
        {0, 101, 1, known}, {0, 102, 0x77, std::nullopt}, {1, 10, 1, known}, {1, 11, 0x77, std::nullopt}};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::tuple(got[i].kind, got[i].emote.emote, got[i].emote.guid, got[i].entity), want[i]) << i;
    // The text-emote lines go to the chat through the handler's seam (ui_chat/net_test.cpp).
}

TEST(AnimDriveServer, CombatTextOnlyWhenTheLocalPlayerIsHit) {
    DriveApp a;
    a.unit(fighter, 1);
    a.unit(fighter, 2);
    // Makes unit 2 the local player, so that only the calls with 2 in the victim's place may
    // produce a text.
    a.w().insert_resource(quarnel_app::net::SelfGuid{2});
    Recording<CombatTextEvent> texts;
    const auto swing = [&](uint64_t attacker, uint64_t victim, uint32_t damage, uint32_t state, uint32_t blocked) {
        pmsg::combat::AttackerState m;
        m.attacker = attacker;
        m.victim = victim;
        m.hit_info = 0x2;
        m.damage = damage;
        m.victim_state = state;
        m.blocked = blocked;
        send(a.w(), {ev::SessionEventKind::AttackerState, m});
        // Each call takes the texts it caused, so the next one starts from nothing and every count
        // stands for a single swing.
        return texts.take(a.w());
    };
    auto got = swing(1, 2, 12, 1, 0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (CombatTextEvent{"12", std::nullopt, "DAMAGE"}));
    // Nothing got through a block: the text reads the block, as the driver does.
    got = swing(1, 2, 0, 1, 9);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], (CombatTextEvent{std::nullopt, std::nullopt, "BLOCK"}));
    // The local player's own swings and other units' fights show nothing here.
    EXPECT_TRUE(swing(2, 1, 12, 1, 0).empty());
    EXPECT_TRUE(swing(1, 0x77, 12, 1, 0).empty());
    // The attacker whose GUID is unknown still hits the local player.
    EXPECT_EQ(swing(0x77, 2, 5, 1, 0).size(), 1u);
    // The melee line of the combat log is the chat's own handler's to write, not this one's.
    const auto* chat = a.w().res<quarnel_app::ui_chat::feed::ChatLog>();
    EXPECT_TRUE(!chat || chat->pending.empty());
}

TEST(AnimDriveServer, MeleeCentreTextByResult) {
    using quarnel_app::combat_log::text::melee_center_text;
    const std::optional<std::string> none;
    struct Row {
        uint32_t hit, state, damage, absorbed, resisted, blocked;
        CombatTextEvent want;
    };
    // The rows fix an order of precedence. Any state but 1 decides alone, even with damage 30.
    // Then a resisted part goes before a blocked one and a blocked one before an absorbed one, so
    // 5 absorbed, 2 resisted and 4 blocked read RESIST 2. With no damage the hit bits 0x20 and
    // 0x40 choose the word, and without them it is a miss.
    const Row rows[] = {
        {0, 2, 30, 0, 0, 0, {none, none, "DODGE"}},     {0, 3, 30, 0, 0, 0, {none, none, "PARRY"}},
        {0, 5, 30, 0, 0, 4, {none, none, "BLOCK"}},     {0, 6, 0, 0, 0, 0, {none, none, "EVADE"}},
        {0, 7, 0, 0, 0, 0, {none, none, "IMMUNE"}},     {0, 8, 0, 0, 0, 0, {none, none, "DEFLECT"}},
        {0, 1, 30, 5, 2, 4, {"30", "2", "RESIST"}},     {0, 1, 30, 5, 0, 4, {"30", "4", "BLOCK"}},
        {0, 1, 30, 5, 0, 0, {"30", "5", "ABSORB"}},     {0x80, 1, 30, 0, 0, 0, {"30", none, "DAMAGE_CRIT"}},
        {0, 1, 30, 0, 0, 0, {"30", none, "DAMAGE"}},    {0x20, 1, 0, 0, 0, 0, {none, none, "ABSORB"}},
        {0x40, 1, 0, 0, 0, 0, {none, none, "RESIST"}},  {0, 1, 0, 0, 0, 0, {none, none, "MISS"}},
    };
    for (const Row& r : rows)
        EXPECT_EQ(melee_center_text(r.hit, r.state, r.damage, r.absorbed, r.resisted, r.blocked), r.want)
            << r.want.kind << " state " << r.state;
}

// ---- the driver's inputs from neighbours: the loot kneel, aura rate nodes, the cost count ------

void kneeler(anim_rig::Rig& r) {
    r.add({.id = 0, .duration = 1.0f, .loops = true});
    r.add({.id = 50, .duration = 1.0f, .loops = true});
}

TEST(AnimDriveApp, TheLocalPlayerKneelsToLoot) {
    DriveApp a;
    const auto me = a.unit(kneeler, 1);
    const auto other = a.unit(kneeler, 2);
    a.w().insert(me, quarnel_app::net::SelfPlayer{});
    a.frame();
    EXPECT_EQ(a.main_id(me), 0);
    // The resource is inserted only now, so the frame before also shows that the driver copes when
    // it does not exist. From here on the flag alone is switched.
    a.w().insert_resource(quarnel_app::ui_loot::LootKneel{true});
    a.frame();
    EXPECT_EQ(a.main_id(me), 50);
    EXPECT_EQ(a.main_id(other), 0) << "another unit kneels by its own unit flags";
    a.w().res_mut<quarnel_app::ui_loot::LootKneel>()->kneel = false;
    a.frame();
    EXPECT_EQ(a.main_id(me), 0);
}

TEST(AnimDriveApp, AnAnimationRateAuraRefusesTheWound) {
    Fight f;
    quarnel_app::aura_visual::AuraNodes frozen;
    frozen.anim_rate = {{12, 0.0f}};
    f.a.w().insert(f.victim, frozen);
    const auto wounded_within = [&](int frames) {
        f.swing(1);
        bool wounded = false;
        for (int i = 0; i < frames; ++i) {
            f.a.frame();
            // The result is kept once it is true, because the wound's slot may be empty again
            // before the last frame.
            wounded = wounded || f.a.driver(f.victim).wound.state != ca::WoundSlot::Empty;
        }
        return wounded;
    };
    EXPECT_FALSE(wounded_within(8));
    // Only the list is emptied; the component stays on the unit. The refusal therefore hangs on an
    // entry in the list and not on the component being there.
    f.a.w().get_mut<quarnel_app::aura_visual::AuraNodes>(f.victim)->anim_rate.clear();
    EXPECT_TRUE(wounded_within(8));
}

TEST(AnimDriveApp, CostCountsAFreshUnitAsBusy) {
    // Declared before the app, so the variable is set when the plugins are built and stays set
    // until the app has been destroyed.
    engine::env::ScopedEnv env({{"QUARNEL_ANIM_COST", "1"}});
    DriveApp a;
    a.unit(kneeler, 1);
    // The lines go bare to standard error, one per line.
    const auto counts = [](const std::string& err) {
        std::vector<std::pair<unsigned, unsigned>> out;
        std::istringstream in(err);
        for (std::string line; std::getline(in, line);) {
            unsigned rows = 0, resting = 0;
            // Both numbers have to be converted for a line to count, so other output on standard
            // error, or a line cut short, is passed over.
            if (line.starts_with("[anim-cost] rows=") &&
                std::sscanf(line.c_str(), "[anim-cost] rows=%u resting=%u", &rows, &resting) == 2)
                out.emplace_back(rows, resting);
        }
        return out;
    };
    testing::internal::CaptureStderr();
    for (int i = 0; i < 63; ++i) a.frame();
    // The 64th frame writes the line; a unit attached just before it is not resting yet.
    a.unit(kneeler, 2);
    a.frame();
    for (int i = 0; i < 64; ++i) a.frame();
    // 63 + 1 + 64 makes 128 frames and thus two lines. In the first, both units are counted but
    // only the older one rests; 64 frames later both do.
    EXPECT_EQ(counts(testing::internal::GetCapturedStderr()), (std::vector<std::pair<unsigned, unsigned>>{{2, 1}, {2, 2}}));
}

// The impact router alone, fed the markers by hand: which tags time a hit, what a dodge and a
// superseding swing write, and that a vanished attacker's swing never lands.
TEST(AnimDriveImpacts, MarkersSupersedeAndVanishedAttackers) {
    DriveApp a;
    // Neither entity has a rig or a player, so no clip can write a marker of its own and every
    // event in this test comes from tag.
    const auto atk = a.w().spawn(quarnel_app::net::NetEntity{});
    const auto vic = a.w().spawn(quarnel_app::net::NetEntity{});
    Recording<ca::SwingImpact> impacts;
    Recording<ca::SwingSlowdown> slowdowns;
    const auto report = [&](uint32_t state, uint32_t damage) {
        a.w().write(ca::SwingMessage{atk, vic, a.w().res_mut<ca::PlaySeq>()->next(), 0x2, state, damage, true});
    };
    // The parameter is an array of five, the four characters and the closing zero of a string
    // literal, so a tag of any other length does not compile.
    const auto tag = [&](const char (&t)[5]) {
        a.w().write(ca::AnimSoundEvent{glm::vec3(1, 2, 3), atk, {uint8_t(t[0]), uint8_t(t[1]), uint8_t(t[2]), uint8_t(t[3])}, 0, 17});
    };
    report(2, 5);  // dodged
    a.frame();
    tag("$AH4");  // no hand of that number: not a hit
    a.frame();
    EXPECT_TRUE(impacts.take(a.w()).empty());
    tag("$CAH");
    a.frame();
    auto got = impacts.take(a.w());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(got[0].hand_hit);
    EXPECT_EQ(got[0].at, glm::vec3(1, 2, 3));
    // One slowdown comes from the dodged swing. It is written when the hit lands and not when the
    // report arrives, along with an impact that has no hand hit.
    EXPECT_EQ(slowdowns.take(a.w()).size(), 1u);
    // A second report lands the first at once, flushed and without a place.
    report(1, 6);
    a.frame();
    report(1, 7);
    a.frame();
    // Only the swing with damage 6 has landed. The one with damage 7 has taken its place as
    // pending, and it is the swing that must vanish when the attacker is despawned below.
    got = impacts.take(a.w());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].flushed);
    EXPECT_EQ(got[0].damage, 6u);
    // The attacker vanishes: its pending swing goes with it.
    a.w().despawn(atk);
    a.frame();
    EXPECT_TRUE(a.w().res<ca::impact::PendingImpacts>()->by_attacker.empty());
    EXPECT_TRUE(impacts.take(a.w()).empty());
}

// ---- tables ------------------------------------------------------------------------------------

TEST(AnimDriveTables, AttackParryAndReadyBySubclass) {
    const uint16_t attack[] = {17, 18, 16, 16, 17, 18, 19, 17, 18, 16, 19, 17, 18, 16, 17, 85, 16, 19, 16, 16, 19};
    // No parry (0) for 2, 3, 9, 16 and 14, the miscellaneous weapons, beside 13's 20 and 15's 21.
    const uint16_t parry[] = {21, 22, 0, 0, 21, 22, 23, 21, 22, 0, 23, 21, 22, 20, 0, 21, 0, 23};
    const uint16_t ready[] = {26, 27, 25, 25, 26, 27, 28, 26, 27, 25, 28, 26, 27, 26, 26, 26, 25, 28};
    // The index is the weapon's subclass. The attack table covers 21 of them but the parry and
    // ready tables only 18, so the inner check must stop at 18 or it would read past their ends.
    for (uint8_t sub = 0; sub < 21; ++sub) {
        ca::Wielded w;
        w.main = ca::ItemKind{2, sub};
        EXPECT_EQ(drv::swing_attack(0, &w), attack[sub]) << int(sub);
        if (sub < 18) {
            const auto p = drv::defense_anim(3, &w);
            EXPECT_EQ(p.value_or(0), parry[sub]) << int(sub);
            EXPECT_EQ(drv::mode::melee_ready(&w), ready[sub]) << int(sub);
        }
    }
    ca::Wielded empty;
    EXPECT_EQ(drv::defense_anim(3, &empty), std::nullopt);  // a parry with nothing to parry with
    EXPECT_EQ(drv::defense_anim(5, &empty), 24);
    EXPECT_EQ(drv::defense_anim(8, &empty), 30);
    EXPECT_EQ(drv::swing_attack(0x4, &empty), 117);
    ca::Wielded dagger;
    dagger.off = ca::ItemKind{2, 15};
    // Hit bit 0x4 switches to the off hand. Subclass 15 attacks with 85 in the main hand and 88
    // here, and with nothing in either hand the off-hand swing is 117.
    EXPECT_EQ(drv::swing_attack(0x4, &dagger), 88);
}

// ---- landing dust ------------------------------------------------------------------------------

TEST(AnimDriveDust, OnlyAboveThirteenYards) {
    DriveApp a;
    ca::env_damage::EnvDamageTable table;
    table.table.kits[2] = 77;
    a.w().insert_resource(table);
    Recording<ca::KitPush> kits;
    // Written as the remote motion writes a watched unit's landing.
    a.w().write(quarnel_app::net::motion::remote::HardLanding{engine::Entity{5, 0}, 13.0f});
    // The pair brackets the limit: a fall of exactly 13 raises no dust, 13.1 does. Neither entity
    // is spawned, which shows that the kit is pushed for the unit named in the message without
    // looking it up.
    a.w().write(quarnel_app::net::motion::remote::HardLanding{engine::Entity{6, 0}, 13.1f});
    a.frame();
    const auto got = kits.take(a.w());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].unit, (engine::Entity{6, 0}));
    EXPECT_EQ(got[0].kit, 77u);
}

// ---- auto-attack -------------------------------------------------------------------------------

TEST(AnimDriveAttack, CommandOrderOnTheSink) {
    engine::World w;
    w.add_message<ca::SheathRequest>();
    w.add_message<quarnel_app::player::StandStateRequest>();
    auto [tx, rx] = engine::unbounded<quarnel_app::net::ClientCommand>();
    quarnel_app::net::NetCommands net{tx};
    engine::CommandQueue queue;
    engine::Commands commands(w, queue);
    engine::MessageWriter<ca::SheathRequest> sheaths(w.res_mut<engine::Messages<ca::SheathRequest>>());
    const auto me = w.spawn(ca::AutoRepeatArmed{}, ca::NockedAmmo{});
    // Drains the channel, so each expectation sees only the commands sent since the one before it.
    const auto kinds = [&] {
        std::vector<quarnel_app::net::ClientCommandKind> out;
        while (auto c = rx.try_recv()) out.push_back(c->kind());
        return out;
    };
    using K = quarnel_app::net::ClientCommandKind;
    ca::AutoRepeatActive wand{5019};
    ca::start_attack_local(me, 0x42, false, false, wand, sheaths, commands, net);
    // Component changes wait in the queue until they are applied, so the two checks for removed
    // components hold only after this line. The network commands went out at once.
    queue.apply(w);
    EXPECT_EQ(kinds(), (std::vector<K>{K::AttackSwing, K::CancelAutoRepeat}));
    EXPECT_FALSE(w.has<ca::AutoRepeatArmed>(me));
    EXPECT_FALSE(w.has<ca::NockedAmmo>(me));
    // Clicking the target again while attacking sends no second swing; a forced switch does.
    ca::start_attack_local(me, 0x42, true, false, wand, sheaths, commands, net);
    ca::start_attack_local(me, 0x43, true, true, wand, sheaths, commands, net);
    // Two calls and one command: the forced switch to 0x43. No second cancel is sent either,
    // although the same wand variable was passed in both calls.
    EXPECT_EQ(kinds(), (std::vector<K>{K::AttackSwing}));
    ca::QueuedMeleeSpell queued{78};
    // Stopping while not attacking sends nothing and leaves the queued spell alone. Only the stop
    // of a running attack takes the spell with it, first AttackStop, then CancelCast.
    ca::stop_attack_local(false, queued, net);
    EXPECT_TRUE(kinds().empty());
    EXPECT_EQ(queued.spell, 78u);
    ca::stop_attack_local(true, queued, net);
    EXPECT_EQ(kinds(), (std::vector<K>{K::AttackStop, K::CancelCast}));
    EXPECT_FALSE(queued.spell);
}

// The seam the targeting and the action bars call: exactly one local player or nothing, and the
// loot window of a torn-down selection.
struct SeamWorld {
    engine::World w;
    std::pair<engine::Sender<quarnel_app::net::ClientCommand>, engine::Receiver<quarnel_app::net::ClientCommand>>
        channel = engine::unbounded<quarnel_app::net::ClientCommand>();
    // Refers into this object's own channel, so a copied world would go on reading from the
    // original's receiver. The tests keep one in place.
    engine::Receiver<quarnel_app::net::ClientCommand>& rx = channel.second;
    SeamWorld() {
        w.add_message<ca::SheathRequest>();
        w.add_message<quarnel_app::player::StandStateRequest>();
        w.insert_resource(quarnel_app::net::NetCommands{channel.first});
        w.insert_resource(ca::QueuedMeleeSpell{});
        w.insert_resource(ca::AutoRepeatActive{});
        w.insert_resource(quarnel_app::ui_loot::LootState{});
        w.insert_resource(quarnel_app::ui_loot::LootLatch{});
    }
    template <class F>
    void run(F f) {
        // The seam is a system parameter, so it is obtained by running a one-off system, which
        // fills it from this world's resources and queries. It is unregistered afterwards, so
        // repeated calls leave nothing behind.
        const auto id = w.register_system("seam", [f](ca::AttackSeam seam) { f(seam); });
        // A failed assertion here returns from run only. The calling test goes on, and its own
        // checks then report the commands that were never sent.
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    std::vector<quarnel_app::net::ClientCommand> sent() {
        std::vector<quarnel_app::net::ClientCommand> out;
        while (auto c = rx.try_recv()) out.push_back(std::move(*c));
        return out;
    }
    size_t sheath_requests() { return w.res<engine::Messages<ca::SheathRequest>>()->len(); }
};

TEST(AnimDriveAttack, SeamNeedsExactlyOneLocalPlayer) {
    using K = quarnel_app::net::ClientCommandKind;
    SeamWorld s;
    const auto start = [](ca::AttackSeam& seam) { seam.start(0x42, false, false); };
    s.run(start);
    EXPECT_TRUE(s.sent().empty());
    EXPECT_EQ(s.sheath_requests(), 0u);
    const auto me = s.w.spawn(quarnel_app::net::SelfPlayer{});
    s.run(start);
    auto sent = s.sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].kind(), K::AttackSwing);
    EXPECT_EQ(std::get<0>(*sent[0].get<K::AttackSwing>()), 0x42u);
    ASSERT_EQ(s.sheath_requests(), 1u);
    // The first message ever written is the one for this player, since the run without a player
    // wrote none.
    EXPECT_EQ(s.w.res<engine::Messages<ca::SheathRequest>>()->at_id(0)->entity, me);
    s.w.spawn(quarnel_app::net::SelfPlayer{});
    s.run(start);
    EXPECT_TRUE(s.sent().empty()) << "two local players: nobody to start";
    // Stopping needs no player: the queued next-swing spell goes with the attack.
    s.w.res_mut<ca::QueuedMeleeSpell>()->spell = 78;
    // The queued spell has to survive this call: the stop after it still sends the cancel for 78.
    s.run([](ca::AttackSeam& seam) { seam.stop(false); });
    EXPECT_TRUE(s.sent().empty());
    s.run([](ca::AttackSeam& seam) { seam.stop(true); });
    sent = s.sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].kind(), K::AttackStop);
    EXPECT_EQ(std::get<0>(*sent[1].get<K::CancelCast>()), 78u);
    EXPECT_FALSE(s.w.res<ca::QueuedMeleeSpell>()->spell);
}

TEST(AnimDriveAttack, SeamClosesOnlyTheOpenLoot) {
    using K = quarnel_app::net::ClientCommandKind;
    namespace loot = quarnel_app::ui_loot;
    SeamWorld s;
    // The looted object is always 0x50 and only the latch varies, so a test can make the two agree
    // or name different loot.
    const auto open = [&](std::optional<uint64_t> latch) {
        auto& st = *s.w.res_mut<loot::LootState>();
        st.looted = 0x50;
        st.items.push_back({});
        s.w.res_mut<loot::LootLatch>()->guid = latch;
    };
    const auto close_on = [&](uint64_t guid) { s.run([guid](ca::AttackSeam& seam) { seam.close_loot_on(guid); }); };
    open(0x50);
    close_on(0x99);
    EXPECT_TRUE(s.sent().empty());
    EXPECT_TRUE(s.w.res<loot::LootState>()->open_on(0x50));
    EXPECT_EQ(s.w.res<loot::LootLatch>()->guid, 0x50u);
    engine::log::Filter old = engine::log::filter();
    engine::log::set_level(engine::log::Level::Debug);
    engine::log::clear_recent();
    close_on(0x50);
    const auto log = engine::log::recent();
    // The recent lines were copied first and the filter is put back before any check, so a failure
    // below does not leave the debug level switched on for later tests.
    engine::log::set_filter(old);
    EXPECT_TRUE(std::ranges::any_of(log, [](const std::string& l) {
        return l.find("target: the selection teardown closes the loot on 0x50") != std::string::npos;
    }));
    auto sent = s.sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].kind(), K::LootRelease);
    EXPECT_EQ(std::get<0>(*sent[0].get<K::LootRelease>()), 0x50u);
    EXPECT_FALSE(s.w.res<loot::LootState>()->looted);
    EXPECT_TRUE(s.w.res<loot::LootState>()->items.empty());
    EXPECT_FALSE(s.w.res<loot::LootLatch>()->guid);
    // A latch that names other loot is not this close's to clear.
    open(0x60);
    close_on(0x50);
    // The loot on 0x50 is still released, as the window was open on it. Window and latch are
    // judged separately.
    EXPECT_EQ(s.sent().size(), 1u);
    EXPECT_EQ(s.w.res<loot::LootLatch>()->guid, 0x60u);
}

// ---- level of detail ---------------------------------------------------------------------------

engine::GlobalTransform at_point(glm::vec3 p) { return {glm::translate(glm::mat4(1.0f), p)}; }

struct GateApp {
    engine::App app;
    double now = 0;
    GateApp() {
        ca::lod::plugin(app);
        app.world().insert_resource(engine::FrameTime{});
        // Looking down −z from the origin.
        app.world().spawn(quarnel_world::view::WorldCamera{}, engine::Projection{}, engine::GlobalTransform{});
    }
    engine::World& w() { return app.world(); }
    engine::Entity rig(glm::vec3 at) {
        return w().spawn(quarnel_world::rig_anim::RigPose{}, at_point(at));
    }
    void frame(double dt = 0.1) {
        now += dt;
        // The step is zero and only the absolute time moves on. The gate's half second is
        // therefore measured between moments and not by adding up steps.
        w().res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now), engine::Duration{});
        app.update();
    }
    bool parked(engine::Entity e) { return w().has<quarnel_world::rig_anim::AnimParked>(e); }
};

TEST(AnimDriveLod, ParksAfterHalfASecondUnseenAndWakesAtOnce) {
    engine::env::ScopedEnv env({});
    GateApp g;
    const auto out = g.rig({0, 0, 50});  // behind the camera
    const auto self = g.rig({0, 0, 50});
    g.w().insert(self, quarnel_app::net::Embodied{});
    const auto mount = g.rig({0, 0, 50});
    // The mount has no Embodied of its own. It is spared because it names the player's own body as
    // its rider, so both stay awake in the same unseen place where the other rig is parked.
    g.w().insert(mount, ca::MountBody{self});
    // A frame at time zero in which the rigs are first found out of view. It starts their timers,
    // so that the frames after it count up from exactly 0.
    g.frame(0.0);
    for (int i = 0; i < 4; ++i) g.frame();  // 0.4 s unseen
    EXPECT_FALSE(g.parked(out));
    g.frame();  // 0.5 s
    EXPECT_TRUE(g.parked(out));
    EXPECT_FALSE(g.parked(self));
    EXPECT_FALSE(g.parked(mount));
    g.w().get_mut<engine::GlobalTransform>(out)->m = at_point({0, 0, -20}).m;
    g.frame();
    EXPECT_FALSE(g.parked(out));
    // Out for 0.4 s and back: never parked, and the timer starts over.
    g.w().get_mut<engine::GlobalTransform>(out)->m = at_point({0, 0, 50}).m;
    for (int i = 0; i < 4; ++i) g.frame();
    g.w().get_mut<engine::GlobalTransform>(out)->m = at_point({0, 0, -20}).m;
    // A single frame in view has to clear the timer. Without that, the two absences of 0.4 s would
    // add up to more than half a second and the rig would be parked.
    g.frame();
    g.w().get_mut<engine::GlobalTransform>(out)->m = at_point({0, 0, 50}).m;
    for (int i = 0; i < 4; ++i) g.frame();
    EXPECT_FALSE(g.parked(out));
}

TEST(AnimDriveLod, SphereRadiusAndParkAll) {
    const auto at_scale = [](float s) {
        engine::GlobalTransform t;
        t.m = glm::scale(glm::mat4(1.0f), glm::vec3(s));
        return t;
    };
    ca::SelectionRadius r{1.5f};
    EXPECT_FLOAT_EQ(ca::lod::rig_radius(at_scale(2.0f), &r), 10.0f);
    EXPECT_FLOAT_EQ(ca::lod::rig_radius(at_scale(2.0f), nullptr), 6.0f);
    // A 10-yard sphere 9.9 yards behind the near plane still meets the view; 10.1 does not.
    const auto f = quarnel_world::wmo_portal::exterior_cull::frustum_of(
        quarnel_world::wmo_portal::exterior_cull::clip_from_world(engine::GlobalTransform{}, engine::Projection{}));
    // Read from the same default projection that built the frustum, so the two distances stay on
    // either side of the limit whatever that default is.
    const float near = std::get<engine::Perspective>(engine::Projection{}.p).near;
    EXPECT_FALSE(ca::lod::sphere_outside(f, {0, 0, -near + 9.9f}, 10.0f));
    EXPECT_TRUE(ca::lod::sphere_outside(f, {0, 0, -near + 10.1f}, 10.0f));
    EXPECT_FALSE(ca::lod::sphere_outside(f, {0, 0, -1e7f}, 1.0f));  // the far plane never parks

    // An empty value is enough, as it is the presence of the variable that counts. It is set
    // before the gate's app is built, and even a rig in full view is then parked, but not the
    // player's own.
    engine::env::ScopedEnv env({{"QUARNEL_ANIM_PARK_ALL", ""}});
    GateApp g;
    const auto seen = g.rig({0, 0, -20});
    const auto self = g.rig({0, 0, -20});
    g.w().insert(self, quarnel_app::net::Embodied{});
    g.frame(0.0);
    for (int i = 0; i < 5; ++i) g.frame();
    EXPECT_TRUE(g.parked(seen));
    EXPECT_FALSE(g.parked(self));
}

// With rig cost accounting on, the gate adds its bare line to the palette's cost lines on standard
// error, whatever the log level; with it off, nothing.
TEST(AnimDriveLod, TheGateLinePrintsToStandardErrorWithRigCostOn) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> env;
        size_t lines;
    };
    const Case cases[] = {
        {"rig cost on", {{"QUARNEL_RIG_COST", ""}}, 1},
        {"rig cost off", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::env::ScopedEnv env(c.env);
        const engine::log::Filter saved = engine::log::filter();
        engine::log::set_level(engine::log::Level::Warn);
        GateApp g;
        g.rig({0, 0, -20});
        // Capture starts after the app is built, so anything printed during its setup stays out of
        // the counts.
        testing::internal::CaptureStderr();
        g.frame(0.0);
        const std::string err = testing::internal::GetCapturedStderr();
        engine::log::set_filter(saved);
        size_t gate = 0, bare = 0;
        for (size_t at = 0, nl; (nl = err.find('\n', at)) != std::string::npos; at = nl + 1) {
            const std::string line = err.substr(at, nl - at);
            // The first counter finds the tag anywhere in a line, the second wants the whole line
            // to match. Both must equal the expected number, so a line with a logger's prefix in
            // front of it would fail the second check.
            gate += line.find("[rig-gate]") != std::string::npos;
            bare += line == "[rig-gate] rigs=1 parked=0 room_out=0";
        }
        EXPECT_EQ(gate, c.lines) << err;
        EXPECT_EQ(bare, c.lines) << err;
    }
}

// ---- hand grip ---------------------------------------------------------------------------------

TEST(AnimDriveGrip, StartedOnceAndStopped) {
    engine::World w;
    anim_rig::ModelAnimations anims;
    anims.right_grip_node = 3;
    anims.left_grip_node = 4;
    // The first flag asks for the right hand and the second for the left, so node 3 should play
    // and node 4 should not.
    const auto e = w.spawn(ca::HandGrip{true, false}, anims, engine::AnimationPlayer{});
    // Asks for both hands, but its model has no grip nodes. The system must then start nothing at
    // all.
    const auto bare = w.spawn(ca::HandGrip{true, true}, anim_rig::ModelAnimations{}, engine::AnimationPlayer{});
    auto run = [&] { drv::grip::drive_hand_grip(w.query<const ca::HandGrip&, const anim_rig::ModelAnimations&,
                                                        engine::Mut<engine::AnimationPlayer>>()); };
    run();
    auto* grip = w.get_mut<engine::AnimationPlayer>(e)->animation_mut(3);
    ASSERT_NE(grip, nullptr);
    EXPECT_FLOAT_EQ(grip->weight, 8.0f);
    EXPECT_EQ(grip->repeat, engine::RepeatAnimation::forever());
    // Moves the running grip off zero, so that a restart on the next run would show as a lost seek
    // time.
    grip->seek_time = 0.4f;
    run();  // asked again: not restarted
    EXPECT_FLOAT_EQ(w.get<engine::AnimationPlayer>(e)->animation(3)->seek_time, 0.4f);
    EXPECT_FALSE(w.get<engine::AnimationPlayer>(e)->is_playing_animation(4));
    EXPECT_TRUE(w.get<engine::AnimationPlayer>(bare)->playing_animations().empty());
    *w.get_mut<ca::HandGrip>(e) = {false, false};
    run();
    EXPECT_TRUE(w.get<engine::AnimationPlayer>(e)->playing_animations().empty());
}

}  // namespace
}  // namespace interface_creature_anim_driver_test_file
