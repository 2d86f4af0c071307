// The cast ladder: which rung answers a press, what it sends, and what it leaves in flight.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/channel.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/creature_anim/ranged_hold.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/interface/ui_action/drain.hpp"
#include "quarnel_app/game/ui_action/go_opener_casts.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/item_use.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace interface_spell_cast_send_test_file {

namespace {

namespace qnet = quarnel_app::net;
namespace inflight = quarnel_app::spell::inflight;
namespace cs = quarnel_app::spell::cast_send;
namespace ca = quarnel_app::creature_anim;
using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using CK = qnet::ClientCommandKind;

// The player's GUID, used in the cast context, in SelfGuid and in the index. Selecting it makes
// the player his own target.
constexpr uint64_t kMe = 0x10;
constexpr uint64_t kFoe = 0xF130000000000099ull;

constexpr uint32_t kBolt = 133;     // needs a unit, 5–30 yards
constexpr uint32_t kWand = 5019;    // a wand shot: auto-repeat
constexpr uint32_t kShoot = 3018;   // a bow's shot: auto-repeat, not a wand
constexpr uint32_t kStrike = 78;    // next swing
constexpr uint32_t kFinisher = 2098;  // needs combo points
constexpr uint32_t kPoison = 2823;  // needs the main-hand item
constexpr uint32_t kHeal = 2050;    // 1.5 s cast, movement interrupts it, costs 50 mana
constexpr uint32_t kCook = 2550;    // opens the cooking book
constexpr uint32_t kTotemCall = 8071;  // needs an earth totem carried
constexpr uint32_t kRitual = 698;     // uses two soul shards, needs a totem too
constexpr uint32_t kMaul = 6807;      // only in bear form (form 5)
constexpr uint32_t kSlash = 12294;    // needs a one-handed sword in the main hand
constexpr uint64_t kSword = 0x4000000000000020ull;
constexpr uint32_t kSwordEntry = 2488;
constexpr uint32_t kShout = 6673;     // castable in no form but the stances (attributes 0x10000)
constexpr uint32_t kEarthTotem = 5175;
constexpr uint32_t kShard = 6265;
// Forms are numbered from 1, so a form's bit in a form mask is the number less one.
constexpr uint8_t kBear = 5, kBattleStance = 17;
constexpr uint32_t kRange = 4;
constexpr uint32_t kCastTime = 6;

// One sent command as (kind, spell, target).
struct Sent {
    CK kind;
    uint32_t spell = 0;
    uint64_t target = 0;
    // Compares all three members, so a cast of the right spell at the wrong target fails a case. A
    // field left at 0 in an expected entry means the command carries none.
    bool operator==(const Sent&) const = default;
};
std::string to_text(const std::vector<Sent>& v) {
    std::string out;
    // Prints kind and spell but not the target; two lists that print alike can still differ there.
    for (const auto& s : v) out += std::string(qnet::to_string(s.kind)) + "(" + std::to_string(s.spell) + ") ";
    return out;
}

// A world with just what the cast ladder reads and writes, plus the context a press is judged by.
// Tests change the player's fields or the context, cast, and then read the channel, the errors and
// the in-flight state.
struct Ladder {
    engine::World w;
    std::pair<engine::Sender<qnet::ClientCommand>, engine::Receiver<qnet::ClientCommand>> channel =
        engine::unbounded<qnet::ClientCommand>();
    engine::Entity player;
    quarnel_app::spell::cast_target::CastContext context;

