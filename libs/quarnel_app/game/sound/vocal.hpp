// The character's spoken error lines: for each race and vocal error slot of VocalUISounds, a normal
// and an annoyed kit per sex. Repeating one error four times makes the character lose patience and
// switch to the annoyed lines, one per repeat in the order of their files.
//
// Systems: Startup load_vocal_ui_sounds (after AssetSet); Update, world stage Stream:
// build_vocal_table. `speak_line` is called by the interface message sounds.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ecs/fwd.hpp"
#include "quarnel_formats/game_sound_tables.hpp"

namespace engine {
class App;
}
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
}
namespace quarnel_app::sound::kit {
struct SoundKits;
}

namespace quarnel_app::sound::vocal {

// The vocal error slots 0..67; 68 stands for none.
inline constexpr std::uint8_t VOCAL_SLOTS = 68;
inline constexpr std::uint8_t NO_VOCAL_SLOT = 68;
// Male and female entries, indexed by sex × 68 + slot.
inline constexpr std::size_t SPEECH_ENTRIES = 2 * VOCAL_SLOTS;
// Normal lines spoken in a row before the annoyed ones take over.
inline constexpr std::uint32_t ANNOYED_AFTER = 4;

// The rows of VocalUISounds.dbc in table order (slots 68 and above already dropped).
struct VocalUiSounds {
    std::vector<quarnel_formats::vocal_ui_sounds::VocalUiSound> rows;
};

// One slot of one sex: the normal and the annoyed kit, each only when SoundEntries has it.
struct SpeechEntry {
    bool has_normal = false;
    std::uint32_t normal_kit = 0;
    bool has_annoyed = false;
    std::uint32_t annoyed_kit = 0;
    // The annoyed kit's number of files; 0 when it is not present.
    std::uint32_t annoyed_variations = 0;
    bool operator==(const SpeechEntry&) const = default;
};

// The speech table of the player's race and the repeat state.
struct VocalSpeech {
    std::array<SpeechEntry, SPEECH_ENTRIES> table{};
    std::optional<std::uint32_t> table_race;
    std::uint32_t repeat_count = 0;
    bool annoyed = false;
    std::uint8_t last_slot = NO_VOCAL_SLOT;
};

// Rebuilds the table for `race` from the rows; a kit counts only when its id is neither 0 nor
// 0xffffffff and the catalogue has it. When two rows name the same race and slot, the earlier wins.
void build_table(VocalSpeech& speech, const VocalUiSounds& rows, const kit::SoundKits& kits, std::uint32_t race);

// Says the error of `slot` in the voice of `sex` (0 male, 1 female), unplaced, on bus 1 so that no
// two error lines overlap; a line refused while another plays counts as not said.
void speak_line(std::uint8_t slot, VocalSpeech& speech, std::uint32_t sex, kit::SoundKits& kits,
                const quarnel_assets::WorldAssets& assets, SoundOutput& output, const SoundConfig& config,
                glm::vec3 listener);

// Inserts the default VocalSpeech unless present; adds the table load and the per-frame rebuild.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::vocal
