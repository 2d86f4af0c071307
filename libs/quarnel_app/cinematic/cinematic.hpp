// The in-engine cinematic as the rest of the program sees it: idle, or playing a sequence of shots.
// Absent until the cinematic machinery inserts it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_app::cinematic {

struct Cinematic {
    struct Shot {
        // The narration's SoundEntries id, 0 for none.
        std::uint32_t narration_sound_id = 0;
    };
    struct Playing {
        std::vector<Shot> shots;
        std::size_t shot = 0;
        // Grows by one with every cinematic started.
        std::uint64_t run = 0;
    };
    std::optional<Playing> playing;

    [[nodiscard]] bool is_playing() const { return playing.has_value(); }
};

}  // namespace quarnel_app::cinematic
