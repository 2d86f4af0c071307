/*
 * Loads the tables that describe places: maps, named areas, building interiors and trigger
 * volumes, plus the text list that translates minimap tile names. Each table loader pairs a schema
 * with reads by column number, so the two must stay in step. The catalogs answer from memory
 * afterwards, handing out mostly pointers or string views into their own storage, which callers
 * must not keep beyond the catalog. They treat repeated keys differently: some replace the earlier
 * row, while the triggers keep both. Where a search could match several rows, a separate order
 * list makes the answer follow the file instead of hash order.
 */
#include "quarnel_formats/world_tables.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::f32_or;
using rows::is_int;
using rows::text_or_empty;
using rows::u32_or;

namespace maps {

// Gives the lowest and highest level of a bracket. With a minimum of 10 and a step of 10, bracket
// 0 is 10 to 19 and bracket 2 is 30 to 39; bracket 5 would be 60 to 69 and is cut to 60 to 60. A
// step of 0 means there are no brackets and gives {0, 0}.
std::pair<uint32_t, uint32_t> MapBattlegroundColumns::bracket_levels(uint8_t bracket) const {
    if (bracket_step == 0) return {0, 0};
    const uint32_t lowest = uint32_t{bracket} * bracket_step + min_level;
    const uint32_t sum = lowest + bracket_step;
    // The step is nonzero here, so the sum is 0 only after 32-bit wraparound. The guard then gives
    // 0, where the subtraction would wrap to the largest value and be cut to 60.
    const uint32_t highest = sum == 0 ? 0 : sum - 1;
    return {lowest, std::min<uint32_t>(highest, 60)};
}

// Every one of the 42 columns needs a field, so that later ones keep their position. A placeholder
// name doesn't mean the column is ignored: add_record reads several of them by number, and 17, 18
// and 41 are declared as floats because it reads them as such.
dbc::Schema map_schema() {
    dbc::Schema s("Map");
    for (uint32_t c = 0; c < 42; ++c) {
        switch (c) {
            case 0: s.add_field("ID", FieldType::U32); break;
            case 1: s.add_field("Directory", FieldType::String); break;
            case 2: s.add_field("InstanceType", FieldType::U32); break;
            case 4: s.add_field("MapName", FieldType::String); break;
            case 20: s.add_field("MapDescription0", FieldType::String); break;
            case 29: s.add_field("MapDescription1", FieldType::String); break;
            case 38: s.add_field("LoadingScreenID", FieldType::U32); break;
            case 17:
            case 18:
            case 41: s.add_field(fmt::format("_f{}", c), FieldType::F32); break;
            default: s.add_field(fmt::format("_pad{}", c), FieldType::U32); break;
        }
    }
    return s;
}

// Spreads one record over several maps that share the map id as key. A record without an integer
// id is ignored; any other always gets a battleground entry, even if the map is no battleground.
void MapCatalog::add_record(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0)) return;
    const uint32_t id = r[0].raw;
    MapBattlegroundColumns bg;
    bg.horde_intro = text_or_empty(set, r, 20);
    bg.alliance_intro = text_or_empty(set, r, 29);
    bg.min_level = u32_or(r, 13);
    bg.column14 = u32_or(r, 14);
    bg.column15 = u32_or(r, 15);
    bg.column16 = u32_or(r, 16);
    bg.column17 = f32_or(r, 17);
    bg.column18 = f32_or(r, 18);
    bg.bracket_step = u32_or(r, 39);
    bg.column40 = u32_or(r, 40);
    bg.map_icon_scale = f32_or(r, 41);
    battlegrounds.insert_or_assign(id, std::move(bg));
    // A later row replaces the earlier one in every map, including where it lacks a value.
    if (auto dir = dbc::str_at(set, r, 1)) {
        directories.insert_or_assign(id, std::move(*dir));
    } else {
        directories.erase(id);
    }
    if (auto n = dbc::str_at(set, r, 4)) {
        names.insert_or_assign(id, std::move(*n));
    } else {
        names.erase(id);
    }
    if (is_int(r, 2)) instance_types.insert_or_assign(id, r[2].raw);
    // Screen 0 is stored as no entry, so loading_screen_id() answers nothing for it and callers
    // never see a 0.
    if (const uint32_t screen = u32_or(r, 38); screen != 0) {
        loading_screens.insert_or_assign(id, screen);
    } else {
        loading_screens.erase(id);
    }
}

