// The skill panel's snapshot: the skill lines, their collapsed headers, the selection and the abandon requests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quarnel_ui::script::skills {

// One skill line of the snapshot, as the game side fills it.
struct SkillEntry {
    std::string name;
    std::string category_name;  // the header it is listed under
    std::string description;
    uint32_t skill_line_id = 0;  // the key of the selection and of abandon requests
    uint32_t rank = 0;           // 0: none
    uint32_t max_rank = 0;       // 0: none
    int32_t modifier = 0;
    int32_t rank_bonus = 0;      // added to a non-zero rank and max rank when reported
    uint32_t min_level = 0;
    uint32_t cost_type = 0;      // reported plus one
    uint32_t category_id = 0;    // the group key
    uint32_t category_order = 0;
    bool single_rank = false;    // reported as 0 or 1 out of 1
    bool abandonable = false;

    bool operator==(const SkillEntry&) const = default;
};

// The snapshot the game side stores whole: the skill lines in its order.
struct SkillsState {
    std::vector<SkillEntry> skills;

    bool operator==(const SkillsState&) const = default;
};

// One header of the panel with its members (indices into `skills`, in display order).
struct SkillGroup {
    std::string name;
    std::vector<size_t> members;
    uint32_t key = 0;    // category_id
    uint32_t order = 0;  // category_order

    bool operator==(const SkillGroup&) const = default;
};

// One line of the panel: a header (index into the groups) or a skill line (index into `skills`).
struct Row {
    enum class Kind : uint8_t { Header, Skill };
    Kind kind = Kind::Header;
    size_t index = 0;

    bool operator==(const Row&) const = default;
};

// What the model keeps beside the stored snapshot.
struct SkillsPanel {
    std::vector<SkillGroup> groups;
    std::vector<uint32_t> abandons;        // skill_line_ids in the order queued
    std::optional<uint32_t> selected_skill;  // skill_line_id
    std::set<uint32_t> collapsed_skills;   // group keys
};

}  // namespace quarnel_ui::script::skills
