// Frame decoration: the attributes and child elements of one expanded frame element applied to the
// live frame in a fixed order, each through the frame's own script methods, ending in the frame's
// OnLoad. The order is the table `decoration_steps` below; each row is one named function. A failing
// call becomes one line of the load report and the next row is still applied.
#include "quarnel_ui/loader.hpp"

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <cstddef>
#include <expected>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader/decorate/editbox_text.hpp"
#include "quarnel_ui/loader/decorate/values.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/event.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/script/stdlib.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::decor_detail {

using xml::equals_ignoring_case;

using widget_calls::push_ref;

// target:method(...) for the calls whose result decoration needs or whose failure has a message of
// its own. `push_args` pushes the arguments and returns their count; `keep` runs, still protected,
// with the first result on top of the stack.
template <class PushArgs, class Keep>
script::Step call_method(lua_State* L, const LuaRef& target, std::string_view method, PushArgs&& push_args,
                         Keep&& keep) {
    // lua_getfield needs a null-terminated string, which a string_view does not promise, so the
    // method name is copied once and used for both the lookup and the error text.
    const std::string name(method);
    return script::protect(L, [&](lua_State* S) {
        // The target goes on the stack first because the method is read from it; the insert below
        // then swaps the two, so that the function lies under the target and the target becomes
        // its self argument.
        push_ref(S, target);
        lua_getfield(S, -1, name.c_str());
        if (!lua_isfunction(S, -1)) {
            const std::string type(widget_calls::value_type_name(S, -1));
            lua_pushfstring(S, "attempt to call a %s value (function '%s')", type.c_str(), name.c_str());
            lua_error(S);
        }
        lua_insert(S, -2);
        // `count` leaves out the target. For SetScript, `push_args` pushes a name and a function
        // and returns 2, so lua_call takes 3 arguments. A wrong count would make the call take the
        // wrong stack slots as function and arguments.
        const int count = push_args(S);
        lua_call(S, 1 + count, 1);
        // One result was asked for, so Lua supplies nil when the method returns nothing and `keep`
        // still finds a value on top.
        keep(S);
    });
}

// For methods that take nothing but the target itself, such as GetName.
constexpr auto no_arguments = [](lua_State*) { return 0; };
constexpr auto drop_result = [](lua_State*) {};

// A region-making method (CreateTexture, CreateFontString, CreateTitleRegion): the region object.
std::expected<LuaRef, std::string> make_region(lua_State* L, const LuaRef& frame, std::string_view method,
                                               const std::optional<std::string>& name,
                                               std::optional<std::string_view> layer) {
    // Filled by the keep callback while the call is still protected, and returned only when the
    // whole call succeeded.
    LuaRef region;
    const auto done = call_method(
        L, frame, method,
        [&](lua_State* S) {
            // Without a layer the method gets no arguments at all, and a name would be ignored
            // too; CreateTitleRegion is called this way.
            if (!layer) return 0;
            // An unnamed region still passes nil, so that the layer stays the second argument.
            if (name) lua_pushlstring(S, name->data(), name->size());
            else lua_pushnil(S);
            lua_pushlstring(S, layer->data(), layer->size());
            return 2;
        },
        [&](lua_State* S) { region = LuaRef::pop(S); });
    if (!done) return std::unexpected(done.error().message);
    return region;
}

// Everything one `decorate` call works on.
struct Decoration {
    // The references and views below are borrowed from the caller of `decorate`, so a Decoration
    // must not outlive that call. Whatever has to last longer, such as an anchor put off for
    // later, takes its own copy or a shared reference.
    Loader& loader;
    const Element& element;
    const LuaRef& frame;
    // What "$parent" means for things inside this frame: its regions and child frames. For a frame
    // "Foo" under "Bar" this is "Foo"; when the frame has no name it is the same as `parent_name`,
    // here "Bar".
    std::string_view child_name_context;
    // What "$parent" means for the frame itself, used for the relativeTo of its own anchors.
    std::string_view parent_name;
    std::string_view label;
    // Length of the loader's list of deferred anchors before the first row ran. Entries below this
    // index were there before this frame, and this frame must leave them alone.
    std::size_t deferred_on_entry = 0;
    LuaRef held_onload;  // empty: no OnLoad to run

