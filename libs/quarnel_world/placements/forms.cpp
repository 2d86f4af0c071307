/*
 * Keeps one entry per model that records which mesh forms are wanted and which are built. Callers
 * ask through require, which notes the wish and answers whether the forms are ready;
 * furnish_model_forms later builds what is missing, lowest priority number first. Each form list
 * is also its own progress mark: work stopped by a budget resumes at the list's current size. The
 * getters return a list only once its built bit is set, so a half-filled one is not handed out.
 */
#include "quarnel_world/placements/forms.hpp"

#include <algorithm>
#include <chrono>

#include "engine/ecs/world.hpp"
#include "quarnel_assets/m2/model.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_world::placements {

namespace {

template <class Build, class Store>
bool build_list(Store& list, std::span<const quarnel_assets::model::ModelSubmesh> parts, std::optional<uint32_t> limit,
                uint64_t& vertices, uint32_t& count, Build&& build) {
    // The build callback must append exactly one element per part, even when the mesh is refused.
    // Otherwise the loop would take the same part again, and form indices would no longer match
    // part indices.
    while (list.size() < parts.size()) {
        // Tested before each form, so one part may overshoot: with 16000 vertices spent, a part of
        // 5000 is still built and the next one waits at 21000. A part larger than the whole budget
        // therefore still gets its turn.
        if ((limit && count >= *limit) || vertices > kFormVertexBudget) return false;
        const auto& part = parts[list.size()];
        build(part);
        if (part.submesh) vertices += part.submesh->positions.size();
        count += 1;
    }
    // An empty part list is finished at once, so its built bit is set with nothing in the list.
    return true;
}

}  // namespace

uint32_t build_entry(FormEntry& e, uint32_t flags, std::span<const quarnel_assets::model::ModelSubmesh> parts,
                     engine::Assets<engine::Mesh>& meshes, std::optional<uint32_t> limit, uint64_t& vertices) {
    uint32_t count = 0;
    if ((flags & kStaticForm) && !(e.built & kStaticForm)) {
        const bool done = build_list(e.static_forms, parts, limit, vertices, count, [&](const auto& part) {
            StaticForm form;
            if (part.submesh)
                if (auto mesh = quarnel_assets::model::submesh_to_static_mesh(*part.submesh)) {
                    // The box must be taken before the mesh is moved into the store.
                    form.box = mesh->compute_aabb();
                    form.mesh = meshes.add(std::move(*mesh));
                }
            e.static_forms.push_back(std::move(form));
        });
        if (done) e.built |= kStaticForm;
    }
    if ((flags & kSkinnedForm) && !(e.built & kSkinnedForm)) {
        std::optional<uint32_t> rest;
        // The skinned pass gets what the static pass left: a limit of 96 with 90 built leaves 6.
        // The min keeps the unsigned subtraction from wrapping.
        if (limit) rest = *limit - std::min(*limit, count);
        uint32_t more = 0;
        const bool done = build_list(e.skinned_forms, parts, rest, vertices, more, [&](const auto& part) {
            engine::Handle<engine::Mesh> h;
            if (part.submesh)
                if (auto mesh = quarnel_assets::model::submesh_to_skinned_mesh(*part.submesh)) h = meshes.add(std::move(*mesh));
            e.skinned_forms.push_back(std::move(h));
        });
        count += more;
        if (done) e.built |= kSkinnedForm;
    }
    return count;
}

// Wanted bits only add up and the priority only goes down here. The result is true only if all the
// bits asked for in this call are built: asking for 3 with just the static form built gives false.
bool ModelForms::require(const ModelKey& key, uint32_t wanted, int32_t priority) {
    auto& e = entries[key];
    e.wanted |= wanted;
    e.priority = std::min(e.priority, priority);
    return (e.built & wanted) == wanted;
}

uint32_t ModelForms::ensure_now(const ModelKey& key, uint32_t wanted, std::span<const quarnel_assets::model::ModelSubmesh> parts,
                                engine::Assets<engine::Mesh>& meshes) {
    auto& e = entries[key];
    e.wanted |= wanted;
    uint64_t vertices = 0;
    return build_entry(e, e.wanted, parts, meshes, std::nullopt, vertices);
}

