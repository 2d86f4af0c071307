// The components of a dressed unit: what it wears and holds (as resolved from its update fields),
// what was last dressed, the attachment points of its posed model, the parts spawned for it and the
// links that take free-standing entities away with their owner.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/ecs/entity.hpp"
#include "quarnel_app/game/entities/attach.hpp"
#include "quarnel_app/game/entities/equipment/attach_types.hpp"
#include "quarnel_app/game/entities/live_display.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_formats/characters/sections.hpp"

namespace quarnel_app::dressing {

using quarnel_formats::characters::sections::GuildEmblem;

// Put on a unit whose visuals were stripped to be built again; the attach step takes it off.
using entities::attach::Reattached;
// With Reattached when a starved rig is healed: the body texture is composited at once.
using entities::live_display::ShownRebuild;
// Marks the stand-in box of a unit without a usable model.
struct FallbackCube {};
// The mount display id the unit was attached with (0 when not mounted).
using entities::mount::AppliedMount;

// Which model of an item display is meant. Race and female only mean something for a helm.
struct ItemModelKind {
    enum Variant : uint8_t { Weapon = 0, Shield = 1, ShoulderLeft = 2, ShoulderRight = 3, Head = 4, Ammo = 5, Quiver = 6,
                             Empty = 255 };
    uint8_t variant = Empty;
    uint8_t race = 0;
    bool female = false;

    static constexpr ItemModelKind of(Variant v) { return {uint8_t(v), 0, false}; }
    static constexpr ItemModelKind head(uint8_t race, bool female) { return {Head, race, female}; }
    [[nodiscard]] constexpr bool empty() const { return variant == Empty; }
    // Low byte the variant, then the race and the female flag (zero for every kind but a helm).
    [[nodiscard]] constexpr uint32_t packed() const {
        return variant == Head ? uint32_t(variant) | uint32_t(race) << 8 | uint32_t(female ? 1 : 0) << 16 : variant;
    }
    static constexpr ItemModelKind from_packed(uint32_t p) {
        const uint8_t v = uint8_t(p & 0xFF);
        return v == Head ? ItemModelKind{v, uint8_t(p >> 8), ((p >> 16) & 0xFF) == 1} : ItemModelKind{v, 0, false};
    }
    constexpr bool operator==(const ItemModelKind& o) const { return packed() == o.packed(); }
};

// The item model cache key: display id in the high word, the packed kind in the low one.
constexpr uint64_t item_model_key(uint32_t display, ItemModelKind kind) {
    return uint64_t(display) << 32 | kind.packed();
}

// The worn set that shows on the body texture and the geosets.
struct WornEquip {
    std::optional<GuildEmblem> emblem;
    std::array<uint32_t, 8> body{};  // shirt, chest, waist, legs, feet, wrists, hands, tabard
    uint32_t cape = 0;
    uint32_t helm = 0;
    bool tabard_preview = false;
    bool operator==(const WornEquip&) const = default;
};

struct Equipment {
    WornEquip worn;
    // Every equipped item whose display is needed was known.
    bool complete = true;
    bool operator==(const Equipment&) const = default;
};
// The equipment a player's visuals were last dressed with.
struct AppliedEquipment {
    Equipment value;
};

struct HeldSlot {
    uint32_t display = 0;
    uint32_t visual = 0;
    uint16_t attach = 0;
    ItemModelKind kind{};
    bool operator==(const HeldSlot&) const = default;
};
inline constexpr size_t kHeldSlots = 8;
using HeldSlots = std::array<std::optional<HeldSlot>, kHeldSlots>;
// Slots: 0 main hand, 1 off hand, 2 ranged, 3 helm, 4 left shoulder, 5 right shoulder, 6 nocked
// ammunition, 7 quiver.
struct HeldItems {
    HeldSlots slots{};
    bool operator==(const HeldItems&) const = default;
};
// What the held-item step last built: the slots and the root built per slot.
struct HeldAttached {
    HeldSlots slots{};
    std::array<std::optional<engine::Entity>, kHeldSlots> roots{};
};

// The attachment points and event markers of a posed unit.
using entities::equipment::BoneAttach;
using entities::equipment::JointPoint;

// The upper-body turn spread over up to two spine joints. `base` is the pose's rotation before the
// twist, `written` the rotation last put into the pose.
struct BodyTwist {
    struct Joint {
        bool usable = false;
        glm::quat base{1, 0, 0, 0};
        glm::quat written{1, 0, 0, 0};
        uint16_t index = 0;
        bool operator==(const Joint&) const = default;
    };
    std::array<Joint, 2> joints{};
    float yaw_gap = 0;
    bool operator==(const BodyTwist&) const = default;
};

// A weapon frozen by a disarm: whether it stays visible, where, which display and hand.
struct DisarmFreeze {
    bool shown = false;
    uint16_t attach = 0;
    uint32_t display = 0;
    uint8_t hand = 0;
    bool operator==(const DisarmFreeze&) const = default;
};

// The per-hand sheath states a sheathing ceremony shows (main hand, off hand).
struct VisualSheath {
    std::array<uint8_t, 2> hands{};
    bool operator==(const VisualSheath&) const = default;
};

// The non-field inputs of the last resolution.
struct ResolveKey {
    std::optional<uint32_t> nocked_ammo;
    std::optional<std::array<uint8_t, 2>> visual_sheath;
    bool nock_latch = false;
    uint8_t sheath = 0;
    bool operator==(const ResolveKey&) const = default;
};

struct DressHand {
    uint32_t display = 0;
    ItemModelKind kind{};
    int32_t enchant_hash = 0;
    bool operator==(const DressHand&) const = default;
};
// What was dressed: the display and the three hands; whether every hand model has loaded.
struct DressKey {
    std::optional<uint32_t> display;
    std::array<std::optional<DressHand>, 3> hands{};
    bool models_ready = false;
    bool operator==(const DressKey&) const = default;
};

// A part spawned for a unit. `anchor` is the free-standing card of a camera-facing part.
struct DressedPart {
    std::optional<engine::Entity> anchor;
    uint32_t index = 0;
};
// The member part indices of a merged part.
struct DressedGroup {
    std::shared_ptr<const std::vector<uint32_t>> indices;
};

// An entity that lives outside its owner's hierarchy (a camera-facing card, an emitter's frame)
// and goes when the owner goes, whoever despawns the owner.
struct DespawnWith {
    engine::Entity owner;
};

// The glow of a held item: what the glow step hangs on the item root.
struct ItemGlow {
    uint32_t display = 0;
    uint32_t visual = 0;
    glm::vec3 offset{0.0f};
    uint16_t bone = 0;
    uint16_t attach = 0;
    ItemModelKind kind{};
    bool operator==(const ItemGlow&) const = default;
};
// The glow effects spawned for an item root.
struct GlowAttached {
    uint32_t visual = 0;
    std::vector<engine::Entity> effects;
};

using entities::equipment::OverheadFallback;
struct StandBoxHeight {
    float value = 0;
};

}  // namespace quarnel_app::dressing
