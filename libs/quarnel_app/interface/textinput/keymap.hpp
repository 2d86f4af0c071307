// The editing keymap of text fields: which key with which modifiers is a move, a delete, a select-all
// or a clipboard command. The letter rules follow the keyboard layout through the key's token.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/platform/key_code.hpp"
#include "quarnel_app/session/bindings/chord.hpp"

namespace quarnel_app::textinput {

struct Mods {
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool super = false;
};

enum class CommandKind : uint8_t { MoveForward, MoveBackward, Delete, SelectAll, Copy, Cut, Paste };
enum class Unit : uint8_t { Character, Word, LineEdge, TextEdge, Row };
enum class Direction : uint8_t { Backward, Forward };

struct EditCommand {
    CommandKind kind = CommandKind::MoveForward;
    bool extend = false;      // moves: extend the selection
    Unit unit = Unit::Character;
    Direction direction = Direction::Backward;  // deletes
    bool operator==(const EditCommand&) const = default;
};

namespace keymap {
std::optional<EditCommand> chord(engine::platform::KeyCode code, const std::optional<bindings::chord::KeyName>& token,
                                 const Mods& mods);
}  // namespace keymap

}  // namespace quarnel_app::textinput
