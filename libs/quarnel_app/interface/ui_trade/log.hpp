// Every line of the trade is written at info level under this target.
#pragma once

#include "engine/core/log.hpp"

namespace quarnel_app::ui_trade {

inline constexpr engine::log::Target kLog{"trade"};

}  // namespace quarnel_app::ui_trade