// The pointer survives inserts of other keys, since std::map nodes do not move, but it dies when
// this key is forgotten.
const std::vector<StaticForm>* ModelForms::static_meshes(const ModelKey& key) const {
    auto it = entries.find(key);
    return it != entries.end() && (it->second.built & kStaticForm) ? &it->second.static_forms : nullptr;
}
const std::vector<engine::Handle<engine::Mesh>>* ModelForms::skinned_meshes(const ModelKey& key) const {
    auto it = entries.find(key);
    return it != entries.end() && (it->second.built & kSkinnedForm) ? &it->second.skinned_forms : nullptr;
}
void ModelForms::forget(const ModelKey& key) { entries.erase(key); }

namespace {
// Forgetting erases the wanted bits along with the forms, so nothing is rebuilt for the model
// until it is asked for again.
template <class A>
void forget_changed_models(const engine::World& w, ModelForms& forms, uint32_t kind, engine::MessageCursor& cursor) {
    const auto* events = w.res<engine::Messages<engine::AssetEvent<A>>>();
    if (!events) return;
    for (const auto* e : events->read(cursor))
        if (e->kind == engine::AssetEvent<A>::Modified || e->kind == engine::AssetEvent<A>::Removed ||
            e->kind == engine::AssetEvent<A>::Unused)
            forms.forget({kind, e->id.untyped()});
}
}  // namespace

void furnish_model_forms(engine::World& w) {
    auto* forms = w.res_mut_untracked<ModelForms>();
    auto* meshes = w.res_mut_untracked<engine::Assets<engine::Mesh>>();
    if (!forms || !meshes) return;
    const auto start = std::chrono::steady_clock::now();
    const auto* m2s = w.res<engine::Assets<quarnel_assets::m2::M2Model>>();
    const auto* wmos = w.res<engine::Assets<quarnel_assets::wmo::WmoModel>>();
    // No value means the model is not in its store; a loaded model without parts gives an empty
    // span, which counts as complete.
    auto parts_of = [&](const ModelKey& k) -> std::optional<std::span<const quarnel_assets::model::ModelSubmesh>> {
        if (k.kind == 0) {
            const auto* m = m2s ? m2s->get(engine::AssetId<quarnel_assets::m2::M2Model>::from_untyped(k.id)) : nullptr;
            if (m) return std::span<const quarnel_assets::model::ModelSubmesh>(m->submeshes);
        } else {
            const auto* m = wmos ? wmos->get(engine::AssetId<quarnel_assets::wmo::WmoModel>::from_untyped(k.id)) : nullptr;
            if (m) return std::span<const quarnel_assets::model::ModelSubmesh>(m->submeshes);
        }
        return std::nullopt;
    };
    // A model that changed or left its store drops its forms; one that stays loaded keeps them even
    // with no placement left.
    forget_changed_models<quarnel_assets::m2::M2Model>(w, *forms, 0, forms->m2_events);
    // Both stores are read before the due list is made. A partly built list would otherwise go on
    // with the parts of the changed model.
    forget_changed_models<quarnel_assets::wmo::WmoModel>(w, *forms, 1, forms->wmo_events);

    std::vector<std::pair<int32_t, ModelKey>> due;
    // Wanted 3 with built 1 leaves bit 2, so the entry is due.
    for (const auto& [k, e] : forms->entries)
        if ((e.wanted & ~e.built) != 0) due.emplace_back(e.priority, k);
    // The stable sort keeps the map's key order among equal priorities.
    std::stable_sort(due.begin(), due.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    const bool settled = w.res<terrain::ViewFocus>() && w.res<terrain::ViewFocus>()->settled;
    const std::optional<uint32_t> cap = settled ? std::optional<uint32_t>(kSettledFormCap) : std::nullopt;
    uint32_t built = 0;
    uint64_t vertices = 0;
    for (const auto& [prio, key] : due) {
        // Passing this test with a cap means built is below it, so the subtraction further down
        // cannot wrap.
        if ((cap && built >= *cap) || vertices > kFormVertexBudget) break;
        const auto parts = parts_of(key);
        // A model that is not loaded keeps its wish and its priority for a later frame.
        if (!parts) continue;
        auto& e = forms->entries.at(key);
        built += build_entry(e, e.wanted, *parts, *meshes, cap ? std::optional<uint32_t>(*cap - built) : std::nullopt, vertices);
        // Set even if the budget cut the entry short; a new require call lowers it again.
        e.priority = kFormsServed;
    }
    if (auto* a = w.res_mut_untracked<terrain::StreamActivity>()) {
        a->forms_built += built;
        a->forms_ms += std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
}

}  // namespace quarnel_world::placements
