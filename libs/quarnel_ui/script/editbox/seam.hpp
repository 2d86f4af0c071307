// The glyph advances of an edit box's displayed text: the key of what they were measured for, the
// request the host's measurer receives when they are stale, and the measurement in place that
// caret events and row moves use. The advances are cached in the box's state; an empty text needs
// no measurement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox::seam {

// The measurement key of an advance request: SipHash-1-3 with zero keys over the displayed text,
// the font file, the font height, the outline, the wrap width and the scale (the request's own key
// and script id are not fed).
uint64_t advances_key(const types::EditBoxAdvanceRequest& request);

// The request when the box's advances are stale. An empty displayed text is stored at once as a
// single 0 advance and gives none; so do current advances and a handle that is not a live box.
std::optional<types::EditBoxAdvanceRequest> stale_advances(model::Model& model, widget::FrameHandle box,
                                                           widget::RegionHandle text_region);

// Caches a measurement; empty row starts become a single 0.
void store_advances(widget::kinds::EditBoxState& state, uint64_t key, std::vector<float> advances,
                    std::vector<size_t> row_starts, float row_height);

// Makes the advances current, measuring through the installed measurer when they are stale; false
// without a text region, without a measurer, or when the measurer answered nothing.
bool advances_current(lua_State* L, widget::FrameHandle box);
bool advances_current_in(model::Model& model, widget::FrameHandle box);

}  // namespace quarnel_ui::script::editbox::seam
