// The reputation panel's grouping and its rows: which factions are listed under which header, in
// which order, and how a 1-based row number finds its header or faction.
#include "quarnel_ui/script/reputation/reputation.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::reputation {

namespace groups_detail {

// The row of a 1-based index without building the whole list; none for 0 or past the end.
std::optional<Row> faction_row_at(const ReputationPanel& panel, uint64_t index) {
    if (index == 0) return std::nullopt;
    // Counts the rows still to skip. With an open group of two members, a collapsed group and a
    // third group, index 5 starts at 4: the first header leaves 3, its members 1, the collapsed
    // header 0, and the third header is the answer.
    uint64_t left = index - 1;
    for (size_t g = 0; g < panel.groups.size(); ++g) {
        if (left == 0) return Row{Row::Kind::Header, g};
        --left;
        const FactionGroup& group = panel.groups[g];
        // A collapsed group takes up its header row only. rows and num_rows follow the same rule,
        // and the three must agree or row numbers stop matching.
        if (panel.collapsed_factions.contains(group.key)) continue;
        if (left < group.members.size()) return Row{Row::Kind::Faction, group.members[size_t(left)]};
        left -= group.members.size();
    }
    return std::nullopt;
}

}  // namespace groups_detail

// Members are positions in `factions`, so the result fits only that list in that order. A header
// without visible members gets no group.
std::vector<FactionGroup> build_groups(std::span<const FactionEntry> factions) {
    // Names are gathered in a pass of their own because a header may come after its members; a
    // header that is not visible still gives its name.
    std::unordered_map<uint32_t, std::string> header_names;
    for (const FactionEntry& entry : factions) {
        if (entry.is_header) header_names[entry.faction_id] = entry.name;  // a later header replaces
    }
    std::vector<FactionGroup> groups;
    std::unordered_map<int64_t, size_t> group_of_key;
    for (size_t i = 0; i < factions.size(); ++i) {
        const FactionEntry& entry = factions[i];
        if (!entry.visible || entry.is_header) continue;
        // The inactive flag outranks the parent: inactive factions share one group, whatever
        // header they came from.
        const int64_t key = entry.inactive ? inactive_group_key : int64_t(entry.parent_id);
        // A new key is mapped to the position that the push_back on the next line fills, so the
        // two must stay together.
        auto [at, fresh] = group_of_key.try_emplace(key, groups.size());
        if (fresh) groups.push_back(FactionGroup{{}, {}, key});
        groups[at->second].members.push_back(i);
    }
    for (FactionGroup& group : groups) {
        std::stable_sort(group.members.begin(), group.members.end(),
                         [&](size_t a, size_t b) { return collate_less(factions[a].name, factions[b].name); });
        if (group.key >= 0) {  // the inactive group's key is no faction id
            if (auto name = header_names.find(uint32_t(group.key)); name != header_names.end()) group.name = name->second;
        }
    }
    // Runs last: it reads the names filled in above and makes the positions in group_of_key stale.
    // Positive keys come first, by name, then key 0, then the negative inactive key. A positive
    // key without a header entry has an empty name and sorts ahead of the named ones.
    std::stable_sort(groups.begin(), groups.end(), [](const FactionGroup& a, const FactionGroup& b) {
        const bool a_named = a.key > 0;
        const bool b_named = b.key > 0;
        if (a_named != b_named) return a_named;
        if (a_named) return collate_less(a.name, b.name);
        return a.key > b.key;
    });
    return groups;
}

std::vector<Row> rows(const model::Model& model) {
    const ReputationPanel& panel = model.reputation_panel;
    std::vector<Row> out;
    for (size_t g = 0; g < panel.groups.size(); ++g) {
        out.push_back(Row{Row::Kind::Header, g});
        const FactionGroup& group = panel.groups[g];
        if (panel.collapsed_factions.contains(group.key)) continue;
        for (const size_t member : group.members) out.push_back(Row{Row::Kind::Faction, member});
    }
    return out;
}

size_t num_rows(const model::Model& model) {
    const ReputationPanel& panel = model.reputation_panel;
    size_t count = 0;
    for (const FactionGroup& group : panel.groups) {
        count += 1;
        if (!panel.collapsed_factions.contains(group.key)) count += group.members.size();
    }
    return count;
}

// A Header row's index is a position in the panel's groups, a Faction row's a position in the
// faction list. A member past the end of that list gives no row, so entry_at can index without a
// check.
std::optional<Row> row_at(const model::Model& model, uint64_t index) {
    const std::optional<Row> row = groups_detail::faction_row_at(model.reputation_panel, index);
    if (row && row->kind == Row::Kind::Faction && row->index >= model.reputation->factions.size()) return std::nullopt;
    return row;
}

const FactionEntry* entry_at(const model::Model& model, uint64_t index) {
    const std::optional<Row> row = row_at(model, index);
    if (!row || row->kind != Row::Kind::Faction) return nullptr;
    return &model.reputation->factions[row->index];
}

FactionEntry* entry_at_mut(model::Model& model, uint64_t index) {
    // The cast is valid because the caller's model is not const.
    return const_cast<FactionEntry*>(entry_at(std::as_const(model), index));
}

// A header row changes its own group. Any other index, such as 0, one past the end or a faction's
// row, changes every group.
void set_collapsed(model::Model& model, uint64_t index, bool collapsed) {
    ReputationPanel& panel = model.reputation_panel;
    std::vector<int64_t> keys;
    const std::optional<Row> row = groups_detail::faction_row_at(panel, index);
    if (row && row->kind == Row::Kind::Header) {
        keys.push_back(panel.groups[row->index].key);
    } else {
        for (const FactionGroup& group : panel.groups) keys.push_back(group.key);
    }
    for (const int64_t key : keys) {
        if (collapsed) {
            panel.collapsed_factions.insert(key);
        } else {
            panel.collapsed_factions.erase(key);
        }
    }
}

// The selection is kept as a rep_list_id, so its row is searched for afresh on each call. 0 means
// nothing is selected or the faction is not listed, for instance under a collapsed header.
uint64_t selected_row(const model::Model& model) {
    const std::optional<int32_t> selected = model.reputation_panel->selected_faction;
    if (!selected) return 0;
    const std::vector<Row> listed = rows(model);
    for (size_t i = 0; i < listed.size(); ++i) {
        const Row& row = listed[i];
        if (row.kind == Row::Kind::Faction && row.index < model.reputation->factions.size() &&
            model.reputation->factions[row.index].rep_list_id == *selected) {
            return i + 1;
        }
    }
    return 0;
}

}  // namespace quarnel_ui::script::reputation
