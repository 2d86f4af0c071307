// Pointer selection in edit boxes and the selected text for the host's clipboard.
#include "quarnel_ui/script/editbox_api/interact.hpp"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include <lua.hpp>

#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/flush.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/editbox/text_region.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

namespace quarnel_ui::script::editbox::interact {

namespace editbox_interact_detail {

using widget::FrameHandle;
using widget::kinds::EditBoxState;

// The left and top edges text positions are measured from: the text region's resolved rectangle
// (it already sits inside the insets); none before it is laid out.
std::optional<std::pair<float, float>> text_origin(const model::Model& model, const EditBoxState& state) {
    if (const std::optional<widget::RegionHandle> region = state.regions[0]; region && model.arena.is_live(*region)) {
        if (auto rect = model.region_rects.find(*region); rect != model.region_rects.end())
            return std::pair{rect->second.left, rect->second.top};
    }
    return std::nullopt;
}

// The focused edit box when the focus names a live one.
std::optional<FrameHandle> focused_box(const model::Model& model) {
    if (!model.focus || state_in(model, *model.focus) == nullptr) return std::nullopt;
    return *model.focus;
}

// The live edit box with that script id.
std::optional<FrameHandle> editbox_by_id(const model::Model& model, ids::ScriptId frame_id) {
    const std::optional<FrameHandle> handle = model.frames_by_id.get(frame_id);
    if (!handle || state_in(model, *handle) == nullptr) return std::nullopt;
    return handle;
}

}  // namespace editbox_interact_detail

size_t index_at_screen_pos_in(const model::Model& model, widget::FrameHandle box, float x, float y) {
    const EditBoxState* state = state_in(model, box);
    if (state == nullptr) return 0;
    const auto origin = editbox_interact_detail::text_origin(model, *state);
    if (!origin) return state->text.size();
    // The part of the text scrolled out of view on the left counts too.
    const float scrolled = state->scroll < state->advances.size() ? state->advances[state->scroll] : 0.0f;
    const float local_x = x - origin->first + scrolled;
    const float local_y = origin->second - y;
    return state->display_to_text(state->index_at_pos(local_x, local_y));
}

size_t index_at_screen_pos(lua_State* L, widget::FrameHandle box, float x, float y) {
    const model::ModelRef model = model::borrow(L);
    return index_at_screen_pos_in(*model, box, x, y);
}

void click(lua_State* L, ids::ScriptId frame_id, float x, float y) {
    std::optional<widget::FrameHandle> box;
    {
        const model::ModelRef model = model::borrow(L);
        box = editbox_interact_detail::editbox_by_id(*model, frame_id);
    }
    if (!box) return;
    // Events of earlier changes are delivered before the caret moves.
    flush::flush(L, *box);
    {
        model::ModelMut model = model::borrow_mut(L);
        EditBoxState* state = state_in(*model, *box);
        if (state == nullptr) return;  // a flushed handler destroyed the box
        const size_t index = index_at_screen_pos_in(*model, *box, x, y);
        state->move_caret_to(index, false);
        // The caret is reported again even where it stayed.
        state->pending |= widget::kinds::editbox::kPendingCaretMoved;
        state->mouse_selecting = true;
    }
    set_focus_handle(L, *box);
}

void drag_update(lua_State* L, float x, float y) {
    model::ModelMut model = model::borrow_mut(L);
    const std::optional<widget::FrameHandle> box = editbox_interact_detail::focused_box(*model);
    if (!box) return;
    EditBoxState* state = state_in(*model, *box);
    if (!state->mouse_selecting) return;
    const size_t index = index_at_screen_pos_in(*model, *box, x, y);
    // From the selection's other end to the new caret, the caret shown again; cursor-changed only
    // when the caret moved.
    state->move_caret_to(index, true);
}

void drag_end(lua_State* L) {
    model::ModelMut model = model::borrow_mut(L);
    if (const std::optional<widget::FrameHandle> box = editbox_interact_detail::focused_box(*model))
        state_in(*model, *box)->mouse_selecting = false;
}

void move_word(lua_State* L, widget::FrameHandle box, bool forward, bool extend) {
    with_eb(L, box, [forward, extend](EditBoxState& state) { state.move_by_word(forward ? 1 : 0, extend); });
}

std::optional<std::string> copy_selection(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    const std::optional<widget::FrameHandle> box = editbox_interact_detail::focused_box(*model);
    if (!box) return std::nullopt;
    return state_in(*model, *box)->selected_text();
}

std::optional<std::string> cut_selection(lua_State* L) {
    std::optional<std::string> cut;
    std::optional<widget::FrameHandle> box;
    {
        model::ModelMut model = model::borrow_mut(L);
        box = editbox_interact_detail::focused_box(*model);
        if (!box) return std::nullopt;
        cut = state_in(*model, *box)->cut_selection();
    }
    if (cut) sync_text_region(L, *box);
    return cut;
}

}  // namespace quarnel_ui::script::editbox::interact
