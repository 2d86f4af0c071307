// The sixteen world map functions. Each reads its arguments first (a bad one raises before the model
// is touched), holds the model only while it reads or changes the world-map state, and pushes its
// answers once the model is free again. Indices out of range answer fixed shapes, never errors.
#include "quarnel_ui/script/worldmap/worldmap.hpp"

#include <lua.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/fatal.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/slider/texture_args.hpp"

namespace quarnel_ui::script::worldmap {

namespace worldmap_detail {

using char_stats::args::push_integer;
using char_stats::args::slot_id;

constexpr std::string_view kWorldLocUsage = "Usage: GetWorldLocMapPosition(continent, x, y)";

// The length is passed explicitly, so a zero byte inside the text does not cut it short.
void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

// Pushes each text as its own Lua result and returns how many there are, so an empty list answers
// no results at all.
int push_texts(lua_State* L, const std::vector<std::string>& texts) {
    // Lua guarantees only a small number of free stack slots to a C function, so room for the
    // whole list is requested before the first push. The size is compared first because the count
    // must fit an int for lua_checkstack.
    if (texts.size() > size_t(LUAI_MAXCSTACK) || !lua_checkstack(L, int(texts.size())))
        object::raise(L, "too many map names");
    for (const std::string& text : texts) push_text(L, text);
    return int(texts.size());
}

// Pushes u, then v. A missing point is pushed as (0, 0), which a script cannot tell from a point
// stored at the map's top-left corner.
int push_point(lua_State* L, std::optional<MapPoint> point) {
    const MapPoint shown = point.value_or(MapPoint{});
    lua_pushnumber(L, lua_Number(shown.u));
    lua_pushnumber(L, lua_Number(shown.v));
    return 2;
}

int get_map_continents(lua_State* L) {
    std::vector<std::string> names;
    {
        const model::ModelRef model = model::borrow(L);
        // The names are copied because references into the catalogue must not be used once the
        // borrow ends with this block.
        for (const WorldMapContinentView& continent : model->world_map->continents) names.push_back(continent.name);
    }
    return push_texts(L, names);
}

int get_map_zones(lua_State* L) {
    const int64_t continent = slot_id(L, 1);
    std::vector<std::string> names;
    {
        const model::ModelRef model = model::borrow(L);
        const auto& continents = model->world_map->continents;
        // The lower bound is tested first: for 0 the size test alone would pass and the index 0 -
        // 1 would wrap. An unknown continent leaves the list empty, so the script gets no results.
        if (continent >= 1 && uint64_t(continent) <= continents.size())
            for (const WorldMapZoneView& zone : continents[size_t(continent - 1)].zones) names.push_back(zone.name);
    }
    return push_texts(L, names);
}

int get_current_map_continent(lua_State* L) {
    // The borrow is a temporary that ends with this statement; the selection is a copy and stays
    // usable.
    const WorldMapSelection selection = model::borrow(L)->world_map->selection;
    // A direct map is stored with continent 0, so -1 is what sets it apart from the world view.
    // The cast keeps the sign: paired with a uint32_t, -1 would turn into 4294967295.
    push_integer(L, selection.direct ? -1 : int64_t(selection.continent));
    return 1;
}

int get_current_map_zone(lua_State* L) {
    // Answers the stored number as it stands, which is 0 for the world view, a whole continent and
    // a direct map.
    push_integer(L, model::borrow(L)->world_map->selection.zone);
    return 1;
}

int set_map_zoom(lua_State* L) {
    const int64_t continent = slot_id(L, 1);
    // Leaving the zone out means the whole continent: SetMapZoom(2) selects continent 2 with zone
    // 0.
    const int64_t zone = binding_abi::absent_or_nil(L, 2) ? 0 : slot_id(L, 2);
    // No range check is needed here because select clamps both numbers. With two continents, 9
    // shows the second and -3 shows the world view.
    select(*model::borrow_mut(L), continent, zone);
    return 0;
}

int set_map_to_current_zone(lua_State* L) {
    const model::ModelMut model = model::borrow_mut(L);
    const WorldMapState& state = model->world_map;
    // A direct area wins over a catalogue place, so a player_zone that is also set is ignored
    // here.
    if (state.player_direct_area) {
        select_resolved(*model, 0, 0, state.player_direct_area);
        return 0;
    }
    // With no known place the pair is (0, 0), which selects the world view and still queues the
    // update event.
    const CatalogPlace place = state.player_zone.value_or(CatalogPlace{});
    select_resolved(*model, place.continent, place.zone, std::nullopt);
    return 0;
}

// The file of the shown map: the direct area's, the zone's, or the continent's for a whole
// continent (or a zone index past its zones); none on the world view or for a stale selection.
std::optional<std::string> shown_map_file(const WorldMapState& state) {
    // This must come before the range test, since a direct selection has continent 0 and would be
    // answered as none.
    if (state.selection.direct) {
        const WorldMapZoneView* area = direct_row(state);
        return area ? std::optional(area->file) : std::nullopt;
    }
    const WorldMapSelection& selection = state.selection;
    // Also protects the index at the end, where continent 0 would wrap to 4294967295.
    if (selection.continent < 1 || selection.continent > state.continents.size()) return std::nullopt;
    if (const WorldMapZoneView* zone = selected_zone(state)) return zone->file;
    return state.continents[selection.continent - 1].file;
}

// Answers three results in every case: the file name or nil, then two fixed zeros.
int get_map_info(lua_State* L) {
    const std::optional<std::string> file = shown_map_file(model::borrow(L)->world_map);
    if (file) push_text(L, *file);
    else lua_pushnil(L);
    push_integer(L, 0);
    push_integer(L, 0);
    return 3;
}

// Sets the slot's running flag for one call of its projector; a projector that reaches the world
// map again through the host would run inside itself, which is a broken contract.
class ProjectorRun {
public:
    explicit ProjectorRun(ProjectorSlot& slot) : slot_(slot) {
        // The flag is tested before it is set, otherwise a run would trip over its own mark.
        if (slot_.running) engine::fatal("world-location projector re-entered");
        slot_.running = true;
    }
    // Clearing the flag in the destructor frees the slot when the projector leaves by an exception
    // too.
    ~ProjectorRun() { slot_.running = false; }
    ProjectorRun(const ProjectorRun&) = delete;
    ProjectorRun& operator=(const ProjectorRun&) = delete;

private:
    // Not owned: the slot must outlive the run, which the caller ensures by holding a shared
    // pointer declared before it.
    ProjectorSlot& slot_;
};

// lua_isnumber also accepts strings that convert, so "12.5" reads as 12.5; nil, a missing argument
// or a table raises the usage text.
double coerced_or_usage(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) object::raise(L, kWorldLocUsage);
    return lua_tonumber(L, index);
}

int get_world_loc_map_position(lua_State* L) {
    const double continent = coerced_or_usage(L, 1);
    const auto x = float(coerced_or_usage(L, 2));
    const auto y = float(coerced_or_usage(L, 3));
    // Only the low 32 bits of the integer are kept: -1 becomes 4294967295, and 4294967297 becomes
    // 1.
    const auto map_id = uint32_t(uint64_t(binding_abi::saturating_i64(continent)));
    std::optional<MapPoint> point;
    {
        // The projector runs with the model held for reading, as its contract says.
        const model::ModelRef model = model::borrow(L);
        // The copied pointer keeps the slot alive for the whole call. It also gives write access
        // to the running flag although the model is borrowed for reading.
        const std::shared_ptr<ProjectorSlot> slot = model->world_loc_projector;
        if (slot && slot->projector) {
            const ProjectorRun run(*slot);
            // The shown selection goes along with the location because the answer is a point on
            // that map. Without a projector the point stays empty and the script gets (0, 0).
            point = slot->projector(model->world_map->selection, map_id, x, y);
        }
    }
    return push_point(L, point);
}

int get_corpse_map_position(lua_State* L) {
    const std::optional<MapPoint> corpse = model::borrow(L)->world_map->corpse_position;
    return push_point(L, corpse);
}

int get_player_map_position(lua_State* L) {
    const std::string unit = object::text_argument(L, 1);
    // A unit text that unit_position does not know ends up as (0, 0), just like a known unit
    // without a position.
    const std::optional<MapPoint> position = unit_position(model::borrow(L)->world_map, unit);
    return push_point(L, position);
}

int process_map_click(lua_State* L) {
    const float x = widget_args::number_argument(L, 1);
    const float y = widget_args::number_argument(L, 2);
    const model::ModelMut model = model::borrow_mut(L);
    const WorldMapState& state = model->world_map;
    // A click on a direct map changes nothing and queues no event.
    if (state.selection.direct) return 0;
    if (state.selection.continent >= 1) {
        // In a zone view too: a click shows the zone under the point, the shown one again included.
        if (const std::optional<uint16_t> under = grid_area(state, x, y))
            select(*model, state.selection.continent, *under);
        return 0;
    }
    // On the world view the click picks a continent. Edges count as inside, and where rectangles
    // overlap the first in catalogue order wins.
    for (size_t i = 0; i < state.continents.size(); ++i) {
        // The order is left, top, right, bottom, unlike an overlay's hit_rect, which starts with
        // top.
        const auto& [left, top, right, bottom] = state.continents[i].world_rect;
        if (left <= x && x <= right && top <= y && y <= bottom) {
            // Selections are 1-based, so entry 0 becomes continent 1; zone 0 shows it whole.
            select(*model, int64_t(i + 1), 0);
            return 0;
        }
    }
    return 0;
}

int update_map_highlight(lua_State* L) {
    const float x = widget_args::number_argument(L, 1);
    const float y = widget_args::number_argument(L, 2);
    const std::optional<Hover> under = hover(model::borrow(L)->world_map, x, y);
    // Null in two cases, nothing under the mouse or only a label; the branch below tells them
    // apart.
    const auto* zone = under ? std::get_if<ZoneHover>(&*under) : nullptr;
    if (zone == nullptr) {
        if (under) push_text(L, std::get<NameHover>(*under).name);
        else lua_pushnil(L);
        lua_pushnil(L);
        // Name or nil, a nil file and these six zeros make the same eight results as a full
        // highlight.
        for (int i = 0; i < 6; ++i) push_integer(L, 0);
        return 8;
    }
    push_text(L, zone->name);
    push_text(L, zone->file);
    // This 1 stands where the answer without a highlight has its first 0; five fractions follow to
    // complete the eight results.
    push_integer(L, 1);
    lua_pushnumber(L, zone->texture_fraction);
    lua_pushnumber(L, zone->width_fraction);
    lua_pushnumber(L, zone->height_fraction);
    lua_pushnumber(L, zone->left_fraction);
    lua_pushnumber(L, zone->top_fraction);
    return 8;
}

int get_num_map_landmarks(lua_State* L) {
    push_integer(L, int64_t(model::borrow(L)->world_map->landmarks.size()));
    return 1;
}

int get_map_landmark_info(lua_State* L) {
    const int64_t index = slot_id(L, 1);
    std::optional<WorldMapLandmarkView> landmark;
    {
        const model::ModelRef model = model::borrow(L);
        const auto& landmarks = model->world_map->landmarks;
        // The row is copied whole so that it can be pushed after the borrow ends.
        if (index >= 1 && uint64_t(index) <= landmarks.size()) landmark = landmarks[size_t(index - 1)];
    }
    // An index outside the list answers a single nil instead of five values.
    if (!landmark) {
        lua_pushnil(L);
        return 1;
    }
    push_text(L, landmark->name);
    // An empty description is given as nil because an empty string counts as true in a Lua
    // condition.
    if (landmark->description.empty()) lua_pushnil(L);
    else push_text(L, landmark->description);
    push_integer(L, landmark->texture_index);
    lua_pushnumber(L, lua_Number(landmark->x));
    lua_pushnumber(L, lua_Number(landmark->y));
    return 5;
}

int get_num_map_overlays(lua_State* L) {
    // Counts only revealed overlays, the same list that get_map_overlay_info indexes, so 1 up to
    // this count are its valid indices.
    push_integer(L, int64_t(revealed_overlays(model::borrow(L)->world_map).size()));
    return 1;
}

int get_map_overlay_info(lua_State* L) {
    const int64_t index = slot_id(L, 1);
    std::optional<WorldMapOverlayView> overlay;
    {
        const model::ModelRef model = model::borrow(L);
        const std::vector<const WorldMapOverlayView*> shown = revealed_overlays(model->world_map);
        // The index runs over the revealed list, not the stored one: if only the first and third
        // overlays are revealed, 2 answers the third. The pointers lead into the model, hence the
        // copy before the borrow ends.
        if (index >= 1 && uint64_t(index) <= shown.size()) overlay = *shown[size_t(index - 1)];
    }
    if (!overlay) {
        lua_pushnil(L);
        return 1;
    }
    push_text(L, overlay->texture);
    push_integer(L, overlay->texture_width);
    push_integer(L, overlay->texture_height);
    push_integer(L, overlay->offset_x);
    push_integer(L, overlay->offset_y);
    // Two fixed zeros bring the answer to seven results.
    push_integer(L, 0);
    push_integer(L, 0);
    return 7;
}

}  // namespace worldmap_detail

Step install(lua_State* L) {
    using namespace worldmap_detail;
    // Each entry pairs the global name scripts call with its function. Keep the order in step with
    // the one the header promises.
    static constexpr GlobalFunction functions[] = {
        {"GetMapContinents", &get_map_continents},
        {"GetMapZones", &get_map_zones},
        {"GetCurrentMapContinent", &get_current_map_continent},
        {"GetCurrentMapZone", &get_current_map_zone},
        {"SetMapZoom", &set_map_zoom},
        {"SetMapToCurrentZone", &set_map_to_current_zone},
        {"GetMapInfo", &get_map_info},
        {"GetWorldLocMapPosition", &get_world_loc_map_position},
        {"GetCorpseMapPosition", &get_corpse_map_position},
        {"GetPlayerMapPosition", &get_player_map_position},
        {"ProcessMapClick", &process_map_click},
        {"UpdateMapHighlight", &update_map_highlight},
        {"GetNumMapLandmarks", &get_num_map_landmarks},
        {"GetMapLandmarkInfo", &get_map_landmark_info},
        {"GetNumMapOverlays", &get_num_map_overlays},
        {"GetMapOverlayInfo", &get_map_overlay_info},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::worldmap