// The view points at the stored string and is invalid once a later record replaces or erases that
// entry.
std::optional<std::string_view> MapCatalog::directory(uint32_t id) const {
    auto it = directories.find(id);
    if (it == directories.end()) return std::nullopt;
    return std::string_view(it->second);
}
std::optional<std::string_view> MapCatalog::name(uint32_t id) const {
    auto it = names.find(id);
    if (it == names.end()) return std::nullopt;
    return std::string_view(it->second);
}
std::optional<uint32_t> MapCatalog::loading_screen_id(uint32_t id) const {
    auto it = loading_screens.find(id);
    if (it == loading_screens.end()) return std::nullopt;
    return it->second;
}
// A map with no known instance type counts as not being a party dungeon.
bool MapCatalog::is_party_dungeon(uint32_t id) const {
    auto it = instance_types.find(id);
    return it != instance_types.end() && it->second == 1;
}
const MapBattlegroundColumns* MapCatalog::battleground(uint32_t id) const {
    auto it = battlegrounds.find(id);
    return it == battlegrounds.end() ? nullptr : &it->second;
}

engine::Result<MapCatalog> load_map_catalog(const chain::Chain& chain) {
    constexpr std::string_view kPath = "DBFilesClient\\Map.dbc";
    auto set = rows::read_table(chain, kPath, map_schema(), "Map", fmt::format("reading {}", kPath));
    if (!set) return std::unexpected(std::move(set.error()));
    MapCatalog out;
    for (const dbc::Record r : set->records()) out.add_record(*set, r);
    return out;
}

}  // namespace maps

namespace area_table {

AreaTableCatalog AreaTableCatalog::from_rows(std::vector<std::pair<uint32_t, AreaTableRow>> list) {
    AreaTableCatalog out;
    for (auto& [id, row] : list) {
        // The second member is true only for a new key, so each id enters the order once, at its
        // first place, while its content comes from the last row. Ids 5, 7, 5 give the order 5, 7
        // with the third row stored for 5.
        if (out.areas.insert_or_assign(id, std::move(row)).second) out.order.push_back(id);
    }
    return out;
}

const AreaTableRow* AreaTableCatalog::get(uint32_t id) const {
    auto it = areas.find(id);
    return it == areas.end() ? nullptr : &it->second;
}

std::optional<std::string_view> AreaTableCatalog::name(uint32_t id) const {
    const AreaTableRow* r = get(id);
    if (!r) return std::nullopt;
    return std::string_view(r->name);
}

std::vector<std::pair<uint32_t, const AreaTableRow*>> AreaTableCatalog::rows() const {
    std::vector<std::pair<uint32_t, const AreaTableRow*>> out;
    out.reserve(order.size());
    for (uint32_t id : order) out.emplace_back(id, get(id));
    return out;
}

// Climbs the parent ids until a row has parent 0. Eight lookups are the limit, so the top may be
// at most seven parents above the start; the limit also ends the walk if parents form a loop. A
// missing row on the way gives nothing, not the last area reached.
std::optional<uint32_t> AreaTableCatalog::top_zone(uint32_t id) const {
    uint32_t current = id;
    for (int steps = 0; steps < 8; ++steps) {
        const AreaTableRow* r = get(current);
        if (!r) return std::nullopt;
        if (r->parent_id == 0) return current;
        current = r->parent_id;
    }
    return std::nullopt;
}

// Bit 0x2 decides whose bit 0x1 counts: set, the area's own; clear, that of its parent. An area
// with flags 0x1 under a parent with flags 0 is therefore not cold, while flags 0x3 make it cold
// whatever the parent says. Only the direct parent is asked, and without a parent row the area's
// own bit is used.
bool AreaTableCatalog::is_cold(uint32_t id) const {
    const AreaTableRow* r = get(id);
    if (!r) return false;
    if ((r->flags & 0x2u) == 0) {
        if (const AreaTableRow* parent = get(r->parent_id)) return (parent->flags & 0x1u) != 0;
    }
    return (r->flags & 0x1u) != 0;
}

std::optional<uint32_t> AreaTableCatalog::id_for_name(std::string_view name) const {
    // File order, so that the same typed name finds the same area in every run.
    std::optional<uint32_t> sub_area;
    for (uint32_t id : order) {
        const AreaTableRow* r = get(id);
        if (!r || !rows::iequals(r->name, name)) continue;
        // A top-level zone ends the search at once, so it beats a sub-area of the same name even
        // when that comes earlier in the file. Among sub-areas alone, the last match is returned.
        if (r->parent_id == 0) return id;
        sub_area = id;
    }
    return sub_area;
}

std::optional<std::pair<uint32_t, AreaTableRow>> area_row_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0)) return std::nullopt;
    // An area whose name can't be read is dropped, whereas other unusable cells only fall back.
    auto name = dbc::str_at(set, r, 11);
    if (!name) return std::nullopt;
    AreaTableRow a;
    a.name = std::move(*name);
    a.map_id = u32_or(r, 1);
    a.parent_id = u32_or(r, 2);
    a.explore_bit = u32_or(r, 3);
    a.flags = u32_or(r, 4);
    a.area_level = rows::i32_or(r, 10);
    a.faction_group_mask = u32_or(r, 20);
    return std::pair{r[0].raw, std::move(a)};
}

