/*
 * Runs apply_swing_refusals and show_swing_refusal against a bare world, one simulated frame at a
 * time, and compares the error keys shown and the commands sent. A frame sets the clock, writes
 * its edges as messages, runs apply and then show, ages the messages and takes the keys out. The
 * first test follows the display of a refusal over time; the second follows the stop commands that
 * end an attack. Both systems share the SwingRefusal resource and depend on the Engaged component
 * of the player.
 */
#include "quarnel_app/game/swing_refusal/swing_refusal.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/tests/interface/ui_action/error_keys.hpp"

namespace quarnel_app::swing_refusal {
namespace {

namespace ca = quarnel_app::creature_anim;
using K = quarnel_app::net::ClientCommandKind;
using Edge = SwingRefusalEdge;
using namespace std::chrono_literals;

const Edge kOutOfRange{Edge::Kind::Refused, uint8_t(AttackSwingError::NotInRange)};
const Edge kBadFacing{Edge::Kind::Refused, uint8_t(AttackSwingError::BadFacing)};
const Edge kUnattackable{Edge::Kind::Refused, uint8_t(AttackSwingError::DeadOrUnattackable)};
const Edge kCancelled{Edge::Kind::CombatCancelled, 0};
const Edge kLanded{Edge::Kind::Landed, 0};

// Keeps both ends of an unbounded channel: the world gets the sender through NetCommands, and
// sent() drains the receiver, so commands can be checked without a connection.
struct Frames {
    engine::World w;
    std::pair<engine::Sender<quarnel_app::net::ClientCommand>, engine::Receiver<quarnel_app::net::ClientCommand>>
        channel = engine::unbounded<quarnel_app::net::ClientCommand>();
    engine::Entity player;
    engine::SystemId apply, show;

    explicit Frames(bool engaged) {
        w.add_message<Edge>();
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(SwingRefusal{});
        w.insert_resource(UiErrorKeys{});
        w.insert_resource(quarnel_app::net::NetCommands{channel.first});
        w.insert_resource(ca::QueuedMeleeSpell{});
        player = w.spawn(quarnel_app::net::SelfPlayer{});
        // Engagement is a component on the player, so a test can turn it on and off by inserting
        // or removing it. No entity with guid 0x99 is spawned here.
        if (engaged) w.insert(player, ca::Engaged{0x99});
        apply = w.register_system("apply", &apply_swing_refusals);
        show = w.register_system("show", &show_swing_refusal);
    }

    // One frame at `t` with these edges; the error keys it showed.
    std::vector<std::string> frame(engine::Duration t, std::vector<Edge> edges = {}) {
        // The clock moves before either system runs, and apply runs before show, so an edge
        // written for time t can be shown in the frame at t.
        w.res_mut<engine::FrameTime>()->advance_to(t);
        for (const Edge& e : edges) w.write(e);
        EXPECT_TRUE(w.run_system(apply));
        EXPECT_TRUE(w.run_system(show));
        w.update_messages();
        return quarnel_app::ui_action::testing::take_keys(*w.res_mut<UiErrorKeys>());
    }
    std::vector<K> sent() {
        std::vector<K> out;
        while (auto c = channel.second.try_recv()) out.push_back(c->kind());
        return out;
    }
};

using Keys = std::vector<std::string>;

TEST(SwingRefusal, ShownOncePerFrameAndRepeatedEveryFourSeconds) {
    struct Case {
        const char* name;
        std::vector<Edge> edges;
        Keys want;
    } cases[] = {
        {"two refusals in a frame show one line", {kOutOfRange, kOutOfRange}, {"ERR_BADATTACKPOS"}},
        {"a landed swing after the refusal shows nothing", {kOutOfRange, kLanded}, {}},
        {"the later kind replaces the earlier", {kOutOfRange, kBadFacing}, {"ERR_BADATTACKFACING"}},
        {"a stop leaves the refusal as it was", {kBadFacing, kUnattackable}, {"ERR_BADATTACKFACING"}},
    };
    for (const auto& c : cases) {
        Frames f(true);
        EXPECT_EQ(f.frame(1s, c.edges), c.want) << c.name;
    }

    Frames f(true);
    // The repeat counts from the last display: shown at 10 s, silent at 13 (3 s later), due at 14,
    // silent at 17, due at 18. The fresh refusal at 19 does not wait for 22.
    EXPECT_EQ(f.frame(10s, {kOutOfRange}), Keys{"ERR_BADATTACKPOS"});
    EXPECT_EQ(f.frame(13s), Keys{});
    EXPECT_EQ(f.frame(14s), Keys{"ERR_BADATTACKPOS"});
    EXPECT_EQ(f.frame(17s), Keys{});
    EXPECT_EQ(f.frame(18s), Keys{"ERR_BADATTACKPOS"});
    EXPECT_EQ(f.frame(19s, {kOutOfRange}), Keys{"ERR_BADATTACKPOS"}) << "a new refusal is due at once";

    // Leaving melee suspends the display; coming back shows it again.
    f.w.remove<ca::Engaged>(f.player);
    // Eleven seconds have passed since the display at 19 s, so the line is overdue; the missing
    // Engaged component is what keeps it silent.
    EXPECT_EQ(f.frame(30s), Keys{});
    f.w.insert(f.player, ca::Engaged{0x99});
    EXPECT_EQ(f.frame(31s), Keys{"ERR_BADATTACKPOS"});
    EXPECT_EQ(f.frame(32s, {kLanded}), Keys{});
    EXPECT_EQ(f.frame(40s), Keys{}) << "a landed swing ends it";

    // The player is still engaged and the next look comes nine seconds later, so the silence at 50
    // s can come only from on_world_enter.
    f.frame(41s, {kBadFacing});
    ASSERT_TRUE(f.w.run_system(f.w.register_system("enter", &on_world_enter)));
    EXPECT_EQ(f.frame(50s), Keys{}) << "entering the world ends it";
}

TEST(SwingRefusal, ServerStopsEndTheAttackOnlyWhileEngaged) {
    struct Case {
        const char* name;
        bool engaged;
        std::optional<uint32_t> queued;
        Edge edge;
        std::vector<K> want;
        bool queue_left;
    } cases[] = {
        {"not engaged: nothing sent", false, 78, kUnattackable, {}, true},
        {"engaged: stop the attack", true, std::nullopt, kUnattackable, {K::AttackStop}, false},
        {"engaged with a next-swing spell: stop, then cancel it", true, 78, kUnattackable,
         {K::AttackStop, K::CancelCast}, false},
        {"a cancelled combat stops the same way", true, 78, kCancelled, {K::AttackStop, K::CancelCast}, false},
        {"a refusal of reach stops nothing", true, 78, kOutOfRange, {}, true},
    };
    for (const auto& c : cases) {
        Frames f(c.engaged);
        f.w.res_mut<ca::QueuedMeleeSpell>()->spell = c.queued;
        f.frame(1s, {c.edge});
        EXPECT_EQ(f.sent(), c.want) << c.name;
        // The queued spell must survive when no stop was sent and be emptied together with the
        // CancelCast. In the row without a queued spell both branches expect nullopt, so
        // queue_left has no effect there.
        EXPECT_EQ(f.w.res<ca::QueuedMeleeSpell>()->spell, c.queue_left ? c.queued : std::nullopt) << c.name;
    }
}

}  // namespace
}  // namespace quarnel_app::swing_refusal
