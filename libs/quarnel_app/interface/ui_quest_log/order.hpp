// The quest log's headers and their order: every listed quest falls under the header of its zone
// or quest category; quests with the same zone-or-sort value make one group. The group without a
// zone comes first, then the groups by lower-cased name; inside a group the quests go by level,
// lower-cased title and slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_app::ui_quest {
struct QuestHeaderNamesRes;
}

namespace quarnel_app::ui_quest_log {

// The header of the quests without a zone or category.
inline constexpr std::string_view kMissingHeader = "Missing header! (quest designers)";

struct GroupRow {
    std::string header;
    std::string title;
    int32_t key = 0;  // the template's zone or sort: a zone when positive, a category when negative
    uint32_t level = 0;
    uint8_t slot = 0;
};

struct QuestGroup {
    int32_t key = 0;
    std::string header;
    std::vector<size_t> members;  // positions in the rows given to order_groups
    bool operator==(const QuestGroup&) const = default;
};

// The header of a zone-or-sort value: the fixed text for 0, else the table's name or the empty
// text when the names or the name are missing.
std::string header_name(int32_t key, const ui_quest::QuestHeaderNamesRes* names);

// The text in full Unicode lower case, the key every name list sorts by; bytes that are not
// well-formed UTF-8 are kept as they are.
std::string lower_text(std::string_view text);

// The rows (in slot order) gathered by key and sorted, groups and members alike.
std::vector<QuestGroup> order_groups(const std::vector<GroupRow>& rows);

}  // namespace quarnel_app::ui_quest_log
