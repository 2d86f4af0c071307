// The indoor minimap's composite: the building's minimap tiles, each turned by the building's
// rotation and stacked group over group, drawn off screen into one 256 × 256 image that the minimap
// then shows like any other texture. The minimap drawing lists the tiles each frame; this keeps the
// image, its camera and the drawn tile entities in step with that list.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/fwd.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"

namespace engine {
class Mesh;
struct Camera;
}  // namespace engine
namespace quarnel_app::ui_pass {
struct UiQuadMaterial;
}  // namespace quarnel_app::ui_pass

namespace quarnel_app::minimap::composite {

inline constexpr uint32_t kSide = 256;
inline constexpr unsigned kLayer = 24;
// Texels less opaque than this are dropped; the others are written opaque.
inline constexpr float kAlphaRef = 224.0f / 255.0f;

// One tile of the composite.
struct CompositeTile {
    engine::Handle<engine::Image> image;
    glm::vec2 centre{0.0f};  // composite pixels from the image centre, +y up
    glm::vec2 size{0.0f};    // composite pixels
    uint64_t order = 0;      // stacking rank this frame, 0 first
    float rotation = 0;      // radians
};

// One frame's composite (resource), handed over by the minimap drawing.
struct MinimapComposite {
    std::vector<CompositeTile> tiles;
    bool active = false;
};

// The image, its camera and the drawn tiles (resource, made at start-up).
struct CompositeRig {
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Mesh> quad;  // 1 × 1, centred on the origin
    engine::Entity camera;
    std::vector<engine::Entity> spawned;  // one per tile slot
    std::unordered_map<uint64_t, engine::Handle<ui_pass::UiQuadMaterial>> materials;  // by tile image id
};

// The tile material of an image: the interface quad material without a mask or clamp, cutting at
// the composite's alpha reference.
ui_pass::UiQuadMaterial tile_material(const engine::Handle<engine::Image>& image);

// The local transform of a tile of `count` this frame: later orders over earlier ones, from z = −50.
engine::Transform tile_transform(const CompositeTile& tile, size_t count);

// Start-up: the image, the quad mesh and the inactive camera, then the rig.
void setup_composite(engine::Commands commands, engine::Option<engine::ResMut<engine::Assets<engine::Image>>> images,
                     engine::Option<engine::ResMut<engine::Assets<engine::Mesh>>> meshes);

// After the quads are appended: the camera on while the composite is active, one tile entity per
// listed tile, the rest despawned; the list emptied.
void drive_composite(engine::Commands commands, engine::Option<engine::ResMut<MinimapComposite>> composite,
                     engine::Option<engine::ResMut<CompositeRig>> rig,
                     engine::Option<engine::ResMut<engine::Assets<ui_pass::UiQuadMaterial>>> materials,
                     engine::Query<engine::Mut<engine::Camera>> cameras);

}  // namespace quarnel_app::minimap::composite
