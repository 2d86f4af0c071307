// Unit names over the heads of units in the world: the label registry (which units show a label,
// built from which lines in which paint), the four switches that decide who is labelled, and the
// small rules the labels are made of (tags, second line, paint, scale). The marks floating over
// units ask the registry whether a unit shows a label and how many lines it has, to stack above it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::nameplates {

// The reaction classes the selection ring and the labels colour by, in their byte order.
enum class RingVariant : uint8_t { Hostile, Unfriendly, Neutral, Friendly, Player, Dead, Party, PartyPvp };
inline constexpr size_t kRingVariants = 8;

// A label's colour class: one of the ring variants, or the unit the combat flash pulses on.
struct NamePaint {
    static constexpr uint8_t kFlash = 255;
    uint8_t value = 0;

    static constexpr NamePaint variant(RingVariant v) { return {uint8_t(v)}; }
    static constexpr NamePaint flash() { return {kFlash}; }
    [[nodiscard]] constexpr bool is_flash() const { return value == kFlash; }
    auto operator<=>(const NamePaint&) const = default;
};
// "Variant(Hostile)" … "Variant(PartyPvp)", or "Flash".
std::string paint_debug(NamePaint paint);
// The linear-RGB colour of a paint with alpha 1 (the flash's colour at creation).
glm::vec4 paint_colour(NamePaint paint);
// The nine paints in the order their materials are made: the eight variants, then the flash.
std::vector<NamePaint> all_paints();

// "UnitNamePlayer", "UnitNameNPC", "UnitNameOwn", "UnitNamePlayerGuild".
struct NameConfig {
    bool player = true;
    bool npc = false;
    bool own = false;
    bool guild = true;
    bool operator==(const NameConfig&) const = default;
};
// Sets the field a changed setting names; false (config untouched) for any other setting.
bool apply_name_setting(NameConfig& config, const cvars::CvarChanged& change);

// Whether QUARNEL_PROBE_NAME_TRACE was present when the labels were set up.
struct NameAnchorTrace {
    bool on = false;
};

// Marker of a label entity.
struct NamePlate {};

// One live label: its entity and what it was built from.
struct LivePlate {
    engine::Entity label;
    std::vector<std::string> lines;
    NamePaint paint;
};

struct Nameplates {
    std::optional<uint64_t> glyph_generation;  // the glyph sheet generation the live labels use
    std::map<NamePaint, engine::Handle<engine::StandardMaterial>> materials;
    // Keyed by a label's lines, so that a crowd of same-named creatures shares one mesh.
    std::map<std::vector<std::string>, engine::Handle<engine::Mesh>> name_meshes;
    std::unordered_map<engine::Entity, LivePlate> plates;

    [[nodiscard]] bool shows(engine::Entity unit) const { return plates.contains(unit); }
    [[nodiscard]] const LivePlate* label(engine::Entity unit) const {
        const auto it = plates.find(unit);
        return it == plates.end() ? nullptr : &it->second;
    }
};

// ---- the rules a label is made of ----------------------------------------------------------------

// Player-flag bits that tag a name, in the order they are written.
inline constexpr uint32_t kTagAway = 0x02;
inline constexpr uint32_t kTagBusy = 0x04;
inline constexpr uint32_t kTagGameMaster = 0x08;

// "<AFK>", "<DND>", "<GM>" for the bits set, in that order; empty when none is.
std::string flag_prefix(uint32_t flags);
// The uniform scale of a label whose anchor stands `h` yards above its unit: 0.2 up to 4 yards,
// beyond that 0.075 per yard (the step at 4 is deliberate).
float label_scale(float h);
// The creature entry a GUID carries: bits 24–47 of creature, pet and vehicle GUIDs, the low half of
// 0x1FC0 GUIDs; none for any other.
std::optional<uint32_t> creature_entry_of(uint64_t guid);

// Who may be labelled this frame.
enum class LabelKind : uint8_t { Own, Player, Unit, Other };
struct LabelWish {
    LabelKind kind = LabelKind::Other;
    bool selected = false;
    bool alive = true;                         // units: not dead, or no store
    std::optional<float> camera_distance;      // Own: absent without camera control
};
bool wants_label(const LabelWish& wish, const NameConfig& config);

// What a label's colour depends on.
struct PaintFacts {
    bool player = false;
    bool flashing = false;
    bool dead = false;
    bool pvp = false;
    bool grouped = false;
    uint8_t rung = 3;
};
NamePaint paint_of(const PaintFacts& facts);

// Whether the stored lines already read as the wanted first and optional second line, without
// building either.
bool same_lines(const std::vector<std::string>& stored, std::string_view prefix, std::string_view name,
                std::optional<std::string_view> second);
// The lines themselves: prefix + name, then "<" + second + ">" when there is one.
std::vector<std::string> make_lines(std::string_view prefix, std::string_view name, std::optional<std::string_view> second);

// The label material of a paint over the glyph sheet: alpha blended, unlit, both faces, drawn
// in front of the unit it names.
engine::StandardMaterial label_material(NamePaint paint, engine::Handle<engine::Image> glyph_sheet);

}  // namespace quarnel_app::nameplates