    [[nodiscard]] bool kind_is(std::string_view kind) const { return equals_ignoring_case(element.tag, kind); }
    // Writes a line of the form "label: what: detail". The method can be const because the report
    // belongs to the loader, which is held by reference.
    void error(std::string_view what, std::string_view detail) const {
        std::string line(label);
        line.append(": ").append(what).append(": ").append(detail);
        loader.report.errors.push_back(std::move(line));
    }
    void warning(std::string_view text) const {
        std::string line(label);
        line.append(": ").append(text);
        loader.report.warnings.push_back(std::move(line));
    }
    // The value of a "true" attribute asks for `method(true)`.
    void enable_if_true(std::string_view attribute, std::string_view method) const {
        // There is no `method(false)` call: without a true value the frame keeps the state it
        // already has.
        if (element.attr_bool(attribute)) loader.call_bool(frame, method, true, label);
    }
};

// ---- frame attributes ------------------------------------------------------------------------------

void apply_hidden(Decoration& d) {
    // This is the first row, so the handlers from this element's <Scripts> are not yet set when
    // Hide is called.
    if (d.element.attr_bool("hidden")) d.loader.call(d.frame, "Hide", d.label);
}

void apply_frame_strata(Decoration& d) {
    const auto value = d.element.attr("frameStrata");
    if (!value) return;
    // Checked before the call so that an unknown name gives a warning of its own and leaves the
    // frame's strata as it was. The text is passed on as written, not in a normalized form.
    if (!script::object::strata_from_str(*value)) {
        d.warning(std::string("Unknown frame strata: ").append(*value));
        return;
    }
    d.loader.call_string(d.frame, "SetFrameStrata", *value, d.label);
}

void apply_frame_level(Decoration& d) {
    const auto value = d.element.attr("frameLevel");
    if (!value) return;
    // A value that does not parse as an integer is skipped without a line in the report, and the
    // frame keeps its level. `apply_alpha` and `apply_id` treat their values the same way.
    if (const auto level = decor::parse_integer(*value)) d.loader.call_int(d.frame, "SetFrameLevel", *level, d.label);
}

void apply_alpha(Decoration& d) {
    const auto value = d.element.attr("alpha");
    if (!value) return;
    if (const auto alpha = decor::parse_number(*value)) d.loader.call_float(d.frame, "SetAlpha", *alpha, d.label);
}

void apply_model_attributes(Decoration& d) {
    // The tag is compared, not the live object, so a further model-like kind has to be added to
    // this list to get its model attributes applied.
    if (d.kind_is("Model") || d.kind_is("PlayerModel") || d.kind_is("DressUpModel") || d.kind_is("TabardModel")) {
        d.loader.decorate_model_attributes(d.element, d.frame, d.label);
    }
}

void apply_id(Decoration& d) {
    const auto value = d.element.attr("id");
    if (!value) return;
    if (const auto id = decor::parse_integer(*value)) d.loader.call_int(d.frame, "SetID", *id, d.label);
}

void apply_clamped_to_screen(Decoration& d) { d.enable_if_true("clampedToScreen", "SetClampedToScreen"); }

void apply_enable_mouse(Decoration& d) { d.enable_if_true("enableMouse", "EnableMouse"); }

void apply_hit_rect_insets(Decoration& d) {
    const Element* insets = first_child(d.element, "HitRectInsets");
    if (insets == nullptr) return;
    // The sides may stand on the element itself or on a nested <AbsInset>. When the nested one
    // exists it replaces the outer element entirely; sides written on the outer one are then not
    // read.
    if (const Element* inner = first_child(*insets, "AbsInset")) insets = inner;
    // A missing side counts as 0, because the setter takes all four at once: left="4" alone
    // becomes SetHitRectInsets(4, 0, 0, 0).
    const auto side = [&](std::string_view name) { return decor::trimmed_number_attr(*insets, name).value_or(0.0F); };
    d.loader.call_float4(d.frame, "SetHitRectInsets", side("left"), side("right"), side("top"), side("bottom"),
                         d.label);
}

