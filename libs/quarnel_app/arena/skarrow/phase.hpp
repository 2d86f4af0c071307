// The arena's top-level mode. Every screen and system that runs in some modes and not others reads
// it, so it stands apart from the plug-in that registers it and composes those systems.
#pragma once

#include <cstdint>

namespace quarnel_app::skarrow {

// The arena's top-level mode.
enum class Phase : uint8_t { Menu = 0, Playing = 1, LevelUp = 2, Bag = 3, Paused = 4, GameOver = 5 };

}  // namespace quarnel_app::skarrow
