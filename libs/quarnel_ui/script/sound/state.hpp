// The sound queues of the script model, in call order, duplicates kept, until the game side takes
// them; and the depth to which the game side has suppressed PlaySound (while it loads the interface).
#pragma once

#include <cstdint>
#include <vector>

#include "quarnel_ui/script/sound/sound.hpp"

namespace quarnel_ui::script::sound {

struct SoundState {
    std::vector<SoundRequest> sounds;
    std::vector<MusicRequest> music;
    // Raised and lowered by the game side's interface loads (UiScript's push_sound_suppression and
    // pop_sound_suppression around each load), read by PlaySound.
    uint32_t suppression = 0;
};

}  // namespace quarnel_ui::script::sound
