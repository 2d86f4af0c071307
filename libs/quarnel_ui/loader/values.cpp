// The loader's readers of the small value elements (sizes, single values, colours, texture
// coordinates) and the application of one <Anchor> to a frame or region, with the deferral that
// lets an anchor name a sibling or child declared after it.
#include "quarnel_ui/loader/values/number.hpp"

#include <lua.hpp>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/object/anchor_args.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader {

namespace values_detail {

// The length of the white space character at the start of `text` (0 when there is none): the
// ASCII blanks and the other characters Unicode counts as white space, in UTF-8. Layout files are
// written by hand and by editors that pad with no-break spaces as readily as with blanks.
std::size_t leading_space(std::string_view text) noexcept {
    if (text.empty()) return 0;
    const auto b0 = static_cast<unsigned char>(text[0]);
    if (b0 == ' ' || (b0 >= '\t' && b0 <= '\r')) return 1;
    if (b0 == 0xC2 && text.size() >= 2) {
        const auto b1 = static_cast<unsigned char>(text[1]);
        return b1 == 0x85 || b1 == 0xA0 ? 2 : 0;  // U+0085, U+00A0
    }
    if (text.size() < 3) return 0;
    const auto b1 = static_cast<unsigned char>(text[1]);
    const auto b2 = static_cast<unsigned char>(text[2]);
    if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
    if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8A) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF))
        return 3;                                           // U+2000-200A, U+2028, U+2029, U+202F
    if (b0 == 0xE2 && b1 == 0x81 && b2 == 0x9F) return 3;  // U+205F
    if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;  // U+3000
    return 0;
}

// The length of the white space character that ends `text` (0 when there is none).
std::size_t trailing_space(std::string_view text) noexcept {
    for (std::size_t width = 1; width <= 3 && width <= text.size(); ++width) {
        const std::string_view tail = text.substr(text.size() - width);
        if (leading_space(tail) == width) return width;
    }
    return 0;
}

std::string_view trim_space(std::string_view text) noexcept {
    while (const std::size_t n = leading_space(text)) text.remove_prefix(n);
    while (const std::size_t n = trailing_space(text)) text.remove_suffix(n);
    return text;
}

// Decimal text to the nearest float. A "+" in front is taken as a sign (the reader below takes
// only "-"); a value beyond the float range becomes an infinity or a zero, as a decimal reader
// rounds it, and never an error.
std::optional<float> decimal_f32(std::string_view text) noexcept {
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-') || text.starts_with('+')) return std::nullopt;
    }
    // The reader takes a NaN payload in parentheses; decimal notation has none.
    if (text.empty() || text.find('(') != std::string_view::npos) return std::nullopt;
    const char* const end = text.data() + text.size();
    float value = 0;
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (stop != end) return std::nullopt;
    if (error == std::errc()) return value;
    if (error != std::errc::result_out_of_range) return std::nullopt;
    // Out of the float range: only the side matters. A wider reader tells it; past that too,
    // the exponent's sign does.
    const bool negative = text.starts_with('-');
    bool huge = false;
    long double wide = 0;
    const auto [wide_stop, wide_error] = std::from_chars(text.data(), end, wide, std::chars_format::general);
    if (wide_stop == end && wide_error == std::errc()) {
        huge = std::fabs(wide) >= 1.0L;
    } else {
        const auto e = text.find_first_of("eE");
        huge = e == std::string_view::npos || !text.substr(e + 1).starts_with('-');
    }
    if (!huge) return negative ? -0.0f : 0.0f;
    constexpr float infinity = std::numeric_limits<float>::infinity();
    return negative ? -infinity : infinity;
}

// Pushes target[method] with the target as its first argument (as `target:method(` would), inside
// Lua code.
void push_method(lua_State* L, const LuaRef& target, const char* method) {
    widget_calls::push_ref(L, target);
    lua_getfield(L, -1, method);
    lua_insert(L, -2);
}

// (target): target:GetParent(), its first result.
int call_get_parent(lua_State* L) {
    lua_settop(L, 1);
    lua_getfield(L, 1, "GetParent");
    lua_insert(L, 1);
    lua_call(L, 1, 1);
    return 1;
}

