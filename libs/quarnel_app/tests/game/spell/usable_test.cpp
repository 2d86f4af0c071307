// Spell usability: what a spell costs, whether the player can pay it, whether the weapon it asks for
// is equipped, and the usability ladder in its order.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <unordered_map>
#include <utility>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/usable.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/items.hpp"

namespace game_spell_usable_test_file {

namespace {

namespace usable = quarnel_app::spell::usable;
using quarnel_formats::spells::SpellDisplay;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using Pairs = std::initializer_list<std::pair<uint16_t, uint32_t>>;

constexpr uint64_t kSword = 0x4000000000000051ull;
constexpr uint32_t kSwordEntry = 2488;

ObjectFields fields(Pairs pairs) { return ObjectFields::from_pairs(pairs); }

// The cost is the flat part, plus the per-level part times the levels above the base level, plus a
// percentage of a base amount. Level 15 with base level 10 gives 20 + 2 * 5 = 30, and 50 percent
// of 400 base mana gives 20 + 200 = 220.
TEST(SpellUsable, PowerCost) {
    const quarnel_app::spell::mods::SpellModifiers none;
    struct Case {
        const char* name;
        // The power type chooses what the percentage is taken of: the base mana field for 0, a
        // fixed 1000 for rage, a fixed 100 for energy, and the base health field for uint32_t(-2).
        uint32_t power_type, cost, per_level, pct, base_level;
        ObjectFields player;
        uint32_t want;
    };
    // Field 34 is the level, 162 the base mana and 163 the base health. In the last row 5 + 10 *
    // (1 - 20) is -185, which must come out as 0 and not wrap around in the unsigned result.
    const Case cases[] = {
        {"flat plus per level above the base level", 0, 20, 2, 0, 10, fields({{34, 15}}), 30},
        {"percent of base mana", 0, 20, 0, 50, 0, fields({{162, 400}}), 220},
        {"percent without a base mana field leaves the flat part", 0, 20, 0, 50, 0, fields({}), 20},
        {"rage percent of 1000", 1, 0, 0, 10, 0, fields({}), 100},
        {"energy percent of 100", 3, 0, 0, 35, 0, fields({}), 35},
        {"health percent of base health", uint32_t(-2), 0, 0, 10, 0, fields({{163, 550}}), 55},
        {"a level below the base level takes away, never below zero", 0, 5, 10, 0, 20, fields({{34, 1}}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpellDisplay s;
        s.power_type = c.power_type;
        s.mana_cost = c.cost;
        s.mana_cost_per_level = c.per_level;
        s.mana_cost_percent = c.pct;
        s.base_level = c.base_level;
        EXPECT_EQ(usable::power_cost(s, c.player, none), c.want);
    }
}

TEST(SpellUsable, CostModifiersOfTheFamilyApply) {
    SpellDisplay s;
    s.mana_cost = 100;
    s.family = 8;
    s.family_flags = 0x4;
    quarnel_app::spell::mods::SpellModifiers m;
    m.class_family = 8;
    // The 2 is a bit number: it reaches this spell because family_flags 0x4 has bit 2 set and both
    // families are 8.
    m.set(false, 2, 14, -50);
    // 60 power lies between the modified cost of 50 and the full cost of 100, so can_afford
    // changes its answer together with the cost.
    const auto player = fields({{23, 60}});
    EXPECT_EQ(usable::power_cost(s, player, m), 50u);
    EXPECT_TRUE(usable::can_afford(s, player, m));
    s.attributes_ex3 = 0x20000000;  // ignores the caster's modifiers
    EXPECT_EQ(usable::power_cost(s, player, m), 100u);
    EXPECT_FALSE(usable::can_afford(s, player, m));
}

// A player holding the sword in the main hand.
struct Armed {
    quarnel_app::items::Items items;
    // An equipped item's guid is split over two fields, the low half first. Field 22 is the
    // player's health.
    ObjectFields player = fields({{22, 100}, {486 + 30, uint32_t(kSword)}, {486 + 31, uint32_t(kSword >> 32)}});
    // Field 3 is the entry that finds the template in items, 46 the durability and 47 its maximum.
    ObjectFields sword = fields({{3, kSwordEntry}, {46, 40}, {47, 50}});
    // The lambda holds this object's address, so a copied Armed would still hand out the sword of
    // the one it was copied from.
    usable::StoreOf stores = [this](uint64_t guid) -> const ObjectFields* { return guid == kSword ? &sword : nullptr; };

    // Unit flags 0x00200000.
    void disarm() {
        // Replaces the whole field set, so the health and the sword have to be listed again. Index
        // 46 means unit flags on a player, but durability on an item.
        player = fields({{22, 100}, {46, 0x00200000}, {486 + 30, uint32_t(kSword)}, {486 + 31, uint32_t(kSword >> 32)}});
    }

    // Until this is called items has no template for the sword, which is the state of the rows
    // that are not cached.
    void cache_sword(uint32_t class_, uint32_t subclass, uint32_t flags = 0) {
        quarnel_protocol::messages::items::ItemInfo info;
        info.class_ = class_;
        info.subclass = subclass;
        info.flags = flags;
        items.insert_template(kSwordEntry, info);
    }
};

TEST(SpellUsable, EquippedItemRequirement) {
    SpellDisplay s;
    s.equipped_item_class = 2;                // weapon
    // The mask has one bit per subclass: subclass 7 passes, while subclass 4 would need bit 4.
    s.equipped_item_subclass_mask = 1u << 7;  // one-handed sword
    s.attributes_ex3 = 0x400;                 // main hand
    struct Case {
        const char* name;
        bool cached;
        uint32_t class_, subclass, durability;
        bool disarmed;
        bool want;
    };
    // Without a cached template the class can't be judged and the answer is yes, even for a
    // disarmed player. With one, a wrong class or subclass, a durability of 0 or a disarm each
    // turn it to no.
    const Case cases[] = {
        {"a fitting sword", true, 2, 7, 40, false, true},
        {"another subclass", true, 2, 4, 40, false, false},
        {"another class", true, 4, 7, 40, false, false},
        {"a broken sword", true, 2, 7, 0, false, false},
        {"a template not cached yet fits", false, 0, 0, 40, false, true},
        {"a disarmed main hand", true, 2, 7, 40, true, false},
        {"disarmed, the weapon's template not cached yet", false, 0, 0, 40, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Armed a;
        if (c.cached) a.cache_sword(c.class_, c.subclass);
        a.sword = fields({{3, kSwordEntry}, {46, c.durability}, {47, 50}});
        if (c.disarmed) a.disarm();
        // The cached form and the asking form must give the same answer in each row.
        EXPECT_EQ(usable::equipped_item_fits_cached(s, a.player, a.stores, a.items), c.want) << "cached";
        EXPECT_EQ(usable::equipped_item_fits(s, a.player, a.stores, a.items, nullptr), c.want) << "asking";
    }
    Armed a;
    // The class and subclass fit here, so only the template flag can make this fail.
    a.cache_sword(2, 7, 0x10);
    EXPECT_FALSE(usable::equipped_item_fits_cached(s, a.player, a.stores, a.items)) << "template flag 0x10";
    // All bits set means the spell asks for no item class. The flagged template is still cached,
    // so this shows that the requirement is skipped before the item is looked at.
    s.equipped_item_class = uint32_t(-1);
    EXPECT_TRUE(usable::equipped_item_fits_cached(s, a.player, a.stores, a.items)) << "no class asked";
}

// Whoever asks whether the spell is usable (the action bar, the shapeshift bar) gets the disarm
// counted without passing anything for it.
TEST(SpellUsable, ADisarmedMainHandFailsTheUsabilityAnswer) {
    SpellDisplay s;
    s.id = 100;
    s.equipped_item_class = 2;
    s.equipped_item_subclass_mask = 1u << 7;
    s.attributes_ex3 = 0x400;
    for (const bool disarmed : {false, true}) {
        SCOPED_TRACE(disarmed ? "disarmed" : "armed");
        Armed a;
        a.cache_sword(2, 7);
        if (disarmed) a.disarm();
        usable::UsableInputs in;
        in.player = &a.player;
        in.store_of = a.stores;
        // The first value says whether the spell is usable, the second whether only power is
        // lacking. A disarm clears the first and doesn't set the second.
        EXPECT_EQ(usable::spell_usable(s.id, s, in, a.items), (usable::Usability{!disarmed, false}));
    }
}

TEST(SpellUsable, TheLadderInItsOrder) {
    // One piece of item 17020, so a spell asking for one passes and a spell asking for two is a
    // reagent short.
    const std::unordered_map<uint32_t, uint32_t> carried{{17020, 1}};
    quarnel_app::spell::cooldowns::Cooldowns cooldowns;
    struct Case {
        const char* name;
        // Each row starts from a default spell and changes only what its rung looks at, so a
        // refusal comes from that rung.
        void (*spell)(SpellDisplay&);
        Pairs player;
        bool with_target;
        usable::Usability want;
    };
    // Field 22 is health, 23 the power, 46 the unit flags and 125 the aura states. The order of
    // the rungs shows where two meet: effect 47 passes even at 0 health, and a missing reagent
    // hides missing power.
    const Case cases[] = {
        {"a plain spell", [](SpellDisplay&) {}, {{22, 100}}, false, {true, false}},
        {"a profession opener even when dead", [](SpellDisplay& s) { s.effect_kinds[0] = 47; }, {{22, 0}, {28, 100}}, false,
         {true, false}},
        {"dead", [](SpellDisplay&) {}, {{22, 0}, {28, 100}}, false, {false, false}},
        {"dead but castable while dead", [](SpellDisplay& s) { s.attributes = 0x00800000; }, {{22, 0}, {28, 100}}, false,
         {true, false}},
        {"a reagent short", [](SpellDisplay& s) { s.reagents[0] = {17020, 2}; }, {{22, 100}}, false, {false, false}},
        {"a reagent carried", [](SpellDisplay& s) { s.reagents[0] = {17020, 1}; }, {{22, 100}}, false, {true, false}},
        {"a totem missing", [](SpellDisplay& s) { s.totems[1] = 5175; }, {{22, 100}}, false, {false, false}},
        {"no combo points", [](SpellDisplay& s) { s.attributes_ex = 0x00400000; }, {{22, 100}}, false,
         {false, false}},
        {"stealth required", [](SpellDisplay& s) { s.attributes = 0x20000; }, {{22, 100}}, false, {false, false}},
        {"not in combat", [](SpellDisplay& s) { s.attributes = 0x10000000; }, {{22, 100}, {46, 0x80000}}, false,
         {false, false}},
        {"caster aura state missing", [](SpellDisplay& s) { s.caster_aura_state = 2; }, {{22, 100}}, false,
         {false, false}},
        {"caster aura state set", [](SpellDisplay& s) { s.caster_aura_state = 2; }, {{22, 100}, {125, 0x2}}, false,
         {true, false}},
        {"target aura state without a target", [](SpellDisplay& s) { s.target_aura_state = 1; }, {{22, 100}}, false,
         {false, false}},
        {"target aura state on a target", [](SpellDisplay& s) { s.target_aura_state = 1; }, {{22, 100}}, true,
         {true, false}},
        {"power alone missing", [](SpellDisplay& s) { s.mana_cost = 50; }, {{22, 100}, {23, 10}}, false,
         {false, true}},
        {"power and a reagent missing",
         [](SpellDisplay& s) {
             // 10 power against a cost of 50 would alone give {false, true}. The reagent that is
             // short as well turns the second value to false.
             s.mana_cost = 50;
             s.reagents[0] = {17020, 2};
         },
         {{22, 100}, {23, 10}}, false, {false, false}},
    };
    const quarnel_app::items::Items items;
    // An aura state n is bit n - 1 of field 125: state 1 is 0x1 on the target, state 2 is 0x2 on
    // the caster.
    const auto target = fields({{125, 0x1}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpellDisplay s;
        s.id = 100;
        c.spell(s);
        const auto player = fields(c.player);
        usable::UsableInputs in;
        in.player = &player;
        in.carried = &carried;
        // A null target stands for no target, and a spell that needs a target aura state is then
        // refused.
        in.target = c.with_target ? &target : nullptr;
        in.cooldowns = &cooldowns;
        EXPECT_EQ(usable::spell_usable(s.id, s, in, items), c.want);
    }
}

TEST(SpellUsable, ItemUse) {
    const quarnel_app::items::Items items;
    const auto player = fields({{22, 100}});
    usable::UsableInputs in;
    in.player = &player;
    quarnel_protocol::messages::items::ItemUseSpell slot{4000, 0, 0, 0};
    // Without a use spell there is nothing to refuse, so the item counts as usable.
    EXPECT_EQ(usable::item_usable(1, nullptr, true, in, nullptr, items), (usable::Usability{true, false}));
    EXPECT_EQ(usable::item_usable(1, &slot, false, in, nullptr, items), (usable::Usability{false, false}));
    EXPECT_EQ(usable::item_usable(1, &slot, true, in, nullptr, items), (usable::Usability{false, false}))
        << "the use spell is not in the catalog";
}

}  // namespace
}  // namespace game_spell_usable_test_file
