// The effect lane's producer side: one frame-wide vertex list that every transparent effect writes
// into, and the draw records that close runs of it (texture, blend, fog, sort point, depth
// handling). Emptied once per frame; what it holds at the end of the frame is what gets drawn.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/gpu/resources.hpp"
#include "engine/render/image.hpp"

namespace engine {
class App;
template <class R>
class ResMut;
}

namespace quarnel_world::lane {

struct EffectVertex {
    glm::vec3 position{0.0f};  // engine axes; absolute unless the draw says no_rebase
    glm::vec2 uv{0.0f};
    glm::vec4 color{1.0f};  // gamma values as authored; alpha is the blend weight
};
static_assert(sizeof(EffectVertex) == 36);

enum class EffectBlend : uint8_t { Add = 0, Alpha = 1, Opaque = 2, AlphaKey = 3, Multiply = 4, Mod2x = 5 };
enum class EffectFog : uint8_t { Off = 0, Scene = 1, Black = 2, White = 3, Grey = 4, Rain = 5 };
inline constexpr uint32_t kFogModes = 6;

// Known sort biases of producers (the trace names draws by them).
namespace sort_bias {
inline constexpr float ring = -54000, shadow = -52000, footprint = -50000, reticle = -48000, ground_fx = 8192,
                       drift_cloud = 14000;
}
// Depth-bias constants: decals, water foam.
inline constexpr int32_t kDecalDepthBias = 32768, kFoamDepthBias = 8;

using LightBuffer = std::shared_ptr<const engine::gpu::Buffer>;
// The GL name of a light buffer, 0 for none: what keys a batch by its lights.
inline uint32_t light_id(const LightBuffer& b) { return b ? b->gl_name() : 0; }

struct EffectDrawSpec {
    std::optional<std::array<float, 4>> clip;  // pixels of the target: min x, min y, max x, max y
    engine::Entity view = engine::Entity::PLACEHOLDER;
    engine::Entity owner = engine::Entity::PLACEHOLDER;
    LightBuffer light;  // instead of the shared light buffer
    engine::AssetId<engine::Image> texture;
    glm::vec3 anchor{0.0f};
    float sort_bias = 0;
    int32_t depth_bias = 0;  // non-zero: a decal (absolute positions, DECAL_WORLD_CLIP)
    float depth_bias_slope = 0;
    bool no_rebase = false;
    bool no_depth = false;
    uint8_t lighting = 0;  // 1: scene lighting
    EffectBlend blend = EffectBlend::Alpha;
    EffectFog fog = EffectFog::Off;
};

struct EffectDraw {
    std::optional<std::array<float, 4>> clip;
    engine::Entity view, owner;
    LightBuffer light;
    engine::AssetId<engine::Image> texture;
    glm::vec3 anchor{0.0f};
    float sort_bias = 0;
    int32_t depth_bias = 0;
    float depth_bias_slope = 0;
    bool no_rebase = false, no_depth = false, lit = false;
    EffectBlend blend = EffectBlend::Alpha;
    EffectFog fog = EffectFog::Off;
    uint32_t start = 0, end = 0;  // vertex range, end exclusive
    bool tris = false;            // a triangle list, else quads of four corners
};

class EffectBatch;

// Main-world resource: the frame's lane geometry and its draws in commit order.
struct EffectQuads {
    std::vector<EffectVertex> vertices;
    std::vector<EffectDraw> draws;

    // Appends one draw over start..vertex count when that range is not empty.
    void commit(uint32_t start, bool tris, EffectDrawSpec spec);
    void commit_tris(uint32_t start, EffectDrawSpec spec) { commit(start, true, std::move(spec)); }
    void commit_quads(uint32_t start, EffectDrawSpec spec) { commit(start, false, std::move(spec)); }
    // Opens a batch at the current vertex count.
    EffectBatch batch(EffectDrawSpec spec);
    uint32_t vertex_count() const { return uint32_t(vertices.size()); }
};

// An open batch of one producer. Dropped without closing, its vertices stay in the list undrawn.
class EffectBatch {
public:
    EffectBatch(EffectQuads& quads, EffectDrawSpec spec) : quads_(&quads), spec_(std::move(spec)), start_(quads.vertex_count()) {}
    void vertices(std::span<const EffectVertex> records);
    void tris() && { quads_->commit(start_, true, std::move(spec_)); }
    void quads() && { quads_->commit(start_, false, std::move(spec_)); }
    uint32_t start() const { return start_; }

private:
    EffectQuads* quads_;
    EffectDrawSpec spec_;
    uint32_t start_;
};

// On an entity whose effects take their own light buffer (portrait booths, model tiles).
struct EffectLightOverride {
    LightBuffer buffer;
};

// Empties the frame's vertex list and draw records; producers order after it.
void begin_effect_frame(engine::ResMut<EffectQuads> quads);
// Adds EffectQuads and begin_effect_frame (PostUpdate, first in the billboard placement set).
void add_effect_frame(engine::App& app);

}  // namespace quarnel_world::lane
