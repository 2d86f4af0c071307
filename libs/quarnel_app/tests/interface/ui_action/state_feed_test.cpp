// The action state feed over a real script host: what makes a slot current (each cast source), the
// combat and auto-repeat edges, the usable pair on running out of mana, the range rules with the
// player's range modifiers, macros, worn items, and the cooldown events that follow started
// cooldowns but not expiring ones.
#include "quarnel_app/interface/ui_action/state_feed.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_spellbook/macro_bound.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_app::ui_action {
namespace state_feed_test {
namespace {

namespace qnet = ::quarnel_app::net;
using namespace std::chrono_literals;
using quarnel_formats::spells::SpellDisplay;
using Events = std::vector<std::string>;
using Clock = std::chrono::steady_clock;

// Spell ids, except kStone, which is an item id. Each stands for one rule: a spell with a cost and
// a range, the attack, a self spell, two auto-repeat spells and a form.
constexpr uint32_t kBolt = 133, kAttack = 6603, kSelfHeal = 2050, kShot = 75, kWand = 5019, kBear = 5487,
                   kStone = 6948;
constexpr uint32_t kRanged = 4, kSelfOnly = 1;
constexpr uint32_t kFamily = 3;
// A bit position, not a mask: the spell row shifts it into its family flags, and the modifier
// below takes it as it is.
constexpr uint8_t kBoltBit = 0;
constexpr uint64_t kMe = 1, kBoar = 0xF130000000000042ull, kStoneGuid = 0x4000000000000007ull;

// The three lists are compared as whole sequences, so the order of the names within them counts as
// well.
const Events kCooldownEvents{"ACTIONBAR_UPDATE_COOLDOWN", "SPELL_UPDATE_COOLDOWN", "BAG_UPDATE_COOLDOWN"};
const Events kUsableEvents{"ACTIONBAR_UPDATE_USABLE", "SPELL_UPDATE_USABLE"};
const Events kStateEvents{"ACTIONBAR_UPDATE_STATE", "CURRENT_SPELL_CAST_CHANGED"};

// The smallest spell table that reaches the rules tested here. Fields that are not set keep their
// defaults, so no spell has a cooldown and only the bolt costs mana.
Spells spell_table() {
    quarnel_formats::spells::Displays d;
    // The edit runs after the common values are set, so it can replace them, as the attack does
    // with its effect kind.
    const auto add = [&](uint32_t id, uint32_t range, const std::function<void(SpellDisplay&)>& edit = {}) {
        SpellDisplay s;
        s.id = id;
        s.range_id = range;
        s.effect_kinds[0] = 2;
        if (edit) edit(s);
        d.insert(id, std::move(s));
    };
    // The cost of 50 lies between the mana amounts used below: 100 and 60 are enough, 10 is not.
    // Family and flag are what let a range modifier find this spell.
    add(kBolt, kRanged, [](SpellDisplay& s) {
        s.mana_cost = 50;
        s.family = kFamily;
        s.family_flags = uint64_t{1} << kBoltBit;
    });
    // The effect kind marks the attack; the slot's `attack` flag is expected from it.
    add(kAttack, 0, [](SpellDisplay& s) { s.effect_kinds[0] = 78; });
    add(kSelfHeal, kSelfOnly);
    add(kShot, kRanged);
    add(kWand, kRanged);
    add(kBear, 0, [](SpellDisplay& s) { s.shapeshift_form = 5; });
    Spells spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
    // Shortest and longest distance in yards. The self range has 0 for both, which has to read as
    // no range at all.
    spells.ranges.insert(kRanged, {0.0f, 30.0f, 0});
    spells.ranges.insert(kSelfOnly, {0.0f, 0.0f, 0});
    return spells;
}

// A level-10 player with 100 mana.
std::vector<std::pair<uint16_t, uint32_t>> player_pairs(uint32_t mana) {
    // Only field 23, the mana, varies. The guid's high half in field 1 is left out because kMe
    // fits in the low half.
    return {{0, uint32_t(kMe)}, {2, 0x19}, {22, 100}, {23, mana}, {28, 100}, {34, 10}};
}

// The resources and components the feed reads, with a script host it writes to. A test changes one
// input and calls frame(), which runs the feed once. The events then come back as frame()'s
// result, and what the feed stored for a slot is read from the host's model with state().
struct StateWorld {
    engine::World w;
    engine::SystemId feed;
    engine::Entity me;

