// The tables the item views read, small and in memory, shared by the template view and the item
// feed tests: a few spells (one whose text grows with the sword skill, one that names the bind
// location, one without tokens, one without a description), the sword skill line, item classes and
// sub-classes, a faction, an item icon and one item set; and the player's skill slot fields.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/template_view.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/itemclass.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/itemsets.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "tests/fixtures/installation/spell_tables.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_items::item_view_tables {

using quarnel_fixtures::dbc_path;
using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::loc;
using quarnel_fixtures::sparse_row;

inline constexpr uint32_t kSwordSkill = 43;
inline constexpr uint32_t kStormwind = 72;
inline constexpr uint32_t kSwordIcon = 9001;
// "Restores $s1 health.": an ability of the sword line, 100 at level 0 and one more per level of
// the sword skill (skill / 5); its family (4, bit 0) is the one the modifiers of `heal_bonus` touch.
inline constexpr uint32_t kHealSpell = 2001;
inline constexpr uint32_t kHomeSpell = 2002;    // "Returns you to $z."
inline constexpr uint32_t kPlainSpell = 2003;   // "Increases your stamina." — no tokens
inline constexpr uint32_t kSilentSpell = 2004;  // no description
inline constexpr uint32_t kHealFamily = 4;
inline constexpr uint32_t kTideSet = 7;            // two members, a plain and a healing bonus
inline constexpr uint32_t kPlainSet = 8;           // one member, a plain bonus
inline constexpr uint32_t kTideHelm = 3001, kTideBoots = 3002, kPlainRing = 3003;

inline ui_action::Spells spells() {
    const auto spell = [](uint32_t id, std::string name, std::optional<std::string> description) {
        quarnel_formats::spells::SpellDisplay s;
        s.id = id;
        s.name = std::move(name);
        s.description = std::move(description);
        return s;
    };
    quarnel_formats::spells::SpellDisplay heal = spell(kHealSpell, "Healing Draught", "Restores $s1 health.");
    heal.effect_base_points[0] = 99;
    heal.effect_base_dice[0] = 1;
    heal.effect_die_sides[0] = 1;
    heal.effect_points_per_level[0] = 1.0f;
    heal.family = kHealFamily;
    heal.family_flags = 0x1;
    quarnel_formats::spells::Displays displays;
    displays.insert(kHealSpell, std::move(heal));
    displays.insert(kHomeSpell, spell(kHomeSpell, "Hearthstone", "Returns you to $z."));
    displays.insert(kPlainSpell, spell(kPlainSpell, "Stamina", "Increases your stamina."));
    displays.insert(kSilentSpell, spell(kSilentSpell, "Silent", std::nullopt));
    ui_action::Spells out;
    out.catalog = quarnel_formats::spells::SpellCatalog::from_displays(std::move(displays));
    return out;
}

// The player's modifiers with `bonus` added to every effect of the healing family's bit 0.
inline spell::mods::SpellModifiers heal_bonus(int32_t bonus) {
    spell::mods::SpellModifiers mods;
    mods.class_family = kHealFamily;
    mods.set(true, 0, 8, bonus);
    return mods;
}

// Swords, with the healing spell as its one ability.
inline quarnel_formats::skill_lines::SkillLineCatalog skill_lines() {
    DbcWriter lines(22);
    lines.row({kSwordSkill, 6u, 0u, loc("Swords"), loc("Fighting with blades."), 0u});
    DbcWriter abilities(15);
    abilities.row(sparse_row(15, {{0, 1u}, {1, kSwordSkill}, {2, kHealSpell}}));
    std::vector<quarnel_fixtures::NamedBytes> files;
    for (auto& f : quarnel_fixtures::installation::spell_tables()) files.emplace_back(std::move(f));
    files.emplace_back(dbc_path("SkillLine.dbc"), lines.bytes());
    files.emplace_back(dbc_path("SkillLineAbility.dbc"), abilities.bytes());
    quarnel_fixtures::MemoryChain chain(std::move(files));
    auto catalog = quarnel_formats::skill_lines::load_skill_line_catalog(chain.chain());
    EXPECT_TRUE(catalog.has_value()) << (catalog ? "" : catalog.error().to_string());
    return catalog ? std::move(*catalog) : quarnel_formats::skill_lines::SkillLineCatalog{};
}

