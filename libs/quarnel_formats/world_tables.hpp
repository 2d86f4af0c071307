// The world's own tables: maps (Map.dbc) with their folders and battleground columns, zones and
// sub-zones (AreaTable.dbc), interior areas of buildings (WMOAreaTable.dbc), area triggers
// (AreaTrigger.dbc) and the minimap's hashed tile names (md5translate.trs).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_formats/dbc.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::maps {

struct MapBattlegroundColumns {
    std::string horde_intro;
    std::string alliance_intro;
    uint32_t min_level = 0;
    uint32_t column14 = 0, column15 = 0, column16 = 0;
    float column17 = 0, column18 = 0;
    uint32_t bracket_step = 0;  // 0: no brackets
    uint32_t column40 = 0;
    float map_icon_scale = 0;

    // (lowest, highest) level of a queue bracket; the highest capped at 60.
    [[nodiscard]] std::pair<uint32_t, uint32_t> bracket_levels(uint8_t bracket) const;
};

dbc::Schema map_schema();

class MapCatalog {
public:
    void add_record(const dbc::RecordSet& set, const dbc::Record& record);

    [[nodiscard]] std::optional<std::string_view> directory(uint32_t map_id) const;
    [[nodiscard]] std::optional<std::string_view> name(uint32_t map_id) const;
    [[nodiscard]] std::optional<uint32_t> loading_screen_id(uint32_t map_id) const;
    [[nodiscard]] bool is_party_dungeon(uint32_t map_id) const;
    [[nodiscard]] const MapBattlegroundColumns* battleground(uint32_t map_id) const;

    std::unordered_map<uint32_t, std::string> directories;
    std::unordered_map<uint32_t, std::string> names;
    std::unordered_map<uint32_t, uint32_t> loading_screens;
    std::unordered_map<uint32_t, uint32_t> instance_types;
    std::unordered_map<uint32_t, MapBattlegroundColumns> battlegrounds;
};

engine::Result<MapCatalog> load_map_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::maps

namespace quarnel_formats::area_table {

struct AreaTableRow {
    std::string name;
    uint32_t map_id = 0;
    uint32_t parent_id = 0;
    uint32_t explore_bit = 0;
    uint32_t flags = 0;  // 0x1 cold; 0x2 the area's own cold bit decides
    uint32_t faction_group_mask = 0;
    int32_t area_level = 0;
};

class AreaTableCatalog {
public:
    // Later pairs win; the first appearance of an id fixes its place in file order.
    static AreaTableCatalog from_rows(std::vector<std::pair<uint32_t, AreaTableRow>> rows);

    [[nodiscard]] const AreaTableRow* get(uint32_t id) const;
    [[nodiscard]] std::optional<std::string_view> name(uint32_t id) const;
    // Every (id, row) in file order.
    [[nodiscard]] std::vector<std::pair<uint32_t, const AreaTableRow*>> rows() const;
    // Climbs at most 8 rows; none for a broken or looping chain.
    [[nodiscard]] std::optional<uint32_t> top_zone(uint32_t id) const;
    [[nodiscard]] bool is_cold(uint32_t id) const;
    // The first top-level zone of that name (ASCII case ignored) in file order, else the last
    // matching sub-area in file order.
    [[nodiscard]] std::optional<uint32_t> id_for_name(std::string_view name) const;

    std::unordered_map<uint32_t, AreaTableRow> areas;
    std::vector<uint32_t> order;
};

std::optional<std::pair<uint32_t, AreaTableRow>> area_row_from(const dbc::RecordSet& set, const dbc::Record& record);
engine::Result<AreaTableCatalog> load_area_table_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::area_table

namespace quarnel_formats::wmo_area {

struct WmoArea {
    std::string name;
    uint32_t id = 0;
    uint32_t sound_provider_pref = 0;
    uint32_t sound_provider_pref_underwater = 0;
    uint32_t ambience_id = 0;
    uint32_t zone_music = 0;
    uint32_t intro_sound = 0;
    uint32_t area_table_id = 0;
};

inline constexpr int32_t kDefaultGroup = -1;

class WmoAreaCatalog {
public:
    void add(uint32_t wmo_id, uint32_t name_set, int32_t group_id, WmoArea row);
    [[nodiscard]] const WmoArea* group_row(uint32_t wmo_id, uint32_t name_set, int32_t group_id) const;
    [[nodiscard]] const WmoArea* default_row(uint32_t wmo_id, uint32_t name_set) const;
    // The group row with its unset values taken from the default row; name set 0 stands in only
    // when neither exact row exists.
    [[nodiscard]] std::optional<WmoArea> resolve(uint32_t wmo_id, uint32_t name_set, int32_t group_id) const;

    std::unordered_map<uint64_t, std::unordered_map<int32_t, WmoArea>> group_rows;
    std::unordered_map<uint64_t, WmoArea> default_rows;
};

engine::Result<WmoAreaCatalog> load_wmo_area_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::wmo_area

namespace quarnel_formats::area_trigger {

using Vec3 = std::array<float, 3>;

struct AreaTriggerRow {
    uint32_t id = 0;
    uint32_t map_id = 0;
    float x = 0, y = 0, z = 0;
    float radius = 0;  // 0: a box
    float box_length = 0, box_width = 0, box_height = 0, box_yaw = 0;

    // A sphere (radius not 0), else a box turned about the vertical axis; faces are outside.
    [[nodiscard]] bool contains(Vec3 point) const;
};

dbc::Schema area_trigger_schema();

class AreaTriggerCatalog {
public:
    void add(const AreaTriggerRow& row);
    [[nodiscard]] std::span<const AreaTriggerRow> on_map(uint32_t map_id) const;
    [[nodiscard]] const AreaTriggerRow* first_containing(uint32_t map_id, Vec3 point) const;
    // The first row with the id in file order.
    [[nodiscard]] const AreaTriggerRow* get(uint32_t id) const;

    std::unordered_map<uint32_t, std::vector<AreaTriggerRow>> by_map;
    size_t count = 0;

private:
    std::vector<std::pair<uint32_t, size_t>> file_order_;  // (map, index in its list)
};

engine::Result<AreaTriggerCatalog> load_area_trigger_catalog(const chain::Chain& chain);

}  // namespace quarnel_formats::area_trigger

namespace quarnel_formats::minimap_translate {

class MinimapTranslate {
public:
    // The lines of md5translate.trs.
    static MinimapTranslate parse(std::string_view text);
    [[nodiscard]] std::optional<std::string_view> get(std::string_view path) const;
    [[nodiscard]] std::optional<std::string_view> tile(std::string_view directory, uint32_t column, uint32_t row) const;
    std::unordered_map<std::string, std::string> entries;
};

engine::Result<MinimapTranslate> load_minimap_translate(const chain::Chain& chain);

}  // namespace quarnel_formats::minimap_translate
