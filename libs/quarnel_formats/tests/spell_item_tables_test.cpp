// Every catalog of the spell, skill, talent and item tables, loaded at start-up from one chain that
// holds each table with the field count of the served game's files.
#include <gtest/gtest.h>

#include "quarnel_formats/auction_house.hpp"
#include "quarnel_formats/bank_bag_slot_prices.hpp"
#include "quarnel_formats/durability.hpp"
#include "quarnel_formats/item_random_properties.hpp"
#include "quarnel_formats/item_sounds.hpp"
#include "quarnel_formats/item_visuals.hpp"
#include "quarnel_formats/itembagfamily.hpp"
#include "quarnel_formats/itemclass.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/itemsets.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/lock.hpp"
#include "quarnel_formats/lock_type.hpp"
#include "quarnel_formats/material.hpp"
#include "quarnel_formats/packages.hpp"
#include "quarnel_formats/page_text_material.hpp"
#include "quarnel_formats/sheathe.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spell_focus.hpp"
#include "quarnel_formats/spell_mechanic.hpp"
#include "quarnel_formats/spell_visual.hpp"
#include "quarnel_formats/spells/cast_times.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/spells/duration.hpp"
#include "quarnel_formats/spells/forms.hpp"
#include "quarnel_formats/spells/radius.hpp"
#include "quarnel_formats/spells/ranges.hpp"
#include "quarnel_formats/stable_slot_prices.hpp"
#include "quarnel_formats/stationery.hpp"
#include "quarnel_formats/talents.hpp"
#include "quarnel_formats/weapon_impact.hpp"
#include "quarnel_formats/weapon_swing.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_formats {
namespace {

// Guards against a catalog whose schema disagrees with the field count listed for its table.
// Nearly every loader is judged just by whether it succeeds, so contents belong in the tests of
// the single catalogs. A new catalog needs two additions here: its tables with their field counts
// in the list, and an ok() call for its loader. A table that a loader treats as optional, such as
// SkillRaceClassInfo.dbc, would not be missed by this test if it were dropped from the list.
TEST(SpellItemTables, EveryCatalogLoadsFromOneChain) {
    // (file, field count of the served game's table); each holds one row with id 1.
    const std::pair<const char*, uint32_t> tables[] = {
        {"SpellIcon.dbc", 2},          {"SpellDispelType.dbc", 12}, {"SpellCategory.dbc", 2},
        {"Spell.dbc", 173},            {"SpellCastTimes.dbc", 4},   {"SpellRadius.dbc", 4},
        {"SpellShapeshiftForm.dbc", 14}, {"SpellMechanic.dbc", 10}, {"SpellDuration.dbc", 4},
        {"SpellRange.dbc", 22},        {"SpellFocusObject.dbc", 11}, {"SkillLine.dbc", 22},
        {"SkillLineAbility.dbc", 15},  {"SkillRaceClassInfo.dbc", 8}, {"SkillLineCategory.dbc", 11},
        {"TalentTab.dbc", 15},         {"Talent.dbc", 21},          {"SpellVisual.dbc", 16},
        {"SpellVisualKit.dbc", 35},    {"SpellVisualEffectName.dbc", 5}, {"SpellChainEffects.dbc", 8},
        {"ItemDisplayInfo.dbc", 23},   {"ItemSubClass.dbc", 28},    {"ItemSubClassMask.dbc", 11},
        {"ItemBagFamily.dbc", 10},     {"ItemSet.dbc", 45},         {"ItemRandomProperties.dbc", 16},
        {"DurabilityCosts.dbc", 30},   {"DurabilityQuality.dbc", 2}, {"StableSlotPrices.dbc", 2},
        {"BankBagSlotPrices.dbc", 2},  {"WeaponImpactSounds.dbc", 23}, {"SheatheSoundLookups.dbc", 7},
        {"Stationery.dbc", 4},         {"Package.dbc", 12},         {"PageTextMaterial.dbc", 2},
        {"Lock.dbc", 33},              {"LockType.dbc", 29},        {"ItemVisualEffects.dbc", 2},
        {"ItemVisuals.dbc", 6},        {"SpellItemEnchantment.dbc", 24}, {"ItemGroupSounds.dbc", 5},
        {"WeaponSwingSounds2.dbc", 4}, {"Material.dbc", 3},         {"ItemClass.dbc", 12},
        {"AuctionHouse.dbc", 13},
    };
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (const auto& [name, fields] : tables) {
        // The writer is given the count from the list, so that number is what the loaders compare
        // with their schemas. A two-field schema against a three-field file, for instance, fails
        // with a field-count error.
        quarnel_fixtures::DbcWriter w(fields);
        // Nothing but the id is given, whatever the width of the table, so the loaders must accept
        // a row whose other columns carry no chosen values.
        w.row({1u});
        files.emplace_back(quarnel_fixtures::dbc_path(name), w.bytes());
    }
    // The byte vectors are moved in, so files must not be read after this. The chain used below
    // comes from memory, a local that lives until the end of the test.
    quarnel_fixtures::MemoryChain memory(std::move(files));
    const auto& chain = memory.chain();
    // A generic lambda, because each loader returns its own result type. It uses EXPECT and not
    // ASSERT, so one failing table does not hide the ones after it. The streamed text is evaluated
    // only when the expectation fails, and the label tells which loader it was, as the failure is
    // reported at this one place for all of them.
    auto ok = [](const auto& result, const char* what) {
        EXPECT_TRUE(result.has_value()) << what << ": " << (result ? std::string() : result.error().to_string());
    };
    ok(spells::load_spell_catalog(chain), "spells");
    ok(spells::cast_times::load_spell_cast_times(chain), "cast times");
    ok(spells::radius::load_spell_radii(chain), "radii");
    ok(spells::forms::load_shapeshift_forms(chain), "forms");
    ok(spell_mechanic::load_spell_mechanic_catalog(chain), "mechanics");
    ok(spells::duration::load_spell_durations(chain), "durations");
    ok(spells::ranges::load_spell_ranges(chain), "ranges");
    ok(spell_focus::load_spell_focus_catalog(chain), "focus objects");
    // Draws on five tables: icons, lines and abilities are required, while the race and class
    // rules and the categories may be absent.
    ok(skill_lines::load_skill_line_catalog(chain), "skill lines");
    ok(talents::load_talent_catalog(chain), "talents");
    // Needs four tables of the list: visuals, kits, effect names and chain effects.
    ok(spell_visual::load_spell_visual_catalog(chain), "spell visuals");
    ok(items::load_item_display_catalog(chain), "item displays");
    ok(itemsubclass::load_item_sub_classes(chain), "item subclasses");
    ok(itembagfamily::load_item_bag_families(chain), "bag families");
    ok(itemsets::load_item_sets(chain), "item sets");
    ok(item_random_properties::load_random_property_catalog(chain), "random properties");
    ok(durability::load_durability_tables(chain), "durability");
    // This loader and the next read different tables of the same two-column shape, so both are
    // called.
    ok(stable_slot_prices::load_stable_slot_prices(chain), "stable slots");
    ok(bank_bag_slot_prices::load_bank_bag_slot_prices(chain), "bank bag slots");
    ok(weapon_impact::load_weapon_impact_catalog(chain), "weapon impacts");
    ok(sheathe::load_sheathe_sound_catalog(chain), "sheathe sounds");
    ok(stationery::load_stationery_catalog(chain), "stationery");
    ok(packages::load_packages(chain), "packages");
    ok(page_text_material::load_page_text_material_catalog(chain), "page text materials");
    ok(lock::load_lock_catalog(chain), "locks");
    ok(lock_type::load_lock_type_catalog(chain), "lock types");
    // Visuals and enchantments are two catalogs of one namespace with a loader each, so each gets
    // its own label.
    ok(item_visuals::load_item_visual_catalog(chain), "item visuals");
    ok(item_visuals::load_enchant_catalog(chain), "enchantments");
    ok(item_sounds::load_item_group_sounds(chain), "item sounds");
    ok(weapon_swing::load_weapon_swing_catalog(chain), "weapon swings");
    ok(material::load_material_catalog(chain), "materials");
    ok(itemclass::load_item_classes(chain), "item classes");
    ok(auction_house::load_auction_houses(chain), "auction houses");
    // The catalog is loaded again because ok() keeps no result. The local may share its name with
    // the namespace: a name in front of :: is looked up among namespaces and types, so the
    // variable does not get in the way.
    auto spells = spells::load_spell_catalog(chain);
    ASSERT_TRUE(spells);
    // A successful load could still hold nothing, so this also checks that the row with id 1
    // arrived.
    EXPECT_NE(spells->get(1), nullptr);
}

}  // namespace
}  // namespace quarnel_formats