inline quarnel_formats::itemclass::ItemClassCatalog item_classes() {
    DbcWriter w(12);
    w.row(sparse_row(12, {{0, 0u}, {3, "Consumable"}}));
    w.row(sparse_row(12, {{0, 2u}, {3, "Weapon"}}));
    w.row(sparse_row(12, {{0, 4u}, {3, "Armor"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemClass.dbc"), w.bytes()}});
    return *quarnel_formats::itemclass::load_item_classes(chain.chain());
}

// Swords (2, 7) with their two-handed kin (8) as the other proficiency; plate (4, 4); miscellaneous
// armour (4, 0), whose name tooltips leave out.
inline quarnel_formats::itemsubclass::ItemSubClassCatalog item_sub_classes() {
    DbcWriter subs(28);
    subs.row(sparse_row(28, {{0, 2u}, {1, 7u}, {2, 8}, {3, -1}, {10, "Sword"}, {19, "One-Handed Swords"}}));
    subs.row(sparse_row(28, {{0, 4u}, {1, 4u}, {2, -1}, {3, -1}, {10, "Plate"}}));
    subs.row(sparse_row(28, {{0, 4u}, {1, 0u}, {2, -1}, {3, -1}, {5, 1u}, {10, "Miscellaneous"}}));
    DbcWriter masks(11);
    masks.row(sparse_row(11, {{0, 2u}, {1, 0x80u}, {2, "Swords"}}));
    quarnel_fixtures::MemoryChain chain(
        {{dbc_path("ItemSubClass.dbc"), subs.bytes()}, {dbc_path("ItemSubClassMask.dbc"), masks.bytes()}});
    return *quarnel_formats::itemsubclass::load_item_sub_classes(chain.chain());
}

inline quarnel_formats::factions::FactionCatalog factions() {
    quarnel_formats::factions::FactionCatalog c;
    c.faction_names[kStormwind] = "Stormwind";
    return c;
}

inline quarnel_formats::items::ItemDisplayCatalog item_displays() {
    DbcWriter w(23);
    w.row(sparse_row(23, {{0, kSwordIcon}, {5, "INV_Sword_04"}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemDisplayInfo.dbc"), w.bytes()}});
    return *quarnel_formats::items::load_item_display_catalog(chain.chain());
}

// ItemSet.dbc: 0 id, 1 name, 10.. items, 27.. bonus spells, 35.. their thresholds, 43 skill, 44 rank.
inline quarnel_formats::itemsets::ItemSetCatalog item_sets() {
    DbcWriter w(45);
    w.row(sparse_row(45, {{0, kTideSet}, {1, "Tidecaller's Regalia"}, {10, kTideHelm}, {11, kTideBoots},
                          {27, kPlainSpell}, {28, kHealSpell}, {29, kSilentSpell}, {35, 2u}, {36, 2u}, {37, 2u},
                          {43, kSwordSkill}, {44, 75u}}));
    w.row(sparse_row(45, {{0, kPlainSet}, {1, "Plain Band"}, {10, kPlainRing}, {27, kPlainSpell}, {35, 1u}}));
    quarnel_fixtures::MemoryChain chain({{dbc_path("ItemSet.dbc"), w.bytes()}});
    return *quarnel_formats::itemsets::load_item_sets(chain.chain());
}

// The player's first skill slot: the line, its current value and its bonus field's two halves.
inline std::vector<std::pair<uint16_t, uint32_t>> skill_slot(uint32_t line, uint16_t current, int16_t low_bonus,
                                                             uint16_t high_bonus) {
    return {{718, line}, {719, uint32_t(current) | (300u << 16)}, {720, uint32_t(uint16_t(low_bonus)) | uint32_t(high_bonus) << 16}};
}

// Every table in one place, with the catalogs view over it.
struct ViewTables {
    ui_action::Spells spell_table = spells();
    quarnel_formats::skill_lines::SkillLineCatalog lines = skill_lines();
    quarnel_formats::itemclass::ItemClassCatalog classes = item_classes();
    quarnel_formats::itemsubclass::ItemSubClassCatalog subclasses = item_sub_classes();
    quarnel_formats::factions::FactionCatalog faction_table = factions();
    quarnel_formats::items::ItemDisplayCatalog displays = item_displays();
    quarnel_formats::itemsets::ItemSetCatalog sets = item_sets();

    [[nodiscard]] feed::TemplateCatalogs catalogs() const {
        return {&classes, &subclasses, &lines, &faction_table, &displays};
    }
};

}  // namespace quarnel_app::ui_items::item_view_tables
