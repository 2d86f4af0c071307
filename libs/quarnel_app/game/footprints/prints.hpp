// Footprints: the small decals a unit's footstep events leave on ground kinds that take prints,
// kept for six seconds and faded out in their second half. The queues and the pure steps live
// here; the systems that feed and draw them are in footprints.hpp.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/image.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace quarnel_world::lane::decal {
class WorldDecal;
}

namespace quarnel_app::footprints {

inline constexpr float kLifetime = 6.0f;
inline constexpr float kRangeSq = 2500.0f;  // 50 yards from the world camera
inline constexpr float kBoxHalfHeight = 1.0f;
inline constexpr size_t kOwnCap = 64, kSharedCap = 512;
inline constexpr float kSizeFactor = 0.5f;
inline constexpr uint32_t kMaxOpacity = 127;  // of 255

struct Print {
    std::vector<quarnel_world::lane::EffectVertex> vertices;
    engine::AssetId<engine::Image> ink;
    float born = 0;
    glm::vec3 centre{0.0f};
};

// Prints in order of birth: those of the unit the player controls, and everybody else's.
struct Footprints {
    std::deque<Print> own, shared;
    // The read position of the footstep reader.
    engine::MessageCursor events;

    // Appends a print, first dropping the queue's oldest when it is full.
    void add(bool own_queue, Print print);
    // Drops the prints whose six seconds are over, from the front of each queue.
    void expire(float now);
};

// (texture id → texture), read from the footprint texture table at start-up.
struct FootprintInk {
    std::unordered_map<uint32_t, engine::Handle<engine::Image>> textures;
};

// The entity every print draw names as its owner.
struct FootprintLane {
    engine::Entity entity;
};

// For a footstep identifier ('$', one of B F R S W, then L or R): whether it is the right foot.
std::optional<bool> footstep_side(const std::array<uint8_t, 4>& tag);

// The print's opacity at `now`: 127/255 for its first three seconds, then down in steps of 1/255.
float print_fade(float now, float born);

// The yaw of a rotation taken as yaw, pitch, roll about the vertical axis first.
float yaw_of(const glm::quat& rotation);

// Projects one print centred on `centre`, turned by `yaw`, with the given half extents; the right
// foot mirrors u. Appends opaque white vertices; false when nothing was produced.
bool project_print(std::vector<quarnel_world::lane::EffectVertex>& out, const quarnel_world::lane::decal::WorldDecal& receivers,
                   glm::vec3 centre, float yaw, float half_length, float half_width, bool right);

}  // namespace quarnel_app::footprints
