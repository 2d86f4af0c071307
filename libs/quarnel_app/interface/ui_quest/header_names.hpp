// The quest log's header names (zone and quest-sort names) as a resource, read once at start-up;
// absent when the tables could not be read. The spell and item tooltips name the hearth's area
// through it as well.
#pragma once

#include <optional>
#include <string>

#include "engine/ecs/system_param.hpp"
#include "quarnel_formats/interface_tables.hpp"

namespace quarnel_assets {
struct WorldAssets;
}

namespace quarnel_app::net {
struct HomeBind;
}

namespace quarnel_app::ui_quest {

struct QuestHeaderNamesRes {
    quarnel_formats::quest_headers::QuestHeaderNames names;
};

// The name of the hearth bind point's area; none without a bind point, the names or a name for it.
std::optional<std::string> home_area_name(const net::HomeBind* home, const QuestHeaderNamesRes* names);

// Start-up: inserts `QuestHeaderNamesRes` from the world assets' chain with a line of its sizes;
// without the assets nothing happens, and when a table cannot be read it warns and inserts nothing.
void load_quest_header_names(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets);

}  // namespace quarnel_app::ui_quest
