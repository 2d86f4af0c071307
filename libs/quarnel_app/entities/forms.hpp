// The shared mesh forms the display builder draws with: per model, one static mesh (with its box)
// and one skinned mesh per batch, built once and shared by every display of that model. This is
// the narrow face of the world's model-form cache that the displays use: ask for a model's forms
// (which registers it), and read its two lists once they are built. `furnish_display_forms` builds
// what was asked for, at once, from the loaded models.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/wmo/model.hpp"

namespace quarnel_app::entities::forms {

// Centre and half extents.
struct PartBounds {
    glm::vec3 center{0.0f}, half_extents{0.0f};
    bool operator==(const PartBounds&) const = default;
};

struct StaticForm {
    engine::Handle<engine::Mesh> mesh;
    std::optional<PartBounds> bounds;
};

// kind 0 = M2, 1 = WMO.
struct ModelKey {
    uint8_t kind = 0;
    uint32_t index = 0, gen = 0;
    bool operator==(const ModelKey&) const = default;
};
struct ModelKeyHash {
    size_t operator()(const ModelKey& k) const noexcept {
        return (uint64_t(k.gen) << 32 | k.index) * 0x9E3779B97F4A7C15ull ^ k.kind;
    }
};

inline constexpr uint8_t kStatic = 1, kSkinned = 2;

struct DisplayForms {
    struct Entry {
        uint8_t wanted = 0, built = 0;
        int32_t priority = 0;
        std::vector<StaticForm> statics;
        std::vector<engine::Handle<engine::Mesh>> skinned;
    };
    std::unordered_map<ModelKey, Entry, ModelKeyHash> entries;

    // Registers the key with the wanted forms (lowering its priority); true when every wanted form
    // is built.
    bool require(ModelKey key, uint8_t wanted, int32_t priority);
    [[nodiscard]] const std::vector<StaticForm>* static_meshes(ModelKey key) const;
    [[nodiscard]] const std::vector<engine::Handle<engine::Mesh>>* skinned_meshes(ModelKey key) const;
    void forget(ModelKey key) { entries.erase(key); }

    // Builds every wanted, unbuilt form of a loaded model into the mesh store. A batch whose mesh
    // cannot be built gets the placeholder, so one corrupt batch does not stall the model.
    void furnish(engine::Assets<quarnel_assets::m2::M2Model>& m2s, engine::Assets<quarnel_assets::wmo::WmoModel>& wmos,
                 engine::Assets<engine::Mesh>& meshes, const engine::Handle<engine::Mesh>& placeholder);
};

}  // namespace quarnel_app::entities::forms