    // The resources come first because spawn() writes to the guid index, and a host has to be
    // installed before the feed first runs.
    StateWorld() {
        w.init_resource<PlayerActions>();
        w.insert_resource(spell_table());
        w.init_resource<spell::cooldowns::Cooldowns>();
        w.init_resource<spell::mods::SpellModifiers>();
        w.init_resource<spell::inflight::PendingCast>();
        w.init_resource<spell::inflight::QueuedMeleeSpell>();
        w.init_resource<spell::inflight::ActiveChannel>();
        w.init_resource<spell::inflight::AutoRepeatActive>();
        w.init_resource<spell::targeting::SpellTargeting>();
        w.init_resource<ui_spellbook::MacroBoundSpells>();
        w.init_resource<items::Items>();
        w.init_resource<qnet::GuidIndex>();
        w.init_resource<target::Selection>();
        // Ties second 100 of the interface clock to a point of the steady clock; cooldown times
        // are converted through this pair.
        w.insert_resource(ui_script::UiClock{100.0, Clock::now()});
        me = spawn(kMe, player_pairs(100), {0, 0, 0});
        w.insert(me, qnet::SelfPlayer{});
        reload();
        // Registered once and reused by each frame(), so what the feed remembers from one run to
        // the next is part of what is tested. reload() replaces the host but not this system.
        feed = w.register_system("feed_action_state", &feed_action_state);
    }
    // A new interpreter, as an interface reload installs one.
    void reload() {
        auto vm = quarnel_ui::script::UiScript::create();
        ASSERT_TRUE(vm.has_value());
        // The tap has to be on before the feed runs against the new host, or its first events
        // would be lost.
        vm->set_event_tap(true);
        ui_script::install_vm(w, std::move(*vm));
    }
    // Looked up on each call, because a reference kept across reload() would point to the replaced
    // host.
    quarnel_ui::script::UiScript& vm() { return *ui_script::installed_vm(w); }

    engine::Entity spawn(uint64_t guid, std::vector<std::pair<uint16_t, uint32_t>> pairs, glm::vec3 at) {
        const engine::Entity e = w.spawn(qnet::Guid{guid}, qnet::ObjectStore{qnet::ObjectFields::from_pairs(pairs)},
                                         engine::Transform::from_translation(at));
        // Objects are found by guid through this index, so an entity that is not entered here
        // could not be reached from a slot field.
        w.res_mut<qnet::GuidIndex>()->map[guid] = e;
        return e;
    }
    // Buttons count from 0 and the script's slots from 1: button 0 is read back as state(1),
    // button 5 as state(6).
    void button(uint8_t index, uint32_t action, uint8_t type = kActionSpell) {
        w.res_mut<PlayerActions>()->buttons[index] = ActionButton{action, index, type};
    }
    void select(engine::Entity e, uint64_t guid) { *w.res_mut<target::Selection>() = {guid, std::nullopt, e}; }
    // Replaces all of the player's fields, so a form or a worn item set earlier is gone
    // afterwards.
    void mana(uint32_t amount) { w.get_mut<qnet::ObjectStore>(me)->fields = qnet::ObjectFields::from_pairs(player_pairs(amount)); }

