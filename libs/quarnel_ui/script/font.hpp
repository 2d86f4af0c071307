// The Lua side of font objects: `CreateFont`, the font object methods, the resolution of the font
// arguments that text widgets take, the copy from one font object into another, and the push of a
// font object's settings into the text regions attached to it. The records and the wrappers are in
// font_object.hpp.
//
// A font object changes only through these operations (and the interface file loader). Every change
// reaches the attached text regions at once; a part a region set on itself is never overwritten.
// No operation here calls into Lua while it holds the model.
#pragma once

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/types.hpp"

struct lua_State;

namespace quarnel_ui::script::font {

// Registry names.
inline constexpr const char* kFontWrappers = "__quarnel_font_wrappers";
inline constexpr const char* kFontMethods = "__quarnel_font_methods";
inline constexpr const char* kFontMeta = "__quarnel_font_meta";

inline constexpr std::string_view missing_name_message = "not a font object (missing T[0] name identity)";

// The host's install step: a fresh wrapper cache, the method table and the metatable of font
// objects, and the global CreateFont. The first failing step ends it with its error.
Step install(lua_State* L);

// The body of CreateFont: registers the font object when the name is new (an existing one is kept
// as it is), then pushes the wrapper of the name as spelled and publishes it as the global of that
// name when that global is nil. No name raises a Lua error.
void create_font(lua_State* L, std::optional<std::string_view> name);

// Makes the wrapper of the name and publishes it as the global of that name (when nil). Raises
// Lua errors; the stack is left as it was.
void publish(lua_State* L, std::string_view name);

// The name identity T[0] of the table at `index`; "not a font object (missing T[0] name identity)"
// when it is not a string (or the value is not a table).
std::expected<std::string, LuaError> name_of(lua_State* L, int index);

// A font argument as a name: nil (or absent) gives none, a string itself, a font object its name
// identity; another table or another type is an error that starts with `context`. The name is not
// checked against the registered font objects.
std::expected<std::optional<std::string>, LuaError> resolve(lua_State* L, std::string_view context, int index);
// The same with nil refused.
std::expected<std::string, LuaError> resolve_required(lua_State* L, std::string_view context, int index);

// A copy of the font object the table at `index` names, or a default one when none has that name
// (nothing is registered).
std::expected<FontObject, LuaError> read(lua_State* L, int index);

// Overwrites every part of the font object named by the table at `destination` with the parts of
// the font object the argument at `source` names, then pushes it to its text regions. A nil
// source, an unregistered source and a destination without name identity are errors, checked in
// that order before anything changes.
Step copy_from(lua_State* L, int destination, int source, std::string_view context);

// Applies `change` to the font object named by the table at `index` (registering a default one
// when the name is new) and pushes it to its text regions.
Step edit(lua_State* L, int index, const std::function<void(FontObject&)>& change);

// Repaints every text region attached to the font object of that name (letter case ignored) and
// lets every font string be measured again. Nothing happens when no font object has the name.
void propagate(model::Model& model, std::string_view name);

// Applies the font object's parts to one text region's data, except the parts the region set on
// itself: file, height, shadow, colour and the justification axes when the font object has them,
// the outline always.
void repaint(types::RegionData& data, const FontObject& object);

}  // namespace quarnel_ui::script::font
