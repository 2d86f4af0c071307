// The load rule of a view's main passes: the first main pass a view begins in a frame clears its
// colour (to the camera's clear colour, when it has one) and its depth (to 0); every later one
// loads what the earlier ones drew. So a node that skips its pass leaves the clear to the next one.
#pragma once

#include "engine/render/gpu/encoder.hpp"

namespace engine::render {

struct ExtractedView;
struct ViewTarget;

struct MainPassAttachments {
    gpu::ColorAttachment color;
    gpu::DepthAttachment depth;
};

// The attachments of a main pass about to begin on the view's target; marks the main pass begun.
MainPassAttachments main_pass_attachments(ViewTarget& target, const ExtractedView& view);

}  // namespace engine::render
