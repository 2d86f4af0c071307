// The spell tooltip views as the interface receives them: each view compared as a record of its
// shown lines, for spells that exercise every line rule (rank, cost in each power, range, cast time,
// cooldown, requirements, reagents, chance, the pet's book), and the numbers at the edges of the
// cost, range and time rules.
#include "quarnel_app/interface/ui_tooltip/spell_views.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <fmt/format.h>

#include "quarnel_app/tests/interface/ui_tooltip/spell_world.hpp"

namespace quarnel_app::ui_tooltip {
namespace spell_views_test {
namespace {

using namespace spell_world;
using namespace spell_feed;

// The view's shown parts, one "field: text" line each; absent lines left out, the two requirement
// flags shown only when false.
std::string record(const SpellTooltipView& v) {
    // The name is written without a condition, so even a view with no other line gives a record
    // that can be compared.
    std::string out = fmt::format("name: {}\n", v.name);
    const auto line = [&](std::string_view field, const std::optional<std::string>& text) {
        if (text) out += fmt::format("{}: {}\n", field, *text);
    };
    line("rank", v.rank);
    line("dispel", v.dispel_type);
    line("cost", v.cost);
    line("range", v.range);
    line("cast", v.cast_time);
    line("cooldown", v.cooldown);
    line("equipped", v.equipped_item);
    line("form", v.required_form);
    line("reagents", v.reagents);
    line("chance", v.statistic);
    if (!v.description.empty()) out += fmt::format("description: {}\n", v.description);
    if (!v.aura_description.empty()) out += fmt::format("aura: {}\n", v.aura_description);
    // The flags have no text of their own in the view. Writing them when false keeps the common
    // case out of the expected strings.
    if (!v.equipped_item_met) out += "item missing\n";
    if (!v.in_required_form) out += "not in form\n";
    return out;
}

// A spell without requirements whose cast-time row 1 is instant.
SpellDisplay spell(uint32_t id, std::string name) {
    SpellDisplay s;
    s.id = id;
    s.name = std::move(name);
    s.equipped_item_class = uint32_t(-1);
    // The row has to exist in the world's cast-time table; World adds it as 0 ms. A case that
    // wants another cast time overrides this id.
    s.cast_time_id = 1;
    return s;
}

constexpr uint32_t kRuneOfTeleportation = 17031, kRuneOfPortals = 17032;

// Fills the tables the cases refer to by row number. Changing a row changes the expected text of
// the cases that use its id.
struct World : SpellWorld {
    World() {
        // The first number is the cast time in milliseconds: 3000 reads as "3 sec", 1500 as "1.5
        // sec" and 90000 as "1.5 min".
        spells().cast_times.insert(1, {0, 0, 0});
        spells().cast_times.insert(2, {3000, 0, 0});
        spells().cast_times.insert(3, {1500, 0, 0});
        spells().cast_times.insert(4, {90000, 0, 0});
        // The row holds no distance, and the 1 in its last place marks it as melee; the views show
        // it as "5 yd range".
        spells().ranges.insert(1, {0, 0, 1});  // melee
        spells().ranges.insert(2, {0, 35, 0});
        spells().ranges.insert(3, {5, 30, 0});
        spells().ranges.insert(4, {0, 2.5f, 0});
        // The ids 1 and 5 given to the two forms matter: a spell's form mask refers to form n by
        // bit n - 1, so they answer to 0x1 and 0x10.
        quarnel_formats::spells::forms::ShapeshiftForm form;
        form.name = "Cat Form";
        spells().forms.insert(1, form);
        form.name = "Bear Form";
        spells().forms.insert(5, form);
        // Reagents are shown by the name in their item template, so both runes need one before a
        // spell can list them.
        teach(kRuneOfTeleportation, "Rune of Teleportation");
        teach(kRuneOfPortals, "Rune of Portals");
        show_player();
    }
    // The required inputs alone.
    spell_feed::ViewInputs inputs(const qnet::Objects& objects) {
        // Text lookup, player fields, form and pet fields stay at their defaults here; view_of
        // fills them in for the views that are compared.
        spell_feed::ViewInputs in;
        in.objects = &objects;
        in.items = w.res<items::Items>();
        in.modifiers = w.res<spell::mods::SpellModifiers>();
        return in;
    }
    // Adds the spell, builds its view through build_views with the inputs of the current world,
    // and returns it as a record. Anything other than exactly one view comes back as "<no view>",
    // which matches no expected text.
    std::string view_of(const SpellDisplay& s, bool pet = false, const ObjectFields* pet_fields = nullptr) {
        add_spell(s);
        // The inputs keep a pointer to this object, and one to the player's stored fields, so both
        // must outlive the call to build_views.
        const qnet::Objects objects(*w.res<qnet::GuidIndex>(), w.query<const qnet::ObjectStore&>(),
                                    w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
        const auto* store = w.get<qnet::ObjectStore>(*me);
        spell_feed::ViewInputs in = inputs(objects);
        in.pet_fields = pet_fields;
        // The port answers nullopt for a missing string and for an empty one, so a test can drop a
        // line by erasing its string or by blanking it.
        in.global = [this](std::string_view key) { return port.global_text(key); };
        in.player = store ? &store->fields : nullptr;
        in.form = store ? store->fields.unit_shapeshift_form() : uint8_t{0};
        // A fresh memory for each call keeps one view from depending on what an earlier call in
        // the same world left behind.
        spell_feed::SpellFeedMemory memory;
        const uint32_t ids[] = {s.id};
        const auto views = spell_feed::build_views(ids, spells(), in, memory, pet);
        return views.size() == 1 ? record(views[0].second) : "<no view>";
    }
};

TEST(SpellTooltipViews, EachSpellShowsItsLines) {
    struct Case {
        const char* what;
        std::function<SpellDisplay()> make;
        std::function<void(World&)> setup;
        const char* expected;
    };
    const Case cases[] = {
        {"ranked mana spell with range and cast time",
         [] {
             auto s = spell(133, "Fireball");
             s.rank = "Rank 3";
             s.mana_cost = 95;
             s.range_id = 2;
             s.cast_time_id = 2;
             s.description = "Hurls a fiery ball.";
             return s;
         },
         nullptr,
         "name: Fireball\nrank: Rank 3\ncost: 95 Mana\nrange: 35 yd range\ncast: 3 sec cast\n"
         "description: Hurls a fiery ball.\n"},
        {"instant with a cooldown in seconds",
         [] {
             auto s = spell(122, "Frost Nova");
             // A mana cost also picks the wording of an instant cast: "Instant" here, against
             // "Instant cast" for the spells that cost no mana.
             s.mana_cost = 55;
             s.recovery_ms = 25000;
             return s;
         },
         nullptr, "name: Frost Nova\ncost: 55 Mana\ncast: Instant\ncooldown: 25 sec cooldown\n"},
        {"cooldown in minutes, no cost",
         [] {
             auto s = spell(1953, "Blink");
             // The cooldown comes from the category's recovery here, as the spell has none of its
             // own: 120000 ms is 2 minutes and is shown in minutes.
             s.category_recovery_ms = 120000;
             return s;
         },
         nullptr, "name: Blink\ncast: Instant cast\ncooldown: 2 min cooldown\n"},
        {"rage cost in tenths, instant without mana",
         [] {
             auto s = spell(78, "Heroic Strike");
             s.power_type = 1;
             // Rage is stored in tenths, so 150 is shown as 15; the mana costs of the other cases
             // are shown as stored.
             s.mana_cost = 150;
             return s;
         },
         nullptr, "name: Heroic Strike\ncost: 15 Rage\ncast: Instant cast\n"},
        {"mana per second",
         [] {
             auto s = spell(5, "Drain");
             // With no base cost the line would be left out, but the cost per second brings it
             // back with a 0 in front.
             s.mana_per_second = 5;
             // This bit marks the spell as channeled, and that wording wins over the instant cast
             // time of row 1.
             s.attributes_ex = 0x4;
             return s;
         },
         nullptr, "name: Drain\ncost: 0 Mana, plus 5 per sec\ncast: Channeled\n"},
        {"reagents carried and missing",
         [] {
             auto s = spell(10059, "Portal");
             s.cast_time_id = 3;
             s.reagents[0] = {kRuneOfTeleportation, 1};
             s.reagents[1] = {kRuneOfPortals, 2};
             return s;
         },
         [](World& w) {
             // One of each rune is carried. That covers the first reagent but not the second,
             // which needs two and is therefore wrapped in the red colour code. The count is shown
             // only for amounts above one.
             w.carry(pack_field(0), kRuneOfTeleportation);
             w.carry(pack_field(1), kRuneOfPortals);
         },
         "name: Portal\ncast: 1.5 sec cast\n"
         "reagents: Reagents: Rune of Teleportation, |cffff2020Rune of Portals (2)|r\n"},
        {"requirements not met are flagged",
         [] {
             auto s = spell(6807, "Maul");
             s.form_mask = 0x1 | 0x10;  // forms 1 and 5
             s.range_id = 1;
             s.attributes = 0x400;      // next swing: no range line
             // The player has nothing equipped, so the item requirement fails; the form
             // requirement fails too, as the player is in no form.
             s.equipped_item_class = 2;
             s.equipped_item_subclass_mask = 0x1;
             return s;
         },
         nullptr, "name: Maul\ncast: Next melee\nform: Requires Cat Form, Bear Form\nitem missing\nnot in form\n"},
        {"in one of the required forms",
         [] {
             auto s = spell(6808, "Maul");
             // The setup puts form 5 in the third byte of the player's field, which matches bit
             // 0x10. One matching form out of two is enough, so "not in form" is gone.
             s.form_mask = 0x1 | 0x10;
             s.range_id = 1;
             return s;
         },
         [](World& w) { w.set_player(kBytes2, 5u << 16); },
         "name: Maul\nrange: 5 yd range\ncast: Instant cast\nform: Requires Cat Form, Bear Form\n"},
        {"passive dodge with two decimals",
         [] {
             auto s = spell(81, "Dodge");
             s.passive = true;
             // Effect kind 20 selects the dodge chance, read from the player's field as a float
             // stored in its bits. The spell is passive, so it has no cast line although its
             // cast-time id is 1.
             s.effect_kinds[0] = 20;
             return s;
         },
         [](World& w) { w.set_player(kDodge, float_bits(5.5f)); }, "name: Dodge\nchance: 5.50% chance to dodge\n"},
        {"range with a minimum",
         [] {
             auto s = spell(75, "Auto Shot");
             s.range_id = 3;
             // 90000 ms is past one minute, so the text switches to the minute format: 90 / 60 =
             // 1.5.
             s.cast_time_id = 4;
             return s;
         },
         nullptr, "name: Auto Shot\nrange: 5-30 yd range\ncast: 1.5 min cast\n"},
        {"range rounded half to even",
         [] {
             auto s = spell(76, "Touch");
             // The stored range is 2.5, halfway between two whole yards. Rounding to even gives 2,
             // where rounding halves up would give 3.
             s.range_id = 4;
             return s;
         },
         nullptr, "name: Touch\nrange: 2 yd range\ncast: Instant cast\n"},
    };
    for (const Case& c : cases) {
        // A new world per case keeps carried items, player fields and spells of one case from
        // reaching the next.
        World w;
        // The setup has to run before the view is built, because view_of reads the player's fields
        // and items at that moment.
        if (c.setup) c.setup(w);
        EXPECT_EQ(w.view_of(c.make()), c.expected) << c.what;
    }
}

TEST(SpellTooltipViews, PetBookUsesThePetsLevelAndBase) {
    World w;
    auto bite = spell(17253, "Bite");
    bite.power_type = 2;  // focus
    bite.mana_cost = 20;
    bite.mana_cost_per_level = 1;
    bite.base_level = 10;   // not the pet's: its per-level cost counts from the spell level
    bite.spell_level = 15;
    bite.max_level = 30;
    bite.range_id = 1;
    // The pet's fields set no form, so the requirement fails when they are given. Without them
    // there is nothing to test it against, and it passes.
    bite.form_mask = 0x1;
    // Level 40 capped at the spell's 30: 20 + (30 - 15) × 1.
    const auto pet = Fields{}.guid(0, kPet).set(2, 0x9).set(kLevel, 40).build();
    EXPECT_EQ(w.view_of(bite, true, &pet), "name: Bite\ncost: 35 Focus\nrange: 5 yd range\ncast: Instant cast\n"
                                           "form: Requires Cat Form\nnot in form\n");
    // Without the pet's fields the cost is 0 and the form counts as met.
    EXPECT_EQ(w.view_of(bite, true), "name: Bite\nrange: 5 yd range\ncast: Instant cast\nform: Requires Cat Form\n");
}

TEST(SpellTooltipViews, MissingPiecesLeaveTheirLinesOut) {
    World w;
    auto s = spell(133, "Fireball");
    s.mana_cost = 95;
    s.range_id = 2;
    s.reagents[0] = {999, 1};  // template not known yet
    w.port.strings.erase("SPELL_RANGE");
    // Blanking a string must act like erasing it. This key is the one that applies, since the
    // spell costs mana and its cast time is instant.
    w.port.strings["SPELL_CAST_TIME_INSTANT"] = "";
    EXPECT_EQ(w.view_of(s), "name: Fireball\ncost: 95 Mana\n");
    // build_views is called directly because view_of would add the spell first, and the id has to
    // stay unknown.
    spell_feed::SpellFeedMemory memory;
    const uint32_t unknown[] = {424242};
    const qnet::Objects objects(*w.w.res<qnet::GuidIndex>(), w.w.query<const qnet::ObjectStore&>(),
                                w.w.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
    EXPECT_TRUE(spell_feed::build_views(unknown, w.spells(), w.inputs(objects), memory, false).empty());
    EXPECT_TRUE(memory.player_deps.empty()) << "an unknown id leaves no record";
}

TEST(SpellTooltipViews, ModifiersChangeCostRangeAndCastTimeOfTheirFamily) {
    World w;
    // The modifiers reach a spell only if its family equals this one and its family flags contain
    // the modifier's bit. The spell below meets both with family 3 and bit 2.
    w.mods().class_family = 3;
    // True sets a flat amount and false a percentage; then come the flag bit, the modified
    // quantity and the value. Cost: 95 - 15 = 80.
    w.mods().set(true, 2, 14, -15);   // cost
    w.mods().set(false, 2, 5, 50);    // range +50 %
    w.mods().set(true, 2, 10, -500);  // cast time
    auto s = spell(133, "Fireball");
    s.family = 3;
    s.family_flags = uint64_t{1} << 2;
    s.mana_cost = 95;
    s.range_id = 2;
    s.cast_time_id = 2;
    // The range is 35 × 1.5 = 52.5, which rounds to the even 52, and the cast time is 3000 - 500 =
    // 2500 ms, or 2.5 seconds.
    EXPECT_EQ(w.view_of(s), "name: Fireball\ncost: 80 Mana\nrange: 52 yd range\ncast: 2.5 sec cast\n");
    s.attributes_ex3 = 0x20000000;  // exempt from the modifiers
    // The modifiers are still set in this world, so the return to the plain numbers comes from the
    // attribute alone.
    EXPECT_EQ(w.view_of(s), "name: Fireball\ncost: 95 Mana\nrange: 35 yd range\ncast: 3 sec cast\n");
}

}  // namespace
}  // namespace spell_views_test
}  // namespace quarnel_app::ui_tooltip
