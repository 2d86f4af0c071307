// Internal: the windowing library's key tables turned into the engine's codes.
#pragma once

#include <SDL2/SDL_keyboard.h>

#include "engine/platform/key_code.hpp"

namespace engine::platform::detail {

KeyCode key_code_from_scancode(SDL_Scancode sc);
// The scan code of a key code: the first one that maps to it; unknown for a code no scan code has.
SDL_Scancode scancode_from_key_code(KeyCode code);
// The logical key of a keycode. `text` is what the key press typed (may be empty); for character
// keys it is the layout's character with shift and the like applied.
LogicalKey logical_from_keycode(SDL_Keycode key, uint16_t mods, std::string_view text);

}  // namespace engine::platform::detail
