/*
 * Turns one key press into an editing command in two passes: letter shortcuts by the layout's
 * token first, then the fixed editing keys by key code. A nullopt result lets feed_key consider
 * the press as typed text.
 */
#include "quarnel_app/interface/textinput/keymap.hpp"

namespace quarnel_app::textinput::keymap {

using engine::platform::KeyCode;

std::optional<EditCommand> chord(KeyCode code, const std::optional<bindings::chord::KeyName>& token, const Mods& m) {
    auto move = [](CommandKind k, bool extend, Unit u) { return EditCommand{k, extend, u, Direction::Backward}; };
    auto del = [](Direction d, Unit u) { return EditCommand{CommandKind::Delete, false, u, d}; };
    auto simple = [](CommandKind k) { return EditCommand{k, false, Unit::Character, Direction::Backward}; };
    // Alt must be up because AltGr can arrive as Control+Alt, and such a press types a character.
    // A letter without a shortcut falls through to the key codes below.
    if (m.control && !m.alt && token && token->is_character()) {
        switch (token->character()) {
            case U'A': return simple(CommandKind::SelectAll);
            case U'C': return simple(CommandKind::Copy);
            case U'X': return simple(CommandKind::Cut);
            case U'V': return simple(CommandKind::Paste);
            default: break;
        }
    }
    switch (code) {
        case KeyCode::Backspace: return del(Direction::Backward, m.control ? Unit::Word : Unit::Character);
        case KeyCode::Delete:
            // Control takes precedence over Shift: Control+Shift+Delete skips the cut and deletes
            // a word forward.
            if (m.shift && !m.control) return simple(CommandKind::Cut);
            return del(Direction::Forward, m.control ? Unit::Word : Unit::Character);
        case KeyCode::Insert:
            // Tested before Shift, so Control+Shift+Insert copies.
            if (m.control) return simple(CommandKind::Copy);
            if (m.shift) return simple(CommandKind::Paste);
            return std::nullopt;
        // Shift sets only the extend flag and Control only the unit, so they combine:
        // Control+Shift+Left is a backward move by a word that extends the selection.
        case KeyCode::ArrowLeft: return move(CommandKind::MoveBackward, m.shift, m.control ? Unit::Word : Unit::Character);
        case KeyCode::ArrowRight: return move(CommandKind::MoveForward, m.shift, m.control ? Unit::Word : Unit::Character);
        case KeyCode::Home: return move(CommandKind::MoveBackward, m.shift, m.control ? Unit::TextEdge : Unit::LineEdge);
        case KeyCode::End: return move(CommandKind::MoveForward, m.shift, m.control ? Unit::TextEdge : Unit::LineEdge);
        case KeyCode::ArrowUp:
            // With Super held there is no command, and feed_key then hands the press back to the
            // screen.
            if (m.super) return std::nullopt;
            return move(CommandKind::MoveBackward, m.shift, Unit::Row);
        case KeyCode::ArrowDown:
            if (m.super) return std::nullopt;
            return move(CommandKind::MoveForward, m.shift, Unit::Row);
        default: return std::nullopt;
    }
}

}  // namespace quarnel_app::textinput::keymap
