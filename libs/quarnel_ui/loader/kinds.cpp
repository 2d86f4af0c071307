// The elements and attributes that only some frame kinds have: the model kinds' model file, scale
// and fog; the bars and thumbs of status bars and sliders; the colour picker's textures; the
// button family's label, state textures and label fonts; the edit box's limits and flags; the
// message frames' timing; SimpleHTML's text styles; the minimap's models. Every change is a call of
// the frame's (or its region's) own script method by name; a failing call is one line of the load
// report and the next item is still applied.
#include <fmt/format.h>
#include <lua.hpp>

#include <array>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/kinds/minimap_models.hpp"
#include "quarnel_ui/loader/kinds/pending_widgets.hpp"
#include "quarnel_ui/loader/kinds/styles.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader {

namespace kinds_detail {

bool kind_is(const Element& element, std::string_view kind) { return xml::equals_ignoring_case(element.tag, kind); }

bool is_button_kind(const Element& element) {
    return kind_is(element, "Button") || kind_is(element, "LootButton") || kind_is(element, "CheckButton");
}

std::string_view trim_blanks(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// An optional sign and decimal digits after trimming, within signed 64 bits; none otherwise.
std::optional<int64_t> trimmed_integer(std::string_view text) {
    text = trim_blanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    // Parsed with the sign in place so that the most negative value fits.
    std::string digits;
    digits.reserve(text.size() + 1);
    if (negative) digits.push_back('-');
    digits.append(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::optional<int64_t> integer_attr(const Element& element, std::string_view name) {
    const auto value = element.attr(name);
    if (!value) return std::nullopt;
    return trimmed_integer(*value);
}

// "1" or "true" in any letter case.
bool one_or_true(std::string_view value) { return value == "1" || xml::equals_ignoring_case(value, "true"); }

// Pushes the value and publishes it under the name: recorded for name lookups as a region and set
// as the global of that name, replacing any value.
script::Step publish_kind_region(lua_State* L, const LuaRef& region, const std::string& name) {
    return script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, region);
        const int wrapper = lua_gettop(state);
        script::region::publish_region_name(state, name, wrapper);
        lua_pushlstring(state, name.data(), name.size());
        lua_pushvalue(state, wrapper);
        lua_settable(state, LUA_GLOBALSINDEX);
    });
}

script::Step implicit_anchor_of(lua_State* L, const LuaRef& region) {
    return script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, region);
        script::region::implicit_creation_anchor_lua(state, lua_gettop(state));
    });
}

// frame:CreateFontString(name, nil) and the table it gives back.
std::expected<LuaRef, script::LuaError> create_label_font_string(lua_State* L, const LuaRef& frame,
                                                                 const std::string& name) {
    std::optional<LuaRef> made;
    const auto step = script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, frame);
        const int self = lua_gettop(state);
        lua_getfield(state, self, "CreateFontString");
        if (!lua_isfunction(state, -1)) {
            const std::string message = fmt::format("attempt to call a {} value (function 'CreateFontString')",
                                                    widget_calls::value_type_name(state, -1));
            lua_pushlstring(state, message.data(), message.size());
            lua_error(state);
        }
        lua_pushvalue(state, self);
        lua_pushlstring(state, name.data(), name.size());
        lua_pushnil(state);
        lua_call(state, 3, 1);
        made = LuaRef::pop(state);
    });
    if (!step) return std::unexpected(step.error());
    return std::move(*made);
}

// A frame method called through a plain method lookup, its failure reported as a frame call's.
template <class F>
void looked_up_call(Loader& loader, const LuaRef& frame, std::string_view method, std::string_view label,
                    const F& push) {
    if (auto step = widget_calls::invoke_with(loader.lua, frame, method, push); !step) {
        widget_calls::report_frame_error(loader, method, label, step.error());
    }
}

