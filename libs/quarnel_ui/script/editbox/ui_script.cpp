// The host's side of edit boxes: the focused box's glyph-advance request and its answer, the
// focused box's caret and selection for the painter, and history lines the game side adds.
#include <algorithm>
#include <lua.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/seam.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script {

using widget::kinds::EditBoxState;

namespace editbox_host_detail {



// The focused frame when it is a live edit box.
std::optional<widget::FrameHandle> focused_box(const model::Model& model) {
    // A focus record can outlive its frame or name something else, so it is tested against the box
    // state before use.
    if (!model.focus || editbox::state_in(model, *model.focus) == nullptr) return std::nullopt;
    return model.focus;
}

float width_of(const layout::Rect& rect) { return rect.right - rect.left; }

// The width the single-line text may scroll within: the text region's, else the frame's, less a
// margin of one unit on either side.
float visible_width(const model::Model& model, widget::FrameHandle box, widget::RegionHandle region) {
    // A region 120 units wide leaves 118; one narrower than 2 gives 0 instead of a negative width.
    if (auto found = model.region_rects.find(region); found != model.region_rects.end())
        return std::max(0.0f, width_of(found->second) - 2.0f);
    if (auto found = model.frame_rects.find(box); found != model.frame_rects.end())
        return std::max(0.0f, width_of(found->second) - 2.0f);
    return 0.0f;
}

// Cuts the selection at the row boundaries and measures each piece from its own row's start. With
// rows starting at 0 and 5, ten bytes of text and a selection of 3 to 8, row 0 gets 3 to 5 and row
// 1 gets 5 to 8, whose x0 is 0.
void add_multi_line_spans(const EditBoxState& state, size_t lo, size_t hi, std::vector<editbox::SelectionSpan>& spans) {
    // The list has one entry more than the text has bytes, the last being the end of the text. It
    // must not be empty here, or the subtraction would wrap around.
    const size_t length = state.advances.size() - 1;
    for (size_t row = 0; row < state.row_starts.size(); ++row) {
        // Row starts come from the host's measurer: bound them by the text.
        const size_t a = std::min(state.row_starts[row], length);
        const size_t b = row + 1 < state.row_starts.size() ? std::min(state.row_starts[row + 1], length) : length;
        const size_t from = std::max(lo, a);
        // The inner maximum keeps a row whose successor starts before it from having a negative
        // length; such a row is empty and gets no span.
        const size_t to = std::min(std::max(b, a), hi);
        if (from >= to) continue;
        spans.push_back({row, state.advances[from] - state.advances[a], state.advances[to] - state.advances[a]});
    }
}

}  // namespace editbox_host_detail

// None can mean that nothing is focused or that the advances are already current. An empty text is
// settled inside stale_advances and never reaches the host.
std::optional<types::EditBoxAdvanceRequest> UiScript::editbox_advances_request() {
    auto m = model_mut();
    const std::optional<widget::FrameHandle> box = editbox_host_detail::focused_box(*m);
    if (!box) return std::nullopt;
    const std::optional<widget::RegionHandle> region = editbox::ensure_text_region_in(*m, *box);
    if (!region) return std::nullopt;
    return editbox::seam::stale_advances(*m, *box, *region);
}

// Takes the answer to editbox_advances_request. The box is found by id, so it need not hold the
// focus any more, and an id that no longer leads to an edit box is ignored.
void UiScript::set_editbox_advances(uint32_t script_id, uint64_t key, std::vector<float> advances,
                                    std::vector<size_t> row_starts, float row_height) {
    auto m = model_mut();
    const std::optional<widget::FrameHandle> box = m->frames_by_id.get(script_id);
    if (!box) return;
    // The host's key is stored as given, not computed again: if the text changed in the meantime,
    // it differs from the new key and the next request asks for fresh advances.
    if (EditBoxState* state = editbox::state_in(*m, *box))
        editbox::seam::store_advances(*state, key, std::move(advances), std::move(row_starts), row_height);
}