engine::Result<AreaTableCatalog> load_area_table_catalog(const chain::Chain& chain) {
    dbc::Schema s("AreaTable");
    for (uint32_t c = 0; c < 25; ++c) {
        if (c == 11) {
            s.add_field("AreaName", FieldType::String);
        } else {
            s.add_field(fmt::format("c{}", c), FieldType::U32);
        }
    }
    auto set = rows::read_client_table(chain, "AreaTable.dbc", std::move(s), "AreaTable");
    if (!set) return std::unexpected(std::move(set.error()));
    std::vector<std::pair<uint32_t, AreaTableRow>> list;
    for (const dbc::Record r : set->records()) {
        if (auto a = area_row_from(*set, r)) list.push_back(std::move(*a));
    }
    return AreaTableCatalog::from_rows(std::move(list));
}

}  // namespace area_table

namespace wmo_area {

namespace {
// Packs both ids into one number without collisions: building 2 with name set 3 gives
// 0x0000000200000003. The widening must come before the shift, because shifting a 32-bit value by
// 32 is undefined.
uint64_t key(uint32_t wmo_id, uint32_t name_set) { return (uint64_t{wmo_id} << 32) | name_set; }
}  // namespace

// Default rows are kept apart from group rows so that resolve() can fetch both for one building
// and merge them. A repeated key replaces the earlier row.
void WmoAreaCatalog::add(uint32_t wmo_id, uint32_t name_set, int32_t group_id, WmoArea row) {
    if (group_id == kDefaultGroup) {
        default_rows.insert_or_assign(key(wmo_id, name_set), std::move(row));
    } else {
        group_rows[key(wmo_id, name_set)].insert_or_assign(group_id, std::move(row));
    }
}

const WmoArea* WmoAreaCatalog::group_row(uint32_t wmo_id, uint32_t name_set, int32_t group_id) const {
    auto it = group_rows.find(key(wmo_id, name_set));
    if (it == group_rows.end()) return nullptr;
    auto g = it->second.find(group_id);
    return g == it->second.end() ? nullptr : &g->second;
}

const WmoArea* WmoAreaCatalog::default_row(uint32_t wmo_id, uint32_t name_set) const {
    auto it = default_rows.find(key(wmo_id, name_set));
    return it == default_rows.end() ? nullptr : &it->second;
}

// Combines the group's own row with the default row of its building and name set. The result is a
// copy, so filling its gaps leaves the catalog unchanged.
std::optional<WmoArea> WmoAreaCatalog::resolve(uint32_t wmo_id, uint32_t name_set, int32_t group_id) const {
    const WmoArea* group = group_row(wmo_id, name_set, group_id);
    const WmoArea* fallback = default_row(wmo_id, name_set);
    // Name set 0 is tried only when the requested set has neither row. A single hit under the
    // requested set is enough to stop this, so rows of two sets are never mixed.
    if (!group && !fallback) {
        group = group_row(wmo_id, 0, group_id);
        fallback = default_row(wmo_id, 0);
    }
    if (!group && !fallback) return std::nullopt;
    if (!group) return *fallback;
    WmoArea out = *group;
    if (!fallback) return out;
    // A 0 in the group row counts as unset and takes the default's value: zone music 0 with a
    // default of 12 becomes 12, while 7 stays 7. The row id is left out on purpose of the list, so
    // it remains the group's.
    for (auto field : {&WmoArea::sound_provider_pref, &WmoArea::sound_provider_pref_underwater, &WmoArea::ambience_id,
                       &WmoArea::zone_music, &WmoArea::intro_sound, &WmoArea::area_table_id}) {
        if (out.*field == 0) out.*field = fallback->*field;
    }
    if (out.name.empty()) out.name = fallback->name;
    return out;
}

engine::Result<WmoAreaCatalog> load_wmo_area_catalog(const chain::Chain& chain) {
    auto s = rows::schema_of("WMOAreaTable", {{"ID"},
                                              {"WMOID"},
                                              {"NameSetID"},
                                              {"WMOGroupID"},
                                              {"SoundProviderPref"},
                                              {"SoundProviderPrefUnderwater"},
                                              {"AmbienceID"},
                                              {"ZoneMusic"},
                                              {"IntroSound"},
                                              {"Flags"},
                                              {"AreaTableID"},
                                              {"AreaName", FieldType::String}});
    // The eight padding fields bring the table to 20 columns.
    for (uint32_t c = 12; c < 20; ++c) s.add_field(fmt::format("_pad{}", c), FieldType::U32);
    auto set = rows::read_client_table(chain, "WMOAreaTable.dbc", std::move(s), "WMOAreaTable");
    if (!set) return std::unexpected(std::move(set.error()));
    WmoAreaCatalog out;
    for (const dbc::Record r : set->records()) {
        WmoArea a;
        a.id = u32_or(r, 0);
        a.sound_provider_pref = u32_or(r, 4);
        a.sound_provider_pref_underwater = u32_or(r, 5);
        a.ambience_id = u32_or(r, 6);
        a.zone_music = u32_or(r, 7);
        a.intro_sound = u32_or(r, 8);
        a.area_table_id = u32_or(r, 10);
        a.name = text_or_empty(*set, r, 11);
        // No record is rejected here, unlike in the area table; the three cells passed first
        // decide where the row is filed.
        out.add(u32_or(r, 1), u32_or(r, 2), rows::i32_or(r, 3), std::move(a));
    }
    return out;
}

}  // namespace wmo_area

