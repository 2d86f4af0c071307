// Every blend class byte a batch can carry, with the class a part or material should keep for it.
#pragma once

#include <cstdint>
#include <utility>

#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_app::testing {

inline constexpr std::pair<uint8_t, quarnel_world::model_mat::BlendClass> kBlendClasses[] = {
    {0, quarnel_world::model_mat::BlendClass::Opaque}, {1, quarnel_world::model_mat::BlendClass::AlphaKey},
    {2, quarnel_world::model_mat::BlendClass::Alpha},  {3, quarnel_world::model_mat::BlendClass::Mod},
    {4, quarnel_world::model_mat::BlendClass::Mod2x},
};

}  // namespace quarnel_app::testing
