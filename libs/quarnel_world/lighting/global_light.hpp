// The main world's copy of the shared light buffer's first 8528 bytes: the lighting prefix (rows
// 0-20) packed from GameLighting and the 256 nearest point lights within 300 yards. Rebuilt every
// frame, stored only when a float changed, written to the GPU in one write by the render world.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"

namespace quarnel_assets::materials {
class SharedLightBuffer;
}

namespace quarnel_world::lighting::global_light {

inline constexpr size_t kDataRows = 533;  // prefix + 512 point rows
inline constexpr size_t kDataFloats = kDataRows * 4;  // 2132
inline constexpr size_t kDataBytes = kDataFloats * 4;  // 8528
inline constexpr uint32_t kMaxPoints = 256;
inline constexpr float kPointReach2 = 90000.0f;  // 300 yards, squared

struct GameLightData {
    std::array<glm::vec4, kDataRows> rows{};
    // Float by float (a NaN never equals).
    bool operator==(const GameLightData& o) const;
};

struct WorldPointLight {
    glm::vec3 color{1.0f};
    float intensity = 1;
    float range = 10;  // yards
};

// The WMO placement a point light belongs to and the groups it shines in.
struct LightRooms {
    engine::Entity wmo;
    std::vector<uint16_t> groups;
};

// The shared light buffer shared by main and render world (the rig, tint and material writers
// reach it through the same handle).
struct SharedLight {
    std::shared_ptr<quarnel_assets::materials::SharedLightBuffer> buffer;
};

// Each component clamped below at 0; NaN becomes 0.
glm::vec3 commit_raw(glm::vec3 color);

// The 21 prefix rows of an off-world model scene (all rows but 0-2, 6-12 and 17 y-w zero).
std::array<glm::vec4, 21> pack_model_core_rows(glm::vec3 ambient, glm::vec3 diffuse, glm::vec3 sun_dir);

// Rows 0-19 from the lighting; row 20 and the point rows are left as they are.
void pack_prefix(std::span<glm::vec4, 21> rows, const GameLighting& l, bool fog_enabled, float far_clip);

struct PointCandidate {
    glm::vec3 position{0.0f};
    WorldPointLight light;
};
struct PackedPoint {
    glm::vec3 position{0.0f};
    float range = 0;
    glm::vec3 color{0.0f};
    float distance2 = 0;
};
// Lights closer than 300 yards, nearest first (ties in the given order), at most 256.
std::vector<PackedPoint> select_points(glm::vec3 camera, std::span<const PointCandidate> candidates);

// Whether a light with rooms still shines: its placement must exist, and one of its groups must be
// visible there (a group past the placement's list counts as visible).
bool rooms_admit(const LightRooms& rooms, const std::vector<bool>* visible_groups);

// The frame's record from the current one: prefix, count row and the point rows of the kept lights
// (rows past the count keep their previous contents).
GameLightData build_record(const GameLightData& current, const GameLighting& l, bool fog_enabled, float far_clip,
                          std::span<const PackedPoint> points);

// The 64-bit FNV-1a hash over whole 32-bit words of rows 0-20, and the dump lines of QUARNEL_LIGHT_DUMP.
uint64_t prefix_hash(const GameLightData& d);
std::string rows_dump(const GameLightData& d);

}  // namespace quarnel_world::lighting::global_light
