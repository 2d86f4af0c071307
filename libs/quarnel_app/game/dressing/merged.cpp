/*
 * Decides which parts of a model can be drawn together and builds their combined meshes.
 * form_groups buckets parts by merge_key, guard_groups compares the materials the members resolve
 * to with the given skins, and MergedFormsCache::forms joins the geometry, which group_part puts
 * on a copy of the first member. The guard is needed because a key for skin slots 0 to 3 holds no
 * material identities. Throughout, a group is a non-empty list of indices into one part vector, so
 * the same vector must be passed to each step; the first index stands for the group.
 */
#include "quarnel_app/game/dressing/merged.hpp"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "engine/core/log.hpp"
#include "quarnel_app/game/dressing/log.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_formats/characters/geosets.hpp"

namespace quarnel_app::dressing {

namespace {

// Generation in the upper half, index in the lower: generation 2, index 5 gives 0x200000005. A
// reused index with a new generation therefore yields a different key.
uint64_t identity(const MaterialHandle& h) {
    const auto id = h.id();
    return uint64_t(id.gen) << 32 | id.index;
}

// The extremes start reversed so that the first vertex sets both. The result is centre and half
// size: x from -1 to 3 gives centre 1 and half extent 2. Without vertices there is no box.
std::optional<entities::forms::PartBounds> bounds_of(const RenderSubmesh& s) {
    if (s.positions.empty()) return std::nullopt;
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& p : s.positions) {
        const glm::vec3 v(p[0], p[1], p[2]);
        lo = glm::min(lo, v);
        hi = glm::max(hi, v);
    }
    return entities::forms::PartBounds{(lo + hi) * 0.5f, (hi - lo) * 0.5f};
}

// An empty entry matches only another empty entry, so sets that differ just in a missing variant
// count as different.
bool same_identities(const MaterialSet& a, const MaterialSet& b) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].has_value() != b[i].has_value()) return false;
        if (a[i] && !(*a[i] == *b[i])) return false;
    }
    return true;
}

void sort_groups(std::vector<BodyGroup>& g) {
    std::stable_sort(g.begin(), g.end(), [](const BodyGroup& a, const BodyGroup& b) { return a.first() < b.first(); });
}

}  // namespace

// The main material takes index 0, so variants[i] lands at i + 1. spawn_group reads the set by
// these positions, for example variants[1] as set[2], the interior material.
MaterialSet own_set(const EntityPart& p) {
    return {p.material, p.variants[0], p.variants[1], p.variants[2], p.variants[3], p.variants[4]};
}

// The result points into the caller's skins and lives no longer than they do. Null tells the
// caller to fall back on own_set.
const MaterialSet* skin_set_of(const EntityPart& p, const CharSkinMaterials* skins) {
    if (!skins) return nullptr;
    const bool alt = skin_alt(p) != 0;
    switch (skin_slot(p)) {
        case 0:
            if (!skins->sets[0] || !(*skins->sets[0])[0]) return nullptr;
            return alt ? (skins->sets[1] ? &*skins->sets[1] : nullptr) : &*skins->sets[0];
        case 1: return skins->sets[2] && (*skins->sets[2])[0] ? &*skins->sets[2] : nullptr;
        case 2: return skins->sets[3] && (*skins->sets[3])[0] ? &*skins->sets[3] : nullptr;
        // Unlike slot 0, the presence test here looks at the very set that was chosen, 5 or 4.
        case 3: {
            const auto& s = skins->sets[alt ? 5 : 4];
            return s && (*s)[0] ? &*s : nullptr;
        }
        default: return nullptr;
    }
}

uint32_t BodyGroup::first() const {
    if (indices.empty()) broken("a body group is never empty");
    return indices.front();
}

// Equal keys must hash equally, so a field added to MergeKey may be left out here but nothing
// outside the key may enter. Adding 1 to an identity keeps identity 0 apart from an absent
// material, which contributes 0.
size_t MergeKeyHash::operator()(const MergeKey& k) const noexcept {
    uint64_t h = k.slot * 0x100000001B3ull ^ (uint64_t(k.key_byte) << 8 | k.blend << 16 | uint64_t(k.alt) << 24 |
                                              uint64_t(k.skinned) << 32);
    for (const auto& m : k.materials) h = (h ^ (m ? *m + 1 : 0)) * 0x9E3779B97F4A7C15ull;
    return size_t(h);
}