// The setter of a texture-like child: a file (with the frame's draw layer), else the first Color
// child's colour, else, when `bare_call`, the setter without arguments.
void set_kind_texture(Loader& loader, const Element& element, const LuaRef& frame, std::string_view setter,
                      std::optional<std::string_view> draw_layer, bool bare_call, std::string_view label) {
    if (const auto file = element.attr("file")) {
        loader.call_string_opt(frame, setter, *file, draw_layer, label);
    } else if (const Element* color = first_child(element, "Color")) {
        const Rgba c = color_of(color->attrs);
        loader.call_float4(frame, setter, c.r, c.g, c.b, c.a, label);
    } else if (bare_call) {
        loader.call(frame, setter, label);
    }
}

// A thumb or colour-picker texture once its setter ran: the region the getter gives, its blend
// mode, layout, coordinates and published name. A getter that gives no region ends it silently.
void dress_kind_texture(Loader& loader, const Element& element, const LuaRef& frame, std::string_view getter,
                        std::string_view element_name, std::string_view child_name_context, std::string_view label) {
    std::optional<LuaRef> region = widget_calls::table_result(loader.lua, frame, getter);
    if (!region) return;
    if (const auto mode = element.attr("alphaMode")) loader.call_region_string(*region, "SetBlendMode", *mode, label);
    loader.apply_region_layout(element, *region, child_name_context, label, false);
    if (const auto coords = tex_coords_of(element.children)) {
        loader.call_region_float4(*region, "SetTexCoord", coords->left, coords->right, coords->top, coords->bottom,
                                  label);
    }
    if (const auto name = element.attr("name")) {
        const std::string resolved = framexml::resolve_name(*name, child_name_context);
        if (auto published = publish_kind_region(loader.lua, *region, resolved); !published) {
            loader.report.warnings.push_back(
                fmt::format("{}: {} global '{}': {}", label, element_name, resolved, published.error().message));
        }
    }
}

// ---- the kinds -----------------------------------------------------------------------------------

void status_bar_elements(Loader& loader, const Element& element, const LuaRef& frame, std::string_view label) {
    const auto min = number_attr(element, "minValue");
    const auto max = number_attr(element, "maxValue");
    if (min || max) loader.call_float2(frame, "SetMinMaxValues", min.value_or(0.0F), max.value_or(0.0F), label);
    if (const auto orientation = element.attr("orientation")) {
        loader.call_string(frame, "SetOrientation", *orientation, label);
    }
    const auto draw_layer = element.attr("drawLayer");
    for (const auto& child : element.children) {
        if (!xml::equals_ignoring_case(child.tag, "BarTexture")) continue;
        set_kind_texture(loader, child, frame, "SetStatusBarTexture", draw_layer, false, label);
    }
    for (const auto& child : element.children) {
        if (!xml::equals_ignoring_case(child.tag, "BarColor")) continue;
        const Rgba c = color_of(child.attrs);
        loader.call_float4(frame, "SetStatusBarColor", c.r, c.g, c.b, c.a, label);
    }
    if (const auto value = number_attr(element, "defaultValue")) loader.call_float(frame, "SetValue", *value, label);
}

void slider_elements(Loader& loader, const Element& element, const LuaRef& frame, std::string_view child_name_context,
                     std::string_view label) {
    if (const auto orientation = element.attr("orientation")) {
        loader.call_string(frame, "SetOrientation", *orientation, label);
    }
    const auto min = number_attr(element, "minValue");
    const auto max = number_attr(element, "maxValue");
    if (min && max) {
        loader.call_float2(frame, "SetMinMaxValues", *min, *max, label);
        if (const auto step = number_attr(element, "valueStep")) loader.call_float(frame, "SetValueStep", *step, label);
        if (const auto value = number_attr(element, "defaultValue")) loader.call_float(frame, "SetValue", *value, label);
    }
    const auto draw_layer = element.attr("drawLayer");
    for (const auto& child : element.children) {
        if (!xml::equals_ignoring_case(child.tag, "ThumbTexture")) continue;
        const Element thumb = loader.expand_region(child);
        set_kind_texture(loader, thumb, frame, "SetThumbTexture", draw_layer, false, label);
        dress_kind_texture(loader, thumb, frame, "GetThumbTexture", "thumb-texture", child_name_context, label);
    }
}

