// The quest-giver dialog and the quest log as the game side stores them: the item rows and the
// reward spell of a quest, which the item and spell tooltips read by index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::quest {

// One item row of a quest: required, choice or reward item.
struct QuestItemView {
    std::optional<std::string> name{};  // absent while the item is not known to the client
    uint32_t quality = 0;
    uint32_t item_id = 0;
    bool operator==(const QuestItemView&) const = default;
};

// The spell a quest gives as its reward.
struct QuestRewardSpell {
    std::optional<std::string> name{};
    uint32_t spell_id = 0;
    bool operator==(const QuestRewardSpell&) const = default;
};

// The open quest-giver dialog; the model holds none while no dialog is open. The lists are
// reached by 1-based index.
struct QuestState {
    std::vector<QuestItemView> choices{};
    std::vector<QuestItemView> rewards{};
    std::vector<QuestItemView> required_items{};
    std::optional<QuestRewardSpell> reward_spell{};
    bool operator==(const QuestState&) const = default;
};

// The detail of one quest of the log (headers have none).
struct QuestLogDetail {
    std::vector<QuestItemView> choices{};
    std::vector<QuestItemView> rewards{};
    std::optional<QuestRewardSpell> reward_spell{};
    bool operator==(const QuestLogDetail&) const = default;
};

// One row of the quest log: a header or a quest.
struct QuestLogEntryView {
    std::string title{};
    std::optional<QuestLogDetail> detail{};
    bool is_header = false;
    bool operator==(const QuestLogEntryView&) const = default;
};

// The quest log, replaced whole by each store; rows by 1-based index.
struct QuestLogState {
    std::vector<QuestLogEntryView> entries{};
    bool operator==(const QuestLogState&) const = default;
};

}  // namespace quarnel_ui::script::quest
