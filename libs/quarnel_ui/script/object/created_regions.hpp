// The frame methods that give a frame its drawn parts: CreateTexture and CreateFontString add a
// texture or a font string, CreateTitleRegion gives the frame its one title region (the area a
// movable frame is dragged by) and GetTitleRegion hands it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::object {

// Only a Lua string holding valid UTF-8 gives its text; anything else, numbers too, gives none.
std::optional<std::string> strict_string_arg(lua_State* L, int index);

// Makes a region of `kind` for the frame wrapper at `frame_index` in the named draw layer (ARTWORK
// when none or unknown), names it when a name is given (publishing the global and the region name,
// first come first kept) and pushes its wrapper. Raises the frame's resolution error, "CreateTexture/
// FontString: dead owner frame" and the errors of the wrapper and the global's publication.
void create_region(lua_State* L, int frame_index, uint8_t kind, std::optional<std::string_view> name,
                   std::optional<std::string_view> layer);

// Applies the inherits text to the new region's wrapper at `index`: as a font object through its
// SetFontObject method when that works, else a registered template only warns, else the error
// "Couldn't find inherited node \"...\"".
Step apply_region_inherits(lua_State* L, int index, std::string_view inherits);

// Puts CreateTexture, CreateTitleRegion, GetTitleRegion and CreateFontString, in that order, into
// the frame method table at `frame_methods`.
Step install_created_regions(lua_State* L, int frame_methods);

}  // namespace quarnel_ui::script::object
