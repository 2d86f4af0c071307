// Crisp upscaling of small interface art: the health-plate border is drawn at its exact on-screen
// pixel size, and plain bilinear filtering would smear its few texels into a blur.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quarnel_app::vplates::border {

// Scales RGBA8 pixels (rows top to bottom) of src_w × src_h to dst_w × dst_h. Inside each source
// texel the colour stays flat; only a band about one destination pixel wide at each texel edge
// blends into the neighbour. Colour is interpolated weighted by alpha, so a transparent neighbour
// fades only the alpha of an opaque texel's edge. Scaling down is plain alpha-weighted bilinear
// filtering. An empty destination gives an empty image; a source shorter than its size or without
// texels gives a fully transparent destination.
std::vector<uint8_t> resample_sharp(std::span<const uint8_t> src, uint32_t src_w, uint32_t src_h, uint32_t dst_w,
                                    uint32_t dst_h);

}  // namespace quarnel_app::vplates::border
