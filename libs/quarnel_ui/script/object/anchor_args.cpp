/*
 * Turns words and Lua call arguments into anchor codes and targets, in two stages. The parsers
 * read the Lua stack and yield a RelTarget, which keeps how the relative object was written: as a
 * table, a name, nil or not at all. resolve_rel_target later turns that into a script id from the
 * model alone, without a Lua state. Errors from both stages come back as LuaError values, so the
 * caller can let go of the model before raising them. Only resolve_xml_relative_to runs lookup and
 * resolution in one call, borrowing the model itself.
 */
#include "quarnel_ui/script/object/anchor_args.hpp"

#include <lua.hpp>

#include <array>
#include <cstddef>
#include <utility>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object/hot_tables.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::script::object {

namespace anchor_vocabulary_detail {

// A word's position is its code, so "CENTER" is 4. The order must agree with the layout::point
// constants, because cover_target stores those codes and point_name reads them back through this
// table.
constexpr std::array<std::string_view, 9> kPointWords{
    "TOPLEFT", "TOP", "TOPRIGHT", "LEFT", "CENTER", "RIGHT", "BOTTOMLEFT", "BOTTOM", "BOTTOMRIGHT",
};
// "FULLSCREEN_DIALOG", with 17 characters, is the word that sets kLongestWord. A longer word added
// to a table would never match until that constant is raised.
constexpr std::array<std::string_view, 9> kStrataWords{
    "WORLD", "BACKGROUND", "LOW", "MEDIUM", "HIGH", "DIALOG", "FULLSCREEN", "FULLSCREEN_DIALOG", "TOOLTIP",
};
// "BACKGROUND" is code 0 here but code 1 among the strata, so a code has a meaning only together
// with its own table.
constexpr std::array<std::string_view, 5> kDrawLayerWords{
    "BACKGROUND", "BORDER", "ARTWORK", "OVERLAY", "HIGHLIGHT",
};

// The longest word of the three tables; a longer text cannot match and is not copied.
constexpr size_t kLongestWord = 17;

// Lua's notion of white space, which is what scripts and layout files pad words with.
constexpr bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's text and lives no longer than that text. Text made only
// of blanks shrinks to the empty view, which word_code turns down; the empty tests also keep
// front() and back() off an empty view.
std::string_view trim_blanks(std::string_view text) {
    while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
    return text;
}

// The code of `text` in `words` (upper-case) ignoring ASCII letter case, searched from code `first`.
template <size_t N>
std::optional<uint8_t> word_code(std::string_view text, const std::array<std::string_view, N>& words, size_t first) {
    if (text.empty() || text.size() > kLongestWord) return std::nullopt;
    // The result is the index in the whole table, not the distance from `first`: with `first` at
    // 1, "low" gives strata code 2.
    for (size_t code = first; code < N; ++code) {
        if (xml::equals_ignoring_case(text, words[code])) return uint8_t(code);
    }
    return std::nullopt;
}

template <size_t N>
std::string_view code_word(uint8_t code, const std::array<std::string_view, N>& words) {
    // The views point at string literals, so callers may keep them. The bound check matters
    // because a code is any uint8_t: point code 9 gives the empty text.
    return code < N ? words[code] : std::string_view{};
}

}  // namespace anchor_vocabulary_detail

std::optional<uint8_t> point_from_str(std::string_view text) {
    return anchor_vocabulary_detail::word_code(text, anchor_vocabulary_detail::kPointWords, 0);
}

std::optional<uint8_t> strata_from_str(std::string_view text) {
    // Code 0, "WORLD", is never set by name.
    return anchor_vocabulary_detail::word_code(anchor_vocabulary_detail::trim_blanks(text),
                                               anchor_vocabulary_detail::kStrataWords, 1);
}

std::optional<uint8_t> draw_layer_from_str(std::string_view text) {
    return anchor_vocabulary_detail::word_code(anchor_vocabulary_detail::trim_blanks(text),
                                               anchor_vocabulary_detail::kDrawLayerWords, 0);
}

std::string_view point_name(uint8_t code) {
    return anchor_vocabulary_detail::code_word(code, anchor_vocabulary_detail::kPointWords);
}
std::string_view strata_name(uint8_t code) {
    return anchor_vocabulary_detail::code_word(code, anchor_vocabulary_detail::kStrataWords);
}
std::string_view draw_layer_name(uint8_t code) {
    return anchor_vocabulary_detail::code_word(code, anchor_vocabulary_detail::kDrawLayerWords);
}

float as_f32(lua_State* L, int index) {
    // The type is tested first because lua_tonumber by itself would also convert a numeric string,
    // turning "12" into 12 instead of 0.
    if (lua_type(L, index) != LUA_TNUMBER) return 0;
    return float(lua_tonumber(L, index));
}