    Ladder() {
        // Both message types are registered up front, so a cast can ask for a sheath or a stand-up
        // without an app around the world.
        w.add_message<ca::SheathRequest>();
        w.add_message<quarnel_app::player::StandStateRequest>();
        w.insert_resource(qnet::NetCommands{channel.first});
        w.insert_resource(qnet::SelfGuid{kMe});
        w.insert_resource(qnet::GuidIndex{});
        w.init_resource<inflight::PendingCast>();
        w.init_resource<inflight::QueuedMeleeSpell>();
        w.init_resource<inflight::AutoRepeatActive>();
        w.init_resource<quarnel_app::ui_action::CastErrors>();
        w.init_resource<quarnel_app::spell::targeting::SpellTargeting>();
        w.init_resource<quarnel_app::spell::cooldowns::Cooldowns>();

        quarnel_formats::spells::Displays d;
        SpellDisplay bolt;
        bolt.id = kBolt;
        // Target flag 0x2 asks for a unit. With nothing selected such a spell raises the targeting
        // cursor, so cases that expect a send select someone first.
        bolt.target_flags = 0x2;
        bolt.range_id = kRange;
        d.insert(kBolt, bolt);
        SpellDisplay wand;
        wand.id = kWand;
        wand.attributes = 0x2;
        wand.target_flags = 0x2;
        wand.attributes_ex2 = 0x20;
        wand.attributes_ex3 = 0x00400000;
        d.insert(kWand, wand);
        // Copied from the wand, so it repeats as well; clearing the third extra attribute word is
        // what makes it a shot that is not a wand's.
        SpellDisplay shoot = wand;
        shoot.id = kShoot;
        shoot.attributes_ex3 = 0;
        d.insert(kShoot, shoot);
        SpellDisplay strike;
        strike.id = kStrike;
        // This attribute makes it a next-swing spell: it waits in QueuedMeleeSpell and doesn't
        // block other casts.
        strike.attributes = 0x400;
        strike.target_flags = 0x2;
        d.insert(kStrike, strike);
        SpellDisplay finisher;
        finisher.id = kFinisher;
        // The finisher sets no target flags, so the missing combo points are found without a
        // target being picked first.
        finisher.attributes_ex = 0x00100000;
        d.insert(kFinisher, finisher);
        SpellDisplay poison;
        poison.id = kPoison;
        poison.attributes = 0x200;
        // Asks for an item where most spells here ask for a unit or for nothing. The player starts
        // with no weapon, so the plain fixture already refuses it.
        poison.target_flags = 0x10;
        d.insert(kPoison, poison);
        SpellDisplay heal;
        heal.id = kHeal;
        heal.cast_time_id = kCastTime;
        // The interrupt bits make this spell the one for the moving and the swimming case; its
        // cost of 50 mana serves the one short of mana.
        heal.interrupt_flags = 0x1;
        heal.aura_interrupt_flags = 0x80;
        heal.mana_cost = 50;
        d.insert(kHeal, heal);
        SpellDisplay cook;
        cook.id = kCook;
        // Effect 47 in the first place is what makes the cast open a book and send nothing.
        cook.effect_kinds[0] = 47;
        d.insert(kCook, cook);
        SpellDisplay totem_call;
        totem_call.id = kTotemCall;
        totem_call.totems = {kEarthTotem, 0};
        d.insert(kTotemCall, totem_call);
        SpellDisplay ritual;
        ritual.id = kRitual;
        // The totem stands in the second place here and in the first for the other totem spell,
        // and the reagent is in the second of its places too. The ladder has to pass over the
        // empty places and look at all of them.
        ritual.totems = {0, kEarthTotem};
        ritual.reagents[1] = {kShard, 2};
        d.insert(kRitual, ritual);
        SpellDisplay maul;
        maul.id = kMaul;
        // For form 5 this is bit 4, 0x10, so the spell fits that one form.
        maul.form_mask = 1u << (kBear - 1);
        d.insert(kMaul, maul);
        SpellDisplay slash;
        slash.id = kSlash;
        slash.equipped_item_class = 2;                // weapon
        slash.equipped_item_subclass_mask = 1u << 7;  // one-handed sword
        slash.attributes_ex3 = 0x400;                 // main hand
        d.insert(kSlash, slash);
        SpellDisplay shout;
        shout.id = kShout;
        // With no form mask of its own, this bit alone decides: castable unshifted or in a stance,
        // refused in any other form.
        shout.attributes = 0x10000;
        d.insert(kShout, shout);
        quarnel_formats::spells::ranges::SpellRangeCatalog ranges;
        // From 5 to 30 yards; the tests stand the target at 2, 10 and 40 yards to fall below,
        // inside and above.
        ranges.insert(kRange, {5.0f, 30.0f, 0});
        quarnel_formats::spells::cast_times::SpellCastTimeCatalog times;
        // 1500 ms, so the heal has a real cast time that moving can interrupt.
        times.insert(kCastTime, {1500, 0, 0});
        w.insert_resource(quarnel_app::ui_action::Spells{
            .catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)),
            .ranges = std::move(ranges),
            .cast_times = std::move(times)});
        // The two forms differ in their flags: 0x1 marks the stance, and the bear has none. The
        // spell without a form mask goes by that difference.
        auto& forms = w.res_mut<quarnel_app::ui_action::Spells>()->forms;
        forms.insert(kBear, {"Bear Form", std::nullopt, 0, 0, 0});
        forms.insert(kBattleStance, {"Battle Stance", std::nullopt, 0, 0x1, 0});

