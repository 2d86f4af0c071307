// The ground under the arena: terrain heights of the loaded world for placing the hero, foes and
// their strikes. `Terrain` is a system parameter that only reads.
#pragma once

#include <optional>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_app::skarrow::ground {

class Terrain {
public:
    explicit Terrain(const engine::World* world) : world_(world) {}
    // The terrain height under the position's x and z; none without terrain there or without a world.
    [[nodiscard]] std::optional<float> height(glm::vec3 position) const;
    // The position with its height replaced by the terrain's, or by `fallback` without terrain.
    [[nodiscard]] glm::vec3 on(glm::vec3 position, float fallback) const;

private:
    const engine::World* world_;
};

}  // namespace quarnel_app::skarrow::ground

namespace engine {
template <>
struct Param<quarnel_app::skarrow::ground::Terrain> : ParamDefaults {
    static quarnel_app::skarrow::ground::Terrain fetch(State&, World& w, const param_detail::Ctx&) {
        return quarnel_app::skarrow::ground::Terrain(&w);
    }
};
}  // namespace engine
