// A small trainer world of tables: three skill lines (one without a row), two ranks of a bolt, a
// potion recipe that makes an item, a pet spell with its higher rank, and the trainer spells that
// teach them (one also raises Alchemy to step 3).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "quarnel_app/interface/ui_trainer/law.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/record_builder.hpp"

namespace quarnel_app::ui_trainer::trainer_tables {

using quarnel_fixtures::RecordBuilder;
using quarnel_formats::spells::LearnEffect;
using quarnel_formats::spells::SpellDisplay;

// Skill lines: Frost (named), Alchemy (named), and line 50 without a row.
constexpr uint32_t kFrost = 6, kAlchemy = 171, kRowless = 50;
// Taught spells: two ranks of a bolt, a spell on the rowless line, a potion recipe and a pet spell
// with its higher rank.
constexpr uint32_t kBoltR1 = 100, kBoltR2 = 101, kMystery = 102, kPotion = 300, kBite = 400, kBiteR2 = 401;
// What the trainers list: spells that teach the above.
constexpr uint32_t kTeachBoltR1 = 1001, kTeachBoltR2 = 1002, kTeachMystery = 1003, kTeachStep = 1004,
                   kTeachBite = 1005, kTeachPotion = 1006, kPlain = 1007, kTeachBiteR2 = 1008, kUnlisted = 9999;
constexpr uint32_t kPotionItem = 7000, kPotionDisplay = 77;

inline quarnel_formats::skill_lines::SkillLineCatalog lines() {
    RecordBuilder l(22);
    l.row({{0, RecordBuilder::u(kFrost)}, {3, l.s("Frost")}});
    l.row({{0, RecordBuilder::u(kAlchemy)}, {3, l.s("Alchemy")}});
    RecordBuilder a(15);
    uint32_t row = 1;
    const auto ability = [&](uint32_t line, uint32_t spell, uint32_t successor) {
        a.row({{0, RecordBuilder::u(row++)}, {1, RecordBuilder::u(line)}, {2, RecordBuilder::u(spell)},
               {8, RecordBuilder::u(successor)}});
    };
    ability(kFrost, kBoltR1, kBoltR2);
    ability(kFrost, kBoltR2, 0);
    ability(kRowless, kMystery, 0);
    ability(kAlchemy, kPotion, 0);
    ability(kFrost, kBite, kBiteR2);
    return quarnel_formats::skill_lines::SkillLineCatalog::from_tables(l.build(), a.build(), nullptr, nullptr, {});
}

inline quarnel_formats::spells::SpellCatalog spells() {
    quarnel_formats::spells::Displays d;
    quarnel_formats::spells::LearnEffects learn;
    const auto add = [&](uint32_t id, std::string name, std::vector<uint32_t> kinds, std::vector<uint32_t> triggers = {},
                         std::vector<LearnEffect> effects = {}) {
        SpellDisplay s;
        s.id = id;
        s.name = name;
        s.icon = "Interface\\Icons\\" + name;
        for (size_t i = 0; i < kinds.size(); ++i) s.effect_kinds[i] = kinds[i];
        for (size_t i = 0; i < triggers.size(); ++i) s.effect_trigger_spells[i] = triggers[i];
        d.insert(id, std::move(s));
        if (!effects.empty()) learn.insert(id, std::move(effects));
    };
    add(kBoltR1, "Bolt", {2});
    add(kBoltR2, "Bolt", {2});
    add(kMystery, "Mystery", {2});
    add(kBite, "Bite", {2});
    add(kBiteR2, "Bite", {2});
    add(kTeachBoltR1, "TeachBolt", {36}, {kBoltR1}, {{LearnEffect::Kind::Spell, kBoltR1, 0}});
    add(kTeachBoltR2, "TeachBolt2", {36}, {kBoltR2}, {{LearnEffect::Kind::Spell, kBoltR2, 0}});
    add(kTeachMystery, "TeachMystery", {36}, {kMystery}, {{LearnEffect::Kind::Spell, kMystery, 0}});
    // Raises Alchemy to step 3 and teaches the recipe.
    add(kTeachStep, "Journeyman", {44, 36}, {0, kPotion},
        {{LearnEffect::Kind::Skill, kAlchemy, 3}, {LearnEffect::Kind::Spell, kPotion, 0}});
    add(kTeachBite, "TeachBite", {57}, {kBite}, {{LearnEffect::Kind::PetSpell, kBite, 0}});
    add(kTeachBiteR2, "TeachBite2", {57}, {kBiteR2}, {{LearnEffect::Kind::PetSpell, kBiteR2, 0}});
    add(kTeachPotion, "TeachPotion", {36}, {kPotion}, {{LearnEffect::Kind::Spell, kPotion, 0}});
    add(kPlain, "Plain", {2});
    SpellDisplay potion;
    potion.id = kPotion;
    potion.name = "Potion";
    potion.attributes = law::kAttrTradeSpell;
    potion.effect_kinds[0] = law::kEffectCreateItem;
    potion.effect_item_types = {kPotionItem, 0, 0};
    d.insert(kPotion, std::move(potion));
    return quarnel_formats::spells::SpellCatalog::from_displays_and_effects(std::move(d), std::move(learn));
}

inline quarnel_formats::items::ItemDisplayCatalog item_displays() {
    quarnel_fixtures::DbcWriter w(23);
    std::vector<quarnel_fixtures::DbcCell> r(23, quarnel_fixtures::DbcCell(0u));
    r[0] = kPotionDisplay;
    for (size_t c : {1u, 2u, 3u, 4u}) r[c] = std::string();
    r[5] = std::string("INV_Potion_51");
    for (size_t c = 14; c <= 21; ++c) r[c] = std::string();
    w.row(r);
    quarnel_fixtures::MemoryChain chain({{"DBFilesClient\\ItemDisplayInfo.dbc", w.bytes()}});
    return quarnel_formats::items::load_item_display_catalog(chain.chain()).value();
}

}  // namespace quarnel_app::ui_trainer::trainer_tables