        player = w.spawn(qnet::Guid{kMe}, qnet::SelfPlayer{});
        // The index has to know the player, since GUIDs are turned into entities through it.
        w.res_mut<qnet::GuidIndex>()->map[kMe] = player;
        // Health 100 of 100 and 100 mana: alive, and able to pay for the heal, until a case says
        // otherwise.
        store({{22, 100}, {28, 100}, {23, 100}});
        context.player = kMe;
        // With the caster at the origin, the x coordinate given to a target is its distance.
        context.range.caster_position = glm::vec3(0.0f);
    }
    void store(std::initializer_list<std::pair<uint16_t, uint32_t>> pairs) {
        // Replaces the whole component, so any field not in the list is gone afterwards. A case
        // that should keep its mana must list field 23 again, and carry or shapeshift must come
        // after this call, not before.
        w.insert(player, qnet::ObjectStore{ObjectFields::from_pairs(pairs)});
    }
    // A stack of `count` items of the entry in the backpack slot.
    void carry(uint8_t pack_slot, uint64_t guid, uint32_t entry, uint32_t count) {
        // Field 3 of an item is its entry and field 14 the size of its stack.
        const engine::Entity item = w.spawn(qnet::Guid{guid},
                                            qnet::ObjectStore{ObjectFields::from_pairs({{3, entry}, {14, count}})});
        w.res_mut<qnet::GuidIndex>()->map[guid] = item;
        auto& me = w.get_mut<qnet::ObjectStore>(player)->fields;
        // The backpack is a run of GUIDs, two fields each, low half first: slot 0 lies at 532 and
        // 533, slot 5 at 542 and 543. The item must also be in the index above, or the GUID would
        // lead nowhere.
        me.insert(uint16_t(532 + 2 * pack_slot), uint32_t(guid));
        me.insert(uint16_t(533 + 2 * pack_slot), uint32_t(guid >> 32));
    }
    // A sword held in the main hand, its template cached; `unit_flags` are the player's.
    void wield_sword(uint32_t unit_flags) {
        // The main hand is the sixteenth equipment slot: 486 + 2 × 15 is field 516, with the high
        // half in 517. This goes through store, so it drops anything carried before.
        store({{22, 100}, {28, 100}, {46, unit_flags}, {486 + 30, uint32_t(kSword)}, {486 + 31, uint32_t(kSword >> 32)}});
        const engine::Entity sword =
            w.spawn(qnet::Guid{kSword}, qnet::ObjectStore{ObjectFields::from_pairs({{3, kSwordEntry}, {46, 40}, {47, 50}})});
        w.res_mut<qnet::GuidIndex>()->map[kSword] = sword;
        quarnel_protocol::messages::items::ItemInfo info;
        // Weapon class 2 and subclass 7 are what the slash spell asks for: its mask has bit 7 set.
        // Without the cached template the entry alone would not tell that the item is a sword.
        info.class_ = 2;
        info.subclass = 7;
        quarnel_app::items::Items items;
        items.insert_template(kSwordEntry, info);
        w.insert_resource(std::move(items));
    }
    // The form is the third byte of field 138, so the bear becomes 0x50000. The fields around it
    // stay, unlike with store.
    void shapeshift(uint8_t form) { w.get_mut<qnet::ObjectStore>(player)->fields.insert(138, uint32_t(form) << 16); }
    void select(uint64_t guid, float distance) {
        context.selection = guid;
        // Selection, relations and position are separate parts of the context and must describe
        // the same target; nothing here derives one from another.
        context.relations.candidate_guid = guid;
        context.range.target_position = glm::vec3(distance, 0.0f, 0.0f);
    }
    cs::CastSend cast(uint32_t spell, bool press = false, std::optional<cs::ItemCast> item = std::nullopt) {
        cs::CastLadder ladder{&w};
        // Two ways in: a press goes through send_spell, which may wait for the attack pick, while
        // the other goes straight to send_bound. An item is passed on only by the second.
        if (press) return ladder.send_spell(spell, context, false);
        return ladder.send_bound(spell, context, item);
    }
    void cooling(uint32_t spell, uint32_t ms) {
        // The cooldown starts now, so a test should give a length well beyond its own run time;
        // 8000 ms is used throughout.
        w.res_mut<quarnel_app::spell::cooldowns::Cooldowns>()->apply_wire_cooldown(
            spell, ms, w.res<quarnel_app::ui_action::Spells>()->get(spell), inflight::Clock::now());
    }
    // Empties the channel in sending order. Kinds without a branch keep spell and target at 0, and
    // a cast sent without a target counts as target 0.
    std::vector<Sent> sent() {
        std::vector<Sent> out;
        while (auto c = channel.second.try_recv()) {
            Sent s{c->kind()};
            if (const auto* a = c->get<CK::CastSpell>()) s = {CK::CastSpell, std::get<0>(*a), std::get<1>(*a).value_or(0)};
            if (const auto* a = c->get<CK::CancelCast>()) s.spell = std::get<0>(*a);
            // An attack swing names a target but no spell, so its spell stays 0 in the expected
            // lists.
            if (const auto* a = c->get<CK::AttackSwing>()) s.target = std::get<0>(*a);
            out.push_back(s);
        }
        return out;
    }
    std::vector<uint8_t> errors() {
        std::vector<uint8_t> out;
        // Reads without clearing, so reasons add up over several casts on one fixture.
        for (const auto& f : w.res<quarnel_app::ui_action::CastErrors>()->failures) out.push_back(f.reason);
        return out;
    }
};