// Turns byte offsets into x positions using the cached advances and never measures by itself. For
// a text that has no valid advances it answers none, so the painter has nothing to draw until an
// answer is stored.
std::optional<editbox::EditBoxTextUi> UiScript::focused_editbox_text_ui() {
    using namespace editbox_host_detail;
    auto m = model_mut();
    const std::optional<widget::FrameHandle> box = focused_box(*m);
    if (!box) return std::nullopt;
    const widget::Frame* frame = m->arena.frame(*box);
    if (frame == nullptr || !frame->visible) return std::nullopt;
    const std::optional<widget::RegionHandle> region = editbox::ensure_text_region_in(*m, *box);
    if (!region) return std::nullopt;
    const float width = visible_width(*m, *box, *region);
    // Taken after ensure_text_region_in, which may move the frames and with them the state.
    EditBoxState* state = editbox::state_in(*m, *box);
    if (state == nullptr) return std::nullopt;
    const size_t length = state->display().size();
    if (length == 0) {
        // An empty box is always current.
        state->advances = {0.0f};
        state->row_starts = {0};
    } else if (!state->advances_valid()) {
        return std::nullopt;
    }
    // Has to run before the scroll offset is read below, so that the start of the visible text
    // fits the present width.
    state->clamp_scroll(width);
    editbox::EditBoxTextUi ui;
    ui.scroll_start = std::min(length, state->scroll);
    const float origin = state->advances[ui.scroll_start];
    // The caret is an offset into the real text, while the advances are indexed by the displayed
    // text, which differs for a masked password; hence the conversion, bounded by the displayed
    // length.
    const size_t caret = std::min(length, state->text_to_display(state->caret));
    // The ends may be stored in either order: a selection from 8 back to 3 becomes low 3 and high
    // 8.
    const auto [low, high] = std::minmax(state->selection_start, state->selection_end);
    const size_t lo = std::min(length, state->text_to_display(low));
    const size_t hi = std::min(length, state->text_to_display(high));
    if (state->multi_line) {
        // The x comes relative to the caret's row, as the spans do, so the scroll origin is not
        // subtracted for a multi-line box.
        std::tie(ui.caret_row, ui.caret_x) = state->caret_row_x(caret);
        add_multi_line_spans(*state, lo, hi, ui.selection_spans);
    } else {
        ui.caret_row = 0;
        // With the first visible byte at 30 and the caret at 75, the caret is drawn at 45.
        ui.caret_x = state->advances[caret] - origin;
        // A selection that begins left of the visible part is cut at 0: a start at 12 with the
        // origin at 30 would be -18. An empty selection adds no span.
        if (lo != hi)
            ui.selection_spans.push_back(
                {0, std::max(0.0f, state->advances[lo] - origin), state->advances[hi] - origin});
    }
    ui.selection_color = state->highlight_color;
    ui.text_region = *region;
    ui.row_height = state->row_height;
    ui.multi_line = state->multi_line;
    ui.caret_visible = state->caret_shown;
    return ui;
}

bool UiScript::editbox_add_history(std::string_view global_name, std::string_view text) {
    lua_State* L = lua();
    std::optional<widget::FrameHandle> box;
    // lua_getglobal needs a null-terminated name, which a string_view does not promise, so the
    // name is copied.
    const std::string name(global_name);
    // Reading a global can run a metamethod and raise an error, so it happens inside a protected
    // call and an error ends as a failed step.
    const Step looked = protect(L, [&](lua_State* state) {
        lua_getglobal(state, name.c_str());
        if (lua_type(state, -1) == LUA_TTABLE) {
            // A table that is not a frame object leaves the box empty, and the function then
            // answers false.
            if (auto handle = object::frame_handle_of(state, -1)) box = *handle;
        }
        lua_pop(state, 1);
    });
    if (!looked || !box) return false;
    return editbox::with_eb(L, *box, [&](EditBoxState& s) { s.add_history_line(text); });
}

}  // namespace quarnel_ui::script
