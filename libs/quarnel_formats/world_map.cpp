/*
 * Loads the world map's tables and area grids from the chain into catalogs held in memory. Each
 * table loader declares a schema, reads the records and passes them one by one to a row function
 * that returns nothing for a row it can't use, so a bad row is skipped while a failed read ends
 * the load with an error. The row functions address cells by column number, so a schema and its
 * row function must change together. The zone grid has no schema and is decoded straight from its
 * bytes.
 */
#include "quarnel_formats/world_map.hpp"

#include <fmt/format.h>

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_float;
using rows::is_int;
using rows::u32_or;

namespace world_map_continent {

// Columns 1 to 5 must be integers and 6 to 12 floats, or the whole row is refused. Column 0, the
// row's own ID, is neither checked nor kept, because the catalog is keyed by map id.
std::optional<WorldMapContinent> continent_from(const dbc::Record& r) {
    for (size_t c = 1; c <= 5; ++c) {
        if (!is_int(r, c)) return std::nullopt;
    }
    for (size_t c = 6; c <= 12; ++c) {
        if (!is_float(r, c)) return std::nullopt;
    }
    WorldMapContinent w;
    w.map_id = r[1].raw;
    w.left_boundary = r[2].as_i32();
    w.right_boundary = r[3].as_i32();
    w.top_boundary = r[4].as_i32();
    w.bottom_boundary = r[5].as_i32();
    w.offset_x = r[6].as_f32();
    w.offset_y = r[7].as_f32();
    w.scale = r[8].as_f32();
    w.taxi_min_x = r[9].as_f32();
    w.taxi_min_y = r[10].as_f32();
    w.taxi_max_x = r[11].as_f32();
    w.taxi_max_y = r[12].as_f32();
    return w;
}

// The pointer refers to the catalog's own entry, so it must not outlive the catalog; null means
// the map has no row.
const WorldMapContinent* WorldMapContinentCatalog::get(uint32_t map_id) const {
    auto it = by_map.find(map_id);
    return it == by_map.end() ? nullptr : &it->second;
}

engine::Result<WorldMapContinentCatalog> load_world_map_continent_catalog(const chain::Chain& chain) {
    auto schema = rows::schema_of("WorldMapContinent", {{"ID"}, {"MapID"}, {"LeftBoundary"}, {"RightBoundary"},
                                                        {"TopBoundary"}, {"BottomBoundary"}});
    for (const char* name : {"OffsetX", "OffsetY", "Scale", "TaxiMinX", "TaxiMinY", "TaxiMaxX", "TaxiMaxY"}) {
        schema.add_field(name, FieldType::F32);
    }
    auto set = rows::read_client_table(chain, "WorldMapContinent.dbc", std::move(schema), "WorldMapContinent");
    if (!set) return std::unexpected(std::move(set.error()));
    WorldMapContinentCatalog out;
    for (const dbc::Record r : set->records()) {
        // Two rows for one map leave only the later one.
        if (auto c = continent_from(r)) out.by_map.insert_or_assign(c->map_id, *c);
    }
    return out;
}

}  // namespace world_map_continent

namespace world_map_area {

// The ID is returned beside the area because WorldMapArea has no field for it. Unlike the overlay
// rows further down, a row here needs every column it reads, the name included.
std::optional<std::pair<uint32_t, WorldMapArea>> area_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0) || !is_int(r, 1) || !is_int(r, 2)) return std::nullopt;
    for (size_t c = 4; c <= 7; ++c) {
        if (!is_float(r, c)) return std::nullopt;
    }
    auto name = dbc::str_at(set, r, 3);
    if (!name) return std::nullopt;
    WorldMapArea a;
    a.name = std::move(*name);
    a.map_id = r[1].raw;
    a.area_id = r[2].raw;
    a.loc_left = r[4].as_f32();
    a.loc_right = r[5].as_f32();
    a.loc_top = r[6].as_f32();
    a.loc_bottom = r[7].as_f32();
    return std::pair{r[0].raw, std::move(a)};
}

const WorldMapArea* WorldMapAreaCatalog::get(uint32_t id) const {
    auto it = areas.find(id);
    return it == areas.end() ? nullptr : &it->second;
}

std::optional<std::pair<uint32_t, const WorldMapArea*>> WorldMapAreaCatalog::continent(uint32_t map_id) const {
    // File order, so that a map with several whole-continent rows answers the same one every run.
    for (uint32_t id : order) {
        const WorldMapArea* a = get(id);
        // An area id of 0 marks the whole-continent row; zone rows of the same map are passed
        // over.
        if (a && a->map_id == map_id && a->area_id == 0) return std::pair{id, a};
    }
    return std::nullopt;
}

// The order list drives the walk because the hash map has no stable order of its own. The pointers
// lead into this catalog and last no longer than its entries.
std::vector<std::pair<uint32_t, const WorldMapArea*>> WorldMapAreaCatalog::iter() const {
    std::vector<std::pair<uint32_t, const WorldMapArea*>> out;
    out.reserve(order.size());
    for (uint32_t id : order) out.emplace_back(id, get(id));
    return out;
}

// Both containers must be filled together, since the order list is resolved through the map. An id
// added twice stands twice in the order, while the map keeps the later row, so iter() gives that
// row at both places.
void WorldMapAreaCatalog::add(uint32_t id, WorldMapArea area) {
    order.push_back(id);
    areas.insert_or_assign(id, std::move(area));
}