struct LadderCase {
    const char* name;
    // A plain function pointer: the lambdas in the table can capture nothing and work only on the
    // fixture they are given.
    void (*setup)(Ladder&);
    uint32_t spell;
    bool press;
    bool item;
    std::vector<Sent> sent;
    std::vector<uint8_t> errors;
};

// Each row changes the default player by as little as it takes to reach one rung. Rows with two
// things wrong settle the order of the rungs: the reason that comes out belongs to the earlier
// one. For example, the dead player also lacks the main-hand item and is told only that he is
// dead.
const LadderCase kCases[] = {
    {"the wand pressed while it repeats toggles auto-repeat off",
     [](Ladder& l) { l.w.res_mut<inflight::AutoRepeatActive>()->spell = kWand; },
     kWand, false, false, {{CK::CancelAutoRepeat}}, {}},
    {"another spell while the wand repeats cancels the wand shot first",
     [](Ladder& l) {
         // The wand has to be ended before the bolt goes out, so the order of the three commands
         // is part of what is checked.
         l.w.res_mut<inflight::AutoRepeatActive>()->spell = kWand;
         l.select(kFoe, 10.0f);
     },
     kBolt, false, false, {{CK::CancelCast, kWand}, {CK::CancelAutoRepeat}, {CK::CastSpell, kBolt, kFoe}}, {}},
    {"a different spell while a blocking cast is in flight is refused",
     [](Ladder& l) { l.w.res_mut<inflight::PendingCast>()->arm(kFinisher, inflight::Clock::now(), true); },
     kBolt, false, false, {}, {0x61}},
    {"the same spell while it is in flight is dropped silently",
     [](Ladder& l) {
         l.select(kFoe, 10.0f);
         // The same setup with a different spell in flight gives reason 0x61. Here the ids match,
         // so the repeated press is dropped without an error.
         l.w.res_mut<inflight::PendingCast>()->arm(kBolt, inflight::Clock::now(), true);
     },
     kBolt, false, false, {}, {}},
    {"a next-swing spell already queued is not queued again",
     [](Ladder& l) { l.w.res_mut<inflight::QueuedMeleeSpell>()->spell = kStrike; },
     kStrike, false, false, {}, {}},
    {"a dead caster is refused before the missing main-hand item",
     [](Ladder& l) { l.store({{22, 0}, {28, 100}}); },
     kPoison, false, false, {}, {0x13}},
    {"the missing main-hand item is refused last",
     [](Ladder&) {},
     kPoison, false, false, {}, {0x2d}},
    {"the selection out of range",
     [](Ladder& l) { l.select(kFoe, 40.0f); },
     kBolt, false, false, {}, {0x59}},
    {"the selection too close",
     [](Ladder& l) { l.select(kFoe, 2.0f); },
     kBolt, false, false, {}, {0x76}},
    {"the player himself is not range-checked",
     [](Ladder& l) { l.select(kMe, 40.0f); },
     kBolt, false, false, {{CK::CastSpell, kBolt, kMe}}, {}},
    {"a rogue without combo points",
     [](Ladder& l) { l.store({{22, 100}, {28, 100}, {36, 4u << 8}}); },
     kFinisher, false, false, {}, {0x46}},
    {"any other class without combo points",
     [](Ladder& l) { l.store({{22, 100}, {28, 100}, {36, 1u << 8}}); },
     kFinisher, false, false, {}, {0x12}},
    {"a spell cooling down is not ready; a running wand stops with it",
     [](Ladder& l) {
         // 10 yards is within range, so the cooldown is the one thing left to refuse the bolt.
         l.select(kFoe, 10.0f);
         l.cooling(kBolt, 8000);
         l.w.res_mut<inflight::AutoRepeatActive>()->spell = kWand;
     },
     kBolt, false, false, {{CK::CancelCast, kWand}, {CK::CancelAutoRepeat}}, {0x3c}},
    {"an item use cooling down is an item not ready, the wand runs on",
     [](Ladder& l) {
         // Compare the row above: the same cooldown, but the cast comes from an item. The reason
         // becomes 0x28, and no cancel is sent for the wand.
         l.cooling(kBolt, 8000);
         l.w.res_mut<inflight::AutoRepeatActive>()->spell = kWand;
     },
     kBolt, false, true, {}, {0x28}},
    {"a cast-time spell while moving",
     [](Ladder& l) { l.context.move_flags = 0x1; },
     kHeal, false, false, {}, {0x2e}},
    {"a spell movement does not interrupt, while moving",
     [](Ladder& l) {
         // The bolt has neither a cast time nor the movement bit, so the flag that stops the heal
         // lets it pass.
         l.context.move_flags = 0x1;
         l.select(kFoe, 10.0f);
     },
     kBolt, false, false, {{CK::CastSpell, kBolt, kFoe}}, {}},
    {"swimming with a spell only cast above water",
     [](Ladder& l) { l.context.move_flags = 0x00200000; },
     kHeal, false, false, {}, {0x50}},
    {"mounted", [](Ladder& l) { l.store({{22, 100}, {28, 100}, {23, 100}, {133, 2402}}); }, kHeal, false, false, {},
     {0x39}},
    {"short of mana", [](Ladder& l) { l.store({{22, 100}, {28, 100}, {23, 10}}); }, kHeal, false, false, {}, {0x4d}},
    {"stunned", [](Ladder& l) { l.store({{22, 100}, {28, 100}, {23, 100}, {46, 0x00040000}}); }, kHeal, false, false,
     {}, {0x64}},
    {"a profession opener sends nothing", [](Ladder&) {}, kCook, false, false, {}, {}},
    {"a totem spell without its totem", [](Ladder&) {}, kTotemCall, false, false, {}, {0x78}},
    {"a totem spell with its totem in the backpack",
     [](Ladder& l) { l.carry(0, 0x4000000000000001ull, kEarthTotem, 1); },
     kTotemCall, false, false, {{CK::CastSpell, kTotemCall}}, {}},
    {"a missing totem answers before short reagents",
     [](Ladder& l) { l.carry(0, 0x4000000000000002ull, kShard, 1); },
     kRitual, false, false, {}, {0x78}},
    {"reagents short by one",
     [](Ladder& l) {
         // With the totem present the next check is reached: the ritual wants two shards and finds
         // one.
         l.carry(0, 0x4000000000000001ull, kEarthTotem, 1);
         l.carry(1, 0x4000000000000002ull, kShard, 1);
     },
     kRitual, false, false, {}, {0x5c}},
    {"reagents counted over two stacks",
     [](Ladder& l) {
         // One shard in slot 1 and one in slot 5 add up to the two that are needed, so stacks are
         // summed over the backpack.
         l.carry(0, 0x4000000000000001ull, kEarthTotem, 1);
         l.carry(1, 0x4000000000000002ull, kShard, 1);
         l.carry(5, 0x4000000000000003ull, kShard, 1);
     },
     kRitual, false, false, {{CK::CastSpell, kRitual}}, {}},
    {"a dead caster is refused before the reagents", [](Ladder& l) { l.store({{22, 0}, {28, 100}}); }, kRitual, false,
     false, {}, {0x13}},
    {"a form spell outside its form", [](Ladder&) {}, kMaul, false, false, {}, {0x56}},
    {"a form spell in its form", [](Ladder& l) { l.shapeshift(kBear); }, kMaul, false, false, {{CK::CastSpell, kMaul}},
     {}},
    {"a no-form spell in a form that is not a stance", [](Ladder& l) { l.shapeshift(kBear); }, kShout, false, false,
     {}, {0x3d}},
    {"a no-form spell in a stance", [](Ladder& l) { l.shapeshift(kBattleStance); }, kShout, false, false,
     {{CK::CastSpell, kShout}}, {}},
    {"a pressed next-swing spell waits for the attack pick while not engaged",
     [](Ladder& l) { l.select(kFoe, 3.0f); },
     kStrike, true, false, {}, {}},
    {"the sword in the main hand fits", [](Ladder& l) { l.wield_sword(0); }, kSlash, false, false,
     {{CK::CastSpell, kSlash}}, {}},
    {"a disarmed main hand does not", [](Ladder& l) { l.wield_sword(0x00200000); }, kSlash, false, false, {}, {0x1a}},
};

