// The sound of walking: at each footfall marker of a model's animation, the foley of the walker's
// clothing or body and the footstep by the walker's footstep class and the ground under the foot,
// wet in shallow water. Also the footstep catalog as a resource, which the death thuds and the
// footprints read as well.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/ecs/messages.hpp"
#include "quarnel_formats/ground_sounds.hpp"

namespace engine {
class App;
}

namespace quarnel_app::sound {

// Ground kinds, their sound classes and whether they take footprints. Present only when the tables
// could be read.
struct Footsteps {
    quarnel_formats::footsteps::FootstepCatalog catalog;
};

// Start-up: reads the footstep tables through the world assets' archive chain into `Footsteps`
// unless it is already there; a failure is one warning and no resource.
void load_footsteps(engine::World& w);

}  // namespace quarnel_app::sound

namespace quarnel_app::sound::footsteps {

// The foley plays this far above the foot.
inline constexpr float FOLEY_RAISE = 2.0f;
// How deep a unit without a collision height may wade.
inline constexpr float UNSIZED_WADING_DEPTH = 1.5208333f;
// The movement flag of a unit that hovers: it makes no steps.
inline constexpr std::uint32_t MOVE_HOVER = 0x40000000;

[[nodiscard]] float wading_depth(std::optional<float> collision_height);
// Whether water over the foot (surface height minus the foot's) is past wading: the walker swims.
[[nodiscard]] bool swims(std::optional<float> depth, std::optional<float> collision_height);
// The footstep of a footstep class on a ground type: the splash variant in water when the table
// has one, else the dry sound; none without a row or with a zero id.
[[nodiscard]] std::optional<std::uint32_t> footstep_kit(const quarnel_formats::footsteps::FootstepCatalog& catalog,
                                                        std::uint32_t footstep_class, std::uint32_t terrain_type,
                                                        bool wet);
// The top of the entity's parent chain: a mount's body answers to its rider. None when a link
// leads to an entity that is gone (or the chain does not end).
[[nodiscard]] std::optional<engine::Entity> walker_of(const engine::World& w, engine::Entity e);

struct FootstepMemory {
    engine::MessageCursor events;
};

// Update, WorldStage::Present.
void footstep_sounds(engine::World& w, engine::Local<FootstepMemory> memory);

void plugin(engine::App& app);

}  // namespace quarnel_app::sound::footsteps
