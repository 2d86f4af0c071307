/*
 * Translates keymap commands into the packed key actions of the interface's edit box and applies
 * them to a field's state. Clipboard commands have no action and leave the state untouched.
 */
#include "quarnel_app/interface/textinput/edit_box.hpp"

#include <optional>

namespace quarnel_app::textinput {

namespace {

// These numbers are the unit codes passed to the edit box's own edit_action, so they must stay in
// step with it.
uint8_t action_unit(Unit unit) {
    switch (unit) {
        case Unit::Character: return 0;
        case Unit::Word: return 1;
        case Unit::LineEdge: return 2;
        case Unit::TextEdge: return 3;
        case Unit::Row: return 4;
    }
    return 0;
}

}  // namespace

std::optional<uint32_t> edit_action(const EditCommand& c) {
    namespace eb = quarnel_ui::widget::kinds::editbox;
    switch (c.kind) {
        case CommandKind::MoveForward: return eb::edit_action(0, c.extend, action_unit(c.unit));
        case CommandKind::MoveBackward: return eb::edit_action(1, c.extend, action_unit(c.unit));
        // The flag that means "extend" for moves means "backward" here: Control+Backspace becomes
        // edit_action(2, true, 1).
        case CommandKind::Delete: return eb::edit_action(2, c.direction == Direction::Backward, action_unit(c.unit));
        case CommandKind::SelectAll: return eb::edit_action(3, false, 0);
        case CommandKind::Copy:
        case CommandKind::Cut:
        case CommandKind::Paste: return std::nullopt;
    }
    return std::nullopt;
}

bool apply(EditBoxState& state, const EditCommand& command) {
    const std::optional<uint32_t> action = edit_action(command);
    return action && state.apply(*action).changed;
}

}  // namespace quarnel_app::textinput
