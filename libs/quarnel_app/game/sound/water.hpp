// The splash of a replicated object that passes from shallow into deep water or back.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"

namespace engine {
class App;
}

namespace quarnel_app::sound::water {

inline constexpr std::uint32_t SPLASH_KIT = 1096;
// Deep water: more than this share of the object's collision height under the surface, or than
// the fixed depth for an object without a height.
inline constexpr float DEEP_SHARE_OF_HEIGHT = 0.4f;
inline constexpr float DEEP_WITHOUT_HEIGHT = 0.8111111f;

// Whether each object was in deep water when last seen.
struct SplashMemory {
    std::unordered_map<engine::Entity, bool> deep;
};

// The depth past which an object counts as in deep water.
[[nodiscard]] float deep_threshold(std::optional<float> collision_height);
// Whether an object whose feet are at `height` (engine y) stands in deep water under `surface`.
[[nodiscard]] bool in_deep_water(std::optional<float> surface, float height, float threshold);
// Records the object's state; true when it changed from a remembered one (a first sighting is
// only recorded).
bool note_depth(SplashMemory& memory, engine::Entity object, bool deep);

// Every frame: the objects whose transform or collision height changed.
void water_splashes(engine::World& world, engine::Local<SplashMemory> memory);

// Update, WorldStage::Present: water_splashes.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::water
