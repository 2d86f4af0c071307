// The elements and attributes that only some frame kinds have. The model kinds' model file, scale
// and fog come early in a frame's decoration; the rest (bars, thumbs, colour picker textures, the
// button family, edit boxes, message frames, SimpleHTML, the minimap) come after its title region,
// one section per kind picked by the element's tag from the table below. Every change is a call of
// the frame's (or its region's) own script method by name; a failing call is one line of the load
// report and the next item is still applied.
#include <fmt/format.h>
#include <lua.hpp>

#include <array>
#include <optional>
#include <string_view>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/kinds/sections.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/minimap/minimap.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader {

namespace kinds {

void minimap_elements(Loader& loader, const KindInput& in) {
    const auto model_or = [&in](std::string_view attribute, std::string_view fallback) {
        const auto value = in.element.attr(attribute);
        return (value && !value->empty()) ? *value : fallback;
    };
    const std::string_view arrow = model_or("minimapArrowModel", "Interface\\Minimap\\Rotating-MinimapArrow.mdx");
    const std::string_view player = model_or("minimapPlayerModel", "Interface\\Minimap\\MinimapArrow.mdx");
    std::optional<script::LuaError> failure;
    const auto step = script::protect(loader.lua, [&](lua_State* state) {
        widget_calls::push_ref(state, in.frame);
        if (auto applied = script::minimap::apply_model_attrs(state, lua_gettop(state), arrow, player); !applied) {
            failure = applied.error();
        }
    });
    if (!step) failure = step.error();
    if (failure) {
        loader.warn_once("minimap:models", fmt::format("{}: <Minimap> model attributes: {}", in.label, failure->message));
    }
}

namespace {

struct KindSection {
    std::string_view tag;
    void (*apply)(Loader&, const KindInput&);
};

// The kinds with elements of their own; a frame gets at most one row, matched by tag ignoring case.
constexpr std::array<KindSection, 11> kKindSections{{
    {"StatusBar", &status_bar_elements},
    {"Slider", &slider_elements},
    {"ColorSelect", &color_select_elements},
    {"Button", &button_elements},
    {"LootButton", &button_elements},
    {"CheckButton", &button_elements},
    {"EditBox", &edit_box_elements},
    {"MessageFrame", &message_frame_elements},
    {"ScrollingMessageFrame", &scrolling_message_frame_elements},
    {"SimpleHTML", &simple_html_elements},
    {"Minimap", &minimap_elements},
}};

}  // namespace

}  // namespace kinds

void Loader::decorate_model_attributes(const Element& element, const LuaRef& frame, std::string_view label) {
    if (const auto file = element.attr("file")) call_string(frame, "SetModel", resolve_text(*file, label), label);
    if (const auto written = element.attr("scale")) {
        const auto scale = parse_number(*written);
        if (scale && *scale > 0) {
            call_float(frame, "SetModelScale", *scale, label);
        } else {
            warn_once(fmt::format("model-scale:{}", label), fmt::format("Frame {}: Invalid model scale: {}", label, *written));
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
    for (const auto& section : kinds::kKindSections) {
        if (!xml::equals_ignoring_case(element.tag, section.tag)) continue;
        section.apply(*this, kinds::KindInput{element, frame, child_name_context, label});
        return;
    }
}

}  // namespace quarnel_ui::loader
