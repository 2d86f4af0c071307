// The skill panel's grouping by category, its rows, the collapsed headers, the selection and the
// ranks it reports.
#include "quarnel_ui/script/skills/skills.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/reputation/reputation.hpp"

namespace quarnel_ui::script::skills {

// Members are positions in the given span, not copies, so the groups only fit a snapshot with the
// same entries in the same order. A category's name and order come from the first entry that
// carries its id.
std::vector<SkillGroup> build_groups(std::span<const SkillEntry> skills) {
    std::vector<SkillGroup> groups;
    std::unordered_map<uint32_t, size_t> group_of_key;
    for (size_t i = 0; i < skills.size(); ++i) {
        const SkillEntry& entry = skills[i];
        // groups.size() is the position a new group is about to take, so the map entry is right
        // only because the push follows at once. The map goes stale when the groups are sorted,
        // which is why sorting waits until all members are placed.
        auto [at, fresh] = group_of_key.try_emplace(entry.category_id, groups.size());
        if (fresh) groups.push_back(SkillGroup{entry.category_name, {}, entry.category_id, entry.category_order});
        groups[at->second].members.push_back(i);
    }
    for (SkillGroup& group : groups) {
        std::stable_sort(group.members.begin(), group.members.end(), [&](size_t a, size_t b) {
            const bool a_ranked = skills[a].rank != 0;
            const bool b_ranked = skills[b].rank != 0;
            if (a_ranked != b_ranked) return a_ranked;
            return reputation::collate_less(skills[a].name, skills[b].name);
        });
    }
    // Keys are unique, so the tie-break settles the order fully: (order 2, key 7), (order 1, key
    // 9), (order 1, key 3) come out as keys 3, 9, 7.
    std::stable_sort(groups.begin(), groups.end(), [](const SkillGroup& a, const SkillGroup& b) {
        return a.order != b.order ? a.order < b.order : a.key < b.key;
    });
    return groups;
}

// This sequence defines the row numbers; row_at and num_rows walk the groups by the same rule and
// must change along with it. For groups of 3 and 2 members with the first collapsed, it gives two
// headers and then two skills.
std::vector<Row> rows(const model::Model& model) {
    const SkillsPanel& panel = model.skills_panel;
    std::vector<Row> out;
    for (size_t g = 0; g < panel.groups.size(); ++g) {
        out.push_back(Row{Row::Kind::Header, g});
        const SkillGroup& group = panel.groups[g];
        if (panel.collapsed_skills.contains(group.key)) continue;
        for (const size_t member : group.members) out.push_back(Row{Row::Kind::Skill, member});
    }
    return out;
}

std::optional<Row> row_at(const model::Model& model, uint64_t index) {
    if (index == 0) return std::nullopt;
    const SkillsPanel& panel = model.skills_panel;
    // Counts the rows still to pass. With open groups of 3 and 2 members, index 6 starts at 5,
    // drops to 4 after the first header, to 1 after its members and to 0 after the second header,
    // landing on that group's first member.
    uint64_t left = index - 1;
    for (size_t g = 0; g < panel.groups.size(); ++g) {
        if (left == 0) return Row{Row::Kind::Header, g};
        --left;
        const SkillGroup& group = panel.groups[g];
        if (panel.collapsed_skills.contains(group.key)) continue;
        if (left < group.members.size()) {
            const size_t member = group.members[size_t(left)];
            if (member >= model.skills->skills.size()) return std::nullopt;
            return Row{Row::Kind::Skill, member};
        }
        left -= group.members.size();
    }
    return std::nullopt;
}

size_t num_rows(const model::Model& model) {
    const SkillsPanel& panel = model.skills_panel;
    size_t count = 0;
    for (const SkillGroup& group : panel.groups) {
        count += 1;
        if (!panel.collapsed_skills.contains(group.key)) count += group.members.size();
    }
    return count;
}

// The pointer leads into the model's snapshot, so it must not be kept once the skills are
// replaced. Indexing needs no further check because row_at has already compared the member with
// the snapshot's size.
const SkillEntry* entry_at(const model::Model& model, uint64_t index) {
    const std::optional<Row> row = row_at(model, index);
    if (!row || row->kind != Row::Kind::Skill) return nullptr;
    return &model.skills->skills[row->index];
}

void set_collapsed(model::Model& model, uint64_t index, bool collapsed) {
    SkillsPanel& panel = model.skills_panel;
    if (index == 0) {
        if (!collapsed) {
            panel.collapsed_skills.clear();  // keys of groups gone since go too
            return;
        }
        for (const SkillGroup& group : panel.groups) panel.collapsed_skills.insert(group.key);
        return;
    }
    const std::optional<Row> row = row_at(model, index);
    if (!row || row->kind != Row::Kind::Header) return;
    // The category id is remembered instead of the row, since collapsing one group shifts the rows
    // of all those below it.
    const uint32_t key = panel.groups[row->index].key;
    if (collapsed) {
        panel.collapsed_skills.insert(key);
    } else {
        panel.collapsed_skills.erase(key);
    }
}

void set_selected(model::Model& model, uint64_t index) {
    const SkillEntry* entry = entry_at(model, index);
    // Storing the line's id lets the selection outlive row shifts and a collapsed group:
    // selected_index gives 0 while the group is closed and finds the line again once it opens.
    model.skills_panel->selected_skill = entry ? std::optional<uint32_t>(entry->skill_line_id) : std::nullopt;
}

uint64_t selected_index(const model::Model& model) {
    const std::optional<uint32_t> selected = model.skills_panel->selected_skill;
    if (!selected) return 0;
    const std::vector<Row> listed = rows(model);
    for (size_t i = 0; i < listed.size(); ++i) {
        const Row& row = listed[i];
        if (row.kind == Row::Kind::Skill && row.index < model.skills->skills.size() &&
            model.skills->skills[row.index].skill_line_id == *selected) {
            return i + 1;
        }
    }
    return 0;
}

std::pair<int64_t, int64_t> displayed_ranks(const SkillEntry& entry) {
    // In 64 bits the bonus cannot overflow a 32-bit rank.
    const auto with_bonus = [&entry](uint32_t value) -> int64_t {
        if (value == 0) return 0;
        const int64_t sum = int64_t(value) + int64_t(entry.rank_bonus);
        return sum < 1 ? 0 : sum;
    };
    int64_t rank = with_bonus(entry.rank);
    int64_t max_rank = with_bonus(entry.max_rank);
    // Runs after the bonus, so a single-rank line of rank 1 with a bonus of -1 reports 0 out of 1.
    // For other lines, 75 with a bonus of 5 gives 80, and 3 with -5 gives 0.
    if (entry.single_rank) {
        rank = rank != 0 ? 1 : 0;
        max_rank = 1;
    }
    return {rank, max_rank};
}

}  // namespace quarnel_ui::script::skills
