// The two halves of the widget method probe, apart so that each can be checked alone: the Lua
// chunk it evaluates and the reading of the lines that chunk answers.
#pragma once

#include <optional>

#include "quarnel_app/tools/addon_harness/harness.hpp"

namespace quarnel_app::addon_harness::method_probe {

// The chunk asking which of the probe kinds have a function under each name. Its answer lines come
// back joined by line feeds in one string (names are identifiers, so none holds a line feed): the
// host's evaluation converts results, not the elements of a returned table.
std::string chunk(const Texts& names);
// "*=<kinds>" sets the roster, "<name>=<kinds>" a row; later lines replace earlier ones.
MethodOracle read_answer(const Texts& lines);

}  // namespace quarnel_app::addon_harness::method_probe
