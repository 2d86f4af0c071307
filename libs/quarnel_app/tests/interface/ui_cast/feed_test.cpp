// The cast-bar feed over a real script host: each edge's event with its arguments and the spell
// rules that blank the name or hide a channel bar, a frame's edges in their arrival order, edges that
// wait for the interface, and what makes the player count as casting.
#include "quarnel_app/interface/ui_cast/feed.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_cast {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace std::chrono_literals;
using quarnel_formats::spells::SpellDisplay;
using quarnel_ui::script::types::ScriptValue;
using Args = std::vector<ScriptValue>;
using Fired = std::vector<BarEvent>;
using Clock = std::chrono::steady_clock;

// spell_table() gives a row to every id here except kUnknown, so kUnknown stands for a lookup that
// misses. Adding it to the table would turn the "table lacks" cases into ordinary ones.
constexpr uint32_t kFireball = 133, kNameless = 1953, kDrain = 689, kHiddenChannel = 755, kArcane = 5143,
                   kUnknown = 99999;
// SelfGuid holds kMe, while kOther belongs to a second indexed entity, so a test can tell the
// player's own unit from any other unit.
constexpr uint64_t kMe = 0x1, kOther = 0x2;

// Fireball and Arcane Missiles carry no attributes and so show the default rules: a cast gives the
// spell's name, a channel gives the interface's label. Each of the other rows sets exactly one
// flag that bends a rule.
ui_action::Spells spell_table() {
    quarnel_formats::spells::Displays d;
    // The default edit is an empty std::function, which tests false. The check before the call is
    // needed because calling an empty one throws.
    const auto add = [&](uint32_t id, const char* name, const std::function<void(SpellDisplay&)>& edit = {}) {
        SpellDisplay s;
        s.id = id;
        s.name = name;
        if (edit) edit(s);
        d.insert(id, std::move(s));
    };
    add(kFireball, "Fireball");
    add(kNameless, "Blink", [](SpellDisplay& s) { s.attributes_ex3 = kHidesCastName; });
    add(kDrain, "Drain Life", [](SpellDisplay& s) { s.attributes_ex = kChannelNamed; });
    add(kHiddenChannel, "Health Funnel", [](SpellDisplay& s) { s.attributes_ex3 = kNoChannelBar; });
    add(kArcane, "Arcane Missiles");
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

// A world with the resources the feed works on and two units. Tests push edges through bar(), run
// the feed with frame(), and read back the tapped events or the casting flag.
struct CastWorld {
    engine::World w;
    engine::SystemId feed;
    engine::Entity me, other;

    // Without a host there is no interpreter to fire into until install() is called. Without
    // spells the resource is absent altogether, which is a different case from a table that lacks
    // one id.
    explicit CastWorld(bool with_host = true, bool with_spells = true) {
        w.init_resource<CastBarFeed>();
        if (with_spells) w.insert_resource(spell_table());
        w.init_resource<spell::inflight::PendingCast>();
        w.init_resource<spell::inflight::QueuedMeleeSpell>();
        w.init_resource<spell::inflight::AutoRepeatActive>();
        w.insert_resource(qnet::SelfGuid{kMe});
        w.init_resource<qnet::GuidIndex>();
        me = w.spawn(qnet::Guid{kMe});
        other = w.spawn(qnet::Guid{kOther});
        // The index has to name the same entities that were spawned above, since the casting cases
        // put their component on me or other and expect the feed to tell them apart by guid.
        w.res_mut<qnet::GuidIndex>()->map = {{kMe, me}, {kOther, other}};
        if (with_host) install();
        feed = w.register_system("feed_cast_bar", &feed_cast_bar);
    }
    // Must return void and stay out of the constructor body: a failing ASSERT_TRUE returns from
    // the enclosing function, which a constructor does not allow.
    void install() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        // The tap belongs to one interpreter, so it is switched on for each new one before it is
        // handed to the world. frame() reads its events from there.
        vm->set_event_tap(true);
        // The global that labels a channel whose spell does not ask for its own name.
        // AChannelLabelThatIsNoTextIsEmpty overwrites it after this has run.
        ASSERT_TRUE(vm->run("CHANNELING = 'Channeling'").has_value());
        ui_script::install_vm(w, std::move(*vm));
    }
    // Needs an installed host, since it dereferences the lookup. frame() does its own null check,
    // so it also works in a world without one.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }
    CastBarFeed& bar() { return *w.res_mut<CastBarFeed>(); }

    // One run; the events it fired, in order.
    Fired frame() {
        EXPECT_TRUE(w.run_system(feed));
        Fired out;
        // Taking the events also empties the tap, so each call returns only what its own run
        // fired. With no host the result is simply empty.
        if (auto* host = ui_script::installed_vm(w))
            for (auto& [name, args] : host->take_tapped_events()) out.push_back({name, std::move(args)});
        return out;
    }
    bool casting() { return quarnel_ui::script::model::borrow(vm().lua())->casting; }
};

