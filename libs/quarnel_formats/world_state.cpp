/*
 * Reads the points of interest and the world-state display definitions into lists that keep file
 * order. Each loader declares the columns, reads the table and turns every record into an id and
 * row pair, skipping records whose required cells have the wrong type. A localised text takes nine
 * columns of which only the first is read, and that explains the jumps in the column numbers. The
 * points also get an index by id, kept in step with their list by add().
 */
#include "quarnel_formats/world_state.hpp"

#include "quarnel_formats/chain.hpp"
#include "quarnel_formats/table_rows.hpp"

namespace quarnel_formats {

using dbc::FieldType;
using rows::is_float;
using rows::is_int;
using rows::text_or_empty;
using rows::u32_or;

namespace area_poi {

// The ID and the three position floats are required; the other cells fall back instead of
// rejecting the point.
std::optional<std::pair<uint32_t, AreaPoi>> area_poi_from(const dbc::RecordSet& set, const dbc::Record& r) {
    if (!is_int(r, 0) || !is_float(r, 4) || !is_float(r, 5) || !is_float(r, 6)) return std::nullopt;
    AreaPoi p;
    p.importance = u32_or(r, 1);
    p.icon = u32_or(r, 2);
    p.faction_id = u32_or(r, 3);
    p.x = r[4].as_f32();
    p.y = r[5].as_f32();
    p.z = r[6].as_f32();
    p.continent_id = u32_or(r, 7);
    p.flags = u32_or(r, 8);
    p.area_id = u32_or(r, 9);
    p.name = text_or_empty(set, r, 10);
    // The name starts at column 10 and takes nine columns, so the description starts at 19 and the
    // world state follows it at 28.
    p.description = text_or_empty(set, r, 19);
    p.world_state_id = u32_or(r, 28);
    return std::pair{r[0].raw, std::move(p)};
}

// The pointer leads into the vector, so a later add() may move the row away from it. Look the id
// up again after adding.
const AreaPoi* AreaPoiCatalog::get(uint32_t id) const {
    auto it = index.find(id);
    return it == index.end() ? nullptr : &list[it->second].second;
}

void AreaPoiCatalog::add(uint32_t id, AreaPoi poi) {
    // The size before the append is the position the new row is about to take, so this line must
    // come first. For a repeated id both rows stay in the list and the index moves to the newer
    // one.
    index.insert_or_assign(id, list.size());
    list.emplace_back(id, std::move(poi));
}

engine::Result<AreaPoiCatalog> load_area_poi_catalog(const chain::Chain& chain) {
    auto s = rows::schema_of("AreaPOI", {{"ID"}, {"Importance"}, {"Icon"}, {"FactionID"}});
    s.add_field("Pos", FieldType::F32, 3);
    s.add_field("ContinentID", FieldType::U32).add_field("Flags", FieldType::U32).add_field("AreaID", FieldType::U32);
    s.add_field("Name", FieldType::String).add_field("NameOtherLocales", FieldType::String, 7);
    s.add_field("NameFlags", FieldType::U32);
    s.add_field("Description", FieldType::String).add_field("DescriptionOtherLocales", FieldType::String, 7);
    s.add_field("DescriptionFlags", FieldType::U32).add_field("WorldStateID", FieldType::U32);
    auto set = rows::read_client_table(chain, "AreaPOI.dbc", std::move(s), "AreaPOI");
    if (!set) return std::unexpected(std::move(set.error()));
    AreaPoiCatalog out;
    for (const dbc::Record r : set->records()) {
        if (auto p = area_poi_from(*set, r)) out.add(p->first, std::move(p->second));
    }
    return out;
}

}  // namespace area_poi

namespace world_state_ui {

// Adds 1 + 7 + 1 = 9 columns, so a text at column 4 puts the next field at column 13.
void add_localised(dbc::Schema& s, const std::string& base) {
    s.add_field(base, FieldType::String);
    s.add_field(base + "OtherLocales", FieldType::String, 7);
    s.add_field(base + "Flags", FieldType::U32);
}

// The order of the calls fixes the column numbers used by world_state_row_from: 39 columns in all,
// ending with three state variables at 36 to 38.
dbc::Schema schema() {
    auto s = rows::schema_of("WorldStateUI", {{"ID"}, {"MapID"}, {"AreaID"}, {"Icon", FieldType::String}});
    add_localised(s, "Text");
    add_localised(s, "Tooltip");
    s.add_field("UnreadCol22", FieldType::U32).add_field("StateVariable", FieldType::U32);
    s.add_field("Type", FieldType::U32).add_field("DynamicIcon", FieldType::String);
    add_localised(s, "DynamicTooltip");
    s.add_field("ExtendedUI", FieldType::String).add_field("ExtendedUIStateVariable", FieldType::U32, 3);
    return s;
}

// Only the ID is required, so a row with no usable text or icon is still listed.
std::optional<std::pair<uint32_t, WorldStateUiRow>> world_state_row_from(const dbc::RecordSet& set,
                                                                         const dbc::Record& r) {
    if (!is_int(r, 0)) return std::nullopt;
    WorldStateUiRow w;
    w.map_id = u32_or(r, 1);
    w.area_id = u32_or(r, 2);
    w.icon = text_or_empty(set, r, 3);
    w.text = text_or_empty(set, r, 4);
    w.tooltip = text_or_empty(set, r, 13);
    w.state_variable = u32_or(r, 23);
    w.display_type = u32_or(r, 24);
    w.dynamic_icon = text_or_empty(set, r, 25);
    w.dynamic_tooltip = text_or_empty(set, r, 26);
    w.extended_ui = text_or_empty(set, r, 35);
    for (size_t i = 0; i < 3; ++i) w.extended_ui_state_variables[i] = u32_or(r, 36 + i);
    return std::pair{r[0].raw, std::move(w)};
}

engine::Result<WorldStateUiCatalog> load_world_state_ui_catalog(const chain::Chain& chain) {
    auto set = rows::read_client_table(chain, "WorldStateUI.dbc", schema(), "WorldStateUI");
    if (!set) return std::unexpected(std::move(set.error()));
    WorldStateUiCatalog out;
    for (const dbc::Record r : set->records()) {
        // There is no index here, so rows with the same ID all stay in the list.
        if (auto w = world_state_row_from(*set, r)) out.list.push_back(std::move(*w));
    }
    return out;
}

}  // namespace world_state_ui

}  // namespace quarnel_formats
