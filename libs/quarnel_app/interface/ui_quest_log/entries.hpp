// The quest log's entries: a header entry per group, and per quest its row of the log, its
// objective lines in the interface's own texts ("..." for a name not known yet) and its detail
// (texts with their $-tokens filled, reward and choice items, money).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_ui/script/quest/state.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_app::entities {
struct ItemDisplays;
}
namespace quarnel_app::items {
struct Items;
}
namespace quarnel_app::net {
struct NetCommands;
}
namespace quarnel_app::npc_text {
struct TextSubject;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_app::world_state {
struct WorldStates;
}
namespace quarnel_formats::quest_info {
struct QuestTagNames;
}

namespace quarnel_app::ui_quest_log {

// One occupied quest-log slot.
struct Row {
    uint32_t quest_id = 0;
    std::array<uint8_t, 4> counters{};
    uint32_t timer = 0;  // the expiry as Unix seconds; 0 without a time limit
    uint8_t state = 0;   // bit 1 complete, bit 2 failed
    uint8_t slot = 0;
    bool operator==(const Row&) const = default;
};

// What the objective lines read besides the row and the template: the interface's globals, a
// creature's and an item's name (none while unknown; each lookup may ask the server) and the
// number of an item the player has anywhere, the bank included.
struct ObjectiveSources {
    quarnel_ui::strings::Lookup global;
    std::function<std::optional<std::string>(uint32_t entry)> creature_name;
    std::function<std::optional<std::string>(uint32_t entry)> item_name;
    std::function<uint32_t(uint32_t entry)> carried;
};

// The creature and game-object objectives of slots 0 to 3, then their item objectives; the item the
// quest hands out is no objective (its name is looked up all the same).
std::vector<quarnel_ui::script::quest::QuestLogObjectiveView> objective_lines(
    const Row& row, const quarnel_protocol::messages::quest::QuestTemplate& t, const ObjectiveSources& sources);

quarnel_ui::script::quest::QuestLogEntryView header_entry(std::string name, bool collapsed);

// A quest entry without its detail (the caller adds it).
quarnel_ui::script::quest::QuestLogEntryView quest_entry(const Row& row,
                                                         const quarnel_protocol::messages::quest::QuestTemplate& t,
                                                         const ObjectiveSources& sources,
                                                         const quarnel_formats::quest_info::QuestTagNames* tags);

// An item line of a quest: its name, quality, icon and link once its template is known.
quarnel_ui::script::quest::QuestItemView resolve_template_item(uint32_t item, uint32_t count, const items::Items& items,
                                                               const entities::ItemDisplays* displays,
                                                               ::quarnel_app::net::NetCommands* commands);

// The texts, items, reward spell and money of a quest.
quarnel_ui::script::quest::QuestLogDetail build_detail(const quarnel_protocol::messages::quest::QuestTemplate& t,
                                                       const world_state::WorldStates& states,
                                                       const npc_text::TextSubject* player, const items::Items& items,
                                                       const entities::ItemDisplays* displays,
                                                       const ui_action::Spells* spells,
                                                       ::quarnel_app::net::NetCommands* commands);

}  // namespace quarnel_app::ui_quest_log