TEST(CastBarFeed, EachEdgeFiresItsEventWithItsArguments) {
    struct Case {
        const char* what;
        CastBarEdge edge;
        // nullopt means the edge must stay silent.
        std::optional<BarEvent> fired;
        bool with_spells = true;
    };
    using K = CastBarEdge::Kind;
    // The argument order differs by event: a cast start sends name then milliseconds, a channel
    // start sends milliseconds then label. An unknown spell also splits the two: the cast start
    // still fires with an empty name, but the channel start is dropped. A channel update of 0 ms
    // becomes the stop event, without arguments.
    const Case cases[] = {
        {"a cast start", {K::Start, kFireball, 3500}, BarEvent{"SPELLCAST_START", {"Fireball", 3500}}, true},
        {"a start of a spell whose name the bar hides", {K::Start, kNameless, 1000},
         BarEvent{"SPELLCAST_START", {"", 1000}}, true},
        {"a start of a spell the table lacks", {K::Start, kUnknown, 2000}, BarEvent{"SPELLCAST_START", {"", 2000}}, true},
        {"a start without a spell table", {K::Start, kFireball, 3500}, BarEvent{"SPELLCAST_START", {"", 3500}}, false},
        {"the spell goes off", {K::Stop, 0, 0}, BarEvent{"SPELLCAST_STOP", {}}, true},
        {"a failure", {K::Failed, 0, 0}, BarEvent{"SPELLCAST_FAILED", {}}, true},
        {"an interruption", {K::Interrupted, 0, 0}, BarEvent{"SPELLCAST_INTERRUPTED", {}}, true},
        {"a pushback", {K::Delayed, 0, 500}, BarEvent{"SPELLCAST_DELAYED", {500}}, true},
        {"a channel under the interface's label", {K::ChannelStart, kArcane, 5000},
         BarEvent{"SPELLCAST_CHANNEL_START", {5000, "Channeling"}}, true},
        {"a channel under its own name", {K::ChannelStart, kDrain, 5000},
         BarEvent{"SPELLCAST_CHANNEL_START", {5000, "Drain Life"}}, true},
        {"a channel without a duration", {K::ChannelStart, kArcane, 0}, std::nullopt, true},
        {"a channel that hides its bar", {K::ChannelStart, kHiddenChannel, 10000}, std::nullopt, true},
        {"a channel of a spell the table lacks", {K::ChannelStart, kUnknown, 3000}, std::nullopt, true},
        {"a channel without a spell table", {K::ChannelStart, kDrain, 3000}, std::nullopt, false},
        {"a channel update", {K::ChannelUpdate, 0, 1200}, BarEvent{"SPELLCAST_CHANNEL_UPDATE", {1200}}, true},
        {"the last channel update", {K::ChannelUpdate, 0, 0}, BarEvent{"SPELLCAST_CHANNEL_STOP", {}}, true},
    };
    for (const Case& c : cases) {
        // A fresh world for each row keeps edges and tapped events of one case out of the next.
        CastWorld t(true, c.with_spells);
        t.bar().edges.push_back(c.edge);
        const Fired fired = t.frame();
        EXPECT_EQ(fired, c.fired ? Fired{*c.fired} : Fired{}) << c.what;
        // Checked for silent rows too: an edge that fires nothing is still consumed and is not
        // kept for a later frame.
        EXPECT_TRUE(t.w.res<CastBarFeed>()->edges.empty()) << c.what;
    }
}

TEST(CastBarFeed, AChannelLabelThatIsNoTextIsEmpty) {
    // One missing value and one of the wrong type; both must end as an empty string, not as an
    // error or a lost event.
    for (const char* lua : {"CHANNELING = nil", "CHANNELING = {}"}) {
        CastWorld t;
        ASSERT_TRUE(t.vm().run(lua).has_value());
        // kArcane has no flag for its own name, so its label has to come from the global. The
        // duration of 4000 still arrives.
        t.bar().channel_start(kArcane, 4000);
        EXPECT_EQ(t.frame(), (Fired{{"SPELLCAST_CHANNEL_START", {4000, ""}}})) << lua;
    }
}