std::vector<float> as_f32(lua_State* L, int first, int count) {
    std::vector<float> values;
    // A negative count cast straight to size_t would ask for a huge reservation; here it reserves
    // nothing, the loop does not run and the result is empty.
    values.reserve(size_t(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i) values.push_back(as_f32(L, first + i));
    return values;
}

}  // namespace quarnel_ui::script::object

namespace quarnel_ui::script::object::anchor_args {

namespace anchor_args_detail {

std::string usage(std::string_view display_name) {
    std::string text = "Usage: ";
    text += display_name;
    text += ":SetPoint(\"point\" [, region or nil] [, \"relativePoint\"] [, offsetX, offsetY])";
    return text;
}

// The view points at memory owned by Lua and holds only while the string stays on the stack.
// lua_tolstring rewrites a number in its slot as a string, so callers check the type first and
// pass a copy of a number.
std::string_view raw_text(lua_State* L, int index) {
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    return {bytes, length};
}

// A table argument's identity as the wrapper cache wrote it; a table without one names no object.
RelTarget::Table table_target(lua_State* L, int index) {
    auto id = decode_id(L, index);
    if (!id) return RelTarget::Table{};
    return RelTarget::Table{*id};
}

RelTarget named_target(lua_State* L, int index, std::optional<std::string_view> base) {
    const std::string_view text = raw_text(L, index);
    // A name that is not valid UTF-8 does not fail the parse. It travels on as an unreadable
    // target, and the outcome is left to resolve_named_target.
    if (!binding_abi::is_utf8(text)) return RelTarget{RelTarget::Named{NamedTarget::unreadable()}};
    return RelTarget{RelTarget::Named{prefetch_named_target(L, text, base)}};
}

// Lua's own coercion of a number or numeric string.
std::optional<double> coerced(lua_State* L, int index) {
    if (!lua_isnumber(L, index)) return std::nullopt;
    return double(lua_tonumber(L, index));
}

// An id decoded from a table is only a claim; it counts when the model has a frame or a region
// under it.
bool names_object(const model::Model& model, ScriptId id) {
    return model.frames_by_id.get(id).has_value() || model.regions_by_id.get(id).has_value();
}

std::string message_head(std::string_view display_name, std::string_view method) {
    std::string text(display_name);
    text += ':';
    text += method;
    text += "(): ";
    return text;
}

}  // namespace anchor_args_detail

std::optional<std::string> as_string(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type == LUA_TSTRING) {
        const std::string_view text = anchor_args_detail::raw_text(L, index);
        if (!binding_abi::is_utf8(text)) return std::nullopt;
        return std::string(text);
    }
    if (type == LUA_TNUMBER) {
        // Converted on a copy, so the argument itself stays a number.
        lua_pushvalue(L, index);
        // The text is copied before the pop, since Lua may collect the converted string once it
        // has left the stack.
        std::string text(anchor_args_detail::raw_text(L, -1));
        lua_pop(L, 1);
        return text;
    }
    return std::nullopt;
}

LuaError unknown_point(std::string_view display_name) {
    return LuaError{std::string(display_name) + ":SetPoint(): Unknown region point"};
}

std::expected<PointArgs, LuaError> parse_set_point(lua_State* L, LuaArgs args, std::string_view display_name,
                                                   std::optional<std::string_view> base) {
    const auto at = [&](int k) { return args.first + k; };  // the k-th argument, counted from 0
    const auto usage_error = [&] { return std::unexpected(LuaError{anchor_args_detail::usage(display_name)}); };

    // The point word needs at least one argument after it, and the count test also keeps at(1)
    // inside the argument list. A number passes as point text here, so 5 becomes "5" and is
    // refused later as an unknown point.
    if (args.count <= 0) return usage_error();
    const auto point_text = as_string(L, at(0));
    if (!point_text || args.count < 2) return usage_error();

    PointArgs parsed;
    int relative_point_at = 2;
    // The raw type decides, not what the value could convert to: the string "10" is a name to look
    // up, while the number 10 is an x offset. Booleans, functions and other types end in the usage
    // error.
    switch (lua_type(L, at(1))) {
        case LUA_TNIL: parsed.relative_to.value = RelTarget::Nil{}; break;
        case LUA_TNUMBER:
            // SetPoint(point, x, y): no relative object, the offsets start here.
            parsed.relative_to.value = RelTarget::Omitted{};
            relative_point_at = 1;
            break;
        case LUA_TSTRING: parsed.relative_to = anchor_args_detail::named_target(L, at(1), base); break;
        case LUA_TTABLE: parsed.relative_to.value = anchor_args_detail::table_target(L, at(1)); break;
        default: return usage_error();
    }

    // The point word is checked only after the relative object's type, so a call with both wrong
    // reports the usage error and not the unknown point.
    const auto point = point_from_str(*point_text);
    if (!point) return std::unexpected(unknown_point(display_name));
    parsed.point = *point;
    // Without a relative point of its own the anchor uses the same point on both sides: ("TOP",
    // nil) stores 1 and 1.
    parsed.relative_point = *point;

    // In ("LEFT", frame, "RIGHT", 4, 5) slot 2 is a string, so the relative point is 5 and the
    // offsets start at slot 3. In ("LEFT", 4, 5) slot 1 is the number itself, the string test
    // fails and the offsets start at slot 1.
    int offsets_at = relative_point_at;
    if (relative_point_at < args.count && lua_type(L, at(relative_point_at)) == LUA_TSTRING) {
        const std::string_view text = anchor_args_detail::raw_text(L, at(relative_point_at));
        if (!binding_abi::is_utf8(text)) {
            // Slots count from 0 and the message counts from 1, so slot 2 is reported as argument
            // #3.
            return std::unexpected(LuaError{"bad argument #" + std::to_string(relative_point_at + 1) +
                                            " to 'SetPoint' (string is not valid UTF-8)"});
        }
        const auto relative_point = point_from_str(text);
        if (!relative_point) return std::unexpected(unknown_point(display_name));
        parsed.relative_point = *relative_point;
        offsets_at = relative_point_at + 1;
    }

    // Both offsets or neither: a lone or unreadable offset leaves the anchor at 0, 0.
    if (offsets_at + 1 < args.count) {
        const auto x = anchor_args_detail::coerced(L, at(offsets_at));
        const auto y = anchor_args_detail::coerced(L, at(offsets_at + 1));
        if (x && y) {
            parsed.x = float(*x);
            parsed.y = float(*y);
        }
    }
    return parsed;
}

