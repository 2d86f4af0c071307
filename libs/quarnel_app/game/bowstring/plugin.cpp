/*
 * Gathers the entities that carry a Bowstring each PostUpdate and hands each one's three world
 * points to the gizmos as a line strip. string_points decides visibility and geometry, so a hidden
 * bow simply yields no points here. The system must run before GizmoFlush, or its strips would
 * miss that frame's flush.
 */
#include "quarnel_app/game/bowstring/plugin.hpp"

#include <vector>

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/gizmos.hpp"
#include "quarnel_app/game/bowstring/string.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace quarnel_app::bowstring {

void draw_bowstrings(engine::World& w) {
    auto* gizmos = w.res_mut_untracked<engine::Gizmos>();
    if (!gizmos || !gizmos->enabled) return;
    std::vector<engine::Entity> bows;
    // The entities are copied out first, so the query is finished before string_points looks up
    // components on the same world.
    for (auto [e] : w.query<engine::Entity, engine::With<world_touch::Bowstring>>()) bows.push_back(e);
    if (bows.empty()) return;
    const glm::vec4 colour = string_colour();
    for (engine::Entity bow : bows)
        if (const auto points = string_points(w, bow)) gizmos->line_strip(*points, colour);
}

void BowstringPlugin::build(engine::App& app) {
    app.add_systems(engine::PostUpdate, engine::system<&draw_bowstrings>("quarnel_app::bowstring::draw_bowstrings")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>()
                                            .before(engine::labels::GizmoFlush));
}

void BowstringPlugin::finish(engine::App& app) { world_touch::show_line_drawing(app); }

}  // namespace quarnel_app::bowstring