// What the ladder answers for a case: the rows whose commands and errors do not show it are named;
// any other row was sent when it raised no error, else refused.
cs::CastSend expected_outcome(const LadderCase& c) {
    // Matched by the full text of the case name, so renaming a row in the table means renaming it
    // here as well. A row that finds no match is judged by its errors alone, which would turn a
    // silent refusal into Sent.
    static const std::pair<std::string_view, cs::CastSend> kQuiet[] = {
        {"the wand pressed while it repeats toggles auto-repeat off", cs::CastSend::Toggled},
        {"the same spell while it is in flight is dropped silently", cs::CastSend::Refused},
        {"a next-swing spell already queued is not queued again", cs::CastSend::Refused},
        {"a profession opener sends nothing", cs::CastSend::Opened},
        {"a pressed next-swing spell waits for the attack pick while not engaged", cs::CastSend::Waiting},
    };
    for (const auto& [name, outcome] : kQuiet)
        if (name == c.name) return outcome;
    return c.errors.empty() ? cs::CastSend::Sent : cs::CastSend::Refused;
}

TEST(SpellCastLadder, EachRungAnswersItsCase) {
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A new fixture per row, since casts leave flights, repeats and errors behind that would
        // decide the next row.
        Ladder l;
        c.setup(l);
        // The item stands for any item use: what matters to the ladder here is that one is given,
        // as its cooldown reason differs from a spell's.
        const cs::CastSend outcome = l.cast(
            c.spell, c.press, c.item ? std::optional<cs::ItemCast>(cs::ItemCast{std::nullopt, 0, 0, 3, 0}) : std::nullopt);
        // Kept in a variable because reading empties the channel; a second call for the failure
        // text would print nothing.
        const auto sent = l.sent();
        EXPECT_EQ(sent, c.sent) << to_text(sent);
        EXPECT_EQ(l.errors(), c.errors);
        EXPECT_EQ(outcome, expected_outcome(c));
    }
}

