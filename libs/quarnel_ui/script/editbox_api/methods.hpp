// The Lua methods of EditBox frames: text and number access, insertion, focus, selection, limits,
// history, caret blink, text insets, key mode and the input flags, the font of the box's text and
// its justification. The table is built once, while the object system installs itself, and kept
// in the registry under `__quarnel_editbox_methods`.
#pragma once

#include <string_view>
#include <type_traits>
#include <utility>

#include "quarnel_ui/script/editbox/access.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::editbox::methods {

inline constexpr std::string_view not_an_editbox_message = "not an EditBox";
inline constexpr std::string_view stale_frame_message = "stale frame handle";
inline constexpr const char* methods_key = "__quarnel_editbox_methods";

// Builds the method table (the methods in their order, then the font block) and stores it under
// `methods_key`, filling a table registered there before. The first failure is returned.
Step install(lua_State* L);

// Adds the ten font methods, pointed at the box's text region (created when missing), and the four
// justification methods to the table at `table`.
Step install_font_block(lua_State* L, int table);

// GetNumber's reading of a text: white space trimmed at both ends, then an optional sign and
// digits with an optional fraction and exponent, or "inf", "infinity", "nan" in any letter case;
// 0 for anything else.
double read_number_text(std::string_view text);

// The receiver at stack index 1 as an edit box: its handle, or the resolution error raised,
// "stale frame handle" raised when its slot is empty or reused, "not an EditBox" for a live frame
// of another kind.
widget::FrameHandle check_editbox(lua_State* L);

// Runs `step` on the receiver's state (see `check_editbox` for the errors raised) and returns its
// result. The model is held only while the step runs.
template <class Step>
auto with_editbox(lua_State* L, Step&& step) {
    const widget::FrameHandle box = check_editbox(L);
    auto result = editbox::with_eb(L, box, std::forward<Step>(step));
    if (!result) object::raise(L, not_an_editbox_message);
    if constexpr (std::is_same_v<decltype(result), bool>) {
        return;
    } else {
        return std::move(*result);
    }
}

}  // namespace quarnel_ui::script::editbox::methods