// Inside Lua code: pushes the target's GetParent() when it gives a table, and nil for nil, a value
// that is no table and a failed call alike (the call runs protected; its failure goes no further).
void push_parent_of(lua_State* L, const LuaRef& target) {
    script::push_shared_function(L, &call_get_parent);
    widget_calls::push_ref(L, target);
    if (lua_pcall(L, 1, 1, 0) != 0 || !lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// The frame or region registered under the name, or an empty reference when none has it (a name
// whose lookup raises counts as none).
LuaRef named_object(lua_State* L, std::string_view name) {
    LuaRef found;
    const script::Step ran = script::protect(L, [&](lua_State* s) {
        if (script::object::anchor_args::resolve_xml_relative_to(s, name)) found = LuaRef::pop(s);
    });
    if (!ran) return {};
    return found;
}

void push_text(lua_State* L, std::string_view text) { lua_pushlstring(L, text.data(), text.size()); }

}  // namespace values_detail

// ---- numbers and children ---------------------------------------------------------------------------

std::optional<float> parse_number(std::string_view text) noexcept {
    using namespace values_detail;
    text = trim_space(text);
    return decimal_f32(text);
}

std::optional<float> number_attr(const Element& element, std::string_view attr_name) noexcept {
    const auto value = element.attr(attr_name);
    if (!value) return std::nullopt;
    return parse_number(*value);
}

const Element* first_child(const Element& element, std::string_view tag) noexcept {
    for (const Element& child : element.children) {
        if (xml::equals_ignoring_case(child.tag, tag)) return &child;
    }
    return nullptr;
}

const Element* last_child(const Element& element, std::string_view tag) noexcept {
    for (auto it = element.children.rbegin(); it != element.children.rend(); ++it) {
        if (xml::equals_ignoring_case(it->tag, tag)) return &*it;
    }
    return nullptr;
}

// ---- the value readers --------------------------------------------------------------------------------

std::pair<std::optional<float>, std::optional<float>> abs_dim(const Element& element) {
    const Element* inner = first_child(element, "AbsDimension");
    const Element& source = inner != nullptr ? *inner : element;
    return {number_attr(source, "x"), number_attr(source, "y")};
}

std::optional<float> abs_value(const Element& element) {
    const Element* inner = first_child(element, "AbsValue");
    const Element& source = inner != nullptr ? *inner : element;
    return number_attr(source, "val");
}

Rgba color_of(std::span<const std::pair<std::string, std::string>> attributes) {
    // The first attribute of each name counts, present but unparsable included.
    auto first_value = [&](std::string_view name) -> std::optional<std::string_view> {
        for (const auto& [key, value] : attributes) {
            if (xml::equals_ignoring_case(key, name)) return std::string_view(value);
        }
        return std::nullopt;
    };
    auto channel = [&](std::string_view name, float fallback) {
        const auto text = first_value(name);
        if (!text) return fallback;
        return parse_number(*text).value_or(fallback);
    };
    return Rgba{channel("r", 0), channel("g", 0), channel("b", 0), channel("a", 1)};
}

std::optional<TexRect> tex_coords_of(std::span<const Element> children) {
    for (const Element& child : children) {
        if (!xml::equals_ignoring_case(child.tag, "TexCoords")) continue;
        const auto left = number_attr(child, "left");
        const auto right = number_attr(child, "right");
        const auto top = number_attr(child, "top");
        const auto bottom = number_attr(child, "bottom");
        if (!left || !right || !top || !bottom) return std::nullopt;
        return TexRect{*left, *right, *top, *bottom};
    }
    return std::nullopt;
}

// ---- anchors -------------------------------------------------------------------------------------------

void Loader::apply_anchor(DeferredAnchor anchor, bool defer) {
    using namespace values_detail;
    LuaRef relative;
    if (anchor.relative_to) {
        relative = named_object(lua, *anchor.relative_to);
        if (relative.empty()) {
            if (defer) {
                deferred_anchors.push_back(std::move(anchor));
            } else {
                report.warnings.push_back(anchor.label + ": Couldn't find relative frame: " + *anchor.relative_to);
            }
            return;
        }
    }
    // Without a relativeTo the anchor is to the target's parent, asked first and in the same step.
    const script::Step called = script::protect(lua, [&](lua_State* s) {
        if (!anchor.relative_to) push_parent_of(s, anchor.target);
        else widget_calls::push_ref(s, relative);
        const int relative_index = lua_gettop(s);
        push_method(s, anchor.target, "SetPoint");
        push_text(s, anchor.point);
        lua_pushvalue(s, relative_index);
        push_text(s, anchor.relative_point);
        lua_pushnumber(s, lua_Number(anchor.x));
        lua_pushnumber(s, lua_Number(anchor.y));
        lua_call(s, 6, 0);
    });
    if (!called) {
        report.errors.push_back(anchor.label + (anchor.is_region ? ": region SetPoint: " : ": SetPoint: ") +
                                called.error().message);
    }
}

}  // namespace quarnel_ui::loader
