// The fishing line: a sagging line from the tip of a pole held by a channelling unit to the
// fishing bobber its channel names, drawn every frame through the engine's debug lines once the
// pole's world transform is final (PostUpdate, BillboardPlace), tinted by the ambient light.
#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/world_touch/props.hpp"

namespace engine {
class Gizmos;
}
namespace quarnel_world::lighting {
struct GameLighting;
}
namespace quarnel_app::entities::equipment {
struct OverheadFallback;
}

namespace quarnel_app::fishing_line {

inline constexpr uint32_t kFishingNode = 17;  // the game-object type of a bobber
inline constexpr int kSegments = 64;          // 65 points
inline constexpr float kSag = 0.5f;           // yards below the chord at the middle

// The 65 points from a to b, sagging kSag yards at the middle and meeting both ends exactly.
std::array<glm::vec3, kSegments + 1> line_points(glm::vec3 a, glm::vec3 b);

// The line's linear colour: the ambient light clamped to 0–1 (grey without lighting), opaque.
glm::vec4 line_color(const quarnel_world::lighting::GameLighting* lighting);

void draw_fishing_lines(engine::Query<const world_touch::FishingPoleTip&, const engine::GlobalTransform&,
                                      engine::Opt<const engine::InheritedVisibility>> poles,
                        engine::Query<const net::ObjectStore&> owners, engine::Option<engine::Res<net::GuidIndex>> guids,
                        engine::Query<const net::ObjectStore&, const net::NetEntity&, const engine::GlobalTransform&,
                                      engine::Opt<const entities::equipment::OverheadFallback>> bobbers,
                        engine::Option<engine::Res<quarnel_world::lighting::GameLighting>> lighting,
                        engine::Option<engine::ResMut<engine::Gizmos>> gizmos);

struct FishingLinePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::fishing_line::FishingLinePlugin"; }
    void build(engine::App& app) override;
    // The line shows in play: the game switches the engine's debug lines on.
    void finish(engine::App& app) override;
};

}  // namespace quarnel_app::fishing_line
