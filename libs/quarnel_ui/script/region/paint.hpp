// What a region shows, as scripts set it: the texture file or solid colour of a texture, its
// coordinates, blend mode, desaturation, vertex colour and gradient, the alpha and draw layer of
// any region and the alpha gradient of a font string. The methods only record state; drawing
// reads it every frame.
#pragma once

#include <array>
#include <string_view>

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::region::paint {

// Every paint method, in the order they are installed.
inline constexpr std::array<std::string_view, 18> method_names{
    "SetAlpha",          "GetAlpha",          "SetVertexColor",          "GetVertexColor",
    "SetGradientAlpha",  "SetGradient",       "SetTexture",              "SetDesaturated",
    "GetTexture",        "SetAlphaGradient",  "SetBlendMode",            "GetBlendMode",
    "SetTexCoordModifiesRect", "GetTexCoordModifiesRect", "SetDrawLayer", "GetDrawLayer",
    "SetTexCoord",       "GetTexCoord",
};

// The paint methods that texture regions carry.
inline constexpr std::array<std::string_view, 17> texture_method_names{
    "SetDrawLayer",     "GetDrawLayer",      "SetVertexColor", "SetAlpha",     "GetAlpha",
    "SetGradient",      "SetGradientAlpha",  "GetTexture",     "SetTexture",   "GetTexCoord",
    "SetTexCoord",      "SetBlendMode",      "GetBlendMode",   "SetTexCoordModifiesRect",
    "GetTexCoordModifiesRect", "SetDesaturated", "GetVertexColor",
};

// The paint methods that font strings carry.
inline constexpr std::array<std::string_view, 6> font_string_method_names{
    "SetDrawLayer", "GetDrawLayer", "SetVertexColor", "SetAlpha", "GetAlpha", "SetAlphaGradient",
};

// Stores one function per paint method, under its name, into the region method table at stack
// index `methods`. Stops at the first store that fails and returns its error.
Step install(lua_State* L, int methods);

}  // namespace quarnel_ui::script::region::paint
