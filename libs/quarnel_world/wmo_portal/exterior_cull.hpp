// Outdoor scenery seen from inside a building: the open world shows only through the screen
// windows the portal flood found, so each window becomes a view frustum and what no frustum meets
// is hidden. Also decides which units are drawn (the unit draw election) and keeps the counts for
// the world census.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/app/plugin.hpp"
#include "engine/assets/assets.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/liquid/surface.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/world_unit.hpp"
#include "quarnel_world/wmo_portal/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_world::wmo_portal::exterior_cull {

// Six half-spaces (normal, distance; inside where n·p + d > 0): left, right, bottom, top, near and
// the clip matrix's depth row. Under an infinite projection the depth row has no direction, so its
// normalised form is not a number and excludes nothing.
struct Frustum {
    std::array<glm::vec4, 6> planes{};
};

Frustum frustum_of(const glm::mat4& clip_from_world);
// The frustum of a normalized-device rectangle: the rectangle cropped onto the whole clip square.
Frustum window_frustum(const NdcRect& rect, const glm::mat4& clip_from_world);
// Whether a local box (centre, half extents) under an affine world_from_local meets the frustum; a
// sum that is not a number rejects nothing.
bool box_meets(const Frustum& f, const glm::mat4& world_from_local, const engine::Aabb& box);

glm::mat4 clip_from_world(const engine::GlobalTransform& camera, const engine::Projection& projection);

struct CameraView {
    glm::mat4 world{1.0f};
    glm::mat4 clip_from_view{1.0f};
    glm::mat4 clip_from_world() const { return clip_from_view * glm::inverse(world); }
};

// Open (no list) when the camera is outdoors or there is no camera; otherwise one frustum per window
// at least 0.02 wide and high. An empty list admits nothing bounded.
struct ExteriorGate {
    std::optional<std::vector<Frustum>> frusta;

    static ExteriorGate build(const ExteriorWindows& windows, const std::optional<CameraView>& camera);
    bool open() const { return !frusta.has_value(); }
    bool admits(const glm::mat4& world_from_local, const std::optional<engine::Aabb>& bounds) const;
    bool admits_sphere(glm::vec3 centre, float radius) const;
};

// Outdoor scenery the cull may hide: terrain chunks, distant terrain, liquid surfaces.
struct ExteriorScene {};

struct ExteriorCullVerdict {
    std::optional<size_t> window_count;
    size_t frusta = 0;
    size_t scenery = 0, scenery_hidden = 0, scenery_unbounded = 0;
    size_t units = 0, units_hidden = 0;
    size_t liquids = 0, liquids_hidden = 0;
    bool operator==(const ExteriorCullVerdict&) const = default;
};

// Present: every unit is traced on standard output.
struct CullTrace {};

inline const engine::SetLabel ExteriorCullSet = engine::declare_set("quarnel_world::wmo_portal::exterior_cull::ExteriorCullSet");

// "unelected", "in-room" or "outdoor"; `room` is none for a unit without UnitWmoRoom and holds a
// none room for one standing outdoors.
std::string cull_body_line(engine::Entity e, const char* label, glm::vec3 position,
                           const std::optional<std::optional<WmoRoom>>& room, const std::optional<glm::vec3>& half,
                           bool admitted);

using CullCameras = engine::Query<const engine::GlobalTransform&, const engine::Projection&, engine::With<view::WorldCamera>>;
using Scenery = engine::Query<const engine::GlobalTransform&, engine::Opt<const engine::Aabb>, engine::Mut<engine::Visibility>,
                              engine::Opt<const liquid::LiquidSurface>, engine::With<ExteriorScene>,
                              engine::Without<WmoGroupVis, world_unit::WorldUnit, model_mat::ModelPart>>;
using CullUnits = engine::Query<engine::Entity, const engine::GlobalTransform&, const world_unit::WorldUnit&,
                                engine::Opt<const interior::UnitWmoRoom>, engine::Opt<engine::Mut<engine::Visibility>>>;
using CullInstances = engine::Query<const WmoPortalInstance&>;

// Hides outdoor scenery and units that no window shows; with the election on (the default, off
// with QUARNEL_NO_DRAW_ELECTION) outdoor units outside the camera frustum and units in unseen rooms are
// hidden too.
void apply_exterior_cull(engine::Option<engine::Res<ExteriorWindows>> windows, CullCameras cameras, Scenery scenery,
                         CullUnits units, CullInstances instances,
                         engine::Option<engine::Res<engine::Assets<WmoModel>>> models,
                         engine::ResMut<ExteriorCullVerdict> verdict, engine::Option<engine::Res<CullTrace>> trace,
                         engine::Local<std::optional<bool>> election);

struct ExteriorCullPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_world::wmo_portal::exterior_cull::ExteriorCullPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_world::wmo_portal::exterior_cull
