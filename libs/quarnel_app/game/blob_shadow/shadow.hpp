// Blob shadows: a soft dark blob under every player and unit model, projected onto the ground
// receivers under its feet, sized by the model's idle-clip bounds, faded by height and by the
// unit's own fade, and drawn in the effect lane with the multiply blend. Each shadow is an entity
// of its own naming its owner; its triangles are rebuilt only when what they depend on moved.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "quarnel_world/lane/buffer.hpp"

namespace quarnel_assets::model::anims {
struct ModelAnimations;
}
namespace quarnel_app::net {
struct NetEntity;
}
namespace quarnel_app::entities::mount {
struct MountBody;
}
namespace quarnel_world::lane::decal {
class WorldDecal;
}

namespace quarnel_app::blob_shadow {

inline constexpr const char* kShadowTexture = "mpq://textures/shadowblob.blp";
// Idle-clip boxes are clamped to ±5 yards before scaling: a corrupt or huge bound stays a blob.
inline constexpr float kBoxLimit = 5.0f;
inline constexpr float kDegenerateWidth = 2.384e-7f;
inline constexpr float kBelowFactor = -1.6666666f;  // times half the box height: 5/6 h under the feet
inline constexpr float kPositionTolerance = 1e-6f, kAngleTolerance = 0.001f, kBoxTolerance = 0.001f,
                       kAlphaTolerance = 0.003921569f;
inline constexpr float kReportInterval = 1.0f;

struct ShadowAssets {
    engine::Handle<engine::Image> texture;
};

struct BlobShadow {
    engine::Entity owner;
};

// The inputs of a shadow's last projection.
struct ShadowKey {
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    uint64_t receivers = 0;
    glm::vec3 position{0.0f};
    glm::vec3 box_min{0.0f}, box_max{0.0f};
    float alpha = 0;
    bool valid = false;
    bool operator==(const ShadowKey&) const = default;
};

// Three vertices per triangle, absolute world positions.
struct ShadowVerts {
    std::vector<quarnel_world::lane::EffectVertex> vertices;
};

// When update_shadows next writes its summary line.
struct ShadowReport {
    float next = 0;
};

// The height weight: a trapezoid over [0, 1] rising over the first sixth, falling over the last.
float shadow_ramp(float x);

// The owner's box after clamping and scaling; none when too thin to draw.
struct ShadowBox {
    glm::vec3 min{0.0f}, max{0.0f};
};
ShadowBox shadow_box(glm::vec3 clip_min, glm::vec3 clip_max, float scale);
bool is_degenerate(const ShadowBox& box);

// Whether the key still describes the owner: the triangles can be kept.
bool key_matches(const ShadowKey& key, glm::vec3 position, const glm::quat& rotation, const ShadowBox& box, float alpha,
                 uint64_t receivers);

// The footprint rectangle: the smallest and largest x and z (offsets from the owner) of the box's
// four ground corners turned by the rotation.
std::pair<glm::vec2, glm::vec2> shadow_rect(const glm::quat& rotation, const ShadowBox& box);

// Projects the blob for an owner at `position` turned by `rotation`: its footprint rectangle is the
// rotated box's extent over the ground, the projection reaches half the box height above the feet
// and 5/6 of it below. Appends to `out`; false when nothing was produced.
bool project_shadow(std::vector<quarnel_world::lane::EffectVertex>& out, const quarnel_world::lane::decal::WorldDecal& receivers,
                    glm::vec3 position, const glm::quat& rotation, const ShadowBox& box, float alpha);

// Spawns a shadow for every player and unit with a model that is not a mount body, and despawns
// those whose owner lost its model, became a mount body or went; only after such a change.
void sync_shadows(engine::World& w);
// Rebuilds or hides every shadow's triangles; writes the once-a-second summary at debug level.
void update_shadows(engine::World& w);
// Start-up: the blob texture.
void setup_shadow_assets(engine::World& w);
// Adds one multiply-blended ground decal per shadow with triangles.
void push_shadows(engine::World& w);

}  // namespace quarnel_app::blob_shadow
