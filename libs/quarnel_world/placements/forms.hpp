// The engine meshes of every loaded model's parts, built once per model and shared by every
// placement that shows it: a static form (with its box) and a skinned form per part, built from
// the front under a per-frame vertex budget (and a form count while the view is settled).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/assets/handle.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_assets/model/submesh.hpp"

namespace engine {
class World;
}

namespace quarnel_world::placements {

inline constexpr uint32_t kStaticForm = 1, kSkinnedForm = 2;
inline constexpr uint64_t kFormVertexBudget = 16383;
inline constexpr uint32_t kSettledFormCap = 96;
inline constexpr int32_t kFormsServed = 2147483647;

struct ModelKey {
    uint32_t kind = 0;  // 0 M2, 1 WMO
    engine::UntypedAssetId id;
    auto operator<=>(const ModelKey&) const = default;
};

struct StaticForm {
    engine::Handle<engine::Mesh> mesh;  // an empty handle where the part's mesh was refused
    std::optional<engine::Aabb> box;
};

struct FormEntry {
    std::vector<StaticForm> static_forms;
    std::vector<engine::Handle<engine::Mesh>> skinned_forms;
    int32_t priority = 0;
    uint32_t wanted = 0, built = 0;
};

// Builds forms of `flags` from where the lists stop: before each form, stops at `limit` forms or
// once `vertices` is above the budget. Returns the forms built.
uint32_t build_entry(FormEntry& entry, uint32_t flags, std::span<const quarnel_assets::model::ModelSubmesh> parts,
                     engine::Assets<engine::Mesh>& meshes, std::optional<uint32_t> limit, uint64_t& vertices);

struct ModelForms {
    std::map<ModelKey, FormEntry> entries;  // ordered: ties in the furnish order stay deterministic
    // How far the furnishing has read the model stores' events.
    engine::MessageCursor m2_events, wmo_events;

    bool require(const ModelKey& key, uint32_t wanted, int32_t priority);
    uint32_t ensure_now(const ModelKey& key, uint32_t wanted, std::span<const quarnel_assets::model::ModelSubmesh> parts,
                        engine::Assets<engine::Mesh>& meshes);
    const std::vector<StaticForm>* static_meshes(const ModelKey& key) const;
    const std::vector<engine::Handle<engine::Mesh>>* skinned_meshes(const ModelKey& key) const;
    void forget(const ModelKey& key);
};

// Once a frame, before the spawner: forgets the forms of every model its store reports modified,
// removed or no longer used, and builds the wanted forms, most urgent first.
void furnish_model_forms(engine::World& w);

}  // namespace quarnel_world::placements
