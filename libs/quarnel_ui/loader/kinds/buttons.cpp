// The button family (Button, LootButton, CheckButton): the label and its font string, the state
// textures, the checked flag, the text, and the three label fonts with their justification.
#include <fmt/format.h>
#include <lua.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/kinds/pending_widgets.hpp"
#include "quarnel_ui/loader/kinds/sections.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::kinds {

namespace {

// frame:CreateFontString(name, nil) and the table it gives back.
std::expected<LuaRef, script::LuaError> create_button_label(lua_State* L, const LuaRef& frame, const std::string& name) {
    // Filled inside the protected call. A Lua error skips the assignment and leaves it empty, so
    // the step has to be tested before the value is taken out.
    std::optional<LuaRef> made;
    const auto step = script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, frame);
        const int self = lua_gettop(state);
        lua_getfield(state, self, "CreateFontString");
        // Checked by hand so that the error names the method. lua_error does not return, so
        // nothing below runs for a missing method.
        if (!lua_isfunction(state, -1)) {
            const std::string message = fmt::format("attempt to call a {} value (function 'CreateFontString')",
                                                    widget_calls::value_type_name(state, -1));
            lua_pushlstring(state, message.data(), message.size());
            lua_error(state);
        }
        // `self` is an absolute index and still points at the frame after the later pushes. The
        // stack for the call is the function, the frame, the name and nil: three arguments, one
        // result.
        lua_pushvalue(state, self);
        lua_pushlstring(state, name.data(), name.size());
        lua_pushnil(state);
        lua_call(state, 3, 1);
        made = LuaRef::pop(state);
    });
    if (!step) return std::unexpected(step.error());
    return std::move(*made);
}

// A ButtonText or NormalText child: the label's font string, text, layout, anchor and name.
void button_label(Loader& loader, const KindInput& in, const Element& child) {
    const auto text_attr = child.attr("text");
    // A child without a text attribute yields an empty string, and SetText below is still called
    // with it.
    const std::string text = text_attr ? loader.resolve_text(*text_attr, in.label) : std::string();
    std::optional<std::string> name;
    if (const auto written = child.attr("name")) name = framexml::resolve_name(*written, in.child_name_context);
    if (name) {
        auto made = create_button_label(loader.lua, in.frame, *name);
        // A failed creation is only a warning. The text is still set, and layout goes on if the
        // button reports a font string of its own.
        if (made) {
            loader.call_table(in.frame, "SetFontString", *made, in.label);
        } else {
            loader.report.warnings.push_back(
                fmt::format("{}: ButtonText CreateFontString: {}", in.label, made.error().message));
        }
    }
    loader.call_string(in.frame, "SetText", text, in.label);
    // The region is read back from the button instead of reusing `made`, so a child with no name,
    // for which nothing was created here, is still laid out. With no font string to be had, the
    // layout, the anchor and the global name are all skipped.
    std::optional<LuaRef> region = widget_calls::table_result(loader.lua, in.frame, "GetFontString");
    if (!region) return;
    // Has to come before the layout, so that the points the child sets are not added to ones
    // already on the region.
    loader.call_region(*region, "ClearAllPoints", in.label);
    // A NormalText's justifyH belongs to the normal label font (applied with the label fonts below),
    // so the region layout leaves justification alone for it.
    const bool normal_text = xml::equals_ignoring_case(child.tag, "NormalText");
    loader.apply_region_layout(child, *region, in.child_name_context, in.label, normal_text);
    if (auto anchored = widget_calls::implicit_anchor_of(loader.lua, *region); !anchored) {
        loader.report.errors.push_back(fmt::format("{}: implicit anchor: {}", in.label, anchored.error().message));
    }
    // The global is set for the region the button returned, under the same resolved name that was
    // given to CreateFontString.
    if (name) {
        if (auto published = widget_calls::publish_region_global(loader.lua, *region, *name); !published) {
            loader.report.warnings.push_back(
                fmt::format("{}: ButtonText global '{}': {}", in.label, *name, published.error().message));
        }
    }
}

// One child tag and the frame method that receives its texture. Rows with `check_button_only` are
// skipped unless the element's tag is CheckButton.
struct ButtonStateTexture {
    std::string_view tag, setter;
    bool check_button_only;
};
constexpr std::array<ButtonStateTexture, 6> kButtonStateTextures{{
    {"NormalTexture", "SetNormalTexture", false},
    {"PushedTexture", "SetPushedTexture", false},
    {"DisabledTexture", "SetDisabledTexture", false},
    {"HighlightTexture", "SetHighlightTexture", false},
    {"CheckedTexture", "SetCheckedTexture", true},
    {"DisabledCheckedTexture", "SetDisabledCheckedTexture", true},
}};

