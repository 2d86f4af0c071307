// The font methods every text-bearing widget shares (font strings, message frames, scrolling
// message frames, edit boxes, SimpleHTML): SetFontObject, GetFontObject, SetFont, GetFont,
// SetTextColor, GetTextColor, SetShadowColor, GetShadowColor, SetShadowOffset, GetShadowOffset.
// Each works on the font settings of one text region; the widget kind says which region that is.
// A setting made through these methods wins over a font object: it raises the region's mark for
// that part, and font objects never overwrite a marked part.
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget.hpp"

struct lua_State;

namespace quarnel_ui::script::font_block {

// The text region that holds the font of the widget whose wrapper is at `self_index`, or the
// kind's error. It may borrow the model, and may create the region on first use.
using TextRegionResolver = std::expected<widget::RegionHandle, LuaError> (*)(lua_State* L, int self_index);
// Runs after SetFontObject or SetFont changed the font, with the model released.
using ChangeHook = Step (*)(lua_State* L, int self_index);

// Sets the ten methods on the table at `method_table`, in the order above. `kind_name` names the
// kind in the SetFont usage message. The first failure ends it and is returned.
Step install(lua_State* L, int method_table, TextRegionResolver resolver, std::string_view kind_name,
             ChangeHook hook = nullptr);

// SetFont's font and height arguments: a string font as it is, a number font as its shortest
// text; a number height, or a string that parses as a decimal float. Anything else is the error
// Usage: <kind>:SetFont("font", fontHeight [, flags]).
struct FontArgs {
    std::string font;
    float height = 0;
};
std::expected<FontArgs, LuaError> set_font_args(lua_State* L, int font_index, int height_index,
                                                std::string_view kind_name);

// The usage error of SetFont for the kind.
LuaError set_font_usage(std::string_view kind_name);

}  // namespace quarnel_ui::script::font_block
