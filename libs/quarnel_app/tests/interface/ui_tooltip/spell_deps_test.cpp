// Which spell tooltip views are built again when one of the caster's inputs changes: a book of
// spells that each read one input, one input changed per case, and exactly the views that read it
// sent again in that frame.
#include "quarnel_app/interface/ui_tooltip/spell_deps.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/tests/interface/ui_tooltip/spell_world.hpp"
#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::ui_tooltip {
namespace {

using namespace spell_world;
using namespace spell_feed;
using quarnel_fixtures::RecordBuilder;
using Ids = std::vector<uint32_t>;

// One spell per input, each reading only that input (besides its name).
enum : uint32_t {
    // The ids run from 10 for kPlain to 21 for kRanged, twelve player spells in all, with the
    // pet's spell apart at 30. The first-frame check counts on those twelve.
    kPlain = 10,
    kPerLevel,
    kSkilled,
    kWeapon,
    kBear,
    kDodgeSpell,
    kModded,
    kReagentSpell,
    kHearth,
    kMelee,
    kShot,
    kRanged,
    kPetSpell = 30,
};
constexpr uint32_t kHerbalism = 182, kReagent = 17020, kFamily = 4, kBindArea = 1519;
constexpr uint8_t kSkillSlot = 3;

// An item class of -1 means that no item is required. It has to be set here so that kWeapon, which
// overrides it with 2, is the one spell that depends on equipment.
SpellDisplay spell(uint32_t id) {
    SpellDisplay s;
    s.id = id;
    s.name = fmt::format("Spell {}", id);
    s.equipped_item_class = uint32_t(-1);
    return s;
}

// Sets up the caster, pet, foe and spell book that all table cases start from. Adding a player
// spell here also means changing the subject list, the count of 12 and the list expected for the
// class family.
struct BookWorld : SpellWorld {
    engine::Entity foe{};

