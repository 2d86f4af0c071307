/*
 * Decides whether a box's cached advances still fit what it displays, and replaces them when they
 * do not. stale_advances builds a request from the box's state, its region's font data and the
 * frame's scale, then compares the request's key with the cached one. The request goes either to
 * the installed measurer in advances_current_in or out to the host through UiScript, and both
 * answers end in store_advances. The key travels with the request and is stored with the answer,
 * so a late answer to an old request is recognised as stale by the next check.
 */
#include "quarnel_ui/script/editbox/seam.hpp"

#include <bit>
#include <memory>
#include <string>
#include <utility>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/measure.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::editbox::seam {

namespace seam_detail {

// The region's own rectangle wins over the frame's; 0 means neither is laid out yet, and the
// caller then sends no wrap width.
float rect_width(const model::Model& model, widget::FrameHandle box, widget::RegionHandle region) {
    if (auto found = model.region_rects.find(region); found != model.region_rects.end())
        return found->second.right - found->second.left;
    if (auto found = model.frame_rects.find(box); found != model.frame_rects.end())
        return found->second.right - found->second.left;
    return 0;
}

}  // namespace seam_detail

// Any new request field that affects the measurement must be fed here too, or a change in it would
// leave old advances in use.
uint64_t advances_key(const types::EditBoxAdvanceRequest& request) {
    types::SipHasher h;
    h.write(request.text);
    // The 0xFF byte, which never occurs in UTF-8, ends the string, so text "ab" before font "c"
    // cannot hash like "a" before "bc". The optional fields are preceded by 1 or 0 to keep absent
    // apart from present.
    h.write_u8(0xFF);
    h.write_u64(request.font_file ? 1 : 0);
    if (request.font_file) {
        h.write(*request.font_file);
        h.write_u8(0xFF);
    }
    h.write_u64(request.font_height ? 1 : 0);
    if (request.font_height) h.write_u32(std::bit_cast<uint32_t>(*request.font_height));
    h.write_u8(uint8_t(request.outline));
    h.write_u64(request.wrap_width ? 1 : 0);
    if (request.wrap_width) h.write_u32(std::bit_cast<uint32_t>(*request.wrap_width));
    h.write_u32(std::bit_cast<uint32_t>(request.scale));
    return h.finish();
}

std::optional<types::EditBoxAdvanceRequest> stale_advances(model::Model& model, widget::FrameHandle box,
                                                           widget::RegionHandle text_region) {
    const widget::Frame* frame = model.arena.frame(box);
    EditBoxState* state = state_in(model, box);
    if (frame == nullptr || state == nullptr) return std::nullopt;
    types::EditBoxAdvanceRequest request;
    request.text = state->display();
    if (auto data = model.region_data.find(text_region); data != model.region_data.end()) {
        request.font_file = data->second.font;
        request.font_height = data->second.font_height;
        request.outline = data->second.outline;
    }
    request.scale = frame->effective_scale;
    if (state->multi_line) {
        const float width = seam_detail::rect_width(model, box, text_region);
        // Once the first layout provides a width, the wrap width enters the key and advances
        // measured without it become stale.
        if (width > 0) request.wrap_width = width;
    }
    request.key = advances_key(request);
    // Both tests must pass: a matching key alone does not make the cached list usable.
    if (request.key == state->advances_key && state->advances_valid()) return std::nullopt;
    if (request.text.empty()) {
        // The row height is carried over, since an empty text brings no new one.
        store_advances(*state, request.key, {0.0f}, {0}, state->row_height);
        return std::nullopt;
    }
    // The id lets set_editbox_advances find the box when the answer comes back; it is set after
    // hashing, so it is not part of the key.
    request.script_id = model.frame_id(box);
    return request;
}

void store_advances(widget::kinds::EditBoxState& state, uint64_t key, std::vector<float> advances,
                    std::vector<size_t> row_starts, float row_height) {
    state.advances = std::move(advances);
    // At least one row start is kept so that code walking the rows always finds row 0.
    state.row_starts = row_starts.empty() ? std::vector<size_t>{0} : std::move(row_starts);
    state.row_height = row_height;
    state.advances_key = key;
}

bool advances_current_in(model::Model& model, widget::FrameHandle box) {
    const std::optional<widget::RegionHandle> region = ensure_text_region_in(model, box);
    if (!region) return false;
    std::optional<types::EditBoxAdvanceRequest> request = stale_advances(model, box, *region);
    // No request means the advances are current or were just stored for an empty text; a dead box
    // has already failed at the region step above.
    if (!request) return true;
    // The measurer is out of the model while it runs; one installed meanwhile is dropped.
    std::shared_ptr<measure::TextMeasure> measurer = std::exchange(model.text_measurer, nullptr);
    if (!measurer) return false;
    measure::EditBoxAdvances answer = measurer->editbox_advances(*request);
    model.text_measurer = std::move(measurer);
    // An empty list is no answer: even an empty text has the advance of its end.
    if (answer.advances.empty()) return false;
    if (EditBoxState* state = state_in(model, box))
        store_advances(*state, request->key, std::move(answer.advances), std::move(answer.row_starts),
                       answer.line_height);
    return true;
}

bool advances_current(lua_State* L, widget::FrameHandle box) {
    auto m = model::borrow_mut(L);
    return advances_current_in(*m, box);
}

}  // namespace quarnel_ui::script::editbox::seam
