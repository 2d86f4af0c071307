// The two halves of the widget method probe, apart so that each can be checked alone: the Lua
// chunk it evaluates and the reading of the lines that chunk answers.
#pragma once

#include <optional>

#include "quarnel_app/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness::method_probe {

// The chunk asking which of the probe kinds have a function under each name.
std::string chunk(const Texts& names);
// "*=<kinds>" sets the roster, "<name>=<kinds>" a row; later lines replace earlier ones.
MethodOracle read_answer(const Texts& lines);

}  // namespace quarnel_app::addon_harness::method_probe
