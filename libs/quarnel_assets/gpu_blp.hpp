// Block-compressed upload: whether the DXT blocks of BLP textures go to the GPU as they are,
// decided once after the render device exists (BlpGpuSupportPlugin), and the upload format of
// one mip chain. Every chain is checked level by level before it reaches the GPU, so a corrupt
// file can never make the upload read past a level or raise a GL error.
#pragma once

#include <optional>
#include <string>

#include "engine/app/plugin.hpp"
#include "engine/render/gpu/types.hpp"
#include "quarnel_formats/blp.hpp"

namespace engine::gpu {
struct Caps;
}

namespace quarnel_assets::gpu_blp {

struct UploadChain {
    quarnel_formats::BlpMipChain chain;
    engine::gpu::Format format = engine::gpu::Format::RGBA8;
};

// The published decision; false while unpublished.
bool bc_supported();
// Publishes when nothing is published yet; true when it took.
bool publish_bc_support(bool on);

// The decision from the device's record of formats (none: no device, or one without BC) and
// QUARNEL_NO_BC: publishes it, logs its one line and returns the log line.
std::string decide_bc_support(const engine::gpu::Caps* caps);

// The upload format of a chain: BC1/2/3 for DXT1/3/5 when block upload is on and the base size
// is a multiple of 4, else every level expanded to RGBA8. Level byte lengths that do not match
// their size and format end the chain there; with no usable level 0 the blocks are expanded
// instead, and a chain that still has none (or a zero size) becomes one transparent 1 × 1 texel.
// The level count is cut to what the base size allows.
UploadChain for_upload(quarnel_formats::BlpMipChain chain);

// Its finish step (after every build, once the render device exists) makes the decision.
struct BlpGpuSupportPlugin final : engine::Plugin {
    std::string name() const override { return "BlpGpuSupportPlugin"; }
    void build(engine::App&) override {}
    void finish(engine::App& app) override;
};

// Tests only: forgets the published decision.
void reset_for_tests();

}  // namespace quarnel_assets::gpu_blp