std::optional<MergeKey> merge_key(const EntityPart& p) {
    if (p.billboard || no_merge(p) || p.batch.alpha_track || p.batch.ground_quad) return std::nullopt;
    MergeKey k;
    // Slots above 3 all become 255, so parts with slots 4 and 9 can still merge when their
    // materials agree. For slots 0 to 3 the materials stay empty, because the skins that decide
    // them are not known here.
    k.slot = skin_slot(p) <= 3 ? skin_slot(p) : 255;
    if (k.slot == 255) {
        const MaterialSet set = own_set(p);
        for (size_t i = 0; i < set.size(); ++i)
            if (set[i]) k.materials[i] = identity(*set[i]);
    }
    k.key_byte = material_key_byte(p);
    k.blend = blend_mode(p);
    k.alt = skin_alt(p);
    // Keeps skinned and static parts apart, so one static member cannot cost a whole group its
    // skinned mesh.
    k.skinned = p.skinned_mesh.has_value();
    return k;
}

std::vector<BodyGroup> form_groups(const std::vector<EntityPart>& parts,
                                   const quarnel_formats::characters::geosets::VisibleGeosets* visible) {
    if (parts.size() > std::numeric_limits<uint32_t>::max()) broken("a model's batch count fits u32");
    std::vector<BodyGroup> groups;
    std::unordered_map<MergeKey, size_t, MergeKeyHash> by_key;
    for (size_t i = 0; i < parts.size(); ++i) {
        // A null `visible` keeps every part.
        if (visible && !visible->contains(parts[i].geoset)) continue;
        const auto key = merge_key(parts[i]);
        if (!key) {
            groups.push_back({{uint32_t(i)}});
            continue;
        }
        // The stored value is the position the next push_back will fill, so nothing may be pushed
        // between the two. Keys A, B, A give the groups {0, 2} and {1}. Sorting waits until the
        // loop ends because it could move groups away from these positions.
        auto [it, fresh] = by_key.try_emplace(*key, groups.size());
        if (fresh) groups.push_back({{uint32_t(i)}});
        else groups[it->second].indices.push_back(uint32_t(i));
    }
    sort_groups(groups);
    return groups;
}

std::vector<BodyGroup> guard_groups(std::vector<BodyGroup> groups, const std::vector<EntityPart>& parts,
                                    const CharSkinMaterials* skins) {
    // Returns a copy, since own_set builds a temporary that a pointer could not outlive.
    auto resolved = [&](uint32_t i) {
        if (i >= parts.size()) broken("a group's index lies inside the part list");
        const MaterialSet* s = skin_set_of(parts[i], skins);
        return s ? *s : own_set(parts[i]);
    };
    std::vector<BodyGroup> out;
    out.reserve(groups.size());
    for (BodyGroup& g : groups) {
        const MaterialSet first = resolved(g.first());
        bool whole = true;
        for (size_t k = 1; whole && k < g.indices.size(); ++k) whole = same_identities(first, resolved(g.indices[k]));
        if (whole) {
            out.push_back(std::move(g));
            continue;
        }
        // A mixed group falls apart completely, not into matching subsets: if only part 5 of {0,
        // 2, 5} differs, the result is {0}, {2} and {5}.
        for (uint32_t i : g.indices) out.push_back({{i}});
    }
    // Splitting can break the order: {0, 2} and {1} leave 0, 2, 1 until this sort restores 0, 1,
    // 2.
    sort_groups(out);
    return out;
}