    // One run; the names of the events it fired, in order.
    Events frame() {
        EXPECT_TRUE(w.run_system(feed));
        Events out;
        // Taking the events empties the tap, so each frame shows only its own.
        for (const auto& [name, args] : vm().take_tapped_events()) out.push_back(name);
        return out;
    }
    // Returns a copy, so the model is not held between frames. An empty result means the slot has
    // no entry, which differs from an entry with the empty state.
    std::optional<ActionState> state(uint32_t slot) {
        const auto model = quarnel_ui::script::model::borrow(vm().lua());
        const auto it = model->action_states->find(slot);
        return it == model->action_states.end() ? std::nullopt : std::optional(it->second);
    }
};

Events joined(std::initializer_list<Events> parts) {
    Events out;
    for (const Events& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(ActionStateFeed, TheFirstRunSendsEverySlotAndAnnouncesCooldownsOnce) {
    StateWorld t;
    t.button(0, kBolt);
    t.button(5, 99999);  // unknown spell: the empty state, still sent
    // Cooldown events come before the usable pair, and no state event is sent, since no slot is
    // current yet.
    EXPECT_EQ(t.frame(), joined({kCooldownEvents, kUsableEvents}));
    ASSERT_TRUE(t.state(1));
    EXPECT_TRUE(t.state(1)->usable);
    EXPECT_EQ(t.state(6), ActionState{});
    EXPECT_EQ(t.frame(), Events{}) << "nothing changed";

    // A removed button's state is withdrawn.
    t.w.res_mut<PlayerActions>()->buttons.erase(5);
    EXPECT_EQ(t.frame(), Events{});
    // Withdrawn means the entry is gone, not that it was set back to the empty state as for the
    // unknown spell above.
    EXPECT_EQ(t.state(6), std::nullopt);

    // A reloaded interface hears it all again.
    t.reload();
    // The slots did not change, so this repeat comes from the new host alone.
    EXPECT_EQ(t.frame(), joined({kCooldownEvents, kUsableEvents}));
    EXPECT_TRUE(t.state(1));
}

TEST(ActionStateFeed, EachCastSourceMakesTheSlotCurrent) {
    // Taken once before the worlds are built. The deadlines keep clear of the time the test itself
    // takes: 5 seconds ahead for a running channel, and already in the past for the ended ones.
    const auto now = Clock::now();
    struct Case {
        const char* name;
        std::function<void(StateWorld&)> arm;
        bool current;
    };
    // The two pending casts differ only in their deadline, as do the two channels, so a leftover
    // entry must not count once its time is over. The last row shows that a cast makes only its
    // own spell's slot current.
    const Case cases[] = {
        {"a pending cast before its deadline",
         [&](StateWorld& t) { t.w.res_mut<spell::inflight::PendingCast>()->arm(kBolt, now, true); }, true},
        {"a pending cast past its deadline",
         [&](StateWorld& t) { *t.w.res_mut<spell::inflight::PendingCast>() = {now - 1ms, kBolt, true}; }, false},
        {"the player's cast", [](StateWorld& t) { t.w.insert(t.me, creature_anim::Casting{kBolt, {}, false}); }, true},
        {"the next-swing spell", [](StateWorld& t) { t.w.res_mut<spell::inflight::QueuedMeleeSpell>()->spell = kBolt; },
         true},
        {"a running channel",
         [&](StateWorld& t) { t.w.res_mut<spell::inflight::ActiveChannel>()->channel = spell::inflight::Channel{kBolt, now + 5s}; }, true},
        {"a channel that ended",
         [&](StateWorld& t) { t.w.res_mut<spell::inflight::ActiveChannel>()->channel = spell::inflight::Channel{kBolt, now - 1s}; }, false},
        {"waiting for a target",
         [](StateWorld& t) { t.w.res_mut<spell::targeting::SpellTargeting>()->arm(std::nullopt, kBolt, 0x2); }, true},
        {"another spell cast", [](StateWorld& t) { t.w.insert(t.me, creature_anim::Casting{kShot, {}, false}); }, false},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, so that one source cannot keep the slot current for the
        // next.
        StateWorld t;
        t.button(0, kBolt);
        // Uses up the events of the first run; the next frame then shows only what the armed
        // source caused.
        t.frame();
        c.arm(t);
        EXPECT_EQ(t.frame(), c.current ? kStateEvents : Events{}) << c.name;
        EXPECT_EQ(t.state(1)->current, c.current) << c.name;
    }
}

TEST(ActionStateFeed, TheFormSpellOfTheCurrentFormIsCurrent) {
    StateWorld t;
    t.button(0, kBear);
    t.frame();
    auto pairs = player_pairs(100);
    // The form is the third byte of field 138: 5 << 16 gives 0x50000, and the 5 matches the bear
    // spell's form.
    pairs.emplace_back(138, 5u << 16);
    t.w.get_mut<qnet::ObjectStore>(t.me)->fields = qnet::ObjectFields::from_pairs(pairs);
    EXPECT_EQ(t.frame(), kStateEvents);
    EXPECT_TRUE(t.state(1)->current);
}

TEST(ActionStateFeed, EngagedEdgesAnnounceCombatOnceEach) {
    StateWorld t;
    t.button(0, kAttack);
    t.frame();
    EXPECT_TRUE(t.state(1)->attack);
    EXPECT_FALSE(t.state(1)->current);

    t.w.insert(t.me, creature_anim::Engaged{kBoar});
    // The slot's own change is announced before the combat event.
    EXPECT_EQ(t.frame(), joined({kStateEvents, {"PLAYER_ENTER_COMBAT"}}));
    EXPECT_TRUE(t.state(1)->current);
    // Being engaged is a state that lasts, but only the change into it is announced.
    EXPECT_EQ(t.frame(), Events{});

    t.w.remove<creature_anim::Engaged>(t.me);
    EXPECT_EQ(t.frame(), joined({kStateEvents, {"PLAYER_LEAVE_COMBAT"}}));
    EXPECT_EQ(t.frame(), Events{});

    // A new interface hears of the combat it starts in, and only then.
    t.w.insert(t.me, creature_anim::Engaged{kBoar});
    // Lets the old host hear of the combat first, so that the count below belongs to the new one.
    t.frame();
    t.reload();
    const Events first = t.frame();
    // Counted rather than compared as a whole, because a first run also sends its opening events.
    EXPECT_EQ(std::count(first.begin(), first.end(), "PLAYER_ENTER_COMBAT"), 1);
}

TEST(ActionStateFeed, RunningOutOfManaFlipsNoPowerAndTheUsablePairOnce) {
    StateWorld t;
    t.button(0, kBolt);
    t.frame();
    // 10 is less than the bolt's cost of 50.
    t.mana(10);
    EXPECT_EQ(t.frame(), kUsableEvents);
    EXPECT_FALSE(t.state(1)->usable);
    EXPECT_TRUE(t.state(1)->no_mana);
    EXPECT_EQ(t.frame(), Events{});
    t.mana(60);
    EXPECT_EQ(t.frame(), kUsableEvents);
    EXPECT_TRUE(t.state(1)->usable);

    // Without the player a spell reads as usable.
    t.w.despawn(t.me);
    // Only the resulting state matters here; the events of this frame are not checked.
    t.frame();
    EXPECT_TRUE(t.state(1)->usable);
    EXPECT_FALSE(t.state(1)->no_mana);
}

TEST(ActionStateFeed, RangeNeedsARangedSpellAndATarget) {
    StateWorld t;
    t.button(0, kBolt);
    t.button(1, kSelfHeal);
    t.frame();
    // No target: the bolt has a range, but nothing to measure.
    EXPECT_TRUE(t.state(1)->has_range);
    // An empty value means there is nothing to measure, which is not the same as out of range.
    EXPECT_EQ(t.state(1)->in_range, std::nullopt);
    // The 0 to 0 self spell has no range at all.
    EXPECT_FALSE(t.state(2)->has_range);

    // 30 yards and both combat reaches of 1.5: in range up to 33 yards.
    const auto boar = t.spawn(kBoar, {{0, 0x42}, {1, 0xF1300000}, {2, 0x09}, {22, 50}, {28, 50}}, {20, 0, 0});
    t.select(boar, kBoar);
    struct Case {
        glm::vec3 at;
        std::optional<bool> bolt;
    } cases[] = {{{20, 0, 0}, true}, {{0, 30, 10}, true}, {{0, 0, 34}, false}};
    // The distances are 20, about 31.6 (the root of 30² + 10²) and 34 yards. The second is beyond
    // the bare 30 yards and passes only through the two reaches; the third is beyond 33.
    for (const Case& c : cases) {
        t.w.get_mut<engine::Transform>(boar)->translation = c.at;
        t.frame();
        EXPECT_EQ(t.state(1)->in_range, c.bolt) << c.at.x << "," << c.at.y << "," << c.at.z;
        EXPECT_EQ(t.state(2)->in_range, std::nullopt);
    }

    // Ten yards of the player's range modifiers reach it.
    auto& mods = *t.w.res_mut<spell::mods::SpellModifiers>();
    // The modifier applies only if this family matches the bolt's.
    mods.class_family = kFamily;
    // The boar still stands 34 yards away from the last case; with ten yards more the limit is 43.
    mods.set(true, kBoltBit, spell::mods::kOpRange, 10);
    t.frame();
    EXPECT_EQ(t.state(1)->in_range, true);

    // Selecting himself is no target for range.
    t.select(t.me, kMe);
    t.frame();
    EXPECT_EQ(t.state(1)->in_range, std::nullopt);
}

TEST(ActionStateFeed, SwitchingTheAutoRepeatSpellStartsAgainWithoutAStop) {
    StateWorld t;
    t.button(0, kShot);
    t.button(1, kWand);
    t.frame();
    // A reference into the resource, so each assignment below is what the next frame sees.
    auto& repeat = t.w.res_mut<spell::inflight::AutoRepeatActive>()->spell;
    repeat = kShot;
    EXPECT_EQ(t.frame(), joined({kStateEvents, {"START_AUTOREPEAT_SPELL"}}));
    EXPECT_TRUE(t.state(1)->auto_repeat);
    EXPECT_EQ(t.frame(), Events{});
    // Changed directly from one spell to the other, with no empty frame between them that the feed
    // could take for a stop.
    repeat = kWand;
    // The state pair comes too, because the flag moves from the first slot to the second.
    EXPECT_EQ(t.frame(), joined({kStateEvents, {"START_AUTOREPEAT_SPELL"}}));
    EXPECT_FALSE(t.state(1)->auto_repeat);
    EXPECT_TRUE(t.state(2)->auto_repeat);
    // Only going from a spell to none gives the stop event.
    repeat.reset();
    EXPECT_EQ(t.frame(), joined({kStateEvents, {"STOP_AUTOREPEAT_SPELL"}}));
    EXPECT_EQ(t.frame(), Events{});
}

TEST(ActionStateFeed, MacrosShowWhatTheyAreBoundTo) {
    using Kind = ui_spellbook::MacroBinding::Kind;
    StateWorld t;
    t.w.res_mut<ui_spellbook::MacroBoundSpells>()->by_macro = {
        {1, {Kind::NoSpell, 0}}, {2, {Kind::UnknownSpell, 0}}, {3, {Kind::Spell, kBolt}}};
    // Buttons 0 to 3 hold macros 1 to 4. The table binds just the first three, so the fourth tests
    // a macro without an entry.
    for (uint8_t i = 0; i < 4; ++i) t.button(i, i + 1u, kActionMacro);
    // Slot 5 holds the bolt itself, as the model for the macro bound to it.
    t.button(4, kBolt);
    t.frame();
    ActionState usable_only;
    usable_only.usable = true;
    EXPECT_EQ(t.state(1), usable_only) << "a macro that casts no spell";
    EXPECT_EQ(t.state(2), ActionState{}) << "a spell the spellbook lacks";
    // The whole state is compared, so the macro has to match the spell in range and power as well,
    // not only in being usable.
    EXPECT_EQ(t.state(3), t.state(5)) << "bound to the bolt";
    EXPECT_EQ(t.state(4), ActionState{}) << "no entry";
}

TEST(ActionStateFeed, AnItemIsUsableWhenCarriedOrWorn) {
    StateWorld t;
    t.button(0, kStone, kActionItem);
    t.frame();
    EXPECT_EQ(t.state(1), ActionState{}) << "neither carried nor worn";

    // Fields 0 and 1 are the two halves of kStoneGuid, and field 3 the item id the button asks
    // for.
    t.spawn(kStoneGuid, {{0, 7}, {1, 0x40000000}, {2, 0x03}, {3, kStone}}, {});
    auto pairs = player_pairs(100);
    // Worn slot 15, so fields 516 and 517. The item counts only once the player's fields name it.
    pairs.emplace_back(486 + 2 * 15, uint32_t(kStoneGuid));
    pairs.emplace_back(486 + 2 * 15 + 1, uint32_t(kStoneGuid >> 32));
    t.w.get_mut<qnet::ObjectStore>(t.me)->fields = qnet::ObjectFields::from_pairs(pairs);
    // Becoming worn changes `equipped` too, but only the usable pair is announced.
    EXPECT_EQ(t.frame(), kUsableEvents);
    EXPECT_TRUE(t.state(1)->equipped);
    EXPECT_TRUE(t.state(1)->usable);
}

TEST(ActionStateFeed, StartedCooldownsAreAnnouncedAndExpiringOnesAreNot) {
    StateWorld t;
    t.button(0, kBolt);
    t.frame();
    EXPECT_EQ(t.frame(), Events{});

    // A copy, because the table's bolt has no recovery time and should stay that way.
    SpellDisplay row = *t.w.res<Spells>()->get(kBolt);
    row.recovery_ms = 8000;
    // Measured from the clock pair and not from the current time, so the start converts to exactly
    // 98 seconds however long the test takes.
    const auto started = t.w.res<ui_script::UiClock>()->at - 2s;
    t.w.res_mut<spell::cooldowns::Cooldowns>()->start_spell(kBolt, row, 0, started, nullptr);
    EXPECT_EQ(t.frame(), kCooldownEvents);
    ASSERT_TRUE(t.state(1)->cooldown);
    // Two seconds before the interface clock's reading of 100 seconds.
    EXPECT_EQ(t.state(1)->cooldown->start_ms, 98000);
    EXPECT_EQ(t.state(1)->cooldown->duration_ms, 8000u);
    EXPECT_TRUE(t.state(1)->cooldown->enabled);
    // A cooldown that is still running is not announced again on later frames.
    EXPECT_EQ(t.frame(), Events{});

    // The record runs out: it is dropped and the slot's cooldown withdrawn, without an event.
    auto& cooldowns = *t.w.res_mut<spell::cooldowns::Cooldowns>();
    // Moving the start back an hour puts the end of the 8 seconds far in the past without any
    // waiting.
    cooldowns.records.front().own.start -= 1h;
    EXPECT_EQ(t.frame(), Events{});
    EXPECT_EQ(t.state(1)->cooldown, std::nullopt);
    // The feed also drops the finished record from the resource, so old ones do not pile up.
    EXPECT_TRUE(t.w.res<spell::cooldowns::Cooldowns>()->records.empty());
}

TEST(ActionStateFeed, RunningCooldownsAreTracedOnceASecond) {
    // The process id keeps test processes that run at the same time from writing to one file.
    const auto path = std::filesystem::temp_directory_path() / ("quarnel-cd-trace-" + std::to_string(::getpid()));
    std::string text;
    {
        // The block ends the changed environment before the last reset, so the trace does not stay
        // on for later tests.
        StateWorld t;
        t.button(0, kBolt);
        SpellDisplay row = *t.w.res<Spells>()->get(kBolt);
        row.recovery_ms = 8000;
        t.w.res_mut<spell::cooldowns::Cooldowns>()->start_spell(kBolt, row, 0, Clock::now(), nullptr);
        // Has to be set before the reset below, so that the trace starts over with these values.
        engine::env::ScopedEnv env({{"QUARNEL_MOVE_TRACE", path.string()}, {"QUARNEL_MOVE_TRACE_TAGS", "cd"}});
        quarnel_assets::trace::reset_for_tests();
        // Three frames take far less than a second, so a line written once a second may appear
        // only once.
        for (int i = 0; i < 3; ++i) t.frame();
        quarnel_assets::trace::reset_for_tests();  // closes the file
        std::ifstream f(path);
        text.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
        std::filesystem::remove(path);
    }
    quarnel_assets::trace::reset_for_tests();
    const auto count = [&](std::string_view what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    // The tick line names the spell, 133, while the push line names the slot, 1.
    EXPECT_EQ(count("tick action=133 rem="), 1u) << text;
    EXPECT_EQ(count("push action=1 cooldown=("), 1u) << "only the frame the cooldown reached the slot\n" << text;
    // The time in the trace is the interface clock's fixed reading, which makes it predictable
    // here.
    EXPECT_NE(text.find("ms dur=8000ms engine_now=100.000"), std::string::npos) << text;
}

}  // namespace
}  // namespace state_feed_test
}  // namespace quarnel_app::ui_action
