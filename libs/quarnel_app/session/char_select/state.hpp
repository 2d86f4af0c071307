// The client's top-level state: the login screen, the character list of one realm, character
// creation, or a character (or the arena hero) in the world; and the set that gates every in-world
// system on the last of them.
#pragma once

#include <cstdint>

#include "engine/ecs/label.hpp"

namespace quarnel_app::char_select {

enum class ClientState : uint8_t { Login = 0, CharSelect = 1, CharCreate = 2, InWorld = 3 };

// In-world systems run in this set; the client state machine gates it on the InWorld state.
inline const engine::SetLabel InWorldGated = engine::declare_set("InWorldGated");

}  // namespace quarnel_app::char_select