void concat_geometry(RenderSubmesh& m, const RenderSubmesh& a) {
    if (m.positions.size() > std::numeric_limits<uint32_t>::max()) broken("merged vertex count fits u32");
    // Taken before the append, because the member's indices count from its own first vertex: with
    // 4 vertices already merged, its 0, 1, 2 become 4, 5, 6.
    const auto base = uint32_t(m.positions.size());
    m.positions.insert(m.positions.end(), a.positions.begin(), a.positions.end());
    m.uvs.insert(m.uvs.end(), a.uvs.begin(), a.uvs.end());
    for (uint32_t i : a.indices) m.indices.push_back(i + base);
    const size_t n = m.positions.size();
    auto stream = [n](auto& merged, const auto& member) {
        const size_t count = member.size(), so_far = merged.size();
        if (count == 0 && so_far == 0) return;
        // The number of vertices that should already be covered. With 4 merged and 3 new vertices
        // n is 7, so 3 normals give 4 and are appended only if 4 are there. A gap clears the
        // stream, and later members cannot restart it because `before` is then above 0. The test
        // for count > n avoids unsigned wrap-around.
        const size_t before = count > n ? 0 : n - count;
        if (count != 0 && so_far == before) merged.insert(merged.end(), member.begin(), member.end());
        else merged.clear();
    };
    stream(m.normals, a.normals);
    stream(m.joints, a.joints);
    stream(m.weights, a.weights);
    stream(m.colors, a.colors);
}

MergedForms MergedFormsCache::forms(const std::vector<EntityPart>& parts, const std::vector<uint32_t>& group,
                                    engine::Assets<engine::Mesh>& meshes) {
    if (group.empty() || group.front() >= parts.size()) broken("a merged group names parts of its model");
    const EntityPart& first = parts[group.front()];
    // A lone part keeps its existing meshes and touches neither the cache nor its counters.
    if (group.size() == 1)
        return MergedForms{first.bounds, first.mesh, first.skinned_mesh, first.batch.submesh};
    Key key{first.batch.submesh, group};
    if (auto it = entries.find(key); it != entries.end()) {
        ++hits;
        return it->second;
    }
    ++misses;
    // A full cache is emptied as a whole. Forms already returned are copies with handles and a
    // submesh pointer of their own.
    if (entries.size() >= kCapacity) entries.clear();
    // Works on a copy, because the first member's submesh is shared and const.
    RenderSubmesh merged = first.batch.submesh ? *first.batch.submesh : RenderSubmesh{};
    bool all_skinned = first.skinned_mesh.has_value();
    for (size_t k = 1; k < group.size(); ++k) {
        if (group[k] >= parts.size()) broken("a merged group names parts of its model");
        const EntityPart& p = parts[group[k]];
        all_skinned = all_skinned && p.skinned_mesh.has_value();
        if (p.batch.submesh) concat_geometry(merged, *p.batch.submesh);
    }
    MergedForms out;
    out.bounds = bounds_of(merged);
    auto mesh = quarnel_assets::model::submesh_to_static_mesh(merged);
    if (!mesh) broken("a merged mesh can be built");
    out.mesh = meshes.add(std::move(*mesh));
    // concat_geometry clears the joints when a member lacks them, so the sizes match only if each
    // vertex has its joints. The skinned mesh is optional, while a missing static mesh aborts.
    if (all_skinned && merged.joints.size() == merged.positions.size()) {
        if (auto skinned = quarnel_assets::model::submesh_to_skinned_mesh(merged))
            out.skinned_mesh = meshes.add(std::move(*skinned));
    }
    // Moves the geometry away, so both meshes have to be built before this.
    out.submesh = std::make_shared<const RenderSubmesh>(std::move(merged));
    entries.emplace(std::move(key), out);
    return out;
}

// Everything except bounds, meshes and submesh comes from the first member, including its
// materials; that is why the group must have passed the guard.
EntityPart group_part(const std::vector<EntityPart>& parts, const std::vector<uint32_t>& group, MergedForms forms) {
    if (group.empty() || group.front() >= parts.size()) broken("a merged group names parts of its model");
    EntityPart p = parts[group.front()];
    p.bounds = forms.bounds;
    p.mesh = std::move(forms.mesh);
    p.skinned_mesh = std::move(forms.skinned_mesh);
    p.batch.submesh = std::move(forms.submesh);
    return p;
}

EntityPart group_part(MergedFormsCache* cache, engine::Assets<engine::Mesh>* meshes,
                      const std::vector<EntityPart>& parts, const std::vector<uint32_t>& group) {
    if (cache && meshes) return group_part(parts, group, cache->forms(parts, group, *meshes));
    if (group.empty() || group.front() >= parts.size()) broken("a merged group names parts of its model");
    return parts[group.front()];
}

// Never returns, so callers go on to use the checked value without a fallback.
void broken(const char* invariant) {
    engine::log::error(kLog, "broken invariant: {}", invariant);
    std::abort();
}

}  // namespace quarnel_app::dressing