void apply_resize_bounds(Decoration& d) {
    const Element* bounds = first_child(d.element, "ResizeBounds");
    if (bounds == nullptr) return;
    // A missing child element or a missing coordinate becomes 0. With a minResize of 100 by 50 and
    // no maxResize, the calls are SetMinResize(100, 50) and SetMaxResize(0, 0).
    const auto dimension = [&](std::string_view tag) -> std::pair<float, float> {
        const Element* child = first_child(*bounds, tag);
        if (child == nullptr) return {0.0F, 0.0F};
        const auto [x, y] = abs_dim(*child);
        return {x.value_or(0.0F), y.value_or(0.0F)};
    };
    const auto [min_w, min_h] = dimension("minResize");
    const auto [max_w, max_h] = dimension("maxResize");
    d.loader.call_float2(d.frame, "SetMinResize", min_w, min_h, d.label);
    d.loader.call_float2(d.frame, "SetMaxResize", max_w, max_h, d.label);
}

void apply_behaviour_flags(Decoration& d) {
    // A missing flag here does not settle the matter for the keyboard: a key handler in the later
    // Scripts row also calls EnableKeyboard.
    d.enable_if_true("movable", "SetMovable");
    d.enable_if_true("resizable", "SetResizable");
    d.enable_if_true("toplevel", "SetToplevel");
    d.enable_if_true("enableKeyboard", "EnableKeyboard");
}

void apply_sizes(Decoration& d) {
    // All <Size> children are applied in document order, and each axis on its own. After one with
    // x=100 and y=20, a second with only x=50 leaves a width of 50 and a height of 20.
    for (const auto& child : d.element.children) {
        if (!equals_ignoring_case(child.tag, "Size")) continue;
        const auto [x, y] = abs_dim(child);
        if (x) d.loader.call_float(d.frame, "SetWidth", *x, d.label);
        if (y) d.loader.call_float(d.frame, "SetHeight", *y, d.label);
    }
}

void apply_set_all_points(Decoration& d) {
    // Runs before the Anchors row, so explicit anchors are applied on top of the points set here.
    if (d.element.attr_bool("setAllPoints")) d.loader.call(d.frame, "SetAllPoints", d.label);
}

void apply_one_anchor(Decoration& d, const Element& anchor) {
    // The point is the one attribute an anchor cannot do without; the others have a fallback.
    // Skipping one anchor does not stop those after it.
    const auto point = anchor.attr("point");
    if (!point) {
        d.warning("<Anchor> without a point; skipped");
        return;
    }
    DeferredAnchor ready;
    ready.point = std::string(*point);
    // Without a relativePoint the frame's own point is used on both sides: point="LEFT" alone
    // anchors LEFT to LEFT.
    ready.relative_point = std::string(anchor.attr("relativePoint").value_or(*point));
    if (const auto relative_to = anchor.attr("relativeTo")) {
        // Resolved against `parent_name` and not `child_name_context`. For a frame "Foo" under
        // "Bar", "$parent" has to give "Bar" here; the other context would make the frame refer to
        // itself.
        ready.relative_to = framexml::resolve_name(*relative_to, d.parent_name);
    }
    if (const Element* offset = first_child(anchor, "Offset")) {
        const auto [x, y] = abs_dim(*offset);
        ready.x = x.value_or(0.0F);
        ready.y = y.value_or(0.0F);
    }
    // The label is copied and the frame reference shared, because the anchor may wait in the
    // loader's list after this function has returned.
    ready.label = std::string(d.label);
    ready.target = d.frame.share();
    ready.is_region = false;
    // `true` marks the first attempt, in which an anchor that cannot be resolved yet may be put
    // off. `apply_deferred_anchors` makes the second attempt with `false`.
    d.loader.apply_anchor(std::move(ready), true);
}

void apply_anchors(Decoration& d) {
    for (const auto& anchors : d.element.children) {
        if (!equals_ignoring_case(anchors.tag, "Anchors")) continue;
        for (const auto& anchor : anchors.children) {
            if (equals_ignoring_case(anchor.tag, "Anchor")) apply_one_anchor(d, anchor);
        }
    }
}

// ---- regions ---------------------------------------------------------------------------------------

std::optional<std::string> region_name(const Decoration& d, const Element& region) {
    const auto name = region.attr("name");
    if (!name) return std::nullopt;
    // A region counts as the frame's child, so "$parent" in its name stands for this frame, or for
    // the inherited name when the frame has none.
    return framexml::resolve_name(*name, d.child_name_context);
}