    BookWorld() {
        // Range 1 is used by kMelee and range 2, up to 30, by kRanged. A change of target or
        // movement must rebuild the first and leave the second alone.
        spells().ranges.insert(1, {0, 0, 1});
        spells().ranges.insert(2, {0, 30, 0});
        add_spell(spell(kPlain));
        auto s = spell(kPerLevel);
        s.mana_cost_per_level = 2;
        add_spell(s);
        s = spell(kSkilled);
        s.description = "Gathers herbs.";
        add_spell(s);
        s = spell(kWeapon);
        s.equipped_item_class = 2;
        s.equipped_item_subclass_mask = 0xFF;
        add_spell(s);
        // The mask 0x10 is bit 4, which stands for form 5, since forms count from 1. The form case
        // writes 5 into the third byte of kBytes2 to match it.
        s = spell(kBear);
        s.form_mask = 0x10;
        add_spell(s);
        // Effect kind 20 on a passive spell makes the view show the dodge chance, so a change of
        // kDodge rebuilds it while a change of kCrit does not.
        s = spell(kDodgeSpell);
        s.passive = true;
        s.effect_kinds[0] = 20;
        add_spell(s);
        s = spell(kModded);
        s.family = kFamily;
        // Bit 3 ties the spell to modifiers written for bit 3; the case that writes bit 7 must
        // leave it alone. The family also has to equal the class family set further down.
        s.family_flags = uint64_t{1} << 3;
        add_spell(s);
        s = spell(kReagentSpell);
        s.reagents[0] = {kReagent, 1};
        add_spell(s);
        s = spell(kHearth);
        s.description = "Returns you to $z.";
        add_spell(s);
        s = spell(kMelee);
        s.range_id = 1;
        add_spell(s);
        s = spell(kShot);
        s.attributes = 0x2;
        add_spell(s);
        s = spell(kRanged);
        s.range_id = 2;
        add_spell(s);
        add_spell(spell(kPetSpell));

        // The skilled spell belongs to herbalism (SkillLineAbility.dbc: column 1 the line, 2 the spell).
        RecordBuilder abilities(15);
        abilities.row({{0, RecordBuilder::u(1)}, {1, RecordBuilder::u(kHerbalism)}, {2, RecordBuilder::u(kSkilled)}});
        // The skill line table has no rows: the ability row alone links kSkilled to herbalism, and
        // that link makes its view depend on the player's skill value.
        w.insert_resource(ui_spellbook::SkillLines{quarnel_formats::skill_lines::SkillLineCatalog::from_tables(
            RecordBuilder(22).build(), abilities.build(), nullptr, nullptr, {})});
        w.insert_resource(ui_quest::QuestHeaderNamesRes{{{{kBindArea, "Stormwind City"}}, {}}});
        w.insert_resource(qnet::HomeBind{});
        // The reagent's template is known from the start, so the first view can name it and later
        // changes come from the count carried, not from a template arriving.
        teach(kReagent, "Silverleaf");
        mods().class_family = kFamily;

        // A skill takes a pair of fields, the line first and its value after it. The "a skill"
        // case raises the second from 50 to 51.
        player.set(skill_field(kSkillSlot), kHerbalism).set(skill_field(kSkillSlot) + 1, 50);
        player.guid(kSummon, kPet);
        show_player();
        spawn_unit(kPet, Fields{}.guid(0, kPet).set(2, 0x9).set(kLevel, 20));
        // The foe exists but is not yet attacked, so its reach of 1.5 matters to no view until a
        // case calls engage().
        foe = spawn_unit(kFoe, Fields{}.guid(0, kFoe).set(2, 0x9).set(kCombatReach, float_bits(1.5f)));

        // Index 0 lists the player's spells and index 1 the pet's. The lists expected in the table
        // follow this order, because they are compared as vectors.
        port.subject_ids[0] = {kPlain, kPerLevel, kSkilled, kWeapon, kBear, kDodgeSpell, kModded,
                               kReagentSpell, kHearth, kMelee, kShot, kRanged};
        port.subject_ids[1] = {kPetSpell};
    }
    // Builds the pet's fields from scratch and applies the change last, so a new level replaces
    // the 20 set before it and the other fields stay as they were.
    void set_pet(uint16_t field, uint32_t value) {
        const auto e = *w.res<qnet::GuidIndex>()->find(kPet);
        auto fields = Fields{}.guid(0, kPet).set(2, 0x9).set(kLevel, 20).set(field, value);
        w.get_mut<qnet::ObjectStore>(e)->fields = fields.build();
    }
};

TEST(SpellTooltipDeps, OneChangedInputRebuildsExactlyTheViewsThatReadIt) {
    struct Case {
        const char* input;
        std::function<void(BookWorld&)> before;  // applied before the first frame
        std::function<void(BookWorld&)> change;
        Ids player;
        Ids pet;
    };
    // The cases come in pairs where possible: an input that a view reads, and a near neighbour
    // that it does not, such as another skill, modifier bit or item. The second kind catches a
    // rebuild that is too broad, and the class family shows the one change that reaches both
    // books.
    const Case cases[] = {
        {"level", nullptr, [](BookWorld& b) { b.set_player(kLevel, 61); }, {kPerLevel}, {}},
        {"a skill", nullptr, [](BookWorld& b) { b.set_player(skill_field(kSkillSlot) + 1, 51); }, {kSkilled}, {}},
        {"an unrelated skill", nullptr,
         [](BookWorld& b) { b.player.set(skill_field(9), 164).set(skill_field(9) + 1, 1), b.show_player(); }, {}, {}},
        {"equipment", nullptr, [](BookWorld& b) { b.carry(inv_field(15), 2489); }, {kWeapon}, {}},
        {"the disarmed flag", nullptr, [](BookWorld& b) { b.set_player(kUnitFlags, 0x200000); }, {kWeapon}, {}},
        {"form", nullptr, [](BookWorld& b) { b.set_player(kBytes2, 5u << 16); }, {kBear}, {}},
        {"a chance", nullptr, [](BookWorld& b) { b.set_player(kDodge, float_bits(6.25f)); }, {kDodgeSpell}, {}},
        {"another chance", nullptr, [](BookWorld& b) { b.set_player(kCrit, float_bits(3.0f)); }, {}, {}},
        {"a modifier of the spell's bit", nullptr, [](BookWorld& b) { b.mods().set(true, 3, 0, 10); }, {kModded}, {}},
        {"a modifier of another bit", nullptr, [](BookWorld& b) { b.mods().set(true, 7, 0, 10); }, {}, {}},
        {"modifiers written unchanged", nullptr, [](BookWorld& b) { b.mods().set(true, 3, 0, 0); }, {}, {}},
        {"a reagent count", nullptr, [](BookWorld& b) { b.carry(pack_field(0), kReagent); }, {kReagentSpell}, {}},
        {"another item picked up", nullptr, [](BookWorld& b) { b.carry(pack_field(0), 2589); }, {}, {}},
        {"hearth bind", nullptr, [](BookWorld& b) { b.w.res_mut<qnet::HomeBind>()->area = kBindArea; }, {kHearth}, {}},
        {"ranged attack time", nullptr, [](BookWorld& b) { b.set_player(kRangedAttackTime, 2800); }, {kShot}, {}},
        {"an attack target", nullptr, [](BookWorld& b) { b.engage(*b.me, kFoe); }, {kMelee}, {}},
        {"the target's reach", [](BookWorld& b) { b.engage(*b.me, kFoe); },
         [](BookWorld& b) { b.w.get_mut<qnet::ObjectStore>(b.foe)->fields =
                                Fields{}.guid(0, kFoe).set(2, 0x9).set(kCombatReach, float_bits(3.0f)).build(); },
         {kMelee}, {}},
        {"the target moving alone", [](BookWorld& b) { b.engage(*b.me, kFoe); },
         [](BookWorld& b) { b.run_forward(b.foe); }, {}, {}},
        {"the melee leeway", [](BookWorld& b) { b.engage(*b.me, kFoe), b.run_forward(b.foe); },
         [](BookWorld& b) { b.run_forward(*b.me); }, {kMelee}, {}},
        {"the class family", nullptr, [](BookWorld& b) { b.mods().class_family = kFamily + 1; },
         {kPlain, kPerLevel, kSkilled, kWeapon, kBear, kDodgeSpell, kModded, kReagentSpell, kHearth, kMelee, kShot,
          kRanged},
         {kPetSpell}},
        {"the pet's level", nullptr, [](BookWorld& b) { b.set_pet(kLevel, 21); }, {}, {kPetSpell}},
        {"the pet dismissed", nullptr, [](BookWorld& b) { b.set_player(kSummon, 0), b.set_player(kSummon + 1, 0); },
         {}, {kPetSpell}},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps one change from showing up in the next.
        BookWorld b;
        if (c.before) c.before(b);
        b.feed();
        ASSERT_EQ(b.port.take_sent(false).size(), 12u) << c.input << ": the first frame builds every subject";
        ASSERT_EQ(b.port.take_sent(true), Ids{kPetSpell}) << c.input;
        // The second feed without a change proves that the first one stored what it saw; otherwise
        // the lists below could hold leftovers of the first build.
        b.feed();
        ASSERT_TRUE(b.port.take_sent(false).empty()) << c.input << ": a quiet frame builds nothing";
        ASSERT_TRUE(b.port.take_sent(true).empty()) << c.input;
        c.change(b);
        b.feed();
        EXPECT_EQ(b.port.take_sent(false), c.player) << c.input;
        EXPECT_EQ(b.port.take_sent(true), c.pet) << c.input;
    }
}

TEST(SpellTooltipDeps, RebuiltViewsShowTheNewInput) {
    BookWorld b;
    b.feed();
    // No Silverleaf is carried yet, so its name is wrapped in the red colour code. Carrying one
    // meets the need of 1, and the rebuilt text below has no colour.
    EXPECT_EQ(b.port.held[0].at(kReagentSpell).reagents, "Reagents: |cffff2020Silverleaf|r");
    b.w.res_mut<qnet::HomeBind>()->area = kBindArea;
    b.carry(pack_field(0), kReagent);
    b.feed();
    EXPECT_EQ(b.port.held[0].at(kHearth).description, "Returns you to Stormwind City.");
    EXPECT_EQ(b.port.held[0].at(kReagentSpell).reagents, "Reagents: Silverleaf");
}

TEST(SpellTooltipDeps, ReagentTemplateArrivingRebuildsItsView) {
    BookWorld b;
    auto s = spell(40);
    s.reagents[0] = {5000, 1};
    b.add_spell(s);
    // Spell 40 joins the book before the first feed, so its view is already held without a reagent
    // line when the template arrives.
    b.port.subject_ids[0].push_back(40);
    b.feed();
    EXPECT_FALSE(b.port.held[0].at(40).reagents) << "an unknown template is left out";
    b.port.take_sent(false);
    b.teach(5000, "Holy Water");
    b.feed();
    EXPECT_EQ(b.port.take_sent(false), Ids{40});
    // Knowing the name does not supply the item: the line appears, in red, as none is carried.
    EXPECT_EQ(b.port.held[0].at(40).reagents, "Reagents: |cffff2020Holy Water|r");
}

TEST(SpellTooltipDeps, ChangesBetweenSnapshots) {
    Seen a;
    // Filling the equipment marks the player as present. A default Seen has none, and the
    // comparison with it below stands for the player appearing.
    a.equipment.emplace();
    Seen b = a;
    EXPECT_TRUE(Changes::between(a, b).none());
    Seen none;
    EXPECT_EQ(Changes::between(none, a).equip, kAllEquipSlots) << "a player appearing changes every slot";
    // Two absent players are equal, so no slot is reported; absence alone is not a change.
    EXPECT_EQ(Changes::between(none, none).equip, 0u);
    b.chances[Chance::Parry] = 0.0f;
    b.skills[5] = {164, 10};
    b.target_present = true;
    const Changes c = Changes::between(a, b);
    // Compares the whole mask, so no other chance may be flagged along with Parry.
    EXPECT_EQ(c.chances, 1u << Chance::Parry) << "a chance appearing changes, even at 0";
    EXPECT_EQ(c.skill_lines, std::vector<uint16_t>{164});
    EXPECT_TRUE(c.range);

    // Item 1 is the same on both sides and is left out. Item 2 differs in its flag alone, with the
    // count still 0, and item 3 is new, so the result is 2 and 3.
    const ReagentMemory stored{{1, {1, true}}, {2, {0, false}}};
    const ReagentMemory now{{1, {1, true}}, {2, {0, true}}, {3, {0, false}}};
    EXPECT_EQ(Changes::with_reagents({}, stored, now).reagents, (std::vector<uint32_t>{2, 3}));
}

TEST(SpellTooltipDeps, LeewayNeedsBothUnitsMovingFast) {
    const RangeFacts running{1.5f, 0x1, 7.0f, 2.5f, spell::range_units::UnitKind::Player};
    RangeFacts walking = running;
    // 2.5 is equal to the fourth member, the speed that must be exceeded, so this unit does not
    // count as fast although its movement flag is set.
    walking.speed = 2.5f;
    RangeFacts undefined = running;
    // A NaN is false in any ordered comparison, so the check has to be written in the sense that
    // lets it through; turning it round would change the result for an undefined speed.
    undefined.speed = std::numeric_limits<float>::quiet_NaN();
    RangeFacts falling = running;
    falling.move_flags = 0x2000;
    RangeFacts backwards = running;
    backwards.move_flags = 0x2;
    EXPECT_TRUE(melee_leeway(running, running));
    EXPECT_TRUE(melee_leeway(falling, undefined)) << "falling counts, an undefined speed counts as fast";
    EXPECT_FALSE(melee_leeway(running, walking));
    EXPECT_FALSE(melee_leeway(backwards, running));
    // Without facts for the second unit there is no leeway, however the first one moves.
    EXPECT_FALSE(melee_leeway(running, std::nullopt));
}

}  // namespace
}  // namespace quarnel_app::ui_tooltip
