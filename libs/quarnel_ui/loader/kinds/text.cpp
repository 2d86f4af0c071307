// The text kinds: the edit box's limits, insets and flags; the message frames' insert mode, line
// limit and timing; SimpleHTML's hyperlink format, its text styles (P, H1, H2, H3) and its text.
#include <fmt/format.h>
#include <lua.hpp>

#include <array>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/kinds/pending_widgets.hpp"
#include "quarnel_ui/loader/kinds/sections.hpp"
#include "quarnel_ui/loader/kinds/styles.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::kinds {

namespace {

struct EditBoxFlag {
    std::string_view attribute, method;
};
// Applied from top to bottom, whatever order the attributes were written in. Each value is passed
// on as read, with no row inverted.
constexpr std::array<EditBoxFlag, 5> kEditBoxFlags{{
    {"autoFocus", "SetAutoFocus"},
    {"numeric", "SetNumeric"},
    {"password", "SetPassword"},
    {"multiLine", "SetMultiLine"},
    {"ignoreArrows", "SetAltArrowKeyMode"},
}};

// The message frame attributes both kinds share.
void message_frame_timing(Loader& loader, const KindInput& in) {
    // A missing, zero or negative duration makes no call, so the widget keeps its own setting. The
    // same holds for fadeDuration below.
    if (const auto duration = number_attr(in.element, "displayDuration"); duration && *duration > 0) {
        loader.call_float(in.frame, "SetTimeVisible", *duration, in.label);
    }
    if (const auto duration = number_attr(in.element, "fadeDuration"); duration && *duration > 0) {
        loader.call_float(in.frame, "SetFadeDuration", *duration, in.label);
    }
    if (const auto fade = in.element.attr("fade")) loader.call_bool(in.frame, "SetFading", one_or_true(*fade), in.label);
}

// A style method found by an ordinary method lookup, its failure reported as a frame call's.
template <class F>
void simple_html_style_call(Loader& loader, const KindInput& in, std::string_view method, const F& push) {
    if (auto step = widget_calls::invoke_with(loader.lua, in.frame, method, push); !step) {
        widget_calls::report_frame_error(loader, method, in.label, step.error());
    }
}

// A style's font: a font object by name, else a font file with its height and outline.
void simple_html_style_font(Loader& loader, const KindInput& in, const Element& style_element, const TextStyle& style,
                            std::string_view font) {
    // The object test comes first, so a name that is a font object is never taken for a file. In
    // that case FontHeight and outline are not read.
    if (Loader::is_font_object(loader.lua, font)) {
        loader.call_style_string(in.frame, "SetFontObject", style.name, font, in.label);
        return;
    }
    std::optional<float> height;
    // Height and outline stay none when they are not written, which keeps "not given" apart from a
    // real value.
    if (const Element* font_height = first_child(style_element, "FontHeight")) height = abs_value(*font_height);
    const auto outline = style_element.attr("outline");
    if (auto applied = apply_element_font_parts(loader.lua, in.frame, style.index, font, height, outline); !applied) {
        loader.report.errors.push_back(
            fmt::format("{}: <SimpleHTML> {} font attrs: {}", in.label, style.name, applied.error().message));
    }
}

// One text style from a FontString or FontStringHeaderN child (expanded).
void simple_html_style(Loader& loader, const KindInput& in, const Element& style_element, const TextStyle& style) {
    // The inherited object goes first, so that the style's own font, colours, shadow,
    // justification and spacing below are applied over it. If the template search finds no font
    // object, the name is passed as written.
    if (const auto inherits = style_element.attr("inherits"); inherits && !inherits->empty()) {
        const auto found = Loader::font_object_through_templates(loader.lua, *inherits);
        loader.call_style_string(in.frame, "SetFontObject", style.name, found ? std::string_view(*found) : *inherits,
                                 in.label);
    }
    if (const auto font = style_element.attr("font"); font && !font->empty()) {
        simple_html_style_font(loader, in, style_element, style, *font);
    }
    if (const Element* color = first_child(style_element, "Color")) {
        const Rgba c = color_of(color->attrs);
        loader.call_style_float4(in.frame, "SetTextColor", style.name, c.r, c.g, c.b, c.a, in.label);
    }
    // Colour and offset are independent: a Shadow with just one of them leaves the other setting
    // alone.
    if (const Element* shadow = first_child(style_element, "Shadow")) {
        if (const Element* color = first_child(*shadow, "Color")) {
            const Rgba c = color_of(color->attrs);
            loader.call_style_float4(in.frame, "SetShadowColor", style.name, c.r, c.g, c.b, c.a, in.label);
        }
        if (const Element* offset = first_child(*shadow, "Offset")) {
            const auto [x, y] = abs_dim(*offset);
            // A missing axis counts as 0, so an Offset that gives only x as 1 is sent as (1, 0).
            const float dx = x.value_or(0.0F);
            const float dy = y.value_or(0.0F);
            // The style name goes first, as the method needs to know which style it changes, then
            // x and y: three arguments.
            simple_html_style_call(loader, in, "SetShadowOffset", [&style, dx, dy](lua_State* L) {
                lua_pushlstring(L, style.name.data(), style.name.size());
                lua_pushnumber(L, dx);
                lua_pushnumber(L, dy);
                return 3;
            });
        }
    }
    // The word is handed over as written. Unlike a button's label font, it is not checked here, so
    // a bad one is left to the method.
    if (const auto justify_h = style_element.attr("justifyH")) {
        loader.call_style_string(in.frame, "SetJustifyH", style.name, *justify_h, in.label);
    }
    if (const auto justify_v = style_element.attr("justifyV")) {
        loader.call_style_string(in.frame, "SetJustifyV", style.name, *justify_v, in.label);
    }
    // Zero and negative spacing are passed on, unlike the message frames' durations.
    if (const auto spacing = number_attr(style_element, "spacing")) {
        const float value = *spacing;
        simple_html_style_call(loader, in, "SetSpacing", [&style, value](lua_State* L) {
            lua_pushlstring(L, style.name.data(), style.name.size());
            lua_pushnumber(L, value);
            return 2;
        });
    }
}

}  // namespace

