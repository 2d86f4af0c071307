// Regions as scripts see them: the textures, font strings and title regions that frames own. A
// region's record lives in the frame tree, what its methods set lives in the model's `region_data`,
// and scripts hold a wrapper table made like a frame's (a script id from the shared counter as a
// light userdata at raw index 0, cached in `__quarnel_wrappers`) whose metatable is chosen by the
// region's kind when the wrapper is made. This is where a wrapper turns back into a region, where
// wrappers are made, regions are named and freed, and where the region method tables are built.
#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "quarnel_ui/script/ids.hpp"
#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::region {

using ids::ScriptId;
using widget::RegionHandle;

// Region kinds as the frame tree stores them.
namespace kind {
inline constexpr uint8_t texture = 0, font_string = 1, title = 2;
}  // namespace kind

// Registry names of the region method tables and their metatables.
inline constexpr const char* kRegionMethods = "__quarnel_region_methods";
inline constexpr const char* kTextureMethods = "__quarnel_texture_methods";
inline constexpr const char* kFontStringMethods = "__quarnel_fontstring_methods";
inline constexpr const char* kTitleMethods = "__quarnel_title_methods";
inline constexpr const char* kRegionMeta = "__quarnel_region_meta";
inline constexpr const char* kTextureMeta = "__quarnel_texture_meta";
inline constexpr const char* kFontStringMeta = "__quarnel_fontstring_meta";
inline constexpr const char* kTitleMeta = "__quarnel_title_meta";

// The methods textures and font strings both have beyond the shared ones, then those of each kind.
// A title region has only the shared names; a wrapper of a dead region reaches every region method.
inline constexpr std::array<std::string_view, 9> kCommonMethods{
    "SetDrawLayer", "GetDrawLayer", "SetVertexColor", "SetAlpha", "GetAlpha",
    "Show",         "Hide",         "IsVisible",      "IsShown",
};
inline constexpr std::array<std::string_view, 12> kTextureOnlyMethods{
    "SetGradient", "SetGradientAlpha", "GetTexture",    "SetTexture",
    "GetTexCoord", "SetTexCoord",      "SetBlendMode",  "GetBlendMode",
    "SetTexCoordModifiesRect", "GetTexCoordModifiesRect", "SetDesaturated", "GetVertexColor",
};
inline constexpr std::array<std::string_view, 21> kFontStringOnlyMethods{
    "SetFont",        "GetFont",        "SetFontObject",   "GetFontObject",   "SetTextColor",
    "GetTextColor",   "SetShadowColor", "GetShadowColor",  "SetShadowOffset", "GetShadowOffset",
    "SetJustifyH",    "GetJustifyH",    "SetJustifyV",     "GetJustifyV",     "SetText",
    "GetText",        "SetTextHeight",  "GetStringWidth",  "SetNonSpaceWrap", "CanNonSpaceWrap",
    "SetAlphaGradient",
};

// The region a wrapper at `index` stands for, as recorded (whether it still lives is for the caller
// to ask). A table without identity gives "not a quarnel frame/region object (missing T[0]
// identity)"; a frame's id, an unknown id and a freed region's id give "stale or invalid region
// handle". The errors carry the bare message; the caller raises it.
std::expected<RegionHandle, LuaError> region_handle_of(lua_State* L, int index);

// Pushes the region's wrapper: the cached one, else a new table with the metatable of the live
// region's kind (the plain region metatable when the id names no live region), cached for good.
// On failure nothing is pushed.
Step region_wrapper(lua_State* L, ScriptId id);

// "Texture", "FontString", or "Region" for a title region and for a handle naming no live region.
std::string_view region_type_name(const model::Model& model, RegionHandle region);

// The owning frame's script id (handed out on first sight); 0 when the region is not live or its
// owner is gone.
ScriptId region_owner_id(model::Model& model, RegionHandle region);

// A name under which the region is known, if any.
std::optional<std::string> region_name_of(const model::Model& model, ScriptId id);

// Records the name for the wrapper's region at `index` unless the name is taken; sets no global.
// A table without identity is passed over.
void publish_region_name(lua_State* L, std::string_view name, int index);

// Ends a region: its record, rectangle, id mapping and names go, the arena frees the slot and the
// next layout pass is a full one. The wrapper stays cached, and every method on it fails.
void free_region(model::Model& model, RegionHandle region);

// The texture behind the receiver of an item-icon verb, with that verb's messages: "Attempt to find
// 'this' in non-table object (used '.' instead of ':' ?)", "Attempt to find 'this' in non-framescript
// object", "Wrong object type for member function".
std::expected<RegionHandle, LuaError> this_texture(lua_State* L, int index);

// Takes the texture path, the solid colour and the portrait unit off the region (a record is made
// when it has none); its circular flag, desaturation and anchors stay. A region sized by its fill
// is named in the layout ledger, as by show_portrait.
void clear_texture(model::Model& model, RegionHandle region);

// Makes the region show the portrait of the unit the token names, drawn round, in place of its
// texture file and solid colour; nothing for a region that no longer exists. The token is stored as
// given (SetPortraitTexture lower-cases its own first).
void show_portrait(model::Model& model, RegionHandle region, std::string token);

// The width and height a region reports for itself: its set size where it has one, else what its
// solid colour, texture file (through the texture size probe) or measured text give.
std::pair<float, float> virtual_span(const model::Model& model, RegionHandle region);

// The region side of GetWidth and GetHeight for the wrapper at `index`.
std::expected<std::pair<float, float>, LuaError> measured_wh(lua_State* L, int index);

// The font attributes of a font string from a layout file: a non-empty font file, a height and an
// outline, each only when given, marked as the region's own; the region's text is measured again.
Step apply_font_parts(lua_State* L, int index, std::optional<std::string_view> font_file,
                      std::optional<float> font_height, std::optional<std::string_view> outline);

// One module's share of the region method table, added to the table at stack index
// `region_methods` (absolute); the installer leaves the stack as it found it.
struct RegionMethodInstaller {
    std::string_view name;
    Step (*install)(lua_State* L, int region_methods);
};

// The modules that fill the region method table, in their order: the region sides of the shared
// names with the plain region methods, paint, text, then sizes and anchors.
std::span<const RegionMethodInstaller> region_method_installers();

// Builds the region method tables and their metatables and sets `SetPortraitTexture` and
// `SetPortraitToTexture`. Runs once per state, inside the object system's install, after the frame
// methods and before the shared names are joined.
Step install(lua_State* L);

}  // namespace quarnel_ui::script::region

namespace quarnel_ui::script::region::text {

// Adds the font string methods to the region method table at `region_methods`. The text widgets
// bring them; until then this adds nothing.
Step install(lua_State* L, int region_methods);

}  // namespace quarnel_ui::script::region::text
