// The talent frame's pages as the game side builds them, and the learn and wipe requests scripts
// leave for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_ui::script::talent {

struct TalentTabView {
    std::string name{};
    std::string background{};  // the page background's texture name
    uint32_t points_spent = 0;
    bool operator==(const TalentTabView&) const = default;
};

// One talent this talent requires, and whether the requirement is met.
struct TalentPrereq {
    uint32_t tier = 0;
    uint32_t column = 0;
    bool met = false;
    bool operator==(const TalentPrereq&) const = default;
};

struct TalentView {
    std::string name{};
    std::vector<TalentPrereq> prereqs{};
    std::vector<std::string> lines{};  // the tooltip's requirement lines, formatted by the game side
    std::optional<std::string> icon{};
    uint32_t tier = 0;    // from 1
    uint32_t column = 0;  // from 1
    uint32_t rank = 0;
    uint32_t max_rank = 0;
    uint32_t spell = 0;       // the current rank's spell, or the first rank's while none is learned
    uint32_t next_spell = 0;  // the next rank's while some but not every rank is learned; else 0
    uint8_t record_flag = 0;
    bool meets_prereq = false;
    bool learnable = false;  // the tooltip offers the learn line
    bool operator==(const TalentView&) const = default;
};

struct TalentUiState {
    std::vector<TalentTabView> tabs{};
    std::vector<std::vector<TalentView>> talents{};  // per tab, in the order of `tabs`
    uint32_t talent_points = 0;                      // unspent
    uint32_t free_professions = 0;
    bool operator==(const TalentUiState&) const = default;
};

struct TalentData {
    TalentUiState state{};
    std::vector<std::pair<uint32_t, uint32_t>> learns{};  // (tab, talent), 1-based as passed
    uint32_t wipe_confirms = 0;
    bool master_pending = false;
};

}  // namespace quarnel_ui::script::talent
