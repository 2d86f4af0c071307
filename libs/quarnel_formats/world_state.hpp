// What the map and interface show beyond the terrain: points of interest (AreaPOI.dbc) and the
// world-state display definitions (WorldStateUI.dbc), both offered in file order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::area_poi {

struct AreaPoi {
    std::string name;
    std::string description;
    uint32_t importance = 0;
    uint32_t icon = 0;
    uint32_t faction_id = 0;
    float x = 0, y = 0, z = 0;
    uint32_t continent_id = 0;
    uint32_t flags = 0;
    uint32_t area_id = 0;
    uint32_t world_state_id = 0;
};

std::optional<std::pair<uint32_t, AreaPoi>> area_poi_from(const dbc::RecordSet& set, const dbc::Record& record);

class AreaPoiCatalog {
public:
    // The last row with that id.
    [[nodiscard]] const AreaPoi* get(uint32_t id) const;
    [[nodiscard]] const std::vector<std::pair<uint32_t, AreaPoi>>& rows() const { return list; }
    void add(uint32_t id, AreaPoi poi);

    std::vector<std::pair<uint32_t, AreaPoi>> list;
    std::unordered_map<uint32_t, size_t> index;
};

engine::Result<AreaPoiCatalog> load_area_poi_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::area_poi

namespace quarnel_formats::world_state_ui {

struct WorldStateUiRow {
    std::string icon;
    std::string text;
    std::string tooltip;
    std::string dynamic_icon;
    std::string dynamic_tooltip;
    std::string extended_ui;
    uint32_t map_id = 0;  // 0xFFFFFFFF: every map
    uint32_t area_id = 0;  // 0: every area
    uint32_t state_variable = 0;
    uint32_t display_type = 0;
    std::array<uint32_t, 3> extended_ui_state_variables{};
};

inline constexpr uint32_t kEveryMap = 0xFFFFFFFFu;

// Appends a localised text the way the table lays it out: the text, "<base>OtherLocales" over
// seven string columns, "<base>Flags".
void add_localised(dbc::Schema& schema, const std::string& base);
dbc::Schema schema();
std::optional<std::pair<uint32_t, WorldStateUiRow>> world_state_row_from(const dbc::RecordSet& set,
                                                                         const dbc::Record& record);

class WorldStateUiCatalog {
public:
    [[nodiscard]] const std::vector<std::pair<uint32_t, WorldStateUiRow>>& rows() const { return list; }
    std::vector<std::pair<uint32_t, WorldStateUiRow>> list;
};

engine::Result<WorldStateUiCatalog> load_world_state_ui_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::world_state_ui
