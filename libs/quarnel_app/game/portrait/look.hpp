// The look of a unit as the booths see it: the description records gathered from the unit's model
// hierarchy, and the keys that decide whether a booth must be built again: what a unit portrait
// was last built from (LookKey) and what a body booth was last built from (SnapKey). Assets are
// compared by id, so a strong handle and an id-only handle of the same asset give the same key.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <ranges>
#include <span>
#include <utility>
#include <vector>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/render/image.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/portrait/parts.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::portrait {

// On a unit's model entity: rises whenever the model's visible dressing changes in a way the
// booths must notice. A model without it is at revision 0.
struct ModelRevision {
    uint32_t v = 0;
};

// The description records of one unit, in the order the walk found them. The pointers reach into
// the world's stores and hold only until the next structural change.
struct CollectedLook {
    std::vector<const PortraitPart*> parts;
    std::vector<const PortraitRider*> riders;
    std::vector<const PortraitBillboard*> billboards;
    std::vector<const PortraitEffects*> effects;
};

// Read access to everything a booth copies off a unit. The last three queries serve the body
// booths; the walk itself does not read them.
struct DressedLook {
    engine::Query<const engine::Children&> children;
    engine::Query<const PortraitPart&> parts;
    engine::Query<const PortraitRider&> riders;
    engine::Query<const PortraitBillboard&> billboards;
    engine::Query<const PortraitEffects&> effects;
    engine::Query<engine::Entity, engine::With<entities::mount::MountBody>> mounts;
    engine::Query<const dressing::DressKey&> dress;
    engine::Query<const ModelRevision&> revisions;
    engine::Query<const PortraitStandIn&> stand_ins;
    using bundle = engine::Bundle<decltype(children), decltype(parts), decltype(riders), decltype(billboards),
                                  decltype(effects), decltype(mounts), decltype(dress), decltype(revisions),
                                  decltype(stand_ins)>;

    // Walks the hierarchy under the unit `root`, depth first with each entity's children taken in
    // reverse order. A mount's own body is left out, and of the cards under a mount only those
    // that belong to an attachment; records on attachment points a portrait never shows are
    // left out everywhere.
    [[nodiscard]] CollectedLook collect(engine::Entity root) const;
};

// An attachment id that a portrait never shows (15 to 25, 29, 34, 35); an absent one never is.
[[nodiscard]] bool portrait_excluded(std::optional<uint16_t> attachment);
// Whether a rider, card or effect counts for a body booth's key: not when it sits on a hand,
// shield or sheath point, between which the world unit moves its items as it draws and sheathes.
[[nodiscard]] bool counts_for_snap(std::optional<uint16_t> attachment);

// One drawn mesh with its material.
using MeshKey = std::pair<engine::AssetId<engine::Mesh>, engine::AssetId<quarnel_world::model_mat::ModelMaterial>>;

// One emitter set: its joint, the raw bits of its offset and the number of emitter records.
struct EffectKey {
    uint16_t joint = 0;
    std::array<uint32_t, 3> offset_bits{};
    uint32_t count = 0;
    auto operator<=>(const EffectKey&) const = default;
};

struct LookKey {
    std::vector<MeshKey> meshes;  // parts, then riders, then billboards, in collection order
    std::vector<EffectKey> effects;
    bool operator==(const LookKey&) const = default;

    [[nodiscard]] static LookKey build(const CollectedLook& look);
};

struct SnapKey {
    std::vector<MeshKey> meshes;  // sorted; riders and cards on hand or sheath points left out
    std::vector<EffectKey> effects;
    std::optional<dressing::DressKey> dress;
    engine::Entity entity{};
    uint32_t revision = 0;
    uint32_t pane_epoch = 0;
    uint32_t aspect_bits = 0;
    bool operator==(const SnapKey&) const = default;

    // `dress` is the unit's own DressKey, null when it has none.
    [[nodiscard]] static SnapKey build(const CollectedLook& look, const dressing::DressKey* dress, engine::Entity entity,
                                       uint32_t revision, uint32_t pane_epoch, float aspect);
};

// Which hands hold something: right (attachment 1) in the low byte, left (attachment 2) in the high
// byte, each 1 or 0; the form the booth rig takes its grips in.
[[nodiscard]] uint16_t hand_grip(std::span<const PortraitRider* const> riders,
                                 std::span<const PortraitBillboard* const> billboards,
                                 std::span<const PortraitEffects* const> effects);

namespace look_detail {
void wake_texture(const MaterialHandle& material, const quarnel_world::model_mat::MaterialStore& materials,
                  std::vector<engine::Handle<engine::Image>>& out);
}  // namespace look_detail

template <class R>
concept HasMaterial = requires(const R& r) {
    { r.material } -> std::convertible_to<const MaterialHandle&>;
};

// The textures a freshly built booth waits for before its camera may sleep: the base-colour
// texture of every part's, then every rider's, then every card's material, repeats kept. Materials
// not (yet) in the store give nothing.
template <std::ranges::input_range Parts, std::ranges::input_range Riders, std::ranges::input_range Cards>
    requires HasMaterial<std::ranges::range_value_t<Parts>> && HasMaterial<std::ranges::range_value_t<Riders>> &&
             HasMaterial<std::ranges::range_value_t<Cards>>
[[nodiscard]] std::vector<engine::Handle<engine::Image>> wake_booth(const Parts& parts, const Riders& riders,
                                                                    const Cards& billboards,
                                                                    const quarnel_world::model_mat::MaterialStore& materials) {
    std::vector<engine::Handle<engine::Image>> out;
    for (const auto& p : parts) look_detail::wake_texture(p.material, materials, out);
    for (const auto& r : riders) look_detail::wake_texture(r.material, materials, out);
    for (const auto& b : billboards) look_detail::wake_texture(b.material, materials, out);
    return out;
}

}  // namespace quarnel_app::portrait
