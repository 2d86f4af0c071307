// The casts in flight and the local self-cancel: what an escape or a start of movement cancels,
// the commands it sends, and the cast-bar edges and cast events it leaves.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/game/spell/inflight.hpp"

namespace spell_inflight_test {
namespace {

namespace qnet = quarnel_app::net;
namespace inflight = quarnel_app::spell::inflight;
namespace ca = quarnel_app::creature_anim;
using quarnel_formats::spells::SpellDisplay;
using CK = qnet::ClientCommandKind;
using EdgeKind = quarnel_app::ui_cast::CastBarEdge::Kind;

constexpr uint64_t kMe = 0x10;
constexpr uint32_t kBolt = 133;     // movement interrupts it
constexpr uint32_t kStill = 2060;   // movement does not
constexpr uint32_t kDrain = 689;    // a channel movement breaks
// The catalog below has no row for this spell. The tests use it as the repeating spell and as a
// cast armed without blocking.
constexpr uint32_t kShoot = 5019;

// A world with one player entity and the state a self-cancel reads. A test puts a cast, a queued
// strike, a channel or a repeat in, runs the cancel as a system, then reads back the commands, the
// cast-bar edges and the cast events.
struct CancelWorld {
    engine::World w;
    // The sending half is copied into NetCommands by the constructor; the receiving half stays
    // here so that sent() can read what the cancel sent.
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;

