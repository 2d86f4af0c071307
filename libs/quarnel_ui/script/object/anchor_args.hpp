// The words of the object model (anchor points, frame strata, draw layers) and the argument
// grammar of SetPoint and SetAllPoints: a call's argument list becomes a parsed anchor whose
// relative object is resolved to a script id once the model is held.
//
// Parsing reads Lua globals (a relative object given by name) and so runs before the caller takes
// the model; resolving reads only the model and runs while the caller holds it.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::object {

// ---- the three vocabularies --------------------------------------------------------------------
// An anchor point word, 0 "TOPLEFT" to 8 "BOTTOMRIGHT". Letters in any case; the text is not
// trimmed, so a word with a blank beside it is no point.
std::optional<uint8_t> point_from_str(std::string_view text);
// A frame strata word, 1 "BACKGROUND" to 8 "TOOLTIP", trimmed of white space and in any case.
// "WORLD" (code 0) is reported but never set by name, so it gives none, as does "PARENT".
std::optional<uint8_t> strata_from_str(std::string_view text);
// A draw layer word, 0 "BACKGROUND" to 4 "HIGHLIGHT", trimmed and in any case.
std::optional<uint8_t> draw_layer_from_str(std::string_view text);

// The words of the codes, as reported back to scripts; the empty text for a code outside the
// table. The strata table includes 0 "WORLD".
std::string_view point_name(uint8_t code);
std::string_view strata_name(uint8_t code);
std::string_view draw_layer_name(uint8_t code);

// A number argument as the object model stores it: a number (integer or not) as the nearest
// 32-bit float; anything else, numeric strings included, 0.
float as_f32(lua_State* L, int index);
// The same for `count` stack slots from `first`, element by element.
std::vector<float> as_f32(lua_State* L, int first, int count);

}  // namespace quarnel_ui::script::object

namespace quarnel_ui::script::object::anchor_args {

using ids::ScriptId;

// The arguments after self: stack slots first .. first + count - 1.
struct LuaArgs {
    int first = 2;
    int count = 0;
};

// The relative object of an anchor as the call wrote it, before it is resolved.
struct RelTarget {
    // A table was given: a frame or region wrapper, or any other table. `id` is its decoded
    // identity, none for a table without one.
    struct Table {
        std::optional<ScriptId> id{};
        bool operator==(const Table&) const = default;
    };
    // A name was given.
    struct Named {
        NamedTarget target{};
    };
    // nil was given explicitly: the screen.
    struct Nil {
        bool operator==(const Nil&) const = default;
    };
    // No relative object was given: the parent.
    struct Omitted {
        bool operator==(const Omitted&) const = default;
    };

    std::variant<Table, Named, Nil, Omitted> value{Omitted{}};
};

// One parsed SetPoint call.
struct PointArgs {
    RelTarget relative_to{};
    float x = 0;
    float y = 0;
    uint8_t point = 0;
    uint8_t relative_point = 0;
};

// SetPoint(point [, relativeTo] [, relativePoint] [, x, y]). `display_name` names the object in
// the messages; `base` replaces "$parent" at the start of a relative object given by name.
std::expected<PointArgs, LuaError> parse_set_point(lua_State* L, LuaArgs args, std::string_view display_name,
                                                   std::optional<std::string_view> base);

// SetAllPoints([relativeTo]): the value at `index` (none: no argument). Never fails; a value that
// names nothing readable counts as omitted.
RelTarget parse_set_all_points(lua_State* L, std::optional<int> index, std::optional<std::string_view> base);

// The script id the anchor is relative to: a wrapper's id (a table of no object gives
// `default_id`), a name's object, 0 for nil, `default_id` when omitted. Fails for a name that no
// frame or region holds, and when the id is `own_id`. `method` is "SetPoint" or "SetAllPoints".
std::expected<ScriptId, LuaError> resolve_rel_target(const model::Model& model, const RelTarget& target,
                                                     std::string_view display_name, std::string_view method,
                                                     ScriptId own_id, ScriptId default_id);

// The relative object of an anchor in a layout file: pushes the wrapper of the frame or region
// whose global is `name` (taken as written) and returns true, or pushes nothing and returns
// false. Takes the model for reading itself.
bool resolve_xml_relative_to(lua_State* L, std::string_view name);

// The text of a number or string at `index`, converted as Lua converts numbers, when it is valid
// UTF-8; none otherwise.
std::optional<std::string> as_string(lua_State* L, int index);

// "<display name>:SetPoint(): Unknown region point".
LuaError unknown_point(std::string_view display_name);

}  // namespace quarnel_ui::script::object::anchor_args
