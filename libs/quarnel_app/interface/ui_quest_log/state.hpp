// The quest log's game side: the quest templates asked of the server once per quest (shared with
// the quest-giver dialogs and the quest info lines), what the last snapshot showed (the quest-log
// slot of each listed quest and the header of each entry) for the interface's requests, and the
// headers the interface collapsed, by name. Everything lives for one world session.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_formats/interface_tables.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::ui_quest_log {

struct QuestLog {
    // (quest id, quest-log slot) of every quest the last snapshot listed, in slot order.
    std::vector<std::pair<uint32_t, uint8_t>> shown_slots;
    // One per entry of the last snapshot: the header's name, or none for a quest entry.
    std::vector<std::optional<std::string>> entry_headers;
    query_cache::QuestTemplates templates;
    std::set<std::string> collapsed;

    // The cached template, or none; on a first miss the server is asked (once until it answers, a
    // world login or the session's end).
    const quarnel_protocol::messages::quest::QuestTemplate* template_of(uint32_t quest,
                                                                        ::quarnel_app::net::NetCommands* commands) const {
        return templates.template_of(quest, commands);
    }
    // Stores an answer, replacing an earlier one, and ends its pending ask.
    void insert_template(quarnel_protocol::messages::quest::QuestTemplate t);
    [[nodiscard]] bool template_answered_unknown(uint32_t quest) const {
        return templates.template_answered_unknown(quest);
    }
    // Everything of the session: templates, asks, the last snapshot's bookkeeping and the collapses.
    void clear_session();
    void clear_pending() { templates.clear_pending(); }
};

struct QuestTagNamesRes {
    quarnel_formats::quest_info::QuestTagNames names;
};

// Start-up: inserts `QuestTagNamesRes` from the world assets' chain; without the assets nothing
// happens, and when the table cannot be read it warns and inserts nothing.
void load_quest_tag_names(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_quest_log