// Every way the ladder ends a wand's repeat ends it as the attack code does: the repeat is cleared,
// the player's four repeat markers go, and the server hears the cancel. A new repeat that replaces
// the wand keeps the marker it arms.
TEST(SpellCastLadder, EndingTheWandRepeatTakesItsMarkersAlong) {
    struct Case {
        const char* name;
        uint32_t spell;
        bool cooling;  // the pressed spell is cooling down
        std::vector<Sent> sent;
        std::optional<uint32_t> repeat;  // what repeats afterwards
    };
    // The four rows differ in what follows the wand's end: nothing, a refusal, an ordinary cast,
    // or a new repeat. Pressing the wand itself sends no CancelCast, while the other three do.
    const Case cases[] = {
        {"the wand pressed again", kWand, false, {{CK::CancelAutoRepeat}}, std::nullopt},
        {"a spell not ready yet", kBolt, true, {{CK::CancelCast, kWand}, {CK::CancelAutoRepeat}}, std::nullopt},
        {"another cast", kBolt, false, {{CK::CancelCast, kWand}, {CK::CancelAutoRepeat}, {CK::CastSpell, kBolt, kFoe}},
         std::nullopt},
        {"another repeat", kShoot, false,
         {{CK::CancelCast, kWand}, {CK::CancelAutoRepeat}, {CK::CastSpell, kShoot, kFoe}}, kShoot},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ladder l;
        // Selected for every row and in range, so no row ends in a pick. The cooldown is then the
        // only possible refusal.
        l.select(kFoe, 10.0f);
        if (c.cooling) l.cooling(c.spell, 8000);
        l.w.res_mut<inflight::AutoRepeatActive>()->spell = kWand;
        // The four markers are put on by hand, as a wand that has already been firing would have
        // them. A cast sets just the first, so the others would go unchecked.
        l.w.insert(l.player, ca::AutoRepeatArmed{});
        l.w.insert(l.player, ca::RangedHold{});
        l.w.insert(l.player, ca::NockedAmmo{5});
        l.w.insert(l.player, ca::NockLatch{});
        l.cast(c.spell);
        EXPECT_EQ(l.sent(), c.sent);
        EXPECT_EQ(l.w.res<inflight::AutoRepeatActive>()->spell, c.repeat);
        // For the bow's shot the marker is present again because the new cast arms it after the
        // wand's end took it away. Clearing after arming would lose it.
        EXPECT_EQ(l.w.has<ca::AutoRepeatArmed>(l.player), c.repeat.has_value());
        EXPECT_FALSE(l.w.has<ca::RangedHold>(l.player));
        EXPECT_FALSE(l.w.has<ca::NockedAmmo>(l.player));
        EXPECT_FALSE(l.w.has<ca::NockLatch>(l.player));
        EXPECT_EQ(l.errors(), c.cooling ? std::vector<uint8_t>{0x3c} : std::vector<uint8_t>{});
    }
}

TEST(SpellCastLadder, AProfessionOpenerOpensItsBook) {
    Ladder l;
    l.cast(kCook);
    // The fixture never adds this resource, so its presence alone shows that the cast made it. It
    // is asserted first because the next line reads through it.
    ASSERT_TRUE(l.w.res<cs::TradeSkillOpens>());
    EXPECT_EQ(l.w.res<cs::TradeSkillOpens>()->spells, (std::vector<uint32_t>{kCook}));
}