namespace area_trigger {

// A nonzero radius makes the trigger a sphere and the box sizes are then ignored; radius 0 selects
// the box. A point exactly on the sphere's surface is inside, one exactly on a box face is
// outside.
bool AreaTriggerRow::contains(Vec3 p) const {
    if (radius != 0.0f) {  // NaN counts as a sphere, and then contains nothing
        const float dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
        return radius * radius >= dx * dx + dy * dy + dz * dz;
    }
    const float s = std::sin(box_yaw), c = std::cos(box_yaw);
    const float dx = p[0] - x, dy = p[1] - y, dz = p[2] - z;
    // Turns the offset back by the yaw, so the box can be tested along its own axes. With a yaw of
    // a quarter turn, the offset (0, 3) becomes about (3, 0) and is compared with the length, not
    // the width.
    const float local_x = dx * c + dy * s;
    const float local_y = dy * c - dx * s;
    const float hl = box_length / 2, hw = box_width / 2, hh = box_height / 2;
    // The position is the box's centre, hence the half sizes. The strict comparisons mean that a
    // box with any size of 0 contains nothing.
    return -hl < local_x && local_x < hl && -hw < local_y && local_y < hw && -hh < dz && dz < hh;
}

dbc::Schema area_trigger_schema() {
    auto s = rows::schema_of("AreaTrigger", {{"ID"}, {"MapID"}});
    for (const char* n : {"X", "Y", "Z", "Radius", "BoxLength", "BoxWidth", "BoxHeight", "BoxYaw"}) {
        s.add_field(n, FieldType::F32);
    }
    s.set_key_field("ID");
    return s;
}

void AreaTriggerCatalog::add(const AreaTriggerRow& row) {
    auto& list = by_map[row.map_id];
    // The list's size before the append is the new row's index, so this must precede push_back. An
    // index is stored and not a pointer because the vector may move its rows as it grows.
    file_order_.emplace_back(row.map_id, list.size());
    list.push_back(row);
    ++count;
}

std::span<const AreaTriggerRow> AreaTriggerCatalog::on_map(uint32_t map_id) const {
    auto it = by_map.find(map_id);
    if (it == by_map.end()) return {};
    return it->second;
}

// Where triggers overlap, the one that comes first in the file for that map wins.
const AreaTriggerRow* AreaTriggerCatalog::first_containing(uint32_t map_id, Vec3 point) const {
    for (const auto& row : on_map(map_id)) {
        if (row.contains(point)) return &row;
    }
    return nullptr;
}

// Walks all rows in file order, across maps, so a repeated id gives its first row. The cost grows
// with the number of triggers.
const AreaTriggerRow* AreaTriggerCatalog::get(uint32_t id) const {
    for (const auto& [map, index] : file_order_) {
        const AreaTriggerRow& row = by_map.at(map)[index];
        if (row.id == id) return &row;
    }
    return nullptr;
}

engine::Result<AreaTriggerCatalog> load_area_trigger_catalog(const chain::Chain& chain) {
    auto set = rows::read_client_table(chain, "AreaTrigger.dbc", area_trigger_schema(), "AreaTrigger");
    if (!set) return std::unexpected(std::move(set.error()));
    AreaTriggerCatalog out;
    for (const dbc::Record r : set->records()) {
        AreaTriggerRow t;
        t.id = u32_or(r, 0);
        t.map_id = u32_or(r, 1);
        t.x = f32_or(r, 2);
        t.y = f32_or(r, 3);
        t.z = f32_or(r, 4);
        t.radius = f32_or(r, 5);
        t.box_length = f32_or(r, 6);
        t.box_width = f32_or(r, 7);
        t.box_height = f32_or(r, 8);
        t.box_yaw = f32_or(r, 9);
        out.add(t);
    }
    return out;
}

}  // namespace area_trigger