void color_select_elements(Loader& loader, const Element& element, const LuaRef& frame,
                           std::string_view child_name_context, std::string_view label) {
    struct Row {
        std::string_view tag, setter, getter;
    };
    static constexpr std::array<Row, 4> rows{{
        {"ColorWheelTexture", "SetColorWheelTexture", "GetColorWheelTexture"},
        {"ColorWheelThumbTexture", "SetColorWheelThumbTexture", "GetColorWheelThumbTexture"},
        {"ColorValueTexture", "SetColorValueTexture", "GetColorValueTexture"},
        {"ColorValueThumbTexture", "SetColorValueThumbTexture", "GetColorValueThumbTexture"},
    }};
    const auto draw_layer = element.attr("drawLayer");
    for (const auto& row : rows) {
        for (const auto& child : element.children) {
            if (!xml::equals_ignoring_case(child.tag, row.tag)) continue;
            const Element texture = loader.expand_region(child);
            set_kind_texture(loader, texture, frame, row.setter, draw_layer, true, label);
            dress_kind_texture(loader, texture, frame, row.getter, row.tag, child_name_context, label);
        }
    }
}

// A ButtonText or NormalText child: the label's font string, text, layout, anchor and name.
void button_label(Loader& loader, const Element& child, const LuaRef& frame, std::string_view child_name_context,
                  std::string_view label) {
    const auto text_attr = child.attr("text");
    const std::string text = text_attr ? loader.resolve_text(*text_attr, label) : std::string();
    std::optional<std::string> name;
    if (const auto written = child.attr("name")) name = framexml::resolve_name(*written, child_name_context);
    if (name) {
        auto made = create_label_font_string(loader.lua, frame, *name);
        if (!made) {
            loader.report.warnings.push_back(
                fmt::format("{}: ButtonText CreateFontString: {}", label, made.error().message));
        } else {
            loader.call_table(frame, "SetFontString", *made, label);
        }
    }
    loader.call_string(frame, "SetText", text, label);
    std::optional<LuaRef> region = widget_calls::table_result(loader.lua, frame, "GetFontString");
    if (!region) return;
    loader.call_region(*region, "ClearAllPoints", label);
    const bool normal_text = xml::equals_ignoring_case(child.tag, "NormalText");
    loader.apply_region_layout(child, *region, child_name_context, label, normal_text);
    if (auto anchored = implicit_anchor_of(loader.lua, *region); !anchored) {
        loader.report.errors.push_back(fmt::format("{}: implicit anchor: {}", label, anchored.error().message));
    }
    if (name) {
        if (auto published = publish_kind_region(loader.lua, *region, *name); !published) {
            loader.report.warnings.push_back(
                fmt::format("{}: ButtonText global '{}': {}", label, *name, published.error().message));
        }
    }
}