void implicit_anchor(Decoration& d, const LuaRef& region) {
    const auto done = script::protect(d.loader.lua, [&](lua_State* S) {
        push_ref(S, region);
        // The region was just pushed, so the stack top is its absolute index, which stays valid
        // while the callee pushes values of its own.
        script::region::implicit_creation_anchor_lua(S, lua_gettop(S));
    });
    // A failure here is reported, but the region stays in place with whatever layout it already
    // has.
    if (!done) d.error("implicit anchor", done.error().message);
}

// Layout, font, visuals and the implicit anchor of a region just made, in the appliers' order.
void lay_out_region(Decoration& d, const Element& element, const LuaRef& region, bool is_texture) {
    d.loader.apply_region_layout(element, region, d.child_name_context, d.label, false);
    if (!is_texture) d.loader.apply_fontstring_font(element, region, d.label);
    d.loader.apply_region_visual(element, region, is_texture, d.label);
    implicit_anchor(d, region);
}

void apply_layer_child(Decoration& d, const Element& written, std::string_view layer) {
    std::optional<Element> held;
    // `child` refers either to `written` or to the expanded copy in `held`, so `held` has to live
    // as long as `child` is used.
    const Element& child = d.loader.expanded_region(written, held);
    const bool is_texture = equals_ignoring_case(child.tag, "Texture");
    if (!is_texture && !equals_ignoring_case(child.tag, "FontString")) {
        d.warning(std::string("<Layer> child <").append(child.tag).append("> is not a Texture/FontString; skipped"));
        return;
    }
    const std::string_view method = is_texture ? "CreateTexture" : "CreateFontString";
    // The region is made first and then set up step by step. When creation fails there is nothing
    // to set up, so the child ends with one error line and the next child follows.
    auto region = make_region(d.loader.lua, d.frame, method, region_name(d, child), layer);
    if (!region) {
        d.error(method, region.error());
        return;
    }
    if (child.attr_bool("hidden")) d.loader.call_region(*region, "Hide", d.label);
    if (const auto alpha = decor::trimmed_number_attr(child, "alpha")) {
        d.loader.call_region_float(*region, "SetAlpha", *alpha, d.label);
    }
    lay_out_region(d, child, *region, is_texture);
}

void apply_layers(Decoration& d) {
    for (const auto& layers : d.element.children) {
        if (!equals_ignoring_case(layers.tag, "Layers")) continue;
        for (const auto& layer : layers.children) {
            if (!equals_ignoring_case(layer.tag, "Layer")) continue;
            // A <Layer> without a level puts its regions on ARTWORK.
            const std::string_view level = layer.attr("level").value_or("ARTWORK");
            for (const auto& child : layer.children) apply_layer_child(d, child, level);
        }
    }
}

// An edit box's own text region under the name the element gives it, also as a global.
void publish_editbox_region(Decoration& d, const LuaRef& region, const std::string& name) {
    const auto done = script::protect(d.loader.lua, [&](lua_State* S) {
        // lua_setfield pops the top value and stores it as the global, so this relies on
        // `publish_region_name` leaving the region on top of the stack.
        push_ref(S, region);
        script::region::publish_region_name(S, name, lua_gettop(S));
        lua_setfield(S, LUA_GLOBALSINDEX, name.c_str());
    });
    if (!done) {
        d.warning(std::string("embedded FontString global '").append(name).append("': ").append(done.error().message));
    }
}

void apply_direct_font_string(Decoration& d, const Element& written) {
    std::optional<Element> held;
    const Element& child = d.loader.expanded_region(written, held);
    const auto name = region_name(d, child);
    const bool editbox = d.kind_is("EditBox");
    std::optional<LuaRef> region;
    // An edit box that already has a text region gets that one styled instead of a second one.
    // When none is found, the code below makes a new region, just as for the other frame kinds.
    if (editbox) region = decor::editbox_own_text_region(d.loader.lua, d.frame);
    if (region) {
        // Needed for the existing region only: a new one gets its name as an argument of
        // CreateFontString.
        if (name) publish_editbox_region(d, *region, *name);
    } else {
        auto made = make_region(d.loader.lua, d.frame, "CreateFontString", name, "OVERLAY");
        if (!made) {
            d.error("CreateFontString (special)", made.error());
            return;
        }
        region = std::move(*made);
    }
    lay_out_region(d, child, *region, false);
    // Done after the layout, so the region already carries its font and visuals when the edit box
    // adopts it. This step runs for the edit box's own region as well as for a new one.
    if (editbox) {
        const auto adopted = decor::adopt_editbox_text_region(d.loader.lua, d.frame, *region);
        if (!adopted) d.error("adopt special FontString", adopted.error().message);
    }
}

