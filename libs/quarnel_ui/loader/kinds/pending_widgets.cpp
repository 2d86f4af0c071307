/*
 * Carries out widget operations on a frame held by a Lua reference. The reference is pushed inside
 * script::protect, so a raised Lua error comes back as a failed Step. Two kinds of failure are
 * kept apart on the way: the protected run itself failing, and the called operation returning an
 * error. The model is borrowed only after the protected part has ended.
 */
#include "quarnel_ui/loader/kinds/pending_widgets.hpp"

#include <lua.hpp>

#include <cstdint>
#include <expected>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::loader::kinds {

namespace {

// Whether the referenced value is a live frame of one of the kinds; the frame error otherwise.
script::Step pending_receiver_is(lua_State* L, const LuaRef& target, std::initializer_list<widget::FrameKind> kinds,
                                 std::string_view wanted) {
    // Starts out as an error, so it counts as a success only once the closure has assigned a real
    // handle.
    std::expected<widget::FrameHandle, script::LuaError> handle = std::unexpected(script::LuaError{});
    const auto pushed = script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, target);
        handle = script::object::frame_handle_of(state, lua_gettop(state));
    });
    // The first test catches an error raised while pushing or looking up, the second a value that
    // is not a frame.
    if (!pushed) return std::unexpected(pushed.error());
    if (!handle) return std::unexpected(handle.error());
    const auto model = script::model::borrow(L);
    const widget::Frame* frame = model->arena.frame(*handle);
    // A handle can outlive its frame, so a null result from the arena is an ordinary failure and
    // must be ruled out before `kind` is read.
    if (frame == nullptr) return std::unexpected(script::LuaError{"stale or invalid frame handle"});
    for (const auto kind : kinds) {
        if (frame->kind == kind) return {};
    }
    return std::unexpected(script::LuaError{std::string("not a ") + std::string(wanted)});
}

}  // namespace

script::Step set_label_font_justify_h(lua_State* L, const LuaRef& button, uint8_t label_font, uint8_t justify_h) {
    script::Step outcome;
    const auto ran = script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, button);
        outcome = script::button::set_label_font_justify_h_lua(state, lua_gettop(state), label_font, justify_h);
    });
    // `outcome` starts as success, so returning it without this test would hide an error raised
    // before it was assigned.
    if (!ran) return ran;
    return outcome;
}

script::Step apply_element_font_parts(lua_State* L, const LuaRef& frame, uint8_t style, std::string_view font,
                                      std::optional<float> height, std::optional<std::string_view> outline) {
    (void)font;
    (void)height;
    (void)outline;
    if (auto ok = pending_receiver_is(L, frame, {widget::FrameKind::SimpleHTML}, "SimpleHTML frame"); !ok) return ok;
    if (style > 3) return std::unexpected(script::LuaError{"text style out of range"});
    return std::unexpected(script::LuaError{"SimpleHTML text styles are not available"});
}

}  // namespace quarnel_ui::loader::kinds
