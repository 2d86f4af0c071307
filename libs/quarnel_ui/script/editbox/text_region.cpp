/*
 * Keeps slot 0 of an edit box's regions pointing at a live font string and carries the box's text,
 * justification and insets over to it. Most paths first go through ensure_text_region_in, which
 * replaces a missing or freed region; refresh_text_region only updates an existing one, and
 * adopt_text_region fills the slot itself. Geometry is left to relayout::seat_text_region, which
 * reads the region from that same slot, so the slot must be filled before seating. Functions
 * taking a lua_State borrow the model themselves, while the "_in" forms work on a model the caller
 * already holds.
 */
#include "quarnel_ui/script/editbox/text_region.hpp"

#include <string>
#include <utility>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/editbox/relayout.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_ui::script::editbox {

namespace text_region_detail {

// An edit box's text sits at the left edge, at the top of a multi-line box and in the middle of a
// single-line one.
justify::Justify editbox_justify(bool multi_line) {
    return {justify::Horizontal::Left, multi_line ? justify::Vertical::Top : justify::Vertical::Middle};
}

// The live text region recorded for the box, if any.
std::optional<widget::RegionHandle> live_text_region(const model::Model& model, const EditBoxState& state) {
    // The slot may still name a region that has been freed, so the handle counts only if the arena
    // can find it.
    const std::optional<widget::RegionHandle> region = state.regions[0];
    if (!region || model.arena.region(*region) == nullptr) return std::nullopt;
    return region;
}

}  // namespace text_region_detail

// Creates the region and its data but sets no anchors; seating is a separate step for the caller.
// Calling it again on a complete box changes nothing.
std::optional<widget::RegionHandle> ensure_text_region_in(model::Model& model, widget::FrameHandle box) {
    EditBoxState* state = state_in(model, box);
    if (state == nullptr) return std::nullopt;
    // Copied now because the state pointer must not be used after create_region.
    const bool multi_line = state->multi_line;
    std::optional<widget::RegionHandle> region = text_region_detail::live_text_region(model, *state);
    if (!region) {
        // A recorded region that was freed is replaced, never written through.
        region = model.arena.create_region(box, widget::region_kind::font_string, widget::draw_layer::overlay, 0);
        if (!region) return std::nullopt;
    }
    // Tested apart from creation: a live region without data gets its defaults here, while
    // existing data, such as an adopted font string's, is left as it is.
    if (!model.region_data.contains(*region)) {
        types::RegionData data;
        data.text = std::string();
        data.justify = text_region_detail::editbox_justify(multi_line);
        model.region_data.emplace(*region, std::move(data));
        model.give_up_naming();
        model.bump_layout_epoch();
    }
    // Creating the region may have moved the arena's frames: look the state up again.
    if (EditBoxState* again = state_in(model, box)) again->regions[0] = region;
    return region;
}

std::optional<widget::RegionHandle> ensure_text_region(lua_State* L, widget::FrameHandle box) {
    auto m = model::borrow_mut(L);
    return ensure_text_region_in(*m, box);
}

// Only queues the measurement, so sizes and advances for the new text are not ready when this
// returns.
void sync_text_region_in(model::Model& model, widget::FrameHandle box) {
    const std::optional<widget::RegionHandle> region = ensure_text_region_in(model, box);
    if (!region) return;
    // Fetched after the region is ensured, since creating one can move the frame that holds the
    // state.
    const EditBoxState* state = state_in(model, box);
    if (state == nullptr) return;
    // A missing entry gets the plain defaults here, as any font string's.
    model.region_data[*region].text = state->display();
    model.touch_measure(*region);
}

void sync_text_region(lua_State* L, widget::FrameHandle box) {
    auto m = model::borrow_mut(L);
    sync_text_region_in(*m, box);
}

void reseat_text_region(lua_State* L, widget::FrameHandle box) {
    auto m = model::borrow_mut(L);
    if (ensure_text_region_in(*m, box)) relayout::seat_text_region(*m, box);
}

// The stored order is left, right, top, bottom, and relayout unpacks the insets by position, so it
// must stay the same in both places.
void set_text_insets(lua_State* L, widget::FrameHandle box, float left, float right, float top, float bottom) {
    {
        // This borrow ends with the block because reseat_text_region borrows the model again.
        auto m = model::borrow_mut(L);
        EditBoxState* state = state_in(*m, box);
        if (state == nullptr) return;
        state->text_insets = {left, right, top, bottom};
    }
    reseat_text_region(L, box);
}

// A frame that is not an edit box is not an error: it leaves with success and nothing changed.
Step refresh_text_region(lua_State* L, int frame_index) {
    const auto box = object::frame_handle_of(L, frame_index);
    if (!box) return std::unexpected(box.error());
    auto m = model::borrow_mut(L);
    const EditBoxState* state = state_in(*m, *box);
    if (state == nullptr) return {};
    const std::optional<widget::RegionHandle> region = text_region_detail::live_text_region(*m, *state);
    // A region without data is not in use yet: it is justified when its data is made.
    if (!region) return {};
    const auto data = m->region_data.find(*region);
    if (data == m->region_data.end()) return {};
    data->second.justify = text_region_detail::editbox_justify(state->multi_line);
    // Seating reads the multi-line flag anew: turning it on drops the bottom-right anchor and sets
    // a wrap width once the box is laid out; turning it off restores both corners and clears the
    // size.
    relayout::seat_text_region(*m, *box);
    return {};
}

Step adopt_text_region(lua_State* L, int frame_index, int region_index) {
    const auto box = object::frame_handle_of(L, frame_index);
    if (!box) return std::unexpected(box.error());
    const auto region = region::region_handle_of(L, region_index);
    if (!region) return std::unexpected(region.error());
    // Both Lua objects are resolved to handles before the model is borrowed, so a bad argument
    // returns its error with nothing changed.
    auto m = model::borrow_mut(L);
    EditBoxState* state = state_in(*m, *box);
    if (state == nullptr) return {};
    // Must come before seating, which finds the region through this slot.
    state->regions[0] = *region;
    const bool multi_line = state->multi_line;
    relayout::seat_text_region(*m, *box);
    types::RegionData& data = m->region_data[*region];
    // Text the declared font string already has is kept; only a missing one becomes empty.
    if (!data.text) data.text = std::string();
    data.justify = text_region_detail::editbox_justify(multi_line);
    return {};
}

// The reason for a failure is dropped, so callers can only tell success from failure.
bool push_text_region_wrapper(lua_State* L, int frame_index) {
    const auto box = object::frame_handle_of(L, frame_index);
    if (!box) return false;
    ids::ScriptId id = 0;
    {
        auto m = model::borrow_mut(L);
        const std::optional<widget::RegionHandle> region = ensure_text_region_in(*m, *box);
        if (!region) return false;
        // The id is copied out so that the wrapper, which needs the Lua state, is made after the
        // borrow has ended.
        id = m->region_id(*region);
    }
    return region::region_wrapper(L, id).has_value();
}

}  // namespace quarnel_ui::script::editbox