void apply_direct_font_strings(Decoration& d) {
    // A SimpleHTML frame reads its FontString children as text styles.
    if (d.kind_is("SimpleHTML")) return;
    for (const auto& child : d.element.children) {
        if (equals_ignoring_case(child.tag, "FontString")) apply_direct_font_string(d, child);
    }
}

// ---- backdrop and title region ---------------------------------------------------------------------

void apply_backdrop(Decoration& d) {
    const Element* backdrop = first_child(d.element, "Backdrop");
    if (backdrop == nullptr) return;
    // Stays empty until the protected step below has filled the whole table, so SetBackdrop is not
    // called with a half-built one.
    LuaRef table;
    const auto filled = script::protect(d.loader.lua, [&](lua_State* S) {
        lua_newtable(S);
        const auto set_string = [&](const char* field, std::string_view value) {
            lua_pushlstring(S, value.data(), value.size());
            lua_setfield(S, -2, field);
        };
        // Both setters write to the table directly under the value they push, that is, to
        // whichever table is on top when they are called. This is why `set_number` can fill the
        // insets table further down without change.
        const auto set_number = [&](const char* field, float value) {
            lua_pushnumber(S, static_cast<lua_Number>(value));
            lua_setfield(S, -2, field);
        };
        // A missing attribute leaves its field nil in the table; no default is filled in here.
        if (const auto bg = backdrop->attr("bgFile")) set_string("bgFile", *bg);
        if (const auto edge = backdrop->attr("edgeFile")) set_string("edgeFile", *edge);
        if (backdrop->attr_bool("tile")) {
            lua_pushboolean(S, 1);
            lua_setfield(S, -2, "tile");
        }
        if (const Element* edge_size = first_child(*backdrop, "EdgeSize")) {
            if (const auto value = abs_value(*edge_size)) set_number("edgeSize", *value);
        }
        if (const Element* tile_size = first_child(*backdrop, "TileSize")) {
            if (const auto value = abs_value(*tile_size)) set_number("tileSize", *value);
        }
        if (const Element* insets = first_child(*backdrop, "BackgroundInsets")) {
            if (const Element* inner = first_child(*insets, "AbsInset")) insets = inner;
            // From here until it is stored under "insets", this inner table is on top and receives
            // the numbers. Unlike the hit rect insets, a missing side is left out rather than set
            // to 0.
            lua_newtable(S);
            for (const char* side : {"left", "right", "top", "bottom"}) {
                if (const auto value = decor::trimmed_number_attr(*insets, side)) set_number(side, *value);
            }
            // Storing the inner table also pops it, which brings the backdrop table back to the
            // top for the pop that ends the step.
            lua_setfield(S, -2, "insets");
        }
        table = LuaRef::pop(S);
    });
    if (!filled) {
        d.error("<Backdrop>", filled.error().message);
        return;
    }
    d.loader.call_table(d.frame, "SetBackdrop", table, d.label);
    // The colours have setters of their own and follow SetBackdrop, so that they apply to the
    // backdrop just set. Without a <Backdrop> element, or when its table could not be built, they
    // are not reached.
    if (const Element* color = first_child(*backdrop, "Color")) {
        const Rgba c = color_of(color->attrs);
        d.loader.call_float4(d.frame, "SetBackdropColor", c.r, c.g, c.b, c.a, d.label);
    }
    if (const Element* color = first_child(*backdrop, "BorderColor")) {
        const Rgba c = color_of(color->attrs);
        d.loader.call_float4(d.frame, "SetBackdropBorderColor", c.r, c.g, c.b, c.a, d.label);
    }
}

void apply_title_region(Decoration& d) {
    const Element* title = first_child(d.element, "TitleRegion");
    if (title == nullptr) return;
    // Takes neither name nor layer, so the method is called without arguments. A title region then
    // gets its layout alone, with no font, visuals or implicit anchor.
    auto region = make_region(d.loader.lua, d.frame, "CreateTitleRegion", std::nullopt, std::nullopt);
    if (!region) {
        d.error("CreateTitleRegion", region.error());
        return;
    }
    d.loader.apply_region_layout(*title, *region, d.child_name_context, d.label, false);
}

