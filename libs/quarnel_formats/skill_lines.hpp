// The skill tables: skill lines (SkillLine.dbc), which spell belongs to which line and which rank
// follows it (SkillLineAbility.dbc), the character sheet's categories (SkillLineCategory.dbc) and
// the per-race and per-class rules of each line (SkillRaceClassInfo.dbc).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::skill_lines {

struct SkillLineInfo {
    std::string name;
    std::string description;
    std::optional<std::string> icon;
    uint32_t category = 0;
    bool operator==(const SkillLineInfo&) const = default;
};

struct SlaInfo {
    uint32_t line = 0;
    uint32_t rank_required = 0;
    uint32_t successor = 0;  // 0 for none
    uint32_t trivial_low = 0;
    uint32_t trivial_high = 0;
    bool operator==(const SlaInfo&) const = default;
};

struct SrciRow {
    uint32_t race_mask = 0;  // 0: every race
    uint32_t class_mask = 0; // 0: every class
    uint32_t flags = 0;
    uint32_t min_level = 0;
    uint32_t skill_cost_index = 0;
    bool operator==(const SrciRow&) const = default;
};

struct SkillCategory {
    std::string name;
    uint32_t sort_order = 0;
    bool operator==(const SkillCategory&) const = default;
};

struct RaceClass {
    uint32_t flags = 0;
    uint32_t min_level = 0;
    uint32_t skill_cost_index = 0;
    bool operator==(const RaceClass&) const = default;
};

using KnownSpells = std::set<uint32_t>;

class SkillLineCatalog {
public:
    // The tables as parsed; the two optional ones may be absent.
    static SkillLineCatalog from_tables(const table::RecordSet& lines, const table::RecordSet& abilities,
                                        const table::RecordSet* race_class, const table::RecordSet* categories,
                                        const std::unordered_map<uint32_t, std::string>& icons);

    [[nodiscard]] const SkillLineInfo* line(uint32_t id) const { return lines_.get(id); }
    [[nodiscard]] const SlaInfo* ability(uint32_t spell) const { return abilities_.get(spell); }
    [[nodiscard]] const SkillCategory* category(uint32_t id) const { return categories_.get(id); }
    [[nodiscard]] std::optional<uint32_t> spell_to_line(uint32_t spell) const;
    [[nodiscard]] std::optional<uint32_t> rank_successor(uint32_t spell) const;
    [[nodiscard]] std::optional<uint32_t> previous_rank(uint32_t spell) const;
    [[nodiscard]] bool higher_rank_known(uint32_t spell, const KnownSpells& known) const;
    [[nodiscard]] std::optional<uint32_t> highest_known_rank(uint32_t spell, const KnownSpells& known) const;
    [[nodiscard]] const SrciRow* srci_row(uint32_t line, uint8_t race, uint8_t cls) const;
    [[nodiscard]] std::optional<RaceClass> race_class(uint32_t line, uint8_t race, uint8_t cls) const;
    [[nodiscard]] bool abandonable(uint32_t line, uint8_t race, uint8_t cls) const;
    [[nodiscard]] bool mono_value(uint32_t line, uint8_t race, uint8_t cls) const;
    [[nodiscard]] bool announces_skill_ups(uint32_t line, uint8_t race, uint8_t cls) const;
    [[nodiscard]] uint32_t spell_tab(uint32_t spell, uint8_t race, uint8_t cls) const;

    [[nodiscard]] const table::IdMap<SkillLineInfo>& lines() const { return lines_; }
    [[nodiscard]] const table::IdMap<SlaInfo>& abilities() const { return abilities_; }

private:
    table::IdMap<SkillLineInfo> lines_;
    table::IdMap<SlaInfo> abilities_;
    table::IdMap<SkillCategory> categories_;
    table::IdMap<std::vector<SrciRow>> race_class_;
    table::IdMap<uint32_t> previous_;
};

// successor -> the spell it supersedes; when two spells name the same successor the first in file
// order stays, so the answer never depends on a hash map's order.
table::IdMap<uint32_t> previous_ranks(const table::IdMap<SlaInfo>& abilities);

table::Schema skill_line_schema();
table::Schema skill_line_ability_schema();
table::Schema skill_race_class_info_schema();
table::Schema skill_line_category_schema();

engine::Result<SkillLineCatalog> load_skill_line_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::skill_lines
