// The quest-giver dialog and the quest log as the game side stores them, and the requests their
// functions leave for the game side. The item lines and the reward spell are shared by both; the
// item and spell tooltips read them by index too.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::quest {

// One item line of a quest: a required, choice or reward item.
struct QuestItemView {
    std::optional<std::string> name{};     // absent while the item is not known to the client
    std::optional<std::string> texture{};  // icon path
    std::optional<std::string> link{};     // ready-made chat link
    uint32_t count = 0;
    uint32_t quality = 0;
    uint32_t item_id = 0;
    bool usable = false;  // the player can use the item
    bool operator==(const QuestItemView&) const = default;
};

// The spell a quest gives as its reward.
struct QuestRewardSpell {
    std::optional<std::string> name{};
    std::optional<std::string> icon{};  // texture path
    uint32_t spell_id = 0;
    bool tradeskill = false;  // the spell belongs to a trade skill
    bool operator==(const QuestRewardSpell&) const = default;
};

// The open quest-giver dialog; the model holds none while no dialog is open. One record serves the
// greeting, detail, progress and reward pages; fields of other pages are simply empty. The lists
// are reached by 1-based index.
struct QuestState {
    std::string greeting_text{};
    std::vector<std::string> active_titles{};     // quests in progress, in display order
    std::vector<std::string> available_titles{};  // quests offered, in display order
    std::string title{};
    std::string text{};  // the page text of the current stage
    std::string objective_text{};
    std::vector<QuestItemView> choices{};  // the player picks one
    std::vector<QuestItemView> rewards{};  // always given
    std::vector<QuestItemView> required_items{};
    std::optional<std::string> background_material{};
    std::optional<QuestRewardSpell> reward_spell{};
    uint32_t reward_money = 0;    // copper
    uint32_t required_money = 0;  // copper
    bool completable = false;
    uint8_t stage = 0;  // 0 greeting, 1 detail, 2 progress, 3 complete; picks the game side's event
    bool operator==(const QuestState&) const = default;
};

// A request to open one quest of the greeting page, with the index as the script passed it.
struct QuestSelect {
    bool active = false;  // a quest in progress; false: an offered one
    uint32_t index = 0;
    bool operator==(const QuestSelect&) const = default;
};

// The dialog verbs, by the tag the game side reads.
enum class QuestActionKind : uint32_t { Accept = 0, Complete = 1, ChooseReward = 2, Decline = 3, Close = 4 };

// A queued dialog verb; the payload is the 0-based reward index of ChooseReward, else 0.
struct QuestAction {
    QuestActionKind kind = QuestActionKind::Accept;
    uint32_t payload = 0;
    bool operator==(const QuestAction&) const = default;
};

// One objective line of a quest in the log; the counts serve the game side's progress messages.
struct QuestLogObjectiveView {
    std::string text{};
    std::string kind{};  // "monster", "object" or "item"
    uint32_t count = 0;
    uint32_t required = 0;
    bool finished = false;
    bool operator==(const QuestLogObjectiveView&) const = default;
};

// The detail of one quest of the log (headers have none).
struct QuestLogDetail {
    std::string description{};
    std::string objectives_text{};
    std::vector<QuestItemView> choices{};
    std::vector<QuestItemView> rewards{};
    std::optional<QuestRewardSpell> reward_spell{};
    uint32_t required_money = 0;  // copper
    uint32_t reward_money = 0;    // copper
    bool operator==(const QuestLogDetail&) const = default;
};

// One row of the quest log: a header or a quest.
struct QuestLogEntryView {
    std::string title{};  // the quest's title or the header's text
    std::vector<QuestLogObjectiveView> objectives{};
    std::optional<std::string> tag{};
    std::optional<QuestLogDetail> detail{};
    uint32_t quest_id = 0;  // 0 on headers
    uint32_t level = 0;
    int32_t state = 0;        // 1 complete, -1 failed, 0 neither
    uint32_t expires_at = 0;  // Unix seconds when the timer runs out; 0: not timed
    bool is_header = false;
    bool sharable = false;
    bool collapsed = false;  // a collapsed header
    bool operator==(const QuestLogEntryView&) const = default;
};

// The quest log, replaced whole by each store: the rows shown (quests under collapsed headers left
// out), the ids of the hidden quests, and the number of quests hidden ones included.
struct QuestLogState {
    std::vector<QuestLogEntryView> entries{};
    std::vector<uint32_t> collapsed_quest_ids{};
    uint32_t quest_count = 0;
    bool operator==(const QuestLogState&) const = default;
};

// A header collapse or expand request, with the row index as the script passed it.
struct QuestHeaderToggle {
    uint32_t index = 0;
    bool collapse = false;
    bool operator==(const QuestHeaderToggle&) const = default;
};

}  // namespace quarnel_ui::script::quest