void button_elements(Loader& loader, const Element& element, const LuaRef& frame, std::string_view child_name_context,
                     std::string_view label) {
    const bool check_button = kind_is(element, "CheckButton");
    for (const auto& child : element.children) {
        if (xml::equals_ignoring_case(child.tag, "ButtonText") || xml::equals_ignoring_case(child.tag, "NormalText")) {
            button_label(loader, child, frame, child_name_context, label);
        }
    }

    struct StateTexture {
        std::string_view tag, setter;
        bool check_only;
    };
    static constexpr std::array<StateTexture, 6> state_textures{{
        {"NormalTexture", "SetNormalTexture", false},
        {"PushedTexture", "SetPushedTexture", false},
        {"DisabledTexture", "SetDisabledTexture", false},
        {"HighlightTexture", "SetHighlightTexture", false},
        {"CheckedTexture", "SetCheckedTexture", true},
        {"DisabledCheckedTexture", "SetDisabledCheckedTexture", true},
    }};
    for (const auto& row : state_textures) {
        if (row.check_only && !check_button) continue;
        loader.apply_button(element, frame, row.tag, row.setter, child_name_context, label);
    }

    if (check_button) {
        if (const auto checked = element.attr("checked")) loader.call_bool(frame, "SetChecked", one_or_true(*checked), label);
    }
    if (const auto text = element.attr("text")) loader.call_string(frame, "SetText", loader.resolve_text(*text, label), label);

    struct LabelFont {
        std::string_view font_tag, text_tag, method;
    };
    static constexpr std::array<LabelFont, 3> label_fonts{{
        {"NormalFont", "NormalText", "SetTextFontObject"},
        {"HighlightFont", "HighlightText", "SetHighlightFontObject"},
        {"DisabledFont", "DisabledText", "SetDisabledFontObject"},
    }};
    for (uint8_t index = 0; index < label_fonts.size(); ++index) {
        const auto& row = label_fonts[index];
        for (const auto& child : element.children) {
            if (!xml::equals_ignoring_case(child.tag, row.font_tag) && !xml::equals_ignoring_case(child.tag, row.text_tag)) {
                continue;
            }
            if (const auto inherits = child.attr("inherits")) loader.call_string(frame, row.method, *inherits, label);
            if (const auto font = child.attr("font")) loader.call_string(frame, row.method, *font, label);
            const auto justify_h = child.attr("justifyH");
            if (!justify_h) continue;
            const auto bits = justify::parse_bits(*justify_h);
            std::optional<uint8_t> horizontal;
            if (bits == justify::kLeft) horizontal = 0;
            else if (bits == justify::kCenter) horizontal = 1;
            else if (bits == justify::kRight) horizontal = 2;
            if (!horizontal) {
                loader.report.warnings.push_back(fmt::format(
                    "{}: <{}> justifyH=\"{}\" is not a horizontal token \u2014 ignored", label, child.tag, *justify_h));
                continue;
            }
            if (auto set = kinds::set_label_font_justify_h(loader.lua, frame, index, *horizontal); !set) {
                loader.report.errors.push_back(
                    fmt::format("{}: <{}> justifyH: {}", label, child.tag, set.error().message));
            }
        }
    }
}

void edit_box_elements(Loader& loader, const Element& element, const LuaRef& frame, std::string_view label) {
    if (const auto letters = integer_attr(element, "letters")) loader.call_int(frame, "SetMaxLetters", *letters, label);
    if (const auto lines = integer_attr(element, "historyLines")) loader.call_int(frame, "SetHistoryLines", *lines, label);
    if (const auto speed = number_attr(element, "blinkSpeed")) loader.call_float(frame, "SetBlinkSpeed", *speed, label);
    if (const Element* insets = first_child(element, "TextInsets")) {
        const Element* inset = first_child(*insets, "AbsInset");
        if (inset == nullptr) inset = insets;
        loader.call_float4(frame, "SetTextInsets", number_attr(*inset, "left").value_or(0.0F),
                           number_attr(*inset, "right").value_or(0.0F), number_attr(*inset, "top").value_or(0.0F),
                           number_attr(*inset, "bottom").value_or(0.0F), label);
    }
    struct Flag {
        std::string_view attribute, method;
    };
    static constexpr std::array<Flag, 5> flags{{
        {"autoFocus", "SetAutoFocus"},
        {"numeric", "SetNumeric"},
        {"password", "SetPassword"},
        {"multiLine", "SetMultiLine"},
        {"ignoreArrows", "SetAltArrowKeyMode"},
    }};
    for (const auto& flag : flags) {
        if (const auto value = element.attr(flag.attribute)) {
            loader.call_bool(frame, flag.method, xml::equals_ignoring_case(*value, "true"), label);
        }
    }
}

