// The steps of the draw extraction, one per kind of traversal entry, and the pieces a frame adds
// after its own quad (backdrop pieces, message lines).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/clip.hpp"
#include "quarnel_ui/script/extract.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/widget/handles.hpp"

namespace quarnel_ui::script::extract_steps {

// What one extraction pass reads and where it appends.
struct Pass {
    const model::Model& model;
    const clip::ClipSources& sources;
    std::vector<types::ExtractedQuad>& out;
};

void frame_step(const Pass& pass, widget::FrameHandle frame, uint64_t key);
void region_step(const Pass& pass, widget::RegionHandle region, uint64_t key);

// The backdrop pieces of a frame with a rectangle, all at the frame's key.
void emit_backdrop(const Pass& pass, widget::FrameHandle frame, const layout::Rect& rect, uint64_t key, float alpha,
                   const std::optional<layout::Rect>& clip, float scale);
// The shown lines of a message frame or scrolling message frame with a rectangle.
void emit_message_lines(const Pass& pass, widget::FrameHandle frame, const layout::Rect& rect, uint64_t key);

}  // namespace quarnel_ui::script::extract_steps
