// The process-wide texture filter of world textures: trilinear mip filtering and the anisotropy
// level. Decided once per run, by the settings store's publication or, when a texture needs it
// first, from the environment (QUARNEL_TRILINEAR, QUARNEL_ANISO); read without locking afterwards.
#pragma once

#include <cstdint>

namespace quarnel_assets {

struct TexFilterSetting {
    uint32_t anisotropy = 1;  // 1: off
    bool trilinear = true;

    // The setting built from the environment, read anew at every call.
    static TexFilterSetting from_env();
    // The sampler's anisotropy clamp: 0 raised to 1, above 16 lowered to 16.
    [[nodiscard]] uint16_t anisotropy_clamp() const;
    // Linear mip filtering: trilinear on, or an anisotropy of 2 or more.
    [[nodiscard]] bool mip_linear() const { return trilinear || anisotropy >= 2; }
    bool operator==(const TexFilterSetting&) const = default;
};

}  // namespace quarnel_assets

namespace quarnel_assets::tex_filter {

// The published setting; publishes the environment's when nothing was published yet.
TexFilterSetting tex_filter();
// Publishes the setting when nothing is published yet; true when it took. A later publication,
// also one after a texture already fixed the environment's setting, changes nothing.
bool publish_tex_filter(uint32_t anisotropy, bool trilinear);

// Tests only: forgets the published setting.
void reset_for_tests();

}  // namespace quarnel_assets::tex_filter