    // With catalog false the Spells resource is left out altogether, so a cancel finds no
    // interrupt flags. Movement then stops even kStill, which it leaves alone when the row is
    // there.
    explicit CancelWorld(bool catalog = true) {
        w.add_message<ca::CastEvent>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<inflight::PendingCast>();
        w.init_resource<inflight::QueuedMeleeSpell>();
        w.init_resource<inflight::ActiveChannel>();
        w.init_resource<inflight::AutoRepeatActive>();
        w.init_resource<inflight::LocalMoveStart>();
        w.init_resource<quarnel_app::ui_cast::CastBarFeed>();
        w.init_resource<ca::PlaySeq>();
        if (catalog) {
            quarnel_formats::spells::Displays d;
            SpellDisplay bolt;
            bolt.id = kBolt;
            // The flag values decide the movement cases: a cast with 0x1 is cancelled by moving,
            // one with 0x4 is kept.
            bolt.interrupt_flags = 0x1;
            d.insert(kBolt, bolt);
            SpellDisplay still;
            still.id = kStill;
            still.interrupt_flags = 0x4;
            d.insert(kStill, still);
            SpellDisplay drain;
            drain.id = kDrain;
            // A channel has its own flag word. The row leaves interrupt_flags unset, so what
            // breaks this spell on movement is the 0x8 here.
            drain.channel_interrupt_flags = 0x8;
            d.insert(kDrain, drain);
            w.insert_resource(quarnel_app::ui_action::Spells{
                quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}});
        }
        player = w.spawn(qnet::Guid{kMe});
        // The index entry leads from the SelfGuid value to this entity, which carries the Casting
        // and AutoRepeatArmed components the tests insert.
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
    }
    // SelfCancel is a system parameter, so it is reached by running a one-off system. A failed
    // ASSERT leaves only this helper, not the test that called it.
    void cancel(bool escape, bool moved) {
        const auto id = w.register_system("cancel", [=](inflight::SelfCancel c) { c.cancel(escape, moved); });
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    // Runs the real system, which takes its cue from LocalMoveStart and not from arguments as
    // cancel() does.
    void frame() {
        const auto id = w.register_system("local_self_cancel", &inflight::local_self_cancel);
        ASSERT_TRUE(w.run_system(id));
        w.unregister_system(id);
    }
    // Drains the channel, so a second call returns only what was sent since the first. A command
    // other than the two cancels read here is listed with spell 0, which is why CancelAutoRepeat
    // is expected as a pair with 0.
    std::vector<std::pair<CK, uint32_t>> sent() {
        std::vector<std::pair<CK, uint32_t>> out;
        while (auto c = channel.second.try_recv()) {
            uint32_t spell = 0;
            if (const auto* a = c->get<CK::CancelCast>()) spell = std::get<0>(*a);
            if (const auto* a = c->get<CK::CancelChannelling>()) spell = std::get<0>(*a);
            out.emplace_back(c->kind(), spell);
        }
        return out;
    }
    // Reads the feed without emptying it: edges add up over the life of one world, unlike the
    // commands in sent().
    std::vector<EdgeKind> edges() {
        std::vector<EdgeKind> out;
        for (const auto& e : w.res<quarnel_app::ui_cast::CastBarFeed>()->edges) out.push_back(e.kind);
        return out;
    }
    size_t cast_events() { return w.res<engine::Messages<ca::CastEvent>>()->len(); }
    // A negative from_now moves the start of the cast into the past. With the 5000 ms a cast stays
    // pending, -6000 gives one that ended a second ago.
    void arm(uint32_t spell, bool blocks = true, std::chrono::milliseconds from_now = {}) {
        w.res_mut<inflight::PendingCast>()->arm(spell, inflight::Clock::now() + from_now, blocks);
    }
    // A negative time left makes a channel that is still recorded but has already ended.
    void channel_for(uint32_t spell, std::chrono::milliseconds left) {
        w.res_mut<inflight::ActiveChannel>()->channel = inflight::Channel{spell, inflight::Clock::now() + left};
    }
};

// The end itself is outside the window: a cast armed at now is pending at 4999 ms and gone at 5000
// ms, an item use at 1499 ms and 1500 ms. One object is armed three times, so each arm must
// replace the one before.
TEST(SpellInflight, PendingCastCountsOnlyBlockingCastsBeforeTheirEnd) {
    inflight::PendingCast p;
    const auto now = inflight::Clock::now();
    EXPECT_FALSE(p.current(now));
    p.arm(kBolt, now, true);
    EXPECT_EQ(p.current(now + std::chrono::milliseconds(4999)), kBolt);
    EXPECT_FALSE(p.current(now + std::chrono::milliseconds(5000)));
    p.arm_item(kBolt, now);
    EXPECT_EQ(p.current(now + std::chrono::milliseconds(1499)), kBolt);
    EXPECT_FALSE(p.current(now + std::chrono::milliseconds(1500)));
    p.arm(kShoot, now, false);
    EXPECT_FALSE(p.current(now)) << "a cast armed without blocking is never in flight";
}

TEST(SpellInflight, EscapeWhileAWandRepeatsStopsOnlyTheRepeat) {
    CancelWorld s;
    s.w.res_mut<inflight::AutoRepeatActive>()->spell = kShoot;
    // The repeat is recorded twice, as the spell in AutoRepeatActive and as this marker on the
    // player. Stopping it has to clear both.
    s.w.insert(s.player, ca::AutoRepeatArmed{});
    s.arm(kBolt);
    s.cancel(true, false);
    EXPECT_EQ(s.sent(), (std::vector<std::pair<CK, uint32_t>>{{CK::CancelAutoRepeat, 0}}));
    EXPECT_FALSE(s.w.res<inflight::AutoRepeatActive>()->spell);
    EXPECT_FALSE(s.w.has<ca::AutoRepeatArmed>(s.player));
    EXPECT_TRUE(s.w.res<inflight::PendingCast>()->current(inflight::Clock::now())) << "the cast goes on";
    EXPECT_TRUE(s.edges().empty());
}

// Each row sets up one state and names the commands and edges it must leave. When a cast and a
// channel are both stopped, the cast's command goes out first.
TEST(SpellInflight, WhatACancelFindsAndStops) {
    using ms = std::chrono::milliseconds;
    struct Case {
        const char* name;
        bool escape, moved, catalog;
        std::optional<uint32_t> pending;  // armed blocking, ending in the future
        bool pending_blocks = true;
        ms pending_from_now{0};
        // The fallback when PendingCast gives no current cast. In the row with kStill armed 6000
        // ms ago the pending spell has run out, so the command names kBolt from Casting, not
        // kStill.
        std::optional<uint32_t> casting;  // the player's Casting
        std::optional<uint32_t> queued;
        std::optional<std::pair<uint32_t, ms>> channel;
        std::vector<std::pair<CK, uint32_t>> sent;
        std::vector<EdgeKind> edges;
    };
    const std::vector<Case> cases{
        {"escape with nothing", true, false, true, {}, true, ms{0}, {}, {}, {}, {}, {}},
        {"escape cancels a still cast", true, false, true, kStill, true, ms{0}, {}, {}, {},
         {{CK::CancelCast, kStill}}, {EdgeKind::Stop, EdgeKind::Interrupted}},
        {"moving keeps a still cast, breaks the channel", false, true, true, kStill, true, ms{0}, {}, {},
         std::pair{kDrain, ms{3000}}, {{CK::CancelChannelling, kDrain}}, {}},
        {"moving cancels an interruptible cast", false, true, true, kBolt, true, ms{0}, {}, {}, {},
         {{CK::CancelCast, kBolt}}, {EdgeKind::Stop, EdgeKind::Interrupted}},
        {"no catalog: moving cancels anything", false, true, false, kStill, true, ms{0}, {}, {},
         std::pair{kStill, ms{3000}}, {{CK::CancelCast, kStill}, {CK::CancelChannelling, kStill}},
         {EdgeKind::Stop, EdgeKind::Interrupted}},
        {"a non-blocking cast is found through Casting", true, false, true, kShoot, false, ms{0}, kBolt, {}, {},
         {{CK::CancelCast, kBolt}}, {EdgeKind::Stop, EdgeKind::Interrupted}},
        {"an expired cast is found through Casting", true, false, true, kStill, true, ms{-6000}, kBolt, {}, {},
         {{CK::CancelCast, kBolt}}, {EdgeKind::Stop, EdgeKind::Interrupted}},
        {"a queued strike", true, false, true, {}, true, ms{0}, {}, 78u, {}, {{CK::CancelCast, 78}},
         {EdgeKind::Stop}},
        {"an ended channel stays", false, true, true, {}, true, ms{0}, {}, {}, std::pair{kDrain, ms{-1}}, {}, {}},
        {"neither escape nor moved", false, false, true, kBolt, true, ms{0}, {}, {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        CancelWorld s(c.catalog);
        if (c.pending) s.arm(*c.pending, c.pending_blocks, c.pending_from_now);
        if (c.casting) s.w.insert(s.player, ca::Casting{*c.casting});
        if (c.queued) s.w.res_mut<inflight::QueuedMeleeSpell>()->spell = *c.queued;
        if (c.channel) s.channel_for(c.channel->first, c.channel->second);
        s.cancel(c.escape, c.moved);
        EXPECT_EQ(s.sent(), c.sent) << c.name;
        EXPECT_EQ(s.edges(), c.edges) << c.name;
        // Two edges, Stop and Interrupted, mark a cancelled cast, which also leaves one cast
        // event. A dropped queued strike leaves Stop alone and no event, though it sends the same
        // CancelCast command.
        const bool cast_cancelled = !c.edges.empty() && c.edges.size() == 2;
        EXPECT_EQ(s.cast_events(), cast_cancelled ? 1u : 0u) << c.name;
        if (cast_cancelled && c.casting) {
            EXPECT_FALSE(s.w.has<ca::Casting>(s.player)) << c.name;
        }
        if (c.queued && !c.edges.empty()) {
            EXPECT_FALSE(s.w.res<inflight::QueuedMeleeSpell>()->spell) << c.name;
        }
    }
}

TEST(SpellInflight, ARaisedMoveStartCancelsOnce) {
    CancelWorld s;
    s.arm(kBolt);
    s.w.res_mut<inflight::LocalMoveStart>()->raised = true;
    s.frame();
    // The system lowers the flag itself. Were it left raised, the cast armed further down would be
    // cancelled by the next frame as well.
    EXPECT_FALSE(s.w.res<inflight::LocalMoveStart>()->raised);
    EXPECT_EQ(s.sent(), (std::vector<std::pair<CK, uint32_t>>{{CK::CancelCast, kBolt}}));
    // The cancel also disarms the pending cast, so a later cancel does not find the same spell
    // again.
    EXPECT_FALSE(s.w.res<inflight::PendingCast>()->end);
    s.arm(kBolt);
    s.frame();
    EXPECT_TRUE(s.sent().empty()) << "no new raise, no cancel";
}

}  // namespace
}  // namespace spell_inflight_test