void apply_kind_elements(Decoration& d) {
    d.loader.decorate_kind_elements(d.element, d.frame, d.child_name_context, d.label);
}

// ---- scripts -----------------------------------------------------------------------------------------

// The name the frame reports, for naming handler chunks.
std::string chunk_frame_name(const Decoration& d) {
    std::optional<std::string> name;
    // The live frame is asked instead of using `label`, which for an unnamed frame is its tag in
    // angle brackets. A failed call and a result that is not a string both end as "<unnamed>".
    const auto asked = call_method(d.loader.lua, d.frame, "GetName", no_arguments, [&](lua_State* S) {
        if (lua_type(S, -1) == LUA_TSTRING) {
            size_t length = 0;
            const char* text = lua_tolstring(S, -1, &length);
            name.emplace(text, length);
        }
    });
    if (!asked || !name) return "<unnamed>";
    return *std::move(name);
}

// The handler's text compiled as a function (as every interface chunk is: in the 5.0 dialect, a
// binary chunk refused), an empty reference for no text, or the compile error.
std::expected<LuaRef, std::string> compile_handler(lua_State* L, const Element& handler, const std::string& chunk) {
    // A handler without text counts as success with an empty reference, not as a compile error.
    if (handler.text.empty()) return LuaRef{};
    LuaRef function;
    std::optional<std::string> failure;
    // There are two ways to fail: `load_source` returns a compile error as a value, kept in
    // `failure`, while an error raised inside the step shows up in `done`. Both have to be checked
    // before `function` is used.
    const auto done = script::protect(L, [&](lua_State* S) {
        if (script::Step loaded = script::stdlib::load_source(S, handler.text, chunk); !loaded) {
            failure.emplace(std::move(loaded.error().message));
            return;
        }
        function = LuaRef::pop(S);
    });
    if (!done) return std::unexpected(done.error().message);
    if (failure) return std::unexpected(*std::move(failure));
    return function;
}

// The extra call a handler implies: a frame that reacts to the pointer, the wheel or the keyboard
// must receive it.
void enable_for_handler(Decoration& d, std::string_view handler) {
    // A handler in none of the three groups, such as OnEvent, implies no extra call. Names are
    // compared without regard to letter case, as the tags are.
    constexpr std::array<std::string_view, 5> mouse{"OnEnter", "OnLeave", "OnMouseUp", "OnMouseDown", "OnDragStart"};
    constexpr std::array<std::string_view, 3> keyboard{"OnKeyDown", "OnKeyUp", "OnChar"};
    for (const auto name : mouse) {
        if (equals_ignoring_case(handler, name)) {
            d.loader.call_bool(d.frame, "EnableMouse", true, d.label);
            return;
        }
    }
    if (equals_ignoring_case(handler, "OnMouseWheel")) {
        d.loader.call_bool(d.frame, "EnableMouseWheel", true, d.label);
        return;
    }
    for (const auto name : keyboard) {
        if (equals_ignoring_case(handler, name)) {
            d.loader.call_bool(d.frame, "EnableKeyboard", true, d.label);
            return;
        }
    }
}

void apply_handler(Decoration& d, const Element& handler, std::string_view frame_name) {
    const std::string& name = handler.tag;
    std::string chunk(frame_name);
    // Gives chunk names such as "Foo:OnShow", which Lua can use in its error messages to tell
    // which frame and handler failed.
    chunk.append(":").append(name);
    // Compiled before SetScript is called, so a handler with a syntax error is reported and
    // whatever script the frame already had stays set.
    auto function = compile_handler(d.loader.lua, handler, chunk);
    if (!function) {
        d.error(std::string("compiling <").append(name).append(">"), function.error());
        return;
    }
    const auto set = call_method(
        d.loader.lua, d.frame, "SetScript",
        [&](lua_State* S) {
            lua_pushlstring(S, name.data(), name.size());
            push_ref(S, *function);
            return 2;
        },
        drop_result);
    if (!set) {
        std::string message(d.label);
        message.append(": SetScript(\"").append(name).append("\") unsupported in v1: ").append(set.error().message);
        // The key holds the handler's name but not the frame's, so all frames with the same
        // unsupported handler share one warning, which carries the label of the first.
        d.loader.warn_once("script:" + name, std::move(message));
        return;
    }
    // OnLoad is set like the others but also kept for the last row, because child frames do not
    // exist yet at this point. With two OnLoad handlers, the later one replaces the earlier one in
    // `held_onload`.
    if (equals_ignoring_case(name, "OnLoad")) d.held_onload = std::move(*function);
    else enable_for_handler(d, name);
}