TEST(CastBarFeed, TheEdgesOfOneFrameFireInTheirArrivalOrder) {
    CastWorld t;
    // A cast pushed back and then cancelled locally, and a channel begun and ended, in one frame.
    t.bar().start(kFireball, 3000);
    t.bar().delayed(400);
    t.bar().stop();
    t.bar().interrupted();
    t.bar().channel_start(kArcane, 5000);
    // 0 ms ends the channel, so this sixth edge appears below as SPELLCAST_CHANNEL_STOP.
    t.bar().channel_update(0);
    const Fired fired = t.frame();
    std::vector<std::string> names;
    // Only names are compared here, because this test is about order; the arguments are covered
    // row by row in the first test.
    for (const BarEvent& e : fired) names.push_back(e.name);
    EXPECT_EQ(names, (std::vector<std::string>{"SPELLCAST_START", "SPELLCAST_DELAYED", "SPELLCAST_STOP",
                                               "SPELLCAST_INTERRUPTED", "SPELLCAST_CHANNEL_START",
                                               "SPELLCAST_CHANNEL_STOP"}));
    EXPECT_EQ(t.frame(), Fired{}) << "an edge fires once";
}

TEST(CastBarFeed, EdgesQueuedBeforeTheInterfaceExistsFireTogetherOnceItDoes) {
    // No host yet, though the feed system is already registered. It must therefore look for the
    // interpreter on each run.
    CastWorld t(false);
    t.bar().start(kFireball, 3000);
    t.bar().stop();
    EXPECT_EQ(t.frame(), Fired{});
    // A run without a host leaves the queue untouched. Clearing it there would lose a cast begun
    // before the interface was ready.
    EXPECT_EQ(t.w.res<CastBarFeed>()->edges.size(), 2u) << "the edges wait";
    t.install();
    EXPECT_EQ(t.frame(), (Fired{{"SPELLCAST_START", {"Fireball", 3000}}, {"SPELLCAST_STOP", {}}}));
    EXPECT_TRUE(t.w.res<CastBarFeed>()->edges.empty());
}

TEST(CastBarFeed, ThePlayerCountsAsCastingWhileAnySourceRuns) {
    // One time point shared by the pending-cast rows, so that "past its end" is exactly 1 ms
    // before it.
    const auto now = Clock::now();
    struct Case {
        const char* what;
        std::function<void(CastWorld&)> arm;
        bool casting;
    };
    // Each row arms a single source in an otherwise idle world, so a true result can only come
    // from that source. The rows that expect false show what must not count: an expired cast, a
    // non-blocking one, and another unit's.
    const Case cases[] = {
        {"nothing pending, queued, repeating or animating", [](CastWorld&) {}, false},
        {"a wand's auto-repeat with nothing pending",
         [](CastWorld& t) { t.w.res_mut<spell::inflight::AutoRepeatActive>()->spell = 5019; }, true},
        {"a pending cast before its end",
         [&](CastWorld& t) { t.w.res_mut<spell::inflight::PendingCast>()->arm(kFireball, now, true); }, true},
        {"a pending cast past its end",
         [&](CastWorld& t) { *t.w.res_mut<spell::inflight::PendingCast>() = {now - 1ms, kFireball, true}; }, false},
        {"a pending cast that does not block",
         [&](CastWorld& t) { t.w.res_mut<spell::inflight::PendingCast>()->arm(kFireball, now, false); }, false},
        {"a next-swing spell", [](CastWorld& t) { t.w.res_mut<spell::inflight::QueuedMeleeSpell>()->spell = 78; }, true},
        {"the player's unit casting",
         [](CastWorld& t) { t.w.insert(t.me, creature_anim::Casting{kFireball, {}, false}); }, true},
        {"another unit casting",
         [](CastWorld& t) { t.w.insert(t.other, creature_anim::Casting{kFireball, {}, false}); }, false},
        {"the player's unit casting before the player is known",
         [](CastWorld& t) {
             // The unit is still casting, but with the guid reset nothing says that this unit is
             // the player, so the flag stays false.
             t.w.insert(t.me, creature_anim::Casting{kFireball, {}, false});
             t.w.res_mut<qnet::SelfGuid>()->guid.reset();
         },
         false},
    };
    for (const Case& c : cases) {
        CastWorld t;
        c.arm(t);
        // The returned events are dropped; the run is needed only because it writes the flag.
        t.frame();
        EXPECT_EQ(t.casting(), c.casting) << c.what;
    }
    // The flag is set again every frame: it falls when the source ends.
    CastWorld t;
    // The table above shows this source raising the flag. Resetting it and running once more must
    // lower it, which a feed that only ever set the flag to true would fail.
    t.w.res_mut<spell::inflight::AutoRepeatActive>()->spell = 5019;
    t.frame();
    t.w.res_mut<spell::inflight::AutoRepeatActive>()->spell.reset();
    t.frame();
    EXPECT_FALSE(t.casting());
}

}  // namespace
}  // namespace quarnel_app::ui_cast