// By label font index: 0 normal, 1 highlight, 2 disabled.
struct ButtonLabelFont {
    std::string_view font_tag, text_tag, method;
};
// The position of a row is the label font number handed to set_label_font_justify_h, so reordering
// the rows would justify the wrong font. ButtonText has no row: its justifyH goes through the
// region layout in button_label.
constexpr std::array<ButtonLabelFont, 3> kButtonLabelFonts{{
    {"NormalFont", "NormalText", "SetTextFontObject"},
    {"HighlightFont", "HighlightText", "SetHighlightFontObject"},
    {"DisabledFont", "DisabledText", "SetDisabledFontObject"},
}};

// The horizontal number (0 left, 1 centre, 2 right) of a justification word that is one of LEFT,
// CENTER, RIGHT; none for a vertical word or anything else.
std::optional<uint8_t> label_justify_h(std::string_view word) {
    // The bits are compared whole, not masked, so a value carrying anything besides the one
    // horizontal flag falls through to none.
    const auto bits = justify::parse_bits(word);
    if (bits == justify::kLeft) return 0;
    if (bits == justify::kCenter) return 1;
    if (bits == justify::kRight) return 2;
    return std::nullopt;
}

// `index` must be below the size of kButtonLabelFonts, as it is used unchecked. The font names go
// through the row's script method, while the justification takes the direct call in
// pending_widgets.
void button_label_font(Loader& loader, const KindInput& in, const Element& child, uint8_t index) {
    const auto& row = kButtonLabelFonts[index];
    // A font object name in `font` is applied after the one `inherits` names, so it wins.
    if (const auto inherits = child.attr("inherits")) loader.call_string(in.frame, row.method, *inherits, in.label);
    if (const auto font = child.attr("font")) loader.call_string(in.frame, row.method, *font, in.label);
    const auto justify_h = child.attr("justifyH");
    if (!justify_h) return;
    const auto horizontal = label_justify_h(*justify_h);
    // An unknown or vertical word costs a warning and leaves the font's justification as it was.
    // The font object names above have been applied by then.
    if (!horizontal) {
        loader.report.warnings.push_back(fmt::format("{}: <{}> justifyH=\"{}\" is not a horizontal token \u2014 ignored",
                                                     in.label, child.tag, *justify_h));
        return;
    }
    // For example, <HighlightText justifyH="RIGHT"> arrives with index 1 and horizontal 2.
    if (auto set = set_label_font_justify_h(loader.lua, in.frame, index, *horizontal); !set) {
        loader.report.errors.push_back(fmt::format("{}: <{}> justifyH: {}", in.label, child.tag, set.error().message));
    }
}

}  // namespace

// The order of the steps decides which value stands when two of them touch the same thing. Label
// children come first, then state textures, the checked flag, the element's own text, and last the
// label fonts.
void button_elements(Loader& loader, const KindInput& in) {
    const Element& element = in.element;
    const bool check_button = xml::equals_ignoring_case(element.tag, "CheckButton");
    for (const auto& child : element.children) {
        // Every matching child is run in document order, so with two of them the later one's
        // SetText comes last.
        if (xml::equals_ignoring_case(child.tag, "ButtonText") || xml::equals_ignoring_case(child.tag, "NormalText")) {
            button_label(loader, in, child);
        }
    }
    // Each row is passed with the whole element, not one child. The walk follows the table, so the
    // setters are called in row order whatever the order in the document.
    for (const auto& row : kButtonStateTextures) {
        if (row.check_button_only && !check_button) continue;
        loader.apply_button(element, in.frame, row.tag, row.setter, in.child_name_context, in.label);
    }
    if (check_button) {
        // Without the attribute SetChecked is not called at all. With it, any value other than "1"
        // or "true" unchecks the button.
        if (const auto checked = element.attr("checked")) {
            loader.call_bool(in.frame, "SetChecked", one_or_true(*checked), in.label);
        }
    }
    // Runs after the label children, so it replaces their text: text="A" on the element and
    // text="B" on its ButtonText end with "A".
    if (const auto text = element.attr("text")) {
        loader.call_string(in.frame, "SetText", loader.resolve_text(*text, in.label), in.label);
    }
    // Fonts are applied by label font number, and in document order only within one number. A
    // NormalText child is therefore visited twice: by button_label for its string and layout, and
    // here for its font names and justifyH.
    for (uint8_t index = 0; index < kButtonLabelFonts.size(); ++index) {
        const auto& row = kButtonLabelFonts[index];
        for (const auto& child : element.children) {
            if (xml::equals_ignoring_case(child.tag, row.font_tag) || xml::equals_ignoring_case(child.tag, row.text_tag)) {
                button_label_font(loader, in, child, index);
            }
        }
    }
}

}  // namespace quarnel_ui::loader::kinds
