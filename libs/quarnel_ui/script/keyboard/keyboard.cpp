/*
 * Routes one key press or typed character to at most one receiver. The walk takes a list of frame
 * handles from the arena, then goes through it: the focused edit box is served by the swappable
 * edit box layer, other edit boxes are skipped, and other frames are judged by their script
 * handlers. The model is borrowed only for short look-ups and let go before handlers run. Since
 * the list is made once, liveness and focus are checked again at each frame.
 */
#include "quarnel_ui/script/keyboard/keyboard.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <span>
#include <tuple>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/editbox/input.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/input.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::keyboard {

namespace keyboard_detail {

using widget::FrameHandle;

// The focused frame's handle when one is set (live or not: the walk compares handles).
std::optional<FrameHandle> focused(lua_State* L) { return model::borrow(L)->focus; }

bool editbox_key(lua_State* L, std::string_view key) { return editbox_input().key_input(L, key); }

bool editbox_char(lua_State* L, std::string_view text) { return editbox_input().char_input(L, text); }

// What one frame of the order does with the input.
enum class Offer : uint8_t { Pass, Take, Fire };

// With the model held only for the look-ups: whether the frame's handlers take the input.
std::pair<Offer, ids::ScriptId> offer_to_frame(lua_State* L, FrameHandle frame, bool is_key) {
    ids::ScriptId id = 0;
    {
        // The inner block ends the mutable borrow before the handler look-ups use the Lua state. A
        // handle can go stale if the edit box layer ran something that destroyed the frame and
        // then declined the input, so a dead frame passes.
        model::ModelMut model = model::borrow_mut(L);
        if (!model->arena.is_live(frame)) return {Offer::Pass, 0};
        id = model->frame_id(frame);
    }
    if (is_key) {
        if (event::has_widget_handler(L, id, "OnKeyDown")) return {Offer::Fire, id};
        // A frame listening for key releases only still keeps the press from the frames below.
        if (event::has_widget_handler(L, id, "OnKeyUp")) return {Offer::Take, id};
        return {Offer::Pass, id};
    }
    if (event::has_widget_handler(L, id, "OnChar")) return {Offer::Fire, id};
    return {Offer::Pass, id};
}

// The shared walk; `frames_only` stops at the focused edit box instead of offering it the input.
bool walk_order_from(lua_State* L, bool is_key, std::string_view text, bool frames_only) {
    const std::vector<FrameHandle> order = walk_order(model::borrow(L)->arena);
    for (const FrameHandle frame : order) {
        // With no focus the empty optional equals no handle, so every edit box falls through to
        // the skip below.
        if (focused(L) == frame) {
            if (frames_only) return false;
            if (is_key ? editbox_key(L, text) : editbox_char(L, text)) return true;
            // A focused box that declines the input does not end the walk; the frames after it are
            // still offered it.
            continue;
        }
        if (is_editbox(L, frame)) continue;
        const auto [offer, id] = offer_to_frame(L, frame, is_key);
        if (offer == Offer::Pass) continue;
        if (offer == Offer::Fire) fire(L, id, is_key ? "OnKeyDown" : "OnChar", text);
        // Take and Fire both end here, so a frame with only OnKeyUp consumes the press without a
        // handler run.
        return true;
    }
    return false;
}

}  // namespace keyboard_detail

EditboxInput& editbox_input() {
    // Returned by reference, so a swapped function pointer stays in force until it is put back.
    static EditboxInput layer{&editbox::key_input, &editbox::char_input};
    return layer;
}

std::vector<widget::FrameHandle> walk_order(const widget::WidgetArena& arena) {
    std::vector<std::tuple<widget::FrameHandle, uint8_t, uint16_t, uint32_t>> rows;
    for (const auto& [handle, frame] : arena.iter_frames())
        if (frame.visible && frame.keyboard_enabled) rows.emplace_back(handle, frame.strata, frame.level, frame.sequence);
    // Strata 3, level 1 comes before strata 2, level 9: level counts only within equal strata, and
    // the lower sequence wins within equal level.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) > std::get<1>(b);
        if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) > std::get<2>(b);
        return std::get<3>(a) < std::get<3>(b);
    });
    std::vector<widget::FrameHandle> order;
    order.reserve(rows.size());
    for (const auto& row : rows) order.push_back(std::get<0>(row));
    return order;
}

bool walk(lua_State* L, bool is_key, std::string_view text) {
    return keyboard_detail::walk_order_from(L, is_key, text, false);
}

bool key_input(lua_State* L, std::string_view key) { return walk(L, true, key); }

bool char_input(lua_State* L, std::string_view text) { return walk(L, false, text); }

bool frame_key_input(lua_State* L, std::string_view key) {
    return keyboard_detail::walk_order_from(L, true, key, true);
}

bool is_editbox(lua_State* L, widget::FrameHandle frame) {
    const widget::Frame* record = model::borrow(L)->arena.frame(frame);
    return record != nullptr && record->kind == widget::FrameKind::EditBox;
}

void fire(lua_State* L, ids::ScriptId frame, std::string_view handler, std::string_view text) {
    const types::ScriptValue argument{text};
    const Step fired = event::fire_widget_handler(L, frame, handler, std::span(&argument, 1));
    // The model is borrowed only after the handler has returned.
    if (!fired) model::borrow_mut(L)->record_script_error(fired.error().message);
}

void fill_routes(input::Routes& routes) {
    routes.keyboard_walk = [](UiScript& host, input::KeyInputKind kind, std::string_view text) {
        // Any kind other than Key is walked as a character.
        return walk(host.lua(), kind == input::KeyInputKind::Key, text);
    };
    routes.frame_key_input = [](UiScript& host, std::string_view key) { return frame_key_input(host.lua(), key); };
}

}  // namespace quarnel_ui::script::keyboard
