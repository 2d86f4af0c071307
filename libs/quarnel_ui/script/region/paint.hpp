// What a region shows, as scripts set it: the texture file or solid colour of a texture, its
// coordinates, blend mode, desaturation, vertex colour and gradient, the alpha and draw layer of
// any region and the alpha gradient of a font string. The methods only record state; drawing
// reads it every frame.
#pragma once

#include "quarnel_ui/script/step.hpp"

struct lua_State;

namespace quarnel_ui::script::region::paint {

// Stores one function per paint method, under its name, into the region method table at stack
// index `methods`, in this order: SetAlpha, GetAlpha, SetVertexColor, GetVertexColor,
// SetGradientAlpha, SetGradient, SetTexture, SetDesaturated, GetTexture, SetAlphaGradient,
// SetBlendMode, GetBlendMode, SetTexCoordModifiesRect, GetTexCoordModifiesRect, SetDrawLayer,
// GetDrawLayer, SetTexCoord, GetTexCoord. Stops at the first store that fails and returns its error.
Step install(lua_State* L, int methods);

}  // namespace quarnel_ui::script::region::paint
