// The talent trees (TalentTab.dbc) and the talents placed in them (Talent.dbc).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "quarnel_formats/table.hpp"

namespace quarnel_formats::talents {

struct TalentTabInfo {
    uint32_t id = 0;
    std::string name;
    std::string background;
    uint32_t race_mask = 0;
    uint32_t class_mask = 0;
    bool operator==(const TalentTabInfo&) const = default;
};

struct Talent {
    uint32_t id = 0;
    uint32_t tab = 0;
    uint32_t row = 0;
    uint32_t column = 0;
    std::array<uint32_t, 5> rank_spells{};
    uint32_t prereq_talent = 0;
    uint32_t prereq_rank = 0;
    uint32_t required_spell = 0;
    bool flag = false;

    // Ranks counted from rank 1 while the rank spell is non-zero.
    [[nodiscard]] uint32_t max_rank() const;
    bool operator==(const Talent&) const = default;
};

class TalentCatalog {
public:
    static TalentCatalog from_tables(const table::RecordSet& tabs, const table::RecordSet& talents);

    [[nodiscard]] const std::vector<TalentTabInfo>& tabs() const { return tabs_; }
    // The trees of a race and class (both counted from 1), in file order. The ids are checked
    // before they are narrowed, so 257 is out of range rather than read as 1.
    [[nodiscard]] std::vector<const TalentTabInfo*> tabs_for_class(uint32_t race, uint32_t cls) const;
    [[nodiscard]] std::span<const Talent> talents_in_tab(uint32_t tab) const;
    [[nodiscard]] size_t len() const;
    [[nodiscard]] const Talent* talent(uint32_t tab, uint32_t id) const;

private:
    std::vector<TalentTabInfo> tabs_;
    table::IdMap<std::vector<Talent>> by_tab_;
};

table::Schema talent_tab_schema();
table::Schema talent_schema();
engine::Result<TalentCatalog> load_talent_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::talents
