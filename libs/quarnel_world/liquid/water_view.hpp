// The water surfaces as the things that sort or cut themselves by them see them (particles,
// ribbons, translucent model parts): a point's signed height above the nearest surface that
// applies to an asker, which side of the water the eye is on, and whether the surfaces changed.
#pragma once

#include <optional>
#include <string>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_world::liquid {

// Reads the water index, the chunk records, the eye's verdict, the units' rooms and the parent
// links of a world. Exclusive systems make one from their world; others take it as a parameter.
class WaterInterleave {
public:
    // `last_run`: the asker's previous run, against which surfaces_changed compares.
    explicit WaterInterleave(const engine::World& w, engine::Tick last_run = 0) : w_(&w), last_run_(last_run) {}

    const engine::World& world() const { return *w_; }
    // The eye is under a liquid (any verdict but dry).
    bool eye_under() const;
    // The change tick of the water index; it moves whenever surfaces came or went (0 without one).
    engine::Tick surfaces_tick() const;
    // The water index changed since the asker last ran.
    bool surfaces_changed() const { return surfaces_tick() > last_run_; }

private:
    const engine::World* w_;
    engine::Tick last_run_;
};

// Signed height of `point` (engine frame) above the nearest surface that applies to the entity
// (negative below it), nearest by absolute vertical distance among the surfaces the index lists
// over the point. The entity's room is its own, else its nearest ancestor's (up to 8 links): in a
// room only that building's pools count, in none terrain water and every pool, and without an
// entity terrain water alone. None when no surface applies.
std::optional<float> water_height(const WaterInterleave& water, std::optional<engine::Entity> entity, glm::vec3 point);
// The point and the eye lie on opposite sides of the water (no height counts as above it).
bool far_side_of_water(const WaterInterleave& water, std::optional<engine::Entity> entity, glm::vec3 point);

}  // namespace quarnel_world::liquid

template <>
struct engine::Param<quarnel_world::liquid::WaterInterleave> : engine::ParamDefaults {
    static std::optional<std::string> validate(State&, World&) { return std::nullopt; }
    static quarnel_world::liquid::WaterInterleave fetch(State&, World& w, const param_detail::Ctx& c) {
        return quarnel_world::liquid::WaterInterleave(w, c.last_run);
    }
};