engine::Result<WorldMapAreaCatalog> load_world_map_area_catalog(const chain::Chain& chain) {
    auto schema = rows::schema_of("WorldMapArea", {{"ID"},
                                                   {"MapID"},
                                                   {"AreaID"},
                                                   {"AreaName", FieldType::String},
                                                   {"LocLeft", FieldType::F32},
                                                   {"LocRight", FieldType::F32},
                                                   {"LocTop", FieldType::F32},
                                                   {"LocBottom", FieldType::F32}});
    auto set = rows::read_client_table(chain, "WorldMapArea.dbc", std::move(schema), "WorldMapArea");
    if (!set) return std::unexpected(std::move(set.error()));
    WorldMapAreaCatalog out;
    for (const dbc::Record r : set->records()) {
        if (auto a = area_from(*set, r)) out.add(a->first, std::move(a->second));
    }
    return out;
}

}  // namespace world_map_area

namespace world_map_overlay {

// Only the owning area id is required, as the catalog groups by it; an unusable cell elsewhere
// does not reject the overlay.
std::optional<WorldMapOverlay> overlay_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 1)) return std::nullopt;
    WorldMapOverlay o;
    o.world_map_area = r[1].raw;
    // The four area ids fill columns 2 to 5, which is why the map point starts at column 6.
    for (size_t i = 0; i < 4; ++i) o.area_ids[i] = u32_or(r, 2 + i);
    o.map_point_x = u32_or(r, 6);
    o.map_point_y = u32_or(r, 7);
    o.texture_name = rows::text_or_empty(set, r, 8);
    o.texture_width = u32_or(r, 9);
    o.texture_height = u32_or(r, 10);
    o.offset_x = u32_or(r, 11);
    o.offset_y = u32_or(r, 12);
    o.hit_rect_top = u32_or(r, 13);
    o.hit_rect_left = u32_or(r, 14);
    o.hit_rect_bottom = u32_or(r, 15);
    o.hit_rect_right = u32_or(r, 16);
    return o;
}

// The span views the stored vector, so adding overlays to that area can invalidate it.
std::span<const WorldMapOverlay> WorldMapOverlayCatalog::for_area(uint32_t world_map_area) const {
    auto it = by_area.find(world_map_area);
    if (it == by_area.end()) return {};
    return it->second;
}

size_t WorldMapOverlayCatalog::len() const {
    size_t n = 0;
    for (const auto& [area, list] : by_area) n += list.size();
    return n;
}

engine::Result<WorldMapOverlayCatalog> load_world_map_overlay_catalog(const chain::Chain& chain) {
    dbc::Schema schema("WorldMapOverlay");
    schema.add_field("ID", FieldType::U32).add_field("WorldMapAreaID", FieldType::U32);
    // One field with a count of 4 covers four columns; with it the table has 17 columns, 0 to 16,
    // as overlay_from expects.
    schema.add_field("AreaID", FieldType::U32, 4);
    for (const char* name : {"MapPointX", "MapPointY"}) schema.add_field(name, FieldType::U32);
    schema.add_field("TextureName", FieldType::String);
    for (const char* name : {"TextureWidth", "TextureHeight", "OffsetX", "OffsetY", "HitRectTop", "HitRectLeft",
                             "HitRectBottom", "HitRectRight"}) {
        schema.add_field(name, FieldType::U32);
    }
    auto set = rows::read_client_table(chain, "WorldMapOverlay.dbc", std::move(schema), "WorldMapOverlay");
    if (!set) return std::unexpected(std::move(set.error()));
    WorldMapOverlayCatalog out;
    for (const dbc::Record r : set->records()) {
        // The first overlay of an area creates its list, and appending keeps file order within the
        // area.
        if (auto o = overlay_from(*set, r)) out.by_area[o->world_map_area].push_back(std::move(*o));
    }
    return out;
}

}  // namespace world_map_overlay

namespace zone_map {

// The name goes into the path unchanged, and the path is repeated in the error so that a failed
// read shows which grid was wanted.
engine::Result<std::vector<uint32_t>> load_zone_map(const chain::Chain& chain, std::string_view name) {
    const std::string path = fmt::format("Interface\\WorldMap\\{}.zmp", name);
    auto bytes = chain.read(path);
    if (!bytes) return std::unexpected(std::move(bytes.error()).with_context(fmt::format("reading {}", path)));
    constexpr size_t kBytes = kCells * 4;
    // The size must be exactly 16384 x 4 = 65536 bytes. This check is what keeps the unchecked
    // pointer reads below within the buffer.
    if (bytes->size() != kBytes) {
        return engine::failf("{}: expected {} bytes (128\u00D7128 u32), got {}", path, kBytes, bytes->size());
    }
    std::vector<uint32_t> cells(kCells);
    for (size_t i = 0; i < kCells; ++i) {
        const uint8_t* p = bytes->data() + i * 4;
        // The lowest byte comes first whatever the host's byte order: 0C 01 00 00 gives 12 + 256 =
        // 268. Each byte is widened before its shift, so a high bit in the last one can't land in
        // the sign bit of an int.
        cells[i] = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
    }
    return cells;
}

}  // namespace zone_map

}  // namespace quarnel_formats
