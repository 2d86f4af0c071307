// A small spellbook world of tables: four named skill lines (two share the name "Fire", one is
// valid only for class 1), a line without a SkillLine.dbc row, and spells on them: three ranks of
// one spell, the melee attack, an auto-repeating shot, a form, a passive spell and three spells the
// book leaves out.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::ui_spellbook::book_tables {

using quarnel_fixtures::RecordBuilder;
using quarnel_formats::spells::SpellDisplay;

// Frost has a lower id than both Fire lines but a later name, so sorting tabs by id and by name
// gives different orders. Between the two Fire lines the name cannot decide, which leaves the id,
// 8 before 9.
inline constexpr uint32_t kFrost = 6, kArcane = 7, kFire = 8, kFireToo = 9, kRowless = 50;
inline constexpr uint32_t kFrostIcon = 1;
// The bolt ids run in the order rank 9, 10, 1. Sorting by id would give 9, 10, 1 and sorting by
// rank text 1, 10, 9; only the rank number gives 1, 9, 10.
inline constexpr uint32_t kBoltR9 = 100, kBoltR10 = 101, kBoltR1 = 102, kFrostNova = 103, kFireball = 200, kScorch = 300,
                          kMystery = 400, kAttack = 500, kShoot = 501, kTrade = 600, kHidden = 601, kCraft = 602,
                          kBear = 700, kArcaneMind = 701;
inline constexpr uint8_t kBearForm = 5;
// Race and class ids count from 1, and 0 means no player. kHuman and kWarrior share a value but
// belong to different fields of the owner.
inline constexpr uint8_t kHuman = 1, kMage = 8, kWarrior = 1;

inline quarnel_formats::skill_lines::SkillLineCatalog skill_lines() {
    RecordBuilder lines(22);
    // Only the id, name and icon columns are set. The icon sits at index 21, the last of the row's
    // 22 fields.
    const auto line = [&](uint32_t id, std::string_view name, uint32_t icon) {
        lines.row({{0, RecordBuilder::u(id)}, {3, lines.s(name)}, {21, RecordBuilder::u(icon)}});
    };
    line(kFrost, "Frost", kFrostIcon);
    line(kArcane, "Arcane", 0);
    line(kFire, "Fire", 0);
    line(kFireToo, "Fire", 0);
    RecordBuilder abilities(15);
    uint32_t row = 1;
    // Each row has its own running id, then the line and the spell. Attack, Shoot and Bear Form
    // get no row, which is what sends them to the General tab.
    const auto ability = [&](uint32_t on_line, uint32_t spell) {
        abilities.row({{0, RecordBuilder::u(row++)}, {1, RecordBuilder::u(on_line)}, {2, RecordBuilder::u(spell)}});
    };
    for (const uint32_t spell : {kBoltR9, kBoltR10, kBoltR1, kFrostNova}) ability(kFrost, spell);
    ability(kFire, kFireball);
    ability(kFireToo, kScorch);
    // This line id has no row in the lines table, so its tab has neither a name nor an icon to
    // take from there.
    ability(kRowless, kMystery);
    ability(kArcane, kArcaneMind);
    // Every line for every race and class, but Arcane for class 1 only.
    RecordBuilder rules(8);
    // The ability lambda holds this counter by reference, so it may restart only after the last
    // ability row is written.
    row = 1;
    for (const uint32_t on_line : {kFrost, kFire, kFireToo, kRowless})
        rules.row({{0, RecordBuilder::u(row++)}, {1, RecordBuilder::u(on_line)}});
    // Class n takes bit n - 1 here, so class 1 is 1 << 0 = 1, and a mage would need 1 << 7. The
    // who query's masks use 1 << id instead, so the two must not be mixed.
    rules.row({{0, RecordBuilder::u(row++)}, {1, RecordBuilder::u(kArcane)}, {3, RecordBuilder::u(1u << (kWarrior - 1))}});
    // The table is passed by address below, so it needs a name and must live until that call
    // returns.
    const auto race_class = rules.build();
    return quarnel_formats::skill_lines::SkillLineCatalog::from_tables(
        lines.build(), abilities.build(), &race_class, nullptr, {{kFrostIcon, "Interface\\Icons\\Spell_Frost"}});
}

inline ui_action::Spells spells() {
    quarnel_formats::spells::Displays d;
    // An empty edit is the default and is tested before use, because calling an empty
    // std::function throws. The edit runs after the defaults are set, so it can replace them, as
    // Attack does with its effect kind.
    const auto add = [&](uint32_t id, std::string name, const std::function<void(SpellDisplay&)>& edit = {}) {
        SpellDisplay s;
        s.id = id;
        s.name = std::move(name);
        // The icon path is built from s.name because the parameter was moved from on the line
        // before.
        s.icon = "Interface\\Icons\\" + s.name;
        s.effect_kinds[0] = 2;
        if (edit) edit(s);
        d.insert(id, std::move(s));
    };
    add(kBoltR9, "Frostbolt", [](SpellDisplay& s) { s.rank = "Rank 9"; });
    add(kBoltR10, "Frostbolt", [](SpellDisplay& s) { s.rank = "Rank 10"; });
    add(kBoltR1, "Frostbolt", [](SpellDisplay& s) { s.rank = "Rank 1"; });
    add(kFrostNova, "Frost Nova");
    add(kFireball, "Fireball");
    add(kScorch, "Scorch");
    add(kMystery, "Mystery");
    add(kAttack, "Attack", [](SpellDisplay& s) { s.effect_kinds[0] = 78; });
    add(kShoot, "Shoot", [](SpellDisplay& s) {
        s.attributes = 0x2;
        s.attributes_ex2 = 0x20;
    });
    // This spell and the next two each carry one mark that keeps a spell out of the book:
    // attribute 0x20, attribute 0x80, and a raw_f3 that is not zero. Every mark stands alone, so
    // each rule is tested by itself.
    add(kTrade, "Smelting", [](SpellDisplay& s) { s.attributes = 0x20; });
    add(kHidden, "Hidden", [](SpellDisplay& s) { s.attributes = 0x80; });
    add(kCraft, "Crafted", [](SpellDisplay& s) { s.raw_f3 = 1; });
    add(kBear, "Bear Form", [](SpellDisplay& s) { s.shapeshift_form = kBearForm; });
    // Attribute 0x40 makes the spell passive. It stays in the book, and its slot is marked.
    add(kArcaneMind, "Arcane Mind", [](SpellDisplay& s) { s.attributes = 0x40; });
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

}  // namespace quarnel_app::ui_spellbook::book_tables
