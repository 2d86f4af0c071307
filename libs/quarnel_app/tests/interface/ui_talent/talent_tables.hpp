// A small talent world written as the game's own tables: TalentTab.dbc with two mage trees a human
// mage sees, a warrior tree and a mage tree only goblins see; Talent.dbc with a two-rank and a
// five-rank talent, one that needs the third rank of another, one that needs a spell, an exceptional
// one whose prerequisite stands in another tree, and two fire talents with a prerequisite of one
// point and of five. The spell table names every rank spell but the exceptional talent's.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_formats/talents.hpp"
#include "quarnel_ui/strings.hpp"
#include "tests/fixtures/memory_chain.hpp"
#include "tests/fixtures/table_rows.hpp"

namespace quarnel_app::ui_talent::talent_tables {

using quarnel_fixtures::DbcWriter;
using quarnel_fixtures::sparse_row;

inline constexpr uint32_t kHuman = 1, kGoblin = 9, kWarrior = 1, kMage = 8;
inline constexpr uint32_t kArcaneTab = 41, kFireTab = 61, kArmsTab = 161, kGoblinTab = 42;
// Talent ids.
inline constexpr uint32_t kSubtlety = 1, kFocus = 2, kMissiles = 3, kMind = 4, kPresence = 5, kFireball = 10,
                          kPyroblast = 11, kBlastWave = 12;
// The spell the Arcane Mind talent needs.
inline constexpr uint32_t kArcaneMissiles = 5000;

struct TalentRow {
    uint32_t id, tab, tier, column;
    std::vector<uint32_t> ranks;
    uint32_t prereq = 0, prereq_rank = 0, required_spell = 0;
    bool exceptional = false;
    std::string name;
};

inline const std::vector<TalentRow>& talent_rows() {
    static const std::vector<TalentRow> rows = {
        {kSubtlety, kArcaneTab, 0, 0, {1001, 1002}, 0, 0, 0, false, "Arcane Subtlety"},
        {kFocus, kArcaneTab, 0, 1, {1011, 1012, 1013, 1014, 1015}, 0, 0, 0, false, "Arcane Focus"},
        {kMissiles, kArcaneTab, 1, 0, {1021, 1022, 1023, 1024, 1025}, kFocus, 2, 0, false, "Improved Missiles"},
        {kMind, kArcaneTab, 2, 1, {1031, 1032, 1033, 1034, 1035}, 0, 0, kArcaneMissiles, false, "Arcane Mind"},
        {kPresence, kArcaneTab, 2, 2, {1041}, kFireball, 0, 0, true, "Presence"},
        {kFireball, kFireTab, 0, 1, {2001, 2002, 2003, 2004, 2005}, 0, 0, 0, false, "Improved Fireball"},
        {kPyroblast, kFireTab, 2, 1, {2011}, kFireball, 4, 0, true, "Pyroblast"},
        {kBlastWave, kFireTab, 1, 1, {2021, 2022}, kFireball, 0, 0, false, "Blast Wave"},
        {20, kArmsTab, 0, 0, {3001}, 0, 0, 0, false, "Deflection"},
    };
    return rows;
}

inline std::vector<uint8_t> talent_tab_table() {
    DbcWriter tabs(15);
    const auto tab = [&](uint32_t id, std::string_view name, uint32_t races, uint32_t classes, std::string_view art) {
        tabs.row(sparse_row(15, {{0, id}, {1, name}, {11, races}, {12, classes}, {14, art}}));
    };
    tab(kArcaneTab, "Arcane", 0xFFFFFFFFu, 1u << (kMage - 1), "MageArcane");
    tab(kArmsTab, "Arms", 0xFFFFFFFFu, 1u << (kWarrior - 1), "WarriorArms");
    tab(kGoblinTab, "Goblin Arcane", 1u << (kGoblin - 1), 1u << (kMage - 1), "");
    tab(kFireTab, "Fire", 0xFFFFFFFFu, 1u << (kMage - 1), "MageFire");
    return tabs.bytes();
}

inline std::vector<uint8_t> talent_table() {
    DbcWriter talents(21);
    for (const TalentRow& t : talent_rows()) {
        std::vector<std::pair<size_t, quarnel_fixtures::DbcCell>> cells = {
            {0, t.id}, {1, t.tab}, {2, t.tier}, {3, t.column}, {13, t.prereq}, {16, t.prereq_rank},
            {19, t.exceptional ? 1u : 0u}, {20, t.required_spell}};
        for (size_t k = 0; k < t.ranks.size(); ++k) cells.emplace_back(4 + k, t.ranks[k]);
        talents.row(sparse_row(21, std::move(cells)));
    }
    return talents.bytes();
}

inline std::vector<quarnel_fixtures::NamedBytes> talent_files() {
    std::vector<quarnel_fixtures::NamedBytes> files;
    files.emplace_back(quarnel_fixtures::dbc_path("TalentTab.dbc"), talent_tab_table());
    files.emplace_back(quarnel_fixtures::dbc_path("Talent.dbc"), talent_table());
    return files;
}

// The catalog as the loader reads it from the two tables.
inline quarnel_formats::talents::TalentCatalog catalog() {
    quarnel_fixtures::MemoryChain chain(talent_files());
    auto loaded = quarnel_formats::talents::load_talent_catalog(chain.chain());
    return loaded ? std::move(*loaded) : quarnel_formats::talents::TalentCatalog{};
}

inline std::string icon_of(uint32_t spell) { return "Interface\\Icons\\Talent_" + std::to_string(spell); }

// Every rank spell of every talent, named after its talent, each with its own icon; Presence's spell
// is left out. With `missiles`, the spell Arcane Mind needs is in the table too.
inline ui_action::Spells spells(bool missiles = true) {
    quarnel_formats::spells::Displays d;
    const auto add = [&](uint32_t id, const std::string& name) {
        quarnel_formats::spells::SpellDisplay s;
        s.id = id;
        s.name = name;
        s.icon = icon_of(id);
        d.insert(id, std::move(s));
    };
    for (const TalentRow& t : talent_rows())
        if (t.id != kPresence)
            for (const uint32_t rank : t.ranks) add(rank, t.name);
    if (missiles) add(kArcaneMissiles, "Arcane Missiles");
    return ui_action::Spells{quarnel_formats::spells::SpellCatalog::from_displays(std::move(d)), {}};
}

// The interface strings the tooltip lines are made of, as Lua assignments and as a lookup.
inline const std::map<std::string, std::string, std::less<>>& global_strings() {
    static const std::map<std::string, std::string, std::less<>> strings = {
        {"TOOLTIP_TALENT_TIER_POINTS", "Requires %d points in %s Talents"},
        {"ITEM_REQ_SKILL", "Requires %s"},
        {"TOOLTIP_TALENT_PREREQ", "Requires %d point in %s"},
        {"TOOLTIP_TALENT_PREREQ_P1", "Requires %d points in %s"},
    };
    return strings;
}

inline quarnel_ui::strings::Lookup lookup_without(std::vector<std::string_view> missing = {}) {
    return [missing](std::string_view key) -> std::optional<std::string> {
        for (const std::string_view m : missing)
            if (m == key) return std::nullopt;
        const auto it = global_strings().find(key);
        return it == global_strings().end() ? std::nullopt : std::optional(it->second);
    };
}

}  // namespace quarnel_app::ui_talent::talent_tables
