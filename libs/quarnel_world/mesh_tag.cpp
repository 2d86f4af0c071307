/*
 * Packs a fade alpha into the low six bits of a part's word and prints such a word for
 * diagnostics.
 */
#include "quarnel_world/mesh_tag.hpp"

#include <cmath>

#include <fmt/format.h>

namespace quarnel_world::mesh_tag {

uint32_t alpha_bits(float alpha) {
    // Tested first because NaN would pass both the comparison and the `min` and reach `lround`.
    if (std::isnan(alpha)) return 63;
    if (alpha <= 0.0f) return 1;
    // Alpha 0.5 gives 31.5, stored as 32; 0.005 rounds to 0 and is raised to 1 below.
    const auto v = static_cast<uint32_t>(std::lround(std::min(alpha, 1.0f) * 63.0f));
    return std::max(v, 1u);
}

uint32_t with_alpha(uint32_t word, float alpha) { return (word & ~kAlphaMask) | alpha_bits(alpha); }

uint32_t spawn_tag(uint32_t slot, float alpha) { return ((slot & 0x7FFu) << kRigShift) | alpha_bits(alpha); }

std::string describe(uint32_t word) {
    if (word == 0) return "0 (untagged \u21d2 opaque)";
    const bool hi = (word & kHighlight) != 0, fog = (word & kInteriorFog) != 0;
    const char* flags = hi && fog ? " hi+fog" : hi ? " hi" : fog ? " fog" : "";
    // Shade and probe slot overlap and the word doesn't tell which it carries, so both readings
    // are printed.
    return fmt::format("{:#010x}{} \u03b1 {:.3f} shade {} / slot {} rig {}", word, flags, double(word & kAlphaMask) / 63.0,
                       (word & kShadeMask) >> kShadeShift, (word & kProbeMask) >> kShadeShift, rig_slot(word));
}

}  // namespace quarnel_world::mesh_tag
