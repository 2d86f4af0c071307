// Region appliers: what a texture's or font string's XML says is copied onto the region's script
// object by calling its own methods, always in the order layout, font, visual. Also the two lookups
// of loaded <Font> elements that the font step and frame decoration share.
#include <fmt/format.h>
#include <lua.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader {

namespace region_apply_detail {

// Inheritance chains to a font object are followed this many steps, so a template cycle ends.
inline constexpr int kFontChainSteps = 8;

// Finds a direct child only, never a deeper descendant, and the first match wins. The tag is
// compared ignoring ASCII letter case, so "mincolor" answers a search for "MinColor". The pointer
// leads into `element.children` and holds only while that element stays alive and its children
// unchanged.
const Element* first_region_child(const Element& element, std::string_view tag) {
    for (const auto& child : element.children) {
        if (xml::equals_ignoring_case(child.tag, tag)) return &child;
    }
    return nullptr;
}

// The colour of the first child of an exact name such as "MinColor", "MaxColor" or "Color".
std::optional<Rgba> child_colour(const Element& element, std::string_view tag) {
    const Element* child = first_region_child(element, tag);
    // A missing child gives no colour instead of a default one, so callers can tell "not written"
    // from black and leave the region as it is.
    if (child == nullptr) return std::nullopt;
    // Channels that are missing or do not parse fall back to 0 for r, g and b and to 1 for a: a
    // child with only r="1" gives (1, 0, 0, 1), opaque red.
    return color_of(child->attrs);
}

// A loaded <Font> element's name: exact first, then ignoring ASCII case.
bool font_element_known(const script::model::Model& model, std::string_view name) {
    if (model.font_elements.contains(name)) return true;
    for (const auto& [key, element] : model.font_elements) {
        if (xml::equals_ignoring_case(key, name)) return true;
    }
    return false;
}

// Passes the length along, because a string_view need not end in a zero byte.
void push_region_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// A region method whose failure the caller words itself.
script::Step region_string_call(lua_State* L, const LuaRef& region, std::string_view method, std::string_view value) {
    return widget_calls::invoke_with(L, region, method, [value](lua_State* state) {
        push_region_text(state, value);
        return 1;
    });
}

}  // namespace region_apply_detail

bool Loader::is_font_object(lua_State* L, std::string_view name) {
    const auto model = script::model::borrow(L);
    return region_apply_detail::font_element_known(*model, name);
}

// Walks from the name along the "inherits" attributes of templates until it meets a loaded font
// element, and returns that element's name as the chain spells it. None comes back when a name is
// neither font nor template, when a template inherits nothing, or when the step limit is reached.
// Each "inherits" value is looked up whole, as one name.
std::optional<std::string> Loader::font_object_through_templates(lua_State* L, std::string_view name) {
    const auto model = script::model::borrow(L);
    std::string current(name);
    for (int step = 0;; ++step) {
        if (region_apply_detail::font_element_known(*model, current)) return current;
        // Tested after the font lookup, so with a limit of 8 the starting name and up to seven
        // inherited ones are checked. Two templates that inherit each other end here.
        if (step + 1 >= region_apply_detail::kFontChainSteps) return std::nullopt;
        const auto found = model->template_elements.find(std::string_view(current));
        if (found == model->template_elements.end()) return std::nullopt;
        const auto inherits = found->second.attr("inherits");
        if (!inherits) return std::nullopt;
        current.assign(*inherits);
    }
}

// Applies size, justification and anchors, in that order. Unless `skip_justify` is set, justifyH
// and justifyV are passed on as written; `parent_name` serves only to resolve names in relativeTo.
void Loader::apply_region_layout(const Element& element, const LuaRef& region, std::string_view parent_name,
                                 std::string_view label, bool skip_justify) {
    for (const auto& size : element.children) {
        if (!xml::equals_ignoring_case(size.tag, "Size")) continue;
        const auto [width, height] = abs_dim(size);
        // Width and height are independent: a Size with only x sets the width and leaves the
        // height alone. With several Size children, later values are applied over earlier ones.
        if (width) call_region_float(region, "SetWidth", *width, label);
        if (height) call_region_float(region, "SetHeight", *height, label);
    }
    if (!skip_justify && !element.attrs.empty()) {
        if (const auto justify = element.attr("justifyH")) call_region_string(region, "SetJustifyH", *justify, label);
        if (const auto justify = element.attr("justifyV")) call_region_string(region, "SetJustifyV", *justify, label);
    }
    // Does not end the layout: Anchors children are still applied afterwards, on top of it.
    if (element.attr_bool("setAllPoints")) call_region(region, "SetAllPoints", label);
    for (const auto& anchors : element.children) {
        if (!xml::equals_ignoring_case(anchors.tag, "Anchors")) continue;
        for (const auto& anchor : anchors.children) {
            if (!xml::equals_ignoring_case(anchor.tag, "Anchor")) continue;
            const auto point = anchor.attr("point");
            if (!point) {
                report.warnings.push_back(fmt::format("{}: region <Anchor> without a point; skipped", label));
                continue;
            }
            DeferredAnchor deferred;
            deferred.point = std::string(*point);
            // Without relativePoint the region's own point is used on both sides: point="TOPLEFT"
            // alone ties TOPLEFT to TOPLEFT.
            deferred.relative_point = std::string(anchor.attr("relativePoint").value_or(*point));
            // Left unset when the attribute is absent, which makes `apply_anchor` use the region's
            // parent.
            if (const auto relative_to = anchor.attr("relativeTo")) {
                deferred.relative_to = framexml::resolve_name(*relative_to, parent_name);
            }
            if (const Element* offset = region_apply_detail::first_region_child(anchor, "Offset")) {
                const auto [x, y] = abs_dim(*offset);
                // An Offset that gives only x="4" yields (4, 0).
                deferred.x = x.value_or(0.0f);
                deferred.y = y.value_or(0.0f);
            }
            deferred.label = std::string(label);
            // The anchor may wait in `deferred_anchors` after this call returns, so it carries its
            // own reference to the region and its own copies of the strings.
            deferred.target = region.share();
            deferred.is_region = true;
            // With deferral on, a relativeTo name that finds nothing yet queues the anchor instead
            // of warning, so a region may name a sibling declared later.
            apply_anchor(std::move(deferred), true);
        }
    }
}