RelTarget parse_set_all_points(lua_State* L, std::optional<int> index, std::optional<std::string_view> base) {
    if (!index) return RelTarget{RelTarget::Omitted{}};
    switch (lua_type(L, *index)) {
        case LUA_TNONE: return RelTarget{RelTarget::Omitted{}};
        case LUA_TNIL: return RelTarget{RelTarget::Nil{}};
        case LUA_TTABLE: return RelTarget{anchor_args_detail::table_target(L, *index)};
        default: break;
    }
    // SetAllPoints(true) and other values that name nothing cover the parent.
    const auto text = as_string(L, *index);
    // A number is looked up by its text, 12 as "12". A string that is not valid UTF-8 counts as
    // omitted here, whereas parse_set_point keeps it as an unreadable name.
    if (!text) return RelTarget{RelTarget::Omitted{}};
    return RelTarget{RelTarget::Named{prefetch_named_target(L, *text, base)}};
}

std::expected<ScriptId, LuaError> resolve_rel_target(const model::Model& model, const RelTarget& target,
                                                     std::string_view display_name, std::string_view method,
                                                     ScriptId own_id, ScriptId default_id) {
    // Starting from the default covers an omitted object, a table without an id and a table whose
    // id the model does not hold. Only a name that is not found is an error.
    ScriptId id = default_id;
    if (const auto* table = std::get_if<RelTarget::Table>(&target.value)) {
        // A plain table is not an error: the anchor goes to the default.
        if (table->id && anchor_args_detail::names_object(model, *table->id)) id = *table->id;
    } else if (const auto* named = std::get_if<RelTarget::Named>(&target.value)) {
        const auto found = resolve_named_target(model, named->target);
        if (!found) {
            return std::unexpected(LuaError{anchor_args_detail::message_head(display_name, method) +
                                            "Couldn't find region named '" + named->target.name + "'"});
        }
        id = *found;
    } else if (std::holds_alternative<RelTarget::Nil>(target.value)) {
        id = 0;
    }
    // The test comes after every case, so it catches the object's own wrapper, its own name and a
    // default equal to `own_id` alike. Without it an anchor could depend on the object it places.
    if (id == own_id) {
        return std::unexpected(
            LuaError{anchor_args_detail::message_head(display_name, method) + "trying to anchor to itself"});
    }
    return id;
}

bool resolve_xml_relative_to(lua_State* L, std::string_view name) {
    const NamedTarget target = prefetch_named_target(L, name, std::nullopt);
    std::optional<ScriptId> id;
    {
        // The borrow lasts only for this block: the name was prefetched before it, and the wrapper
        // table is pushed after it ends.
        const auto model = model::borrow(L);
        id = resolve_named_target(*model, target);
    }
    if (!id) return false;
    // The global held the object's wrapper, which the wrapper cache keeps under its id.
    if (!push_hot_table(L, HotTable::Wrappers)) return false;
    lua_rawgeti(L, -1, int(*id));
    // Drops the wrapper table from beneath the value, so success leaves exactly one new slot. A
    // value that is not a table, such as nil for an id without an entry, is popped as well, which
    // leaves the stack as it was.
    lua_remove(L, -2);
    if (lua_istable(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

}  // namespace quarnel_ui::script::object::anchor_args
