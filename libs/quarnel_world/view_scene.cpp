/*
 * Combines change checks on the world camera, two kinds of resource state and the portal instances
 * into one answer, stopping at the first that holds. Each check is relative to the calling
 * system's last run.
 */
#include "quarnel_world/view_scene.hpp"

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world {

namespace {

// An absent resource counts as unchanged; presence is tested first, so the tick is asked for only
// when the resource exists.
template <class R>
bool resource_changed(const engine::World& w) {
    return w.res<R>() && w.res_changed_tick<R>() > w.last_run();
}

template <class C>
bool world_camera_changed(engine::World& w) {
    return !w.query<engine::Entity, engine::Changed<C>, engine::With<view::WorldCamera>>().is_empty();
}

}  // namespace

bool view_scene_changed(engine::World& w) {
    return world_camera_changed<engine::GlobalTransform>(w) || world_camera_changed<engine::Projection>(w) ||
           world_camera_changed<engine::Transform>(w) || resource_changed<view::ViewDistance>(w) ||
           resource_changed<wmo_portal::ExteriorWindows>(w) || resource_changed<wmo_portal::CameraInteriorClaim>(w) ||
           !w.query<engine::Entity, engine::Changed<wmo_portal::WmoPortalInstance>>().is_empty();
}

}  // namespace quarnel_world
