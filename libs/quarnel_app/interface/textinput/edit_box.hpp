// The editing state of one text field is the interface's edit-box state: the text, the caret and the
// selection, the letter limit and the password mask. Its positions are byte offsets into the UTF-8
// text on character boundaries, and its limit counts letters (colour escapes are not letters), so
// the native fields and the interface's edit boxes edit text the same way.
//
// What the native fields add on top: turning an editing command of the keymap into the state's key
// action, which the state applies as it does for the interface's edit boxes.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/interface/textinput/keymap.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"

namespace quarnel_app::textinput {

using EditBoxState = quarnel_ui::widget::kinds::EditBoxState;

// The key action of a move, delete or select-all command (see `EditBoxState::apply`); the clipboard
// commands have none and give nullopt.
[[nodiscard]] std::optional<uint32_t> edit_action(const EditCommand& command);

// Applies a move, delete or select-all command; the clipboard commands are the caller's. Returns
// whether the text changed.
bool apply(EditBoxState& state, const EditCommand& command);

}  // namespace quarnel_app::textinput
