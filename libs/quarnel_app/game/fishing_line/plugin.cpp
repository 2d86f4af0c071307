/*
 * Draws a line for each visible pole whose owner is channelling at a bobber. The system goes from
 * the pole to its unit, reads the channelled object from the unit's fields, finds that entity
 * through the guid index and hands the sagging points to the gizmos. Nothing is kept between
 * frames, so a line disappears as soon as one link of that chain is missing.
 */
#include "quarnel_app/game/fishing_line/plugin.hpp"

#include <algorithm>
#include <cmath>

#include "engine/app/main_schedule.hpp"
#include "engine/render/gizmos.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/world_touch/lines.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"

namespace quarnel_app::fishing_line {

std::array<glm::vec3, kSegments + 1> line_points(glm::vec3 a, glm::vec3 b) {
    std::array<glm::vec3, kSegments + 1> p{};
    for (int i = 0; i <= kSegments; ++i) {
        const float t = float(i) / float(kSegments);
        // A straight blend from a to b, lowered by half a sine wave. At i = 32, t is 0.5 and the
        // drop is the full 0.5; at i = 16 it is about 0.35.
        p[size_t(i)] = (1.0f - t) * a + t * b - glm::vec3(0, kSag * std::sin(3.1415927f * t), 0);
    }
    // sin(π) is not exactly 0 in floats: the line meets the bobber where it floats.
    p.front() = a;
    p.back() = b;
    return p;
}

glm::vec4 line_color(const quarnel_world::lighting::GameLighting* lighting) {
    const glm::vec3 srgb = lighting ? glm::clamp(lighting->ambient, glm::vec3(0), glm::vec3(1)) : glm::vec3(0.5f);
    return world_touch::linear_opaque(srgb);
}

void draw_fishing_lines(engine::Query<const world_touch::FishingPoleTip&, const engine::GlobalTransform&,
                                      engine::Opt<const engine::InheritedVisibility>> poles,
                        engine::Query<const net::ObjectStore&> owners, engine::Option<engine::Res<net::GuidIndex>> guids,
                        engine::Query<const net::ObjectStore&, const net::NetEntity&, const engine::GlobalTransform&,
                                      engine::Opt<const entities::equipment::OverheadFallback>> bobbers,
                        engine::Option<engine::Res<quarnel_world::lighting::GameLighting>> lighting,
                        engine::Option<engine::ResMut<engine::Gizmos>> gizmos) {
    if (!gizmos || !(*gizmos)->enabled || !guids) return;
    const glm::vec4 color = line_color(lighting ? &**lighting : nullptr);
    for (auto [pole, world, visible] : poles) {
        // Only a pole known to be hidden is skipped; one without InheritedVisibility is still
        // drawn.
        if (visible && !visible->get()) continue;
        const auto owner = owners.get(pole.unit);
        if (!owner) continue;
        const auto& fields = std::get<0>(*owner).fields;
        const auto channel_object = fields.unit_channel_object();
        // Both fields are required: a channel without an object has no far end for the line.
        if (fields.unit_channel_spell() == 0 || !channel_object) continue;
        const auto bobber_entity = (*guids)->find(*channel_object);
        if (!bobber_entity) continue;
        const auto bobber = bobbers.get(*bobber_entity);
        if (!bobber) continue;
        const auto& [store, net, bobber_world, overhead] = *bobber;
        // A channel may name some other kind of object, so the target must be a game object of the
        // bobber type before a line is drawn to it.
        if (net.kind != net::EntityKind::GameObject || store.fields.gameobject_type_id() != kFishingNode) continue;
        // The tip is in the pole's local frame; w = 1 lets the matrix apply its translation as
        // well.
        const glm::vec3 a = glm::vec3(world.m * glm::vec4(pole.tip, 1.0f));
        // Half the overhead height, scaled: a value of 1.0 at scale 2 raises the end by 1.0.
        // Without the component the line ends at the bobber's origin.
        const float h = 0.5f * (overhead ? overhead->value : 0.0f) * net.scale;
        const glm::vec3 b = bobber_world.translation() + glm::vec3(0, h, 0);
        const auto points = line_points(a, b);
        (*gizmos).edit().line_strip(points, color);
    }
}

void FishingLinePlugin::build(engine::App& app) {
    // Must run before GizmoFlush, so that the strips queued here go out in the same frame.
    app.add_systems(engine::PostUpdate, engine::system<&draw_fishing_lines>("quarnel_app::fishing_line::draw_fishing_lines")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>()
                                            .before(engine::labels::GizmoFlush));
}

void FishingLinePlugin::finish(engine::App& app) { world_touch::show_line_drawing(app); }

}  // namespace quarnel_app::fishing_line
