// The kinds whose elements are value ranges and textures the widget owns: the status bar's bounds,
// bar texture and colour; the slider's bounds, step and thumb; the colour picker's wheel and value
// textures with their thumbs.
#include <fmt/format.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/kinds/sections.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::kinds {

namespace {

// The setter of a texture-like child: a file (with the frame's draw layer), else the first Color
// child's colour, else, when `bare_call`, the setter without arguments.
void set_owned_texture(Loader& loader, const KindInput& in, const Element& element, std::string_view setter,
                       std::optional<std::string_view> draw_layer, bool bare_call) {
    if (const auto file = element.attr("file")) {
        loader.call_string_opt(in.frame, setter, *file, draw_layer, in.label);
    } else if (const Element* color = first_child(element, "Color")) {
        const Rgba c = color_of(color->attrs);
        loader.call_float4(in.frame, setter, c.r, c.g, c.b, c.a, in.label);
    } else if (bare_call) {
        loader.call(in.frame, setter, in.label);
    }
}

// An owned texture once its setter ran: the region the getter gives, its blend mode, layout,
// coordinates and published name. A getter that gives no region ends it without a message: the
// widget simply has no such texture.
void dress_owned_texture(Loader& loader, const KindInput& in, const Element& element, std::string_view getter,
                         std::string_view element_name) {
    std::optional<LuaRef> region = widget_calls::table_result(loader.lua, in.frame, getter);
    if (!region) return;
    if (const auto mode = element.attr("alphaMode")) loader.call_region_string(*region, "SetBlendMode", *mode, in.label);
    loader.apply_region_layout(element, *region, in.child_name_context, in.label, false);
    if (const auto coords = tex_coords_of(element.children)) {
        loader.call_region_float4(*region, "SetTexCoord", coords->left, coords->right, coords->top, coords->bottom,
                                  in.label);
    }
    if (const auto name = element.attr("name")) {
        const std::string resolved = framexml::resolve_name(*name, in.child_name_context);
        if (auto published = widget_calls::publish_region_global(loader.lua, *region, resolved); !published) {
            loader.report.warnings.push_back(
                fmt::format("{}: {} global '{}': {}", in.label, element_name, resolved, published.error().message));
        }
    }
}

}  // namespace

void status_bar_elements(Loader& loader, const KindInput& in) {
    const Element& element = in.element;
    // One bound is enough here; the other counts as 0.
    const auto min = number_attr(element, "minValue");
    const auto max = number_attr(element, "maxValue");
    if (min || max) loader.call_float2(in.frame, "SetMinMaxValues", min.value_or(0.0F), max.value_or(0.0F), in.label);
    if (const auto orientation = element.attr("orientation")) {
        loader.call_string(in.frame, "SetOrientation", *orientation, in.label);
    }
    const auto draw_layer = element.attr("drawLayer");
    for (const auto& child : element.children) {
        if (xml::equals_ignoring_case(child.tag, "BarTexture")) {
            set_owned_texture(loader, in, child, "SetStatusBarTexture", draw_layer, false);
        }
    }
    for (const auto& child : element.children) {
        if (!xml::equals_ignoring_case(child.tag, "BarColor")) continue;
        const Rgba c = color_of(child.attrs);
        loader.call_float4(in.frame, "SetStatusBarColor", c.r, c.g, c.b, c.a, in.label);
    }
    if (const auto value = number_attr(element, "defaultValue")) loader.call_float(in.frame, "SetValue", *value, in.label);
}

void slider_elements(Loader& loader, const KindInput& in) {
    const Element& element = in.element;
    if (const auto orientation = element.attr("orientation")) {
        loader.call_string(in.frame, "SetOrientation", *orientation, in.label);
    }
    // Unlike a status bar, a slider needs both bounds before its step and value mean anything.
    const auto min = number_attr(element, "minValue");
    const auto max = number_attr(element, "maxValue");
    if (min && max) {
        loader.call_float2(in.frame, "SetMinMaxValues", *min, *max, in.label);
        if (const auto step = number_attr(element, "valueStep")) loader.call_float(in.frame, "SetValueStep", *step, in.label);
        if (const auto value = number_attr(element, "defaultValue")) loader.call_float(in.frame, "SetValue", *value, in.label);
    }
    const auto draw_layer = element.attr("drawLayer");
    for (const auto& child : element.children) {
        if (!xml::equals_ignoring_case(child.tag, "ThumbTexture")) continue;
        std::optional<Element> held;
        const Element& thumb = loader.expanded_region(child, held);
        set_owned_texture(loader, in, thumb, "SetThumbTexture", draw_layer, false);
        dress_owned_texture(loader, in, thumb, "GetThumbTexture", "thumb-texture");
    }
}

void color_select_elements(Loader& loader, const KindInput& in) {
    struct Row {
        std::string_view tag, setter, getter;
    };
    static constexpr std::array<Row, 4> rows{{
        {"ColorWheelTexture", "SetColorWheelTexture", "GetColorWheelTexture"},
        {"ColorWheelThumbTexture", "SetColorWheelThumbTexture", "GetColorWheelThumbTexture"},
        {"ColorValueTexture", "SetColorValueTexture", "GetColorValueTexture"},
        {"ColorValueThumbTexture", "SetColorValueThumbTexture", "GetColorValueThumbTexture"},
    }};
    const auto draw_layer = in.element.attr("drawLayer");
    for (const auto& row : rows) {
        for (const auto& child : in.element.children) {
            if (!xml::equals_ignoring_case(child.tag, row.tag)) continue;
            std::optional<Element> held;
            const Element& texture = loader.expanded_region(child, held);
            set_owned_texture(loader, in, texture, row.setter, draw_layer, true);
            dress_owned_texture(loader, in, texture, row.getter, row.tag);
        }
    }
}

}  // namespace quarnel_ui::loader::kinds
