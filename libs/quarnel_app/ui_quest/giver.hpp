// What the server says of quest givers: the status of every giver it answered for (units and other
// givers kept apart, since only units float a mark) and a counter of quest progress, which makes
// every giver worth asking again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/app/app.hpp"

namespace quarnel_app::ui_quest {

struct QuestGiver {
    // GUID → the server's quest-giver status value.
    std::unordered_map<uint64_t, uint32_t> unit_statuses;
    std::unordered_map<uint64_t, uint32_t> other_statuses;
    // Counts quest completions, objective progress, completed objectives and failures (wrapping).
    uint32_t quest_progress = 0;
    // The GUID of the NPC whose quest-giver dialog is open.
    std::optional<uint64_t> npc;

    // Player, creature and pet GUIDs go to the unit map, every other GUID to the other one.
    void set_status(uint64_t guid, uint32_t status);
    // True when the GUID had a status in either map.
    bool remove_status(uint64_t guid);
    // Keeps in both maps only the GUIDs `keep` accepts.
    template <class Keep>
    void retain_statuses(Keep&& keep) {
        std::erase_if(unit_statuses, [&](const auto& kv) { return !keep(kv.first); });
        std::erase_if(other_statuses, [&](const auto& kv) { return !keep(kv.first); });
    }
};

// The status answers, the progress messages that bump the counter, and the session's end (which
// empties everything).
void register_giver_handlers(engine::App& app);

// The quest-giver state with its handlers, and the quest log's header names.
struct UiQuestPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_quest::UiQuestPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_quest