TEST(SpellCastLadder, ASentCastArmsTheFlightTheQueueAndTheRepeat) {
    Ladder l;
    l.select(kFoe, 10.0f);
    // One fixture is used to the end of this test, as each cast is meant to meet the state the
    // last one left.
    l.cast(kStrike);
    // A next-swing spell at a unit starts the swing when the player is not engaged yet.
    EXPECT_EQ(l.sent(), (std::vector<Sent>{{CK::CastSpell, kStrike, kFoe}, {CK::AttackSwing, 0, kFoe}}));
    EXPECT_EQ(l.w.res<inflight::QueuedMeleeSpell>()->spell, kStrike);
    EXPECT_FALSE(l.w.res<inflight::PendingCast>()->current(inflight::Clock::now())) << "next swing never blocks";
    // The queued swing is what silences this press; nothing is in flight, as just checked.
    l.cast(kStrike);
    EXPECT_TRUE(l.sent().empty()) << "the second press is silent";

    // Put on by hand, as no server answers the swing here. Being engaged is what makes the wand
    // send an AttackStop first.
    l.w.insert(l.player, ca::Engaged{kFoe});
    l.cast(kWand);
    // Three things in order: the melee attack ends, the queued strike is taken back from the
    // server, and then the wand goes out.
    EXPECT_EQ(l.sent(), (std::vector<Sent>{{CK::AttackStop}, {CK::CancelCast, kStrike}, {CK::CastSpell, kWand, kFoe}}));
    EXPECT_EQ(l.w.res<inflight::AutoRepeatActive>()->spell, kWand);
    EXPECT_TRUE(l.w.has<ca::AutoRepeatArmed>(l.player));
    EXPECT_FALSE(l.w.res<inflight::QueuedMeleeSpell>()->spell) << "auto-repeat stops the queued swing";

    // The wand would otherwise still be repeating, and the bolt would first send its two cancels.
    l.w.res_mut<inflight::AutoRepeatActive>()->spell.reset();
    l.cast(kBolt);
    EXPECT_EQ(l.sent(), (std::vector<Sent>{{CK::CastSpell, kBolt, kFoe}}));
    // Unlike the strike, an ordinary cast occupies the flight, which is what refuses other spells
    // until it ends.
    EXPECT_EQ(l.w.res<inflight::PendingCast>()->current(inflight::Clock::now()), kBolt);
    EXPECT_TRUE(l.errors().empty());
}

TEST(SpellCastLadder, APickRaisesTheCursorAndANewCastAbandonsIt) {
    Ladder l;
    // No selection: the unit is picked with the cursor.
    EXPECT_EQ(l.cast(kBolt), cs::CastSend::Waiting);
    EXPECT_TRUE(l.sent().empty());
    const auto& t = *l.w.res<quarnel_app::spell::targeting::SpellTargeting>();
    ASSERT_TRUE(t.waiting());
    EXPECT_EQ(t.spell_id, kBolt);
    // The mask is the spell's own target flags, so the cursor accepts what the spell asks for.
    EXPECT_EQ(t.mask, 0x2);
    // Selecting the player avoids the range check, so the wand is sent at once and the abandoned
    // pick is the only thing in question.
    l.select(kMe, 0.0f);
    l.cast(kWand);
    EXPECT_FALSE(l.w.res<quarnel_app::spell::targeting::SpellTargeting>()->waiting());

    l.w.res_mut<quarnel_app::spell::targeting::SpellTargeting>()->arm(cs::ItemCast{std::nullopt, 9, 1, 2, 0}, kBolt, 0x2);
    // Throws away what the wand sent, so that the commit below can be checked to send exactly one
    // command.
    l.sent();
    // Commits the pick as a click on a unit would. The item handed in decides the message: a use
    // of the item and not a cast of its spell.
    cs::CastLadder{&l.w}.commit_targeted(kBolt, cs::ItemCast{std::nullopt, 9, 1, 2, 0}, cs::BindUnit{kFoe});
    const auto sent = l.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].kind, CK::UseItem);
    EXPECT_FALSE(l.w.res<quarnel_app::spell::targeting::SpellTargeting>()->waiting());
}

// An item use is a cast: it goes out as the use-item message and leaves the item's position unlocked,
// since nothing in the replicated objects would end a lock on an item that is not used up.
TEST(SpellCastLadder, AnItemUseSendsTheUseAndLocksNothing) {
    namespace ops = quarnel_app::pending_item_ops;
    constexpr uint64_t kHearthstone = 0x4000000000000021ull;
    // Both roads to an item use are tried, as each sends the message in its own way and either
    // could add a lock.
    for (const bool targeted : {false, true}) {
        SCOPED_TRACE(targeted ? "committed from a pick" : "through the ladder");
        Ladder l;
        l.w.init_resource<ops::PendingItemOps>();
        l.carry(2, kHearthstone, 6948, 1);
        // On the wire the backpack is bag 255 and its slots start at 23, so backpack slot 2
        // becomes 25. The carry call above uses the plain 2 for the same item.
        const cs::ItemCast item{std::nullopt, 6948, 255, uint8_t(23 + 2), 0};
        cs::CastLadder ladder{&l.w};
        if (targeted) ladder.commit_targeted(kHeal, item, cs::BindUnit{kMe});
        else {
            quarnel_app_test::QuietScriptHost host;
            quarnel_app::ui_bind_confirm::BindGate gate{&l.w};
            quarnel_app::ui_items::ItemUseRequest use;
            // A known use spell lets the request go on to the cast. The heal passes the ladder
            // because the player stands still and has 100 mana for a cost of 50.
            use.known = true;
            use.item = kHearthstone;
            use.use_spell = kHeal;
            use.entry = item.entry;
            use.wire_bag = item.bag;
            use.wire_slot = item.slot;
            quarnel_app::ui_items::send_item_use(use, l.context, ladder, host, gate, false, nullptr);
        }
        const auto c = l.channel.second.try_recv();
        // Asserted before the command is read, as nothing may have been sent at all.
        ASSERT_TRUE(c);
        EXPECT_EQ(c->kind(), CK::UseItem) << c->debug();
        EXPECT_TRUE(l.w.res<ops::PendingItemOps>()->ops.empty());
    }
}

