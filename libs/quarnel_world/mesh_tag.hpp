// The per-instance word every drawn model part carries. Model materials are shared between many
// parts, so what differs per drawn instance and changes often travels here instead:
//
//   bits 0-5    fade alpha (value / 63); bits 0-29 all zero means untagged, drawn at alpha 1
//   bits 6-13   ground shade (0 lit .. 255 shadowed), or
//   bits 6-18   the interior light-probe slot on interior models (see InteriorProbePayload)
//   bits 19-29  rig slot: skinning palette, body tint and water-clip rows (slot 0 is no rig)
//   bit 30      interior fog instead of the scene fog
//   bit 31      hover or target highlight
//
// Writers change only their own field and keep the others.
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_world::mesh_tag {

inline constexpr uint32_t kAlphaMask = 0x0000003Fu;
inline constexpr uint32_t kShadeShift = 6;
inline constexpr uint32_t kShadeMask = 0x000000FFu << kShadeShift;
inline constexpr uint32_t kProbeMask = 0x00001FFFu << kShadeShift;
inline constexpr uint32_t kRigShift = 19;
inline constexpr uint32_t kRigMask = 0x000007FFu << kRigShift;
inline constexpr uint32_t kPayloadMask = 0x3FFFFFFFu;
inline constexpr uint32_t kInteriorFog = 1u << 30;
inline constexpr uint32_t kHighlight = 1u << 31;
inline constexpr uint32_t kRigSlots = 2048;

// Marks an entity whose bits 6-18 carry a probe slot, so ground-shade writers leave them alone.
struct InteriorProbePayload {};

// 1 when alpha <= 0, else max(round(min(alpha, 1) * 63), 1) with halves away from zero; NaN
// gives 63. Never 0, so a tagged part never reads as untagged through its alpha.
uint32_t alpha_bits(float alpha);

// The word with its alpha field replaced; every other bit kept.
uint32_t with_alpha(uint32_t word, float alpha);

// The word with its rig slot replaced (slots of 2048 and above are masked to 11 bits).
constexpr uint32_t with_rig_slot(uint32_t word, uint32_t slot) {
    return (word & ~kRigMask) | ((slot & 0x7FFu) << kRigShift);
}
constexpr uint32_t rig_slot(uint32_t word) { return (word & kRigMask) >> kRigShift; }

// The word with its ground shade replaced (bits 6-13); the caller keeps probe-slot words away.
constexpr uint32_t with_shade(uint32_t word, uint8_t shade) {
    return (word & ~kShadeMask) | (uint32_t(shade) << kShadeShift);
}

constexpr uint32_t with_flag(uint32_t word, uint32_t flag, bool on) { return on ? (word | flag) : (word & ~flag); }

// True when bits 0-29 are all zero: the part draws opaque whatever its flags say.
constexpr bool untagged(uint32_t word) { return (word & kPayloadMask) == 0; }

// A part's first word: its rig slot (below 2048) and starting alpha, every other bit 0.
uint32_t spawn_tag(uint32_t rig_slot, float alpha);

// An interior model's word: the probe slot, the interior-fog bit and alpha 63.
constexpr uint32_t probe_bits(uint16_t probe_slot) {
    return kInteriorFog | ((uint32_t(probe_slot) << kShadeShift) & kProbeMask) | kAlphaMask;
}

// Diagnostics text: "0 (untagged ⇒ opaque)", or "0x4000003f fog α 1.000 shade 0 / slot 0 rig 0".
std::string describe(uint32_t word);

}  // namespace quarnel_world::mesh_tag
