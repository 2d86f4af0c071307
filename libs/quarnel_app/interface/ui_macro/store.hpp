// The macro file format. A file holds numbered macros, each a header line
//   MACRO <number> "<name>" <icon>
// followed by its body lines and an END line. Reading orders the macros by number (equal numbers
// keep their file order) and keeps the first 18; the numbers then give way to the list position.
// Whitespace, wherever it is skipped, is the Unicode White_Space set (a byte-order mark is none).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/script/macros/state.hpp"

namespace quarnel_app::ui_macro::store {

using MacroView = quarnel_ui::script::macros::MacroView;

// The folder stored icons are relative to when they name no folder of their own.
inline constexpr std::string_view kIconFolder = "Interface\\Icons\\";

// The macros of a file's text, at most 18; malformed lines are skipped, never fatal.
std::vector<MacroView> parse(std::string_view text);

// The file's text for a list, numbered from 1; an empty list is an empty file.
std::string write(const std::vector<MacroView>& macros);

}  // namespace quarnel_app::ui_macro::store
