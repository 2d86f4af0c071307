// Widget calls: everything the loader does to a frame or region is a call of the object's own script
// method by name, as an interface script would make it. Each variant differs only in the arguments
// it passes; a failing call is one line in the report's errors and the caller goes on. The button
// state textures (NormalTexture, PushedTexture, ...) are built on these calls.
#include "quarnel_ui/loader/widget_calls.hpp"

#include <fmt/format.h>
#include <lua.hpp>

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/values/number.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::widget_calls {

// Leaves exactly one value on L's stack in either branch, so callers can count on the slot: the
// referenced object, or nil when the reference is empty. A nil target is not refused here; it
// surfaces when the caller tries to index it.
void push_ref(lua_State* L, const LuaRef& ref) {
    if (ref.empty()) {
        lua_pushnil(L);
        return;
    }
    // push() puts the value on the stack of the thread the reference holds, which need not be L.
    // lua_xmove then pops it there, so that other stack ends at its old height.
    ref.push();
    // A reference made on another thread of the same state lands on that thread's stack.
    if (ref.state() != L) lua_xmove(ref.state(), L, 1);
}

// Records the region under the name and makes it the global of that name, replacing any value.
script::Step publish_region_global(lua_State* L, const LuaRef& region, const std::string& name) {
    return script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, region);
        // The absolute index is taken straight after the push, so it still names the region after
        // publish_region_name and the name push have changed the top of the stack.
        const int wrapper = lua_gettop(state);
        script::region::publish_region_name(state, name, wrapper);
        lua_pushlstring(state, name.data(), name.size());
        lua_pushvalue(state, wrapper);
        // lua_settable takes the value from the top and the key just below it, hence name first
        // and region copy second. It honours a __newindex metamethod on the globals table, so
        // script code can run here and raise; protect turns that into a failed Step.
        lua_settable(state, LUA_GLOBALSINDEX);
    });
}

// The region is pushed first and its index handed on as the current top. An error raised inside
// comes back as the Step, so the caller decides how to report it.
script::Step implicit_anchor_of(lua_State* L, const LuaRef& region) {
    return script::protect(L, [&](lua_State* state) {
        widget_calls::push_ref(state, region);
        script::region::implicit_creation_anchor_lua(state, lua_gettop(state));
    });
}

namespace {

// Leaves target[method] above the target at stack slot 1, or raises the attempt-to-call message.
void widget_call_fetch(lua_State* L, const LuaRef& target, std::string_view method) {
    // Slot 1 is the target only if the stack is empty on entry, which both callers rely on by
    // making this the first thing they do in their protected body.
    push_ref(L, target);
    lua_pushlstring(L, method.data(), method.size());
    // The lookup follows __index, so methods supplied by a metatable are found. If the target is
    // nil, the lookup itself raises and the type check below is not reached.
    lua_gettable(L, 1);
    // Only real functions pass; a table with a __call metamethod is refused.
    if (lua_isfunction(L, -1)) return;
    const std::string message =
        fmt::format("attempt to call a {} value (function '{}')", value_type_name(L, -1), method);
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
}

}  // namespace

// Builds an ordinary method call: function, then the target as self, then whatever push adds. The
// callback must return exactly the number of values it pushed, because that count plus one for
// self is given to lua_call. With four floats the callback returns 4 and the call takes 5
// arguments. Results are discarded.
script::Step invoke(lua_State* L, const LuaRef& target, std::string_view method, PushArguments push,
                    const void* context) {
    return script::protect(L, [&](lua_State* state) {
        widget_call_fetch(state, target, method);
        lua_pushvalue(state, 1);
        const int arguments = push(state, context);
        lua_call(state, 1 + arguments, 0);
    });
}

// Calls a method with self alone and keeps its single result only when that is a table. A raised
// error and a non-table result both give nullopt, so the caller cannot tell them apart and no
// message is recorded here.
std::optional<LuaRef> table_result(lua_State* L, const LuaRef& target, std::string_view method) {
    std::optional<LuaRef> result;
    const auto step = script::protect(L, [&](lua_State* state) {
        widget_call_fetch(state, target, method);
        lua_pushvalue(state, 1);
        lua_call(state, 1, 1);
        // The pop must happen inside the protected body, while the result is still on this stack.
        if (lua_istable(state, -1)) result = LuaRef::pop(state);
    });
    if (!step) return std::nullopt;
    return result;
}

// Puts the label first and the method second: label "Foo", method "SetAlpha" and message "m" give
// "Foo: SetAlpha: m".
void report_frame_error(Loader& loader, std::string_view method, std::string_view label,
                        const script::LuaError& error) {
    loader.report.errors.push_back(fmt::format("{}: {}: {}", label, method, error.message));
}

