/*
 * Applies a lighting law to drawn parts and keeps each root's list of them. A change runs from
 * write_anchor_parts through write_one_part, which checks the entity and picks up its fade
 * materials, to write_part_law, which updates the InteriorLit record, the material handle and the
 * tag word together. The link and unlink hooks fill and empty the lists this walk reads, so
 * install_interior_hooks has to run before links are inserted.
 */
#include "quarnel_world/lighting/interior/parts.hpp"

#include <algorithm>

#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_world/lighting/prop_probes.hpp"
#include "quarnel_world/mesh_tag.hpp"

namespace quarnel_world::lighting::interior {

namespace tag = quarnel_world::mesh_tag;

const MaterialHandle& InteriorLit::repoint(MaterialHandle base, std::optional<MaterialHandle> baked) {
    base_material = std::move(base);
    // Without a bake point the new baked handle is dropped, so a part under the bake law still
    // draws with its base material. With one, an absent baked handle leaves the previous twin in
    // place.
    if (bake_point && baked) baked_material = std::move(*baked);
    return bake_point && law == kLawBake ? baked_material : base_material;
}

std::string InteriorAnchor::law_label() const {
    if (law == kLawExterior) return "exterior";
    if (law == kLawDayNight) return "interior day/night";
    return "interior bake (probe " + std::to_string(probe_slot) + ")";
}

uint32_t law_tag(uint32_t old_tag, uint16_t law, uint16_t slot, uint8_t fog) {
    uint32_t alpha = old_tag & tag::kAlphaMask;
    // A zero alpha field counts as untagged and is filled with ones, giving 63, while an old alpha
    // of 20 stays 20. The returned word therefore never has alpha 0.
    if (alpha == 0) alpha = tag::kAlphaMask;
    uint32_t word = (old_tag & (tag::kRigMask | tag::kHighlight)) | alpha;
    word = tag::with_flag(word, tag::kInteriorFog, fog != 0);
    if (law == kLawBake) word |= tag::probe_bits(slot) & tag::kProbeMask;
    return word;
}

bool write_part_law(uint16_t law, uint16_t slot, uint8_t fog, InteriorLit& lit, MaterialHandle& material,
                    uint32_t& word, bool force, const model_mat::FadeMaterials* fade) {
    // The slot matters only under the bake law: a day/night part recorded at slot 3 and asked for
    // slot 7 with the same fog returns false and keeps 3 in its record.
    if (lit.law == law && !(law == kLawBake && lit.probe_slot != slot) && !force && lit.interior_fog == fog) return false;
    lit.law = law;
    lit.probe_slot = slot;
    lit.interior_fog = fog;
    const MaterialHandle* chosen = nullptr;
    if (fade)
        chosen = law == kLawBake && fade->interior_blend ? &*fade->interior_blend : &fade->blend;
    else
        chosen = law == kLawBake && lit.bake_point ? &lit.baked_material : &lit.base_material;
    if (chosen->id() != material.id()) material = *chosen;
    word = law_tag(word, law, slot, fog);
    return true;
}

bool part_matches(const engine::World& w, engine::Entity part) {
    return w.has<InteriorLit>(part) && w.has<engine::MeshMaterial3d<ModelMaterial>>(part) &&
           w.has<engine::MeshTag>(part);
}

std::optional<bool> write_one_part(engine::World& w, engine::Entity part, uint16_t law, uint16_t slot, uint8_t fog,
                                   bool force) {
    if (!w.alive(part) || !part_matches(w, part)) return std::nullopt;
    const bool fading = w.has<model_mat::RenderFade>(part) || w.has<model_mat::PendingAppearFade>(part);
    const auto* fade = fading ? w.get<model_mat::FadeMaterials>(part) : nullptr;
    // The chosen handle is read through a pointer into this local copy, so it does not depend on
    // component storage while the mutable borrows below are taken.
    const model_mat::FadeMaterials fade_copy = fade ? *fade : model_mat::FadeMaterials{};
    // The part counts as changed whether or not a value differs: the ground shade reclaims its
    // byte by these tag changes.
    auto* lit = w.get_mut<InteriorLit>(part);
    auto* material = w.get_mut<engine::MeshMaterial3d<ModelMaterial>>(part);
    auto* word = w.get_mut<engine::MeshTag>(part);
    return write_part_law(law, slot, fog, *lit, material->h, word->v, force, fade ? &fade_copy : nullptr);
}

uint64_t write_anchor_parts(engine::World& w, uint16_t law, uint16_t slot, uint8_t fog, const LitParts* parts) {
    if (!parts) return 0;
    const std::vector<engine::Entity> list = parts->list;
    uint64_t written = 0;
    for (auto part : list)
        if (auto wrote = write_one_part(w, part, law, slot, fog, false); wrote && *wrote) ++written;
    return written;
}

namespace {

template <class Link, class List>
void link(engine::World& w, engine::Entity source) {
    const auto* l = w.get<Link>(source);
    if (!l || !w.alive(l->root)) return;
    if (auto* list = w.get_mut<List>(l->root)) {
        list->list.push_back(source);
    } else {
        w.insert(l->root, List{{source}});
    }
}

template <class Link, class List>
void unlink(engine::World& w, engine::Entity source) {
    // The old root is read from the link itself, so this must run while the component still holds
    // its old value. The list stays on the root even when its last entry leaves.
    const auto* l = w.get<Link>(source);
    if (!l) return;
    if (const auto* list = w.get<List>(l->root)) {
        auto& v = w.get_mut<List>(l->root)->list;
        v.erase(std::remove(v.begin(), v.end(), source), v.end());
        (void)list;
    }
}

}  // namespace

void install_interior_hooks(engine::World& w) {
    auto& parts = w.hooks<ClassifiedBy>();
    parts.on_insert = link<ClassifiedBy, LitParts>;
    parts.on_replace = unlink<ClassifiedBy, LitParts>;
    auto& emitters = w.hooks<EmitterLitBy>();
    emitters.on_insert = link<EmitterLitBy, LitEmitters>;
    emitters.on_replace = unlink<EmitterLitBy, LitEmitters>;
    w.hooks<InteriorLit>().on_add = [](engine::World& world, engine::Entity e) {
        if (auto* q = world.res_mut<InteriorReauthor>()) q->list.push_back(e);
    };
}

void seat_probe_slot(engine::World& w, engine::Entity root, uint16_t slot) {
    if (!w.alive(root)) {
        // A dead root cannot hold the slot, so it goes back to the table here instead of staying
        // taken.
        if (auto* t = w.res_mut<prop_probes::PropProbes>()) t->release(slot);
        return;
    }
    w.insert(root, prop_probes::PropProbeSlot{slot});
}

}  // namespace quarnel_world::lighting::interior
