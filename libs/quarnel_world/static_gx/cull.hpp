// Per-view culling of the baked cells for the world camera: the distance fades of small doodads
// (faders), which hand a fader part-way through its fade to ordinary entities (exiles), the item
// masks of the grid-cell draws, and the visible lists of grid, prop and WMO cells.
#pragma once

#include <functional>
#include <string>

#include "quarnel_world/static_gx/store.hpp"
#include "quarnel_world/wmo_portal/exterior_cull.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_world::static_gx {

using wmo_portal::WmoPortalInstance;
using wmo_portal::exterior_cull::ExteriorGate;
using wmo_portal::exterior_cull::Frustum;

// a(d): 1 up to fade_start, 0 from fade_end; 1 everywhere for a fader larger than 7 yards.
float fader_alpha(const GxFader& f, float d);
// The class of a cell's faders as a whole from the camera's ground position.
FadeClass cell_class(const GxCell& cell, glm::vec2 camera);
// The next state of one fader at ground distance d, with its one-yard hysteresis.
FadeClass next_class(const GxFader& f, FadeClass now, float d);

// The world camera as the culling sees it.
struct GxCullView {
    glm::vec3 position{0.0f};
    glm::vec3 forward{0, 0, -1};
    float far_clip = 350;
    Frustum frustum;
    ExteriorGate gate;
    std::optional<engine::Entity> inside_wmo;  // the WMO the camera's interior claim names
};

struct GxCullToggles {
    bool grid_props = true;
    bool wmos = true;
    bool portal_cull = true;
};

// What the culling does outside the store: the WMO facts of a placed WMO and the exile entities.
struct GxCullWorld {
    std::function<const WmoPortalInstance*(engine::Entity)> portal;
    // Spawns one exile per batch of the fader with the given alpha and visibility.
    std::function<std::vector<engine::Entity>(const GxFader&, float alpha, bool visible)> spawn_exiles;
    std::function<void(engine::Entity)> despawn;
};

bool sphere_passes(const GxCullView& v, glm::vec3 origin, const engine::Aabb& box);
bool window_passes(const GxCullView& v, glm::vec3 origin, const engine::Aabb& box);

// Replaces a shared draw by a private copy when another holder still refers to it.
GxCellDraw& writable(SharedDraw& draw);

// One frame of culling (view absent: no camera).
void cull_static_gx(StaticGx& gx, const GxCullView* view, const GxCullToggles& toggles, const GxCullWorld& world);

// Census and timing lines, every 64 frames when their switches are on.
void print_periodic_lines(const StaticGx& gx, bool census, bool perf);
std::optional<std::string> census_line(const StaticGx& gx);
std::string take_perf_line();

}  // namespace quarnel_world::static_gx
