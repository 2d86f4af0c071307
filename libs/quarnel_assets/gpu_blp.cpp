/*
 * Decides once whether DXT blocks go to the GPU unchanged, and prepares each mip chain
 * accordingly. The plugin's finish step publishes the decision into g_bc, and for_upload reads it
 * for every chain; until then the answer is false and chains are expanded.
 */
#include "quarnel_assets/gpu_blp.hpp"

#include <algorithm>
#include <bit>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/render/gpu/device.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_assets/switches.hpp"
#include "quarnel_assets/write_once.hpp"

namespace quarnel_assets::gpu_blp {

namespace {

using engine::gpu::Format;
using quarnel_formats::BlockFormat;
using quarnel_formats::BlpMipChain;

constexpr engine::log::Target kTarget{"quarnel_assets::gpu_blp"};

WriteOnce<bool> g_bc;

// The default covers DXT5, so callers must rule out Rgba8 first, as for_upload does.
Format bc_format(BlockFormat f) {
    switch (f) {
        case BlockFormat::Dxt1: return Format::BC1;
        case BlockFormat::Dxt3: return Format::BC2;
        default: return Format::BC3;
    }
}

// The length of a full mip chain: 256 × 64 gives bit_width(256) = 9 levels, 256 down to 1.
uint32_t max_levels(uint32_t w, uint32_t h) { return uint32_t(std::bit_width(std::max(w, h))); }

// The levels before the first whose byte length does not fit its size in `fmt`, at most as many
// as the base size has.
size_t valid_levels(const BlpMipChain& c, Format fmt) {
    const size_t limit = std::min<size_t>(c.levels.size(), max_levels(c.width, c.height));
    size_t n = 0;
    while (n < limit) {
        const auto [w, h] = c.mip_size(uint32_t(n));
        if (c.levels[n].size() != engine::gpu::region_bytes(fmt, w, h)) break;
        ++n;
    }
    return n;
}

// One RGBA texel of four zero bytes, so a broken texture still yields a valid image.
UploadChain placeholder() {
    return {BlpMipChain{{std::vector<uint8_t>(4, 0)}, 1, 1, BlockFormat::Rgba8}, Format::RGBA8};
}

}  // namespace

bool bc_supported() {
    const bool* v = g_bc.get();
    return v && *v;
}

bool publish_bc_support(bool on) { return g_bc.set(on); }

std::string decide_bc_support(const engine::gpu::Caps* caps) {
    // The value must be "1"; any other setting leaves block upload to the device.
    const bool forced_off = quarnel_assets::switches::no_bc.equals("1");
    const bool supported = caps && caps->bc;
    publish_bc_support(supported && !forced_off);
    std::string line = forced_off ? "blp: QUARNEL_NO_BC=1 — decoding textures to RGBA8"
                       : supported ? "blp: DXT blocks upload natively (BC)"
                                   : "blp: device reports no BC support — decoding textures to RGBA8";
    engine::log::info(kTarget, "{}", line);
    return line;
}

UploadChain for_upload(BlpMipChain chain) {
    if (chain.width == 0 || chain.height == 0 || chain.levels.empty()) return placeholder();
    // Surplus levels are cut before expansion, so no work goes into levels the size cannot have.
    if (chain.levels.size() > max_levels(chain.width, chain.height)) chain.levels.resize(max_levels(chain.width, chain.height));
    const bool blocks = chain.format != BlockFormat::Rgba8;
    // 128 × 64 may stay in blocks; 130 × 64 is expanded, as 130 is no multiple of 4.
    if (blocks && bc_supported() && chain.width % 4 == 0 && chain.height % 4 == 0) {
        const Format f = bc_format(chain.format);
        // A bad level ends the chain but keeps those before it: if level 3 has the wrong length,
        // levels 0 to 2 are uploaded. With none left, control falls through to the expansion.
        if (const size_t n = valid_levels(chain, f); n > 0) {
            chain.levels.resize(n);
            return {std::move(chain), f};
        }
    }
    // Expansion pads short DXT levels; a plain chain's levels are checked as they are.
    BlpMipChain rgba = std::move(chain).into_rgba8();
    const size_t n = valid_levels(rgba, Format::RGBA8);
    if (n == 0) return placeholder();
    rgba.levels.resize(n);
    return {std::move(rgba), Format::RGBA8};
}

void BlpGpuSupportPlugin::finish(engine::App& app) {
    // Without the resource a null pointer is passed on, which counts as no block support.
    const auto* caps = app.world().res<engine::render::RenderCaps>();
    decide_bc_support(caps ? &caps->caps : nullptr);
}

void reset_for_tests() { g_bc.reset_for_tests(); }

}  // namespace quarnel_assets::gpu_blp
