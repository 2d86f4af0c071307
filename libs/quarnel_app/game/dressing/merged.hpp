// Merged body forms: parts of one model that share a merge key are drawn as one drawable (their
// geometry concatenated), guarded so that the members really resolve to the same materials, and
// cached so that every unit of a model with the same groups shares the same meshes.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_app/game/entities/display.hpp"
#include "quarnel_app/game/entities/forms.hpp"

namespace quarnel_formats::characters::geosets {
struct VisibleGeosets;
}

namespace quarnel_app::dressing {

using entities::display::EntityPart;
using entities::display::MaterialHandle;
using quarnel_m2::models::types::RenderSubmesh;

// The part's fields as the dressing reads them.
inline uint8_t skin_slot(const EntityPart& p) { return p.texture_role; }
inline uint8_t skin_alt(const EntityPart& p) { return p.batch_attrs[2]; }
inline uint8_t material_key_byte(const EntityPart& p) { return p.batch_attrs[0]; }
inline uint8_t blend_mode(const EntityPart& p) { return p.batch.flags.blend_mode; }
inline bool no_merge(const EntityPart& p) { return p.weld_billboard; }

// Six entries: the main material and variants 1 to 5.
using MaterialSet = std::array<std::optional<MaterialHandle>, 6>;
MaterialSet own_set(const EntityPart& p);

// Body (skin_alt clear), body (skin_alt set), hair, cape, skin extra (clear), skin extra (set).
struct CharSkinMaterials {
    std::array<std::optional<MaterialSet>, 6> sets{};
};
// The skin set a part takes, when its slot names one that is present (slot 0 tests the first body
// set even when the part takes the second).
const MaterialSet* skin_set_of(const EntityPart& p, const CharSkinMaterials* skins);

struct BodyGroup {
    std::vector<uint32_t> indices;
    [[nodiscard]] uint32_t first() const;
};

struct MergeKey {
    // A skin slot (0–3), or 255 with the material identities.
    uint8_t slot = 255;
    std::array<std::optional<uint64_t>, 6> materials{};
    uint8_t key_byte = 0, blend = 0, alt = 0;
    bool skinned = false;
    bool operator==(const MergeKey&) const = default;
};
struct MergeKeyHash {
    size_t operator()(const MergeKey& k) const noexcept;
};

// None: the part is drawn alone (billboard, no-merge flag, material animation, ground quad).
std::optional<MergeKey> merge_key(const EntityPart& part);

// The groups of a model's parts in part order; hidden geosets are left out.
std::vector<BodyGroup> form_groups(const std::vector<EntityPart>& parts,
                                   const quarnel_formats::characters::geosets::VisibleGeosets* visible);
// Splits every group whose members would not draw with the same materials.
std::vector<BodyGroup> guard_groups(std::vector<BodyGroup> groups, const std::vector<EntityPart>& parts,
                                    const CharSkinMaterials* skins);

struct MergedForms {
    std::optional<entities::forms::PartBounds> bounds;
    engine::Handle<engine::Mesh> mesh;
    std::optional<engine::Handle<engine::Mesh>> skinned_mesh;
    std::shared_ptr<const RenderSubmesh> submesh;
};

// Appends one member's geometry; a per-vertex stream survives only when every member supplies it
// for all its vertices.
void concat_geometry(RenderSubmesh& merged, const RenderSubmesh& member);

struct MergedFormsCache {
    static constexpr size_t kCapacity = 1024;
    struct Key {
        // A weak reference to the first member's submesh: a freed submesh whose address is reused
        // can never hit another model's forms.
        std::weak_ptr<const RenderSubmesh> first;
        std::vector<uint32_t> indices;
    };
    struct KeyLess {
        bool operator()(const Key& a, const Key& b) const {
            std::owner_less<std::weak_ptr<const RenderSubmesh>> less;
            if (less(a.first, b.first)) return true;
            if (less(b.first, a.first)) return false;
            return a.indices < b.indices;
        }
    };
    std::map<Key, MergedForms, KeyLess> entries;
    uint64_t hits = 0, misses = 0;

    MergedForms forms(const std::vector<EntityPart>& parts, const std::vector<uint32_t>& group,
                      engine::Assets<engine::Mesh>& meshes);
};

// The group's single part: the first member with the merged geometry.
EntityPart group_part(const std::vector<EntityPart>& parts, const std::vector<uint32_t>& group, MergedForms forms);
// The same, with the forms merged through the cache; without the cache or the mesh store the first
// member keeps its own geometry.
EntityPart group_part(MergedFormsCache* cache, engine::Assets<engine::Mesh>* meshes,
                      const std::vector<EntityPart>& parts, const std::vector<uint32_t>& group);

}  // namespace quarnel_app::dressing