// Applies "inherits" first and "font" second, so an explicit font is set over the inherited one.
// An element without attributes is left alone, even if it has a FontHeight child.
void Loader::apply_fontstring_font(const Element& element, const LuaRef& region, std::string_view label) {
    if (element.attrs.empty()) return;
    if (const auto inherits = element.attr("inherits")) {
        // When the chain reaches no font element, the written name itself goes to SetFontObject,
        // and a failure there becomes a warning that quotes that name.
        const std::string object = font_object_through_templates(lua, *inherits).value_or(std::string(*inherits));
        if (auto set = region_apply_detail::region_string_call(lua, region, "SetFontObject", object); !set) {
            warn_once(fmt::format("fontobj:{}", *inherits),
                      fmt::format("{}: <FontString inherits=\"{}\">: {}", label, *inherits, set.error().message));
        }
    }
    const auto font = element.attr("font");
    if (!font) return;
    if (is_font_object(lua, *font)) {
        if (auto set = region_apply_detail::region_string_call(lua, region, "SetFontObject", *font); !set) {
            warn_once(fmt::format("fontobj:{}", *font),
                      fmt::format("{}: <FontString font=\"{}\">: {}", label, *font, set.error().message));
        }
        // A font object is applied whole: FontHeight and outline are read only when "font" names
        // no loaded font element.
        return;
    }
    std::optional<float> height;
    if (const Element* font_height = region_apply_detail::first_region_child(element, "FontHeight")) {
        height = abs_value(*font_height);
    }
    const auto outline = element.attr("outline");
    script::Step applied;
    const auto step = script::protect(lua, [&](lua_State* state) {
        widget_calls::push_ref(state, region);
        applied = script::region::apply_font_parts(state, lua_gettop(state), *font, height, outline);
    });
    // Two failures are possible: `step` holds an error raised inside the protected call, `applied`
    // the result `apply_font_parts` returned. The second counts only if the first succeeded, since
    // otherwise it was never assigned.
    const script::Step& failed = step ? applied : step;
    if (!failed) report.errors.push_back(fmt::format("{}: region font attrs: {}", label, failed.error().message));
}

// Textures and font strings take separate paths, and Color means something different in each: a
// solid fill for a texture without a file, the vertex colour for a font string.
void Loader::apply_region_visual(const Element& element, const LuaRef& region, bool is_texture,
                                 std::string_view label) {
    const auto colour = region_apply_detail::child_colour(element, "Color");
    if (is_texture) {
        // A file wins over Color; with both present the colour is not used.
        if (const auto file = element.attr("file")) {
            call_region_string(region, "SetTexture", *file, label);
        } else if (colour) {
            call_region_float4(region, "SetTexture", colour->r, colour->g, colour->b, colour->a, label);
        }
        if (const Element* gradient = region_apply_detail::first_region_child(element, "Gradient")) {
            const auto low = region_apply_detail::child_colour(*gradient, "MinColor");
            const auto high = region_apply_detail::child_colour(*gradient, "MaxColor");
            // Half a gradient is ignored: both MinColor and MaxColor must be present.
            if (low && high) {
                const std::string_view orientation = gradient->attr("orientation").value_or(std::string_view());
                const auto step = widget_calls::invoke_with(lua, region, "SetGradientAlpha", [&](lua_State* state) {
                    region_apply_detail::push_region_text(state, orientation);
                    for (const Rgba* c : {&*low, &*high}) {
                        lua_pushnumber(state, c->r);
                        lua_pushnumber(state, c->g);
                        lua_pushnumber(state, c->b);
                        lua_pushnumber(state, c->a);
                    }
                    // Must equal the number of values pushed above: one orientation and two
                    // colours of four channels, 1 + 2 * 4 = 9.
                    return 9;
                });
                if (!step) widget_calls::report_region_error(*this, "SetGradientAlpha", label, step.error());
            }
        }
        // Only the first TexCoords child counts, and it needs all four edges as numbers; with one
        // missing, SetTexCoord is not called.
        if (const auto coords = tex_coords_of(element.children)) {
            call_region_float4(region, "SetTexCoord", coords->left, coords->right, coords->top, coords->bottom, label);
        }
        if (const auto mode = element.attr("alphaMode")) call_region_string(region, "SetBlendMode", *mode, label);
        return;
    }
    if (const auto text = element.attr("text")) {
        const std::string shown = resolve_text(*text, label);
        if (auto set = region_apply_detail::region_string_call(lua, region, "SetText", shown); !set) {
            widget_calls::report_region_error(*this, "SetText", label, set.error());
        }
    }
    if (colour) call_region_float4(region, "SetVertexColor", colour->r, colour->g, colour->b, colour->a, label);
}

}  // namespace quarnel_ui::loader