void apply_scripts(Decoration& d) {
    for (const auto& scripts : d.element.children) {
        if (!equals_ignoring_case(scripts.tag, "Scripts")) continue;
        // Asked once per <Scripts> block, since the answer is the same for all handlers in it.
        const std::string frame_name = chunk_frame_name(d);
        for (const auto& handler : scripts.children) apply_handler(d, handler, frame_name);
    }
}

// ---- child frames ----------------------------------------------------------------------------------

// Frames being decorated at once on this thread, outermost included. A template whose child frame
// inherits the template itself (directly or through others) would otherwise nest without end and
// overflow the stack; honest documents stay far below the bound, since the XML reader already refuses
// elements nested 256 deep and every frame level takes two of them.
constexpr int max_frame_nesting = 128;
// Counts across the recursion from `decorate` through `build_child` and `materialize` back to
// `decorate`, which has no shared parameter that could carry the depth.
thread_local int frame_nesting = 0;

// Tied to scope so that the count also falls when `decorate` is left by an exception. Copying is
// deleted because a copy would decrement without having incremented.
struct NestingGuard {
    NestingGuard() noexcept { ++frame_nesting; }
    ~NestingGuard() { --frame_nesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
};

std::optional<LuaRef> build_child(Decoration& d, const Element& child) {
    // The outermost frame runs with a count of 1, so a frame at level 128 is still decorated but
    // its children are refused. The test comes before expansion and CreateFrame, so a refused
    // child costs neither.
    if (frame_nesting >= max_frame_nesting) {
        d.loader.report.errors.push_back(fmt::format("{}: <{}> not built: frames nested deeper than {} levels",
                                                     d.label, child.tag, max_frame_nesting));
        return std::nullopt;
    }
    std::optional<Element> held;
    const Element& expanded = d.loader.expanded(child, held);
    // `materialize` decorates the child fully before it returns, including the child's own
    // children and OnLoad. The frame passed here is the default parent; a `parent` attribute on
    // the child takes precedence.
    return d.loader.materialize(expanded, &d.frame, d.child_name_context);
}

void apply_child_frames(Decoration& d) {
    for (const auto& frames : d.element.children) {
        if (!equals_ignoring_case(frames.tag, "Frames")) continue;
        // The result is dropped because the child is already attached through CreateFrame; a child
        // that could not be built does not stop its siblings.
        for (const auto& child : frames.children) (void)build_child(d, child);
    }
}

void apply_scroll_children(Decoration& d) {
    for (const auto& scroll : d.element.children) {
        if (!equals_ignoring_case(scroll.tag, "ScrollChild")) continue;
        if (scroll.children.empty()) {
            // The words on what the other program does here are left out.
            d.loader.report.errors.push_back(std::string(d.label).append(
                ": <ScrollChild> is empty \u2014 a ScrollFrame with no child has no "
                "scroll range at all"));
            continue;
        }
        // Takes the first child element only; further ones in the same <ScrollChild> are not
        // built. The child is made as an ordinary child frame and then handed to SetScrollChild.
        const auto child = build_child(d, scroll.children.front());
        if (!child) continue;
        const auto set = call_method(
            d.loader.lua, d.frame, "SetScrollChild",
            [&](lua_State* S) {
                push_ref(S, *child);
                return 1;
            },
            drop_result);
        if (!set) d.error("<ScrollChild>", set.error().message);
    }
}

// Anchors this frame and its regions could not resolve while it was being built are applied once
// more, now that its whole subtree exists; what still fails is reported.
void apply_deferred_anchors(Decoration& d) {
    auto& list = d.loader.deferred_anchors;
    // The list is shared by all frames of the load. If it held 3 entries on entry and holds 5 now,
    // entries 3 and 4 are retried here. The minimum keeps the iterators in range should the list
    // have become shorter than it was on entry.
    const std::size_t keep = std::min(d.deferred_on_entry, list.size());
    // Moved out to a separate vector first, so that a change to the shared list during the retries
    // cannot invalidate the loop's iterators.
    std::vector<DeferredAnchor> pending(std::make_move_iterator(list.begin() + static_cast<std::ptrdiff_t>(keep)),
                                        std::make_move_iterator(list.end()));
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
    for (auto& anchor : pending) d.loader.apply_anchor(std::move(anchor), false);
    // Drops anything the retries added, so the list is no longer than on entry and the entries of
    // enclosing frames keep their positions.
    if (list.size() > keep) list.erase(list.begin() + static_cast<std::ptrdiff_t>(keep), list.end());
}

void run_onload(Decoration& d) {
    // Also empty when OnLoad had no text, did not compile or was refused by SetScript. Since child
    // frames are built in an earlier row, their OnLoad handlers have run before this one.
    if (d.held_onload.empty()) return;
    script::Step ran;
    // `ran` holds the outcome of the handler itself, while `done` covers errors raised around the
    // call. `ran` is looked at only when `done` succeeded, because otherwise it may not have been
    // assigned.
    const auto done = script::protect(d.loader.lua, [&](lua_State* S) {
        push_ref(S, d.frame);
        push_ref(S, d.held_onload);
        ran = script::event::invoke_with_globals(S, std::nullopt, 0);
    });
    if (!done) d.error("OnLoad", done.error().message);
    else if (!ran) d.error("OnLoad", ran.error().message);
}

// All rows get the same Decoration, so an early row can leave something for a later one: Scripts
// fills `held_onload` and OnLoad runs it. A new row has to be placed with such dependencies in
// mind.
struct DecorationStep {
    std::string_view name;
    void (*apply)(Decoration&);
};

// The order of decoration: later rows may override what earlier rows set.
constexpr std::array decoration_steps{
    DecorationStep{"hidden", &apply_hidden},
    DecorationStep{"frameStrata", &apply_frame_strata},
    DecorationStep{"frameLevel", &apply_frame_level},
    DecorationStep{"alpha", &apply_alpha},
    DecorationStep{"model attributes", &apply_model_attributes},
    DecorationStep{"id", &apply_id},
    DecorationStep{"clampedToScreen", &apply_clamped_to_screen},
    DecorationStep{"enableMouse", &apply_enable_mouse},
    DecorationStep{"HitRectInsets", &apply_hit_rect_insets},
    DecorationStep{"ResizeBounds", &apply_resize_bounds},
    DecorationStep{"movable, resizable, toplevel, enableKeyboard", &apply_behaviour_flags},
    DecorationStep{"Size", &apply_sizes},
    DecorationStep{"setAllPoints", &apply_set_all_points},
    DecorationStep{"Anchors", &apply_anchors},
    DecorationStep{"Layers", &apply_layers},
    DecorationStep{"FontString", &apply_direct_font_strings},
    DecorationStep{"Backdrop", &apply_backdrop},
    DecorationStep{"TitleRegion", &apply_title_region},
    DecorationStep{"kind elements", &apply_kind_elements},
    DecorationStep{"Scripts", &apply_scripts},
    DecorationStep{"Frames", &apply_child_frames},
    DecorationStep{"ScrollChild", &apply_scroll_children},
    DecorationStep{"deferred anchors", &apply_deferred_anchors},
    DecorationStep{"OnLoad", &run_onload},
};

}  // namespace quarnel_ui::loader::decor_detail

namespace quarnel_ui::loader {

// The rows return nothing, so a failed one has no way to end the loop; it can only add to the
// report.
void Loader::decorate(const Element& element, const LuaRef& frame, std::string_view child_name_context,
                      std::string_view parent_name, std::string_view label) {
    // Raised before any row runs, so that `build_child` sees this frame already counted.
    const decor_detail::NestingGuard nesting;
    // The size of the deferred list has to be taken here, before the Anchors row can add to it;
    // otherwise this frame's own anchors would be taken for those of an enclosing frame and not be
    // retried.
    decor_detail::Decoration d{*this, element, frame, child_name_context, parent_name, label, deferred_anchors.size(),
                               LuaRef{}};
    for (const auto& step : decor_detail::decoration_steps) step.apply(d);
}

}  // namespace quarnel_ui::loader
