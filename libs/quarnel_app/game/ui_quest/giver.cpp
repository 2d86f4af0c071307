/*
 * Keeps the open dialog's giver and stage together and answers questions about the stage by
 * visiting the variant. Opening replaces both and resets the per-stage flags; closing empties
 * both. Status reports live in separate maps that opening and closing leave alone.
 */
#include "quarnel_app/game/ui_quest/giver.hpp"

#include <limits>

namespace quarnel_app::ui_quest {

uint64_t view_giver(const QuestView& view) {
    return std::visit([](const auto& stage) { return stage.npc; }, view);
}

std::optional<uint32_t> view_quest(const QuestView& view) {
    if (std::holds_alternative<QuestGreeting>(view)) return std::nullopt;
    return std::visit(
        [](const auto& stage) -> std::optional<uint32_t> {
            // Checked at compile time per message type, so a stage type without this member still
            // compiles and yields none.
            if constexpr (requires { stage.quest; })
                return stage.quest;
            else
                return std::nullopt;
        },
        view);
}

void QuestGiver::open(uint64_t giver, QuestView stage) {
    npc = giver;
    view = std::move(stage);
    pending = false;
    chosen_reward = 0;
}

// Leaves `pending` and `chosen_reward` as they are; the next open() or clear_session() resets
// them.
void QuestGiver::clear() {
    npc.reset();
    view.reset();
}

void QuestGiver::clear_session() {
    clear();
    statuses.clear();
    messages.clear();
    close_on_decline = 0;
    chosen_reward = 0;
    pending = false;
}

std::optional<std::string> QuestGiver::view_title(uint32_t quest) const {
    // A greeting's empty quest compares unequal to every number, even 0, so it gives no title.
    if (!view || view_quest(*view) != quest) return std::nullopt;
    return std::visit(
        [](const auto& stage) -> std::optional<std::string> {
            if constexpr (requires { stage.title; })
                return stage.title;
            else
                return std::nullopt;
        },
        *view);
}

std::optional<uint32_t> QuestGiver::status(uint64_t guid) const {
    if (const auto it = statuses.find(guid); it != statuses.end()) return it->second;
    return std::nullopt;
}

void QuestGiver::refuse_status(uint64_t guid, uint32_t status) {
    refused_statuses[guid] = status;
    // Counts reports, not objects: the same GUID refused twice adds 2 but keeps one map entry.
    if (refused_count < std::numeric_limits<uint32_t>::max()) ++refused_count;
}

}  // namespace quarnel_app::ui_quest
