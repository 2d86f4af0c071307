// The game side's operations on the world map: the snapshot it stores (the catalogue once at
// interface entry, the explored words, the landmarks and the positions every frame), the
// projector of world locations, the player's map and the map point under a screen point.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/worldmap/worldmap.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

namespace worldmap_host_detail {

void queue_update(model::Model& model) {
    model.queued_events.emplace_back("WORLD_MAP_UPDATE", std::vector<types::ScriptValue>{});
}

// The nearest frame from `frame` up through its parents named exactly "WorldMapButton".
std::optional<widget::FrameHandle> map_button_from(const model::Model& model, widget::FrameHandle frame) {
    // Parents form a tree, so the walk ends; the bound only guards a broken one.
    for (size_t steps = 0; steps <= model.arena.frames.slots.size(); ++steps) {
        const widget::Frame* record = model.arena.frame(frame);
        if (record == nullptr) return std::nullopt;
        if (record->name == "WorldMapButton") return frame;
        if (!record->parent) return std::nullopt;
        frame = *record->parent;
    }
    return std::nullopt;
}

}  // namespace worldmap_host_detail

void UiScript::set_world_map_catalog(std::vector<worldmap::WorldMapContinentView> continents) {
    model::ModelMut model = model_mut();
    model->world_map->continents = std::move(continents);
    worldmap_host_detail::queue_update(*model);
}

void UiScript::set_world_map_direct_areas(std::vector<std::pair<uint32_t, worldmap::WorldMapZoneView>> areas) {
    model::ModelMut model = model_mut();
    model->world_map->direct_areas = std::move(areas);
    worldmap_host_detail::queue_update(*model);
}

void UiScript::set_world_map_explored(std::vector<uint32_t> words) {
    model::ModelMut model = model_mut();
    if (model->world_map->explored == words) return;
    model->world_map->explored = std::move(words);
    worldmap_host_detail::queue_update(*model);
}

void UiScript::set_world_map_landmarks(std::vector<worldmap::WorldMapLandmarkView> landmarks) {
    model::ModelMut model = model_mut();
    if (model->world_map->landmarks == landmarks) return;
    model->world_map->landmarks = std::move(landmarks);
    worldmap_host_detail::queue_update(*model);
}

void UiScript::set_world_map_feed(std::optional<worldmap::CatalogPlace> player_zone,
                                  std::optional<worldmap::MapPoint> player_position, float player_facing,
                                  std::optional<worldmap::MapPoint> corpse_position,
                                  std::vector<std::optional<worldmap::MapPoint>> party_positions,
                                  std::vector<std::optional<worldmap::MapPoint>> raid_positions) {
    model::ModelMut model = model_mut();
    worldmap::WorldMapState& state = model->world_map;
    state.player_zone = player_zone;
    state.player_position = player_position;
    state.player_facing = player_facing;
    state.corpse_position = corpse_position;
    state.party_positions = std::move(party_positions);
    state.raid_positions = std::move(raid_positions);
}

void UiScript::set_world_map_player_direct_area(std::optional<uint32_t> key) {
    model_mut()->world_map->player_direct_area = key;
}

void UiScript::set_world_loc_projector(worldmap::WorldLocProjector projector) {
    std::shared_ptr<worldmap::ProjectorSlot> slot;
    if (projector) slot = std::make_shared<worldmap::ProjectorSlot>(worldmap::ProjectorSlot{std::move(projector)});
    // The old projector is released once the model is free again, so its destructor cannot reach
    // a held model.
    std::shared_ptr<worldmap::ProjectorSlot> old = std::exchange(model_mut()->world_loc_projector, std::move(slot));
}

void UiScript::sync_world_map_to_player_zone(uint32_t continent, uint32_t zone, std::optional<uint32_t> direct) {
    worldmap::select_resolved(*model_mut(), continent, zone, direct);
}

worldmap::WorldMapSelection UiScript::world_map_selection() const { return model::host_borrow(lua())->world_map->selection; }

std::optional<worldmap::MapPoint> UiScript::world_map_uv_at(float x, float y) {
    model::ModelMut model = model_mut();
    const std::optional<widget::FrameHandle> hit = pointer::hit_test_frame(*model, x, y);
    if (!hit) return std::nullopt;
    const std::optional<widget::FrameHandle> button = worldmap_host_detail::map_button_from(*model, *hit);
    if (!button) return std::nullopt;
    const auto rect = model->frame_rects.find(*button);
    if (rect == model->frame_rects.end()) return std::nullopt;
    const layout::Rect& r = rect->second;
    const float width = r.right - r.left;
    const float height = r.top - r.bottom;
    if (!(width > 0 && height > 0)) return std::nullopt;
    return worldmap::MapPoint{(x - r.left) / width, (r.top - y) / height};
}

}  // namespace quarnel_ui::script