namespace minimap_translate {

// Reads one entry per line, as a path, a tab and its translation. Blank lines, lines starting with
// "dir:" and lines without a tab are skipped.
MinimapTranslate MinimapTranslate::parse(std::string_view text) {
    MinimapTranslate out;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Set before any of the skips below, so that each of them still moves on. For a last line
        // without a newline, this lands one past the text's size and ends the loop.
        start = end + 1;
        while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = chain::trim_white_space(line);
        if (line.empty() || line.starts_with("dir:")) continue;
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos) continue;
        // Keys are lowered to match get(), while the translation keeps its case. The split is at
        // the first tab, and a later line with the same path replaces the earlier one.
        out.entries.insert_or_assign(rows::ascii_lower(line.substr(0, tab)), std::string(line.substr(tab + 1)));
        if (end == text.size()) break;
    }
    return out;
}

std::optional<std::string_view> MinimapTranslate::get(std::string_view path) const {
    auto it = entries.find(rows::ascii_lower(path));
    if (it == entries.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::optional<std::string_view> MinimapTranslate::tile(std::string_view directory, uint32_t column,
                                                       uint32_t row) const {
    // Column comes before row and neither is padded: "Foo", 32 and 5 ask for "Foo\map32_5.blp".
    // The returned view refers to the stored translation, not to this temporary path.
    return get(fmt::format("{}\\map{}_{}.blp", directory, column, row));
}

engine::Result<MinimapTranslate> load_minimap_translate(const chain::Chain& chain) {
    auto bytes = chain.read("textures\\Minimap\\md5translate.trs");
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context("reading md5translate.trs"));
    return MinimapTranslate::parse(chain::decode_text_lossy(*bytes));
}

}  // namespace minimap_translate

}  // namespace quarnel_formats
