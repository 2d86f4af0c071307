#include "engine/platform/key_layout.hpp"

#include <SDL2/SDL.h>

#include "engine/platform/sdl_keys.hpp"

namespace engine::platform {

namespace {

bool is_keypad(SDL_Scancode sc) {
    return (sc >= SDL_SCANCODE_KP_DIVIDE && sc <= SDL_SCANCODE_KP_PERIOD) || sc == SDL_SCANCODE_KP_EQUALS ||
           sc == SDL_SCANCODE_KP_COMMA || sc == SDL_SCANCODE_KP_EQUALSAS400 ||
           (sc >= SDL_SCANCODE_KP_00 && sc <= SDL_SCANCODE_KP_HEXADECIMAL);
}

}  // namespace

std::optional<LayoutKey> layout_key(KeyCode code) {
    // The keymap is the video layer's: before it starts (and after it stops) there is no layout.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return std::nullopt;
    const SDL_Scancode sc = detail::scancode_from_key_code(code);
    if (sc == SDL_SCANCODE_UNKNOWN) return std::nullopt;
    const SDL_Keycode key = SDL_GetKeyFromScancode(sc);
    if (key == SDLK_UNKNOWN) return std::nullopt;
    if (key >= SDLK_F1 && key <= SDLK_F12) return LayoutKey{LayoutKey::Kind::Function, 0, uint8_t(1 + key - SDLK_F1)};
    if (key >= SDLK_F13 && key <= SDLK_F24) return LayoutKey{LayoutKey::Kind::Function, 0, uint8_t(13 + key - SDLK_F13)};
    if ((key & SDLK_SCANCODE_MASK) != 0) {
        const bool keypad = is_keypad(SDL_Scancode(key & ~SDLK_SCANCODE_MASK));
        return LayoutKey{keypad ? LayoutKey::Kind::Keypad : LayoutKey::Kind::Other, 0, 0};
    }
    // Every other keycode is the Unicode scalar of the character the key types unshifted.
    return LayoutKey{LayoutKey::Kind::Character, char32_t(key), 0};
}

}  // namespace engine::platform
