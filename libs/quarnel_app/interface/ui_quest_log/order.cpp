/*
 * Turns a flat list of quest rows into sorted groups, working on row positions so that the caller
 * can map each member back to its own data. order_groups first gathers rows by key, then sorts the
 * groups, then the members inside each one.
 */
#include "quarnel_app/interface/ui_quest_log/order.hpp"

#include <algorithm>
#include <tuple>

#include "quarnel_app/interface/ui_quest/header_names.hpp"
#include "quarnel_app/session/names/sort_key.hpp"

namespace quarnel_app::ui_quest_log {

std::string lower_text(std::string_view text) { return names::name_sort_key(text); }

std::string header_name(int32_t key, const ui_quest::QuestHeaderNamesRes* names) {
    // Key 0 is tested before the table, so its fixed text appears even when no names are loaded.
    if (key == 0) return std::string(kMissingHeader);
    if (!names) return {};
    const auto name = names->names.resolve(key);
    return name ? std::string(*name) : std::string();
}

std::vector<QuestGroup> order_groups(const std::vector<GroupRow>& rows) {
    std::vector<QuestGroup> groups;
    for (size_t i = 0; i < rows.size(); ++i) {
        auto it = std::ranges::find(groups, rows[i].key, &QuestGroup::key);
        // The group takes the header of its first row; later rows with the same key add only their
        // position.
        if (it == groups.end()) groups.push_back({rows[i].key, rows[i].header, {i}});
        else it->members.push_back(i);
    }
    // The leading 0 or 1 decides before any text is compared: key 0 gives (0, "") and a header
    // "Barrens" gives (1, "barrens"), so the fixed header never sorts among the m's.
    const auto group_key = [](const QuestGroup& g) {
        return std::pair(g.key == 0 ? 0 : 1, g.key == 0 ? std::string() : lower_text(g.header));
    };
    // Stable, so two keys whose headers are equal in lower case stay separate groups in order of
    // first appearance.
    std::ranges::stable_sort(groups, [&](const QuestGroup& a, const QuestGroup& b) { return group_key(a) < group_key(b); });
    for (QuestGroup& g : groups) {
        // Level decides first: (10, "wolves", 3) comes before (12, "apples", 1). The slot settles
        // equal levels and titles.
        const auto member_key = [&](size_t m) {
            return std::tuple(rows[m].level, lower_text(rows[m].title), rows[m].slot);
        };
        std::ranges::stable_sort(g.members, [&](size_t a, size_t b) { return member_key(a) < member_key(b); });
    }
    return groups;
}

}  // namespace quarnel_app::ui_quest_log
