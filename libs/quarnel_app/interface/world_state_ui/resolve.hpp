// One WorldStateUI row as the interface's world-state frame shows it: the row's text with its value
// references ("%1582w") replaced by the current world-state values, kept within the 255 bytes the
// frame's text holds, and the values its icons and extended display depend on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "quarnel_formats/world_state.hpp"
#include "quarnel_ui/script/worldstate/state.hpp"

namespace quarnel_app::world_state {
struct WorldStates;
}

namespace quarnel_app::world_state_ui {

using quarnel_formats::world_state_ui::WorldStateUiRow;
using quarnel_ui::script::worldstate::WorldStateUiView;

namespace expand {

// The longest text a resolved row carries, in bytes.
inline constexpr std::size_t kMaxTextBytes = 255;

// Appends the piece one UTF-8 character at a time (an ill-formed byte counts as one character) while
// each still fits within kMaxTextBytes; the piece stops at the first character that does not fit,
// so a text is only ever cut between characters. A later, shorter piece may still fit. Answers
// whether the whole piece went in.
bool push(std::string& text, std::string_view piece);

}  // namespace expand

// The row against the values: its text expanded within kMaxTextBytes (a piece that does not fit
// stops there, a later shorter one may still go in), its state (1 for a row without a state variable, 0
// for an unknown world state) and its three extended values (0 when unknown); the other texts as
// they stand. Values are unsigned in the store and shown signed, so 4294967295 reads -1.
WorldStateUiView resolve(const WorldStateUiRow& row, const world_state::WorldStates& values);

}  // namespace quarnel_app::world_state_ui