void message_frame_elements(Loader& loader, const Element& element, const LuaRef& frame, bool scrolling,
                            std::string_view label) {
    if (!scrolling) {
        if (const auto mode = element.attr("insertMode")) loader.call_string(frame, "SetInsertMode", trim_blanks(*mode), label);
    } else if (const auto lines = integer_attr(element, "maxLines"); lines && *lines > 0) {
        loader.call_int(frame, "SetMaxLines", *lines, label);
    }
    if (const auto duration = number_attr(element, "displayDuration"); duration && *duration > 0) {
        loader.call_float(frame, "SetTimeVisible", *duration, label);
    }
    if (const auto duration = number_attr(element, "fadeDuration"); duration && *duration > 0) {
        loader.call_float(frame, "SetFadeDuration", *duration, label);
    }
    if (const auto fade = element.attr("fade")) loader.call_bool(frame, "SetFading", one_or_true(*fade), label);
}

// One text style of a SimpleHTML frame from a FontString or FontStringHeaderN child.
void simple_html_style(Loader& loader, const Element& style_element, const kinds::TextStyle& style,
                       const LuaRef& frame, std::string_view label) {
    if (const auto inherits = style_element.attr("inherits"); inherits && !inherits->empty()) {
        const auto found = Loader::font_object_through_templates(loader.lua, *inherits);
        loader.call_style_string(frame, "SetFontObject", style.name, found ? std::string_view(*found) : *inherits, label);
    }
    if (const auto font = style_element.attr("font"); font && !font->empty()) {
        if (Loader::is_font_object(loader.lua, *font)) {
            loader.call_style_string(frame, "SetFontObject", style.name, *font, label);
        } else {
            std::optional<float> height;
            if (const Element* font_height = first_child(style_element, "FontHeight")) height = abs_value(*font_height);
            const auto outline = style_element.attr("outline");
            if (auto applied = kinds::apply_element_font_parts(loader.lua, frame, style.index, *font, height, outline);
                !applied) {
                loader.report.errors.push_back(
                    fmt::format("{}: <SimpleHTML> {} font attrs: {}", label, style.name, applied.error().message));
            }
        }
    }
    if (const Element* color = first_child(style_element, "Color")) {
        const Rgba c = color_of(color->attrs);
        loader.call_style_float4(frame, "SetTextColor", style.name, c.r, c.g, c.b, c.a, label);
    }
    if (const Element* shadow = first_child(style_element, "Shadow")) {
        if (const Element* color = first_child(*shadow, "Color")) {
            const Rgba c = color_of(color->attrs);
            loader.call_style_float4(frame, "SetShadowColor", style.name, c.r, c.g, c.b, c.a, label);
        }
        if (const Element* offset = first_child(*shadow, "Offset")) {
            const auto [x, y] = abs_dim(*offset);
            const float dx = x.value_or(0.0F);
            const float dy = y.value_or(0.0F);
            looked_up_call(loader, frame, "SetShadowOffset", label, [&style, dx, dy](lua_State* L) {
                lua_pushlstring(L, style.name.data(), style.name.size());
                lua_pushnumber(L, dx);
                lua_pushnumber(L, dy);
                return 3;
            });
        }
    }
    if (const auto justify_h = style_element.attr("justifyH")) {
        loader.call_style_string(frame, "SetJustifyH", style.name, *justify_h, label);
    }
    if (const auto justify_v = style_element.attr("justifyV")) {
        loader.call_style_string(frame, "SetJustifyV", style.name, *justify_v, label);
    }
    if (const auto spacing = number_attr(style_element, "spacing")) {
        const float value = *spacing;
        looked_up_call(loader, frame, "SetSpacing", label, [&style, value](lua_State* L) {
            lua_pushlstring(L, style.name.data(), style.name.size());
            lua_pushnumber(L, value);
            return 2;
        });
    }
}