void edit_box_elements(Loader& loader, const KindInput& in) {
    const Element& element = in.element;
    // An absent or unreadable number makes no call. A readable one is passed on whatever its sign,
    // as no range is checked here.
    if (const auto letters = integer_attr(element, "letters")) loader.call_int(in.frame, "SetMaxLetters", *letters, in.label);
    if (const auto lines = integer_attr(element, "historyLines")) {
        loader.call_int(in.frame, "SetHistoryLines", *lines, in.label);
    }
    if (const auto speed = number_attr(element, "blinkSpeed")) loader.call_float(in.frame, "SetBlinkSpeed", *speed, in.label);
    if (const Element* insets = first_child(element, "TextInsets")) {
        const Element* inset = first_child(*insets, "AbsInset");
        // The sides may stand on an AbsInset child or on TextInsets itself, and the child wins
        // when there is one.
        if (inset == nullptr) inset = insets;
        // The arguments run left, right, top, bottom, and a missing side counts as 0. <TextInsets
        // left="5"/> therefore sends 5, 0, 0, 0.
        loader.call_float4(in.frame, "SetTextInsets", number_attr(*inset, "left").value_or(0.0F),
                           number_attr(*inset, "right").value_or(0.0F), number_attr(*inset, "top").value_or(0.0F),
                           number_attr(*inset, "bottom").value_or(0.0F), in.label);
    }
    for (const auto& flag : kEditBoxFlags) {
        if (const auto value = element.attr(flag.attribute)) {
            // Only "true" in any letter case turns a flag on. "1" sends false here, unlike the
            // attributes read through one_or_true. An attribute that is not written makes no call.
            loader.call_bool(in.frame, flag.method, xml::equals_ignoring_case(*value, "true"), in.label);
        }
    }
}

void message_frame_elements(Loader& loader, const KindInput& in) {
    if (const auto mode = in.element.attr("insertMode")) {
        // Blanks are removed first, so " TOP " reaches the method as "TOP". The word itself is not
        // checked here.
        loader.call_string(in.frame, "SetInsertMode", trim_blanks(*mode), in.label);
    }
    message_frame_timing(loader, in);
}

void scrolling_message_frame_elements(Loader& loader, const KindInput& in) {
    // Zero, a negative number or unreadable text leaves the frame's line limit unchanged.
    if (const auto lines = integer_attr(in.element, "maxLines"); lines && *lines > 0) {
        loader.call_int(in.frame, "SetMaxLines", *lines, in.label);
    }
    message_frame_timing(loader, in);
}

// Goes from general to particular: the element's font for all four styles, then the style
// children, which can override it, and the text last, once the styles have been set.
void simple_html_elements(Loader& loader, const KindInput& in) {
    const Element& element = in.element;
    if (const auto format = element.attr("hyperlinkFormat")) {
        loader.call_string(in.frame, "SetHyperlinkFormat", *format, in.label);
    }
    if (const auto font = element.attr("font"); font && !font->empty()) {
        // Only a font object name is accepted at this level. A file path here ends in the warning,
        // while on a style child it would be tried as a font file.
        if (Loader::is_font_object(loader.lua, *font)) {
            for (const std::string_view style : {"P", "H1", "H2", "H3"}) {
                loader.call_style_string(in.frame, "SetFontObject", style, *font, in.label);
            }
        } else {
            // The key holds the font name, so a missing font is reported once however many frames
            // name it, with the label of the first.
            loader.warn_once(fmt::format("shtmlfont:{}", *font),
                             fmt::format("{}: <SimpleHTML font=\"{}\">: couldn't find font object", in.label, *font));
        }
    }
    for (const auto& child : element.children) {
        // Children whose tag names no style are passed over. Each match is expanded first so that
        // simple_html_style sees inherited parts too, and a repeated tag is applied again over the
        // earlier one.
        if (const auto style = text_style_of_tag(child.tag)) simple_html_style(loader, in, loader.expand_region(child), *style);
    }
    // The attribute's value goes through resolve_text, as a button's text does, and its result is
    // what SetText receives.
    if (const auto file = element.attr("file")) {
        loader.call_string(in.frame, "SetText", loader.resolve_text(*file, in.label), in.label);
    }
}

}  // namespace quarnel_ui::loader::kinds