// Same line as for a frame, with the word "region" before the method, as in "Foo: region SetAlpha:
// m", so a reader of the report can tell which kind of object failed.
void report_region_error(Loader& loader, std::string_view method, std::string_view label,
                         const script::LuaError& error) {
    loader.report.errors.push_back(fmt::format("{}: region {}: {}", label, method, error.message));
}

}  // namespace quarnel_ui::loader::widget_calls

namespace quarnel_ui::loader {

namespace widget_call_detail {

template <class F>
void frame_call(Loader& loader, const LuaRef& target, std::string_view method, std::string_view label,
                const F& push) {
    if (auto step = widget_calls::invoke_with(loader.lua, target, method, push); !step) {
        widget_calls::report_frame_error(loader, method, label, step.error());
    }
}

// Makes the same call as frame_call; the two differ only in how a failure is worded.
template <class F>
void region_call(Loader& loader, const LuaRef& target, std::string_view method, std::string_view label,
                 const F& push) {
    if (auto step = widget_calls::invoke_with(loader.lua, target, method, push); !step) {
        widget_calls::report_region_error(loader, method, label, step.error());
    }
}

// Returns the number of values pushed, so a callback can return it directly or add it to what it
// pushed itself.
int push_float4(lua_State* L, float a, float b, float c, float d) {
    lua_pushnumber(L, a);
    lua_pushnumber(L, b);
    lua_pushnumber(L, c);
    lua_pushnumber(L, d);
    return 4;
}

// The length is passed explicitly because a view need not end in a zero byte. An empty view
// arrives in Lua as an empty string, not as nil.
void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

// The getter of a state-texture setter: its first "Set" becomes "Get".
std::string state_texture_getter(std::string_view setter) {
    std::string getter(setter);
    // "SetNormalTexture" becomes "GetNormalTexture". Only the first match changes, and a name
    // without "Set" is returned as it came.
    if (const auto at = getter.find("Set"); at != std::string::npos) getter.replace(at, 3, "Get");
    return getter;
}

}  // namespace widget_call_detail

void Loader::call(const LuaRef& target, std::string_view method, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [](lua_State*) { return 0; });
}

void Loader::call_bool(const LuaRef& target, std::string_view method, bool value, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [value](lua_State* L) {
        // A real Lua boolean is pushed because the number 0 counts as true in Lua.
        lua_pushboolean(L, value ? 1 : 0);
        return 1;
    });
}

void Loader::call_int(const LuaRef& target, std::string_view method, int64_t value, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [value](lua_State* L) {
        // Lua receives a lua_Number. With the usual double, whole numbers are exact up to 2^53;
        // 9007199254740993 would arrive as 9007199254740992.
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    });
}

void Loader::call_float(const LuaRef& target, std::string_view method, float value, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [value](lua_State* L) {
        lua_pushnumber(L, value);
        return 1;
    });
}

void Loader::call_float2(const LuaRef& target, std::string_view method, float a, float b, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [a, b](lua_State* L) {
        lua_pushnumber(L, a);
        lua_pushnumber(L, b);
        return 2;
    });
}

void Loader::call_float4(const LuaRef& target, std::string_view method, float a, float b, float c, float d,
                         std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [a, b, c, d](lua_State* L) {
        return widget_call_detail::push_float4(L, a, b, c, d);
    });
}

void Loader::call_string(const LuaRef& target, std::string_view method, std::string_view value,
                         std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [value](lua_State* L) {
        widget_call_detail::push_text(L, value);
        return 1;
    });
}

void Loader::call_table(const LuaRef& target, std::string_view method, const LuaRef& table, std::string_view label) {
    // The reference is captured by address, not copied, so it must stay alive until the call
    // returns. An empty one reaches the method as a nil argument.
    widget_call_detail::frame_call(*this, target, method, label, [&table](lua_State* L) {
        widget_calls::push_ref(L, table);
        return 1;
    });
}

void Loader::call_string_opt(const LuaRef& target, std::string_view method, std::string_view value,
                             std::optional<std::string_view> second, std::string_view label) {
    // Without the second string the method sees one argument, not a trailing nil.
    widget_call_detail::frame_call(*this, target, method, label, [value, second](lua_State* L) {
        widget_call_detail::push_text(L, value);
        // Presence decides, not content: a second string that is present but empty is still passed
        // as an argument.
        if (!second) return 1;
        widget_call_detail::push_text(L, *second);
        return 2;
    });
}

void Loader::call_style_string(const LuaRef& target, std::string_view method, std::string_view style,
                               std::string_view value, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [style, value](lua_State* L) {
        widget_call_detail::push_text(L, style);
        widget_call_detail::push_text(L, value);
        return 2;
    });
}