void simple_html_elements(Loader& loader, const Element& element, const LuaRef& frame, std::string_view label) {
    if (const auto format = element.attr("hyperlinkFormat")) loader.call_string(frame, "SetHyperlinkFormat", *format, label);
    if (const auto font = element.attr("font"); font && !font->empty()) {
        if (Loader::is_font_object(loader.lua, *font)) {
            for (const std::string_view style : {"P", "H1", "H2", "H3"}) {
                loader.call_style_string(frame, "SetFontObject", style, *font, label);
            }
        } else {
            loader.warn_once(fmt::format("shtmlfont:{}", *font),
                             fmt::format("{}: <SimpleHTML font=\"{}\">: couldn't find font object", label, *font));
        }
    }
    for (const auto& child : element.children) {
        const auto style = kinds::text_style_of_tag(child.tag);
        if (!style) continue;
        simple_html_style(loader, loader.expand_region(child), *style, frame, label);
    }
    if (const auto file = element.attr("file")) loader.call_string(frame, "SetText", loader.resolve_text(*file, label), label);
}

void minimap_elements(Loader& loader, const Element& element, const LuaRef& frame, std::string_view label) {
    const auto model_or = [&element](std::string_view attribute, std::string_view fallback) {
        const auto value = element.attr(attribute);
        return (value && !value->empty()) ? *value : fallback;
    };
    const std::string_view arrow = model_or("minimapArrowModel", "Interface\\Minimap\\Rotating-MinimapArrow.mdx");
    const std::string_view player = model_or("minimapPlayerModel", "Interface\\Minimap\\MinimapArrow.mdx");
    std::optional<script::LuaError> failure;
    const auto step = script::protect(loader.lua, [&](lua_State* state) {
        widget_calls::push_ref(state, frame);
        if (auto applied = script::minimap::apply_model_attrs(state, lua_gettop(state), arrow, player); !applied) {
            failure = applied.error();
        }
    });
    if (!step) failure = step.error();
    if (failure) {
        loader.warn_once("minimap:models", fmt::format("{}: <Minimap> model attributes: {}", label, failure->message));
    }
}

}  // namespace kinds_detail

void Loader::decorate_model_attributes(const Element& element, const LuaRef& frame, std::string_view label) {
    if (const auto file = element.attr("file")) call_string(frame, "SetModel", resolve_text(*file, label), label);
    if (const auto scale_text = element.attr("scale")) {
        const auto scale = parse_number(*scale_text);
        if (scale && *scale > 0) {
            call_float(frame, "SetModelScale", *scale, label);
        } else {
            warn_once(fmt::format("model-scale:{}", label), fmt::format("Frame {}: Invalid model scale: {}", label, *scale_text));
        }
    }
    if (const auto near = number_attr(element, "fogNear")) call_float(frame, "SetFogNear", *near, label);
    if (const auto far = number_attr(element, "fogFar")) call_float(frame, "SetFogFar", *far, label);
    if (const Element* fog = first_child(element, "FogColor")) {
        const Rgba c = color_of(fog->attrs);
        call_float4(frame, "SetFogColor", c.r, c.g, c.b, c.a, label);
    }
}

void Loader::decorate_kind_elements(const Element& element, const LuaRef& frame, std::string_view child_name_context,
                                    std::string_view label) {
    using namespace kinds_detail;
    if (kind_is(element, "StatusBar")) {
        status_bar_elements(*this, element, frame, label);
    } else if (kind_is(element, "Slider")) {
        slider_elements(*this, element, frame, child_name_context, label);
    } else if (kind_is(element, "ColorSelect")) {
        color_select_elements(*this, element, frame, child_name_context, label);
    } else if (is_button_kind(element)) {
        button_elements(*this, element, frame, child_name_context, label);
    } else if (kind_is(element, "EditBox")) {
        edit_box_elements(*this, element, frame, label);
    } else if (kind_is(element, "MessageFrame")) {
        message_frame_elements(*this, element, frame, false, label);
    } else if (kind_is(element, "ScrollingMessageFrame")) {
        message_frame_elements(*this, element, frame, true, label);
    } else if (kind_is(element, "SimpleHTML")) {
        simple_html_elements(*this, element, frame, label);
    } else if (kind_is(element, "Minimap")) {
        minimap_elements(*this, element, frame, label);
    }
}

}  // namespace quarnel_ui::loader
