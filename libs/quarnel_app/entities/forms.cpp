/*
 * Tracks for each model which mesh forms are wanted and which are built, as two bit masks, and
 * builds the difference from the loaded models. Callers register a need with require, a later
 * furnish pass fills the lists, and the getters give null until the matching built bit is set.
 */
#include "quarnel_app/entities/forms.hpp"

#include "quarnel_assets/model/mesh.hpp"

namespace quarnel_app::entities::forms {

// Wanted bits only add up. With kStatic built and both forms wanted, built & 3 is 1, so the answer
// is false until furnish adds kSkinned.
bool DisplayForms::require(ModelKey key, uint8_t wanted, int32_t priority) {
    auto [it, added] = entries.try_emplace(key);
    Entry& e = it->second;
    // A fresh entry holds priority 0, so a first request of 5 must be copied in; the minimum below
    // would keep 0.
    if (added) e.priority = priority;
    e.wanted |= wanted;
    if (priority < e.priority) e.priority = priority;
    return (e.built & wanted) == wanted;
}

// Null means not built yet, while an empty list means a built model without submeshes.
const std::vector<StaticForm>* DisplayForms::static_meshes(ModelKey key) const {
    auto it = entries.find(key);
    return it != entries.end() && (it->second.built & kStatic) ? &it->second.statics : nullptr;
}

const std::vector<engine::Handle<engine::Mesh>>* DisplayForms::skinned_meshes(ModelKey key) const {
    auto it = entries.find(key);
    return it != entries.end() && (it->second.built & kSkinned) ? &it->second.skinned : nullptr;
}

namespace {

// Each list gets one item per submesh in the same order, placeholders included, so an index into
// the submeshes also fits the built lists.
void build_entry(DisplayForms::Entry& e, const std::vector<quarnel_assets::model::ModelSubmesh>& submeshes,
                 engine::Assets<engine::Mesh>& meshes, const engine::Handle<engine::Mesh>& placeholder) {
    namespace qm = quarnel_assets::model;
    if ((e.wanted & kStatic) && !(e.built & kStatic)) {
        e.statics.clear();
        for (const auto& s : submeshes) {
            StaticForm f{placeholder, std::nullopt};
            if (s.submesh) {
                if (auto m = qm::submesh_to_static_mesh(*s.submesh)) {
                    // The box must be taken before the mesh is moved into the store.
                    if (auto box = m->compute_aabb()) f.bounds = PartBounds{box->center, box->half};
                    f.mesh = meshes.add(std::move(*m));
                }
            }
            e.statics.push_back(std::move(f));
        }
        e.built |= kStatic;
    }
    if ((e.wanted & kSkinned) && !(e.built & kSkinned)) {
        e.skinned.clear();
        for (const auto& s : submeshes) {
            engine::Handle<engine::Mesh> h = placeholder;
            if (s.submesh) {
                if (auto m = qm::submesh_to_skinned_mesh(*s.submesh)) h = meshes.add(std::move(*m));
            }
            e.skinned.push_back(std::move(h));
        }
        e.built |= kSkinned;
    }
}

}  // namespace

void DisplayForms::furnish(engine::Assets<quarnel_assets::m2::M2Model>& m2s,
                           engine::Assets<quarnel_assets::wmo::WmoModel>& wmos, engine::Assets<engine::Mesh>& meshes,
                           const engine::Handle<engine::Mesh>& placeholder) {
    for (auto& [key, e] : entries) {
        if ((e.built & e.wanted) == e.wanted) continue;
        if (key.kind == 0) {
            // A model that isn't loaded leaves its entry unchanged, so the next call tries it
            // again.
            if (const auto* m = m2s.get(engine::AssetId<quarnel_assets::m2::M2Model>{key.index, key.gen}))
                build_entry(e, m->submeshes, meshes, placeholder);
        } else if (const auto* w = wmos.get(engine::AssetId<quarnel_assets::wmo::WmoModel>{key.index, key.gen})) {
            build_entry(e, w->submeshes, meshes, placeholder);
        }
    }
}

}  // namespace quarnel_app::entities::forms