// The openings a click chose for locked game objects: a spell goes through the ladder at the object,
// a key is used on it from its bag slot, and only with the interface up (without it the key is
// dropped); the queue is emptied and carried out in the order it was filled.
TEST(SpellCastLadder, GameObjectOpenersDrainThroughTheLadderAndTheItemUse) {
    constexpr uint64_t kChest = 0xF110000000000077ull, kKey = 0x4000000000000031ull;
    using quarnel_app::ui_action::GoOpenerCasts;
    using quarnel_app::ui_action::KeyUse;
    using quarnel_app::ui_action::SpellAtObject;
    // The key lies in bag 255, slot 23, which is backpack slot 0, where carry puts it below. The 1
    // after the entry is the index of its use spell, and the chest is its target.
    const KeyUse key{kKey, 255, 23, 5396, 1, kChest, kHeal, 0, false};
    Ladder l;
    l.w.init_resource<quarnel_app::pending_item_ops::PendingItemOps>();
    l.carry(0, kKey, 5396, 1);
    auto& openers = l.w.init_resource<GoOpenerCasts>();
    // The spell is queued first and the key second, with no interface in the world yet.
    openers.entries.emplace_back(SpellAtObject{kChest, kBolt});
    openers.entries.emplace_back(key);
    quarnel_app::ui_action::drain_go_openers(l.w);
    {
        const auto c = l.channel.second.try_recv();
        ASSERT_TRUE(c);
        const auto* at = c->get<CK::CastSpellGameObject>();
        ASSERT_NE(at, nullptr) << c->debug();
        // The cast goes out as a message of its own for objects; no unit is selected, and still no
        // cursor is raised.
        EXPECT_EQ(*at, (qnet::CommandArgs<CK::CastSpellGameObject>{kBolt, kChest}));
        EXPECT_FALSE(l.channel.second.try_recv()) << "no interface: the key is dropped";
        // The dropped key must leave the queue as well, or it would be used later, once an
        // interface appears.
        EXPECT_TRUE(l.w.res<GoOpenerCasts>()->entries.empty());
    }

    auto host = quarnel_ui::script::UiScript::create();
    ASSERT_TRUE(host.has_value());
    // From here on the world has an interface, which is the one condition the key was missing.
    l.w.insert_non_send_resource(std::move(*host));
    *l.w.res_mut<inflight::PendingCast>() = {};
    // The flight is cleared first, because the bolt just sent would stand in the way of the key's
    // own spell.
    l.w.res_mut<GoOpenerCasts>()->entries.emplace_back(key);
    {
        // Collects debug lines within this block only, so the single expected match belongs to
        // this drain.
        const quarnel_fixtures::DebugLines lines;
        quarnel_app::ui_action::drain_go_openers(l.w);
        EXPECT_EQ(quarnel_fixtures::log_lines_with(
                      "ui_action: gameobject opener uses the key at wire 255/23 on 17370383762768003191"),
                  1u)
            << "the object's GUID in decimal";
    }
    const auto c = l.channel.second.try_recv();
    ASSERT_TRUE(c);
    const auto* use = c->get<CK::UseItem>();
    ASSERT_NE(use, nullptr) << c->debug();
    EXPECT_EQ(std::get<0>(*use), 255);
    EXPECT_EQ(std::get<1>(*use), 23);
    EXPECT_EQ(std::get<2>(*use), 1) << "the key's use-spell index";
    // The target is a variant; the key must name the chest as an object, and get_if gives null for
    // a unit or any other kind.
    const auto* object = std::get_if<quarnel_protocol::messages::items::ObjectTarget>(&std::get<3>(*use));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->guid, kChest);
    EXPECT_FALSE(l.w.res<quarnel_app::pending_item_ops::PendingItemOps>()->contains(0, 1)) << "a key use locks nothing";
    EXPECT_TRUE(l.w.res<GoOpenerCasts>()->entries.empty());

    // A key queued before a cast is used before the cast is sent.
    *l.w.res_mut<inflight::PendingCast>() = {};
    // The reverse order of the first drain, with the interface up, so both entries can be carried
    // out.
    l.w.res_mut<GoOpenerCasts>()->entries = {key, SpellAtObject{kChest, kBolt}};
    quarnel_app::ui_action::drain_go_openers(l.w);
    // The first command alone settles the order: had the spell been taken first, a cast at the
    // object would stand here.
    const auto first = l.channel.second.try_recv();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->kind(), CK::UseItem) << first->debug();
}

}  // namespace
}  // namespace interface_spell_cast_send_test_file