void Loader::call_style_float4(const LuaRef& target, std::string_view method, std::string_view style, float a,
                               float b, float c, float d, std::string_view label) {
    widget_call_detail::frame_call(*this, target, method, label, [style, a, b, c, d](lua_State* L) {
        widget_call_detail::push_text(L, style);
        // The style string comes first and is counted separately: 1 + 4 gives five arguments after
        // self.
        return 1 + widget_call_detail::push_float4(L, a, b, c, d);
    });
}

void Loader::call_region(const LuaRef& target, std::string_view method, std::string_view label) {
    widget_call_detail::region_call(*this, target, method, label, [](lua_State*) { return 0; });
}

void Loader::call_region_string(const LuaRef& target, std::string_view method, std::string_view value,
                                std::string_view label) {
    widget_call_detail::region_call(*this, target, method, label, [value](lua_State* L) {
        widget_call_detail::push_text(L, value);
        return 1;
    });
}

void Loader::call_region_float(const LuaRef& target, std::string_view method, float value, std::string_view label) {
    widget_call_detail::region_call(*this, target, method, label, [value](lua_State* L) {
        lua_pushnumber(L, value);
        return 1;
    });
}

void Loader::call_region_float4(const LuaRef& target, std::string_view method, float a, float b, float c, float d,
                                std::string_view label) {
    widget_call_detail::region_call(*this, target, method, label, [a, b, c, d](lua_State* L) {
        return widget_call_detail::push_float4(L, a, b, c, d);
    });
}

// Handles every child whose tag matches, in document order, so a second matching child runs the
// setter again on the same frame. For each one the order is setter, getter, then changes to the
// region the getter returned. Failed calls are recorded and the remaining steps still run, except
// that without a region the child is skipped.
void Loader::apply_button(const Element& button, const LuaRef& frame, std::string_view child_tag,
                          std::string_view setter, std::string_view child_name_context, std::string_view label) {
    const std::string getter = widget_call_detail::state_texture_getter(setter);
    for (const auto& child : button.children) {
        if (!xml::equals_ignoring_case(child.tag, child_tag)) continue;
        // Declared before the element reference and fresh for each child, so whatever
        // expanded_region stores in it lives as long as the reference is used.
        std::optional<Element> held;
        const Element& element = expanded_region(child, held);
        std::optional<Rgba> colour;
        if (const Element* color = first_child(element, "Color")) {
            colour = color_of(color->attrs);
        }
        const auto file = element.attr("file");
        // The setter runs even without a file, with an empty string, because the getter below is
        // asked for the region only afterwards.
        call_string(frame, setter, file.value_or(std::string_view()), label);

        // The getter hands back the region the setter made or reused; without one there is nothing
        // to lay out, and that is no fault of this document.
        std::optional<LuaRef> region = widget_calls::table_result(lua, frame, getter);
        if (!region) continue;

        // The colour fills in only when the file attribute is absent. A file attribute that is
        // present but empty still counts as a file, and the Color child is then ignored.
        if (!file && colour) call_region_float4(*region, "SetTexture", colour->r, colour->g, colour->b, colour->a, label);
        if (const auto mode = element.attr("alphaMode")) call_region_string(*region, "SetBlendMode", *mode, label);
        // Points must be cleared before the layout below; afterwards, this call would remove the
        // ones the layout had just set.
        call_region(*region, "ClearAllPoints", label);
        // Laid out as every other texture is, justification included: the skip is kept for the one
        // region whose justification its button applies itself (the NormalText label), and an
        // attribute a texture cannot take is then reported in the load log rather than dropped unseen.
        apply_region_layout(element, *region, child_name_context, label, false);
        // Comes after the layout, so it sees the points the element itself asked for. A failure is
        // recorded and texture coordinates and name are still applied.
        const auto anchored = widget_calls::implicit_anchor_of(lua, *region);
        if (!anchored) report.errors.push_back(fmt::format("{}: implicit anchor: {}", label, anchored.error().message));
        if (const auto coords = tex_coords_of(element.children)) {
            call_region_float4(*region, "SetTexCoord", coords->left, coords->right, coords->top, coords->bottom, label);
        }
        if (const auto name = element.attr("name")) {
            const std::string resolved = framexml::resolve_name(*name, child_name_context);
            // The global gets the resolved name, not the raw attribute. A failure here goes to the
            // warnings rather than the errors, since the texture itself is already set up.
            if (auto published = widget_calls::publish_region_global(lua, *region, resolved); !published) {
                report.warnings.push_back(
                    fmt::format("{}: state-texture global '{}': {}", label, resolved, published.error().message));
            }
        }
    }
}

}  // namespace quarnel_ui::loader
