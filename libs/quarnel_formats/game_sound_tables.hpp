// Small sound tables: reverb presets (SoundProviderPreferences.dbc), liquid loops
// (SoundWaterType.dbc), spoken error lines (VocalUISounds.dbc), race exploration sounds
// (ChrRaces.dbc) and NPC greetings (NPCSounds.dbc through CreatureDisplayInfo.dbc).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/error.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::sound_provider {
struct SoundProvider {
    std::string description;
    uint32_t id = 0;
    uint32_t flags = 0;
    float eax_decay_time = 0.0f;
    uint32_t eax2_room = 0;  // millibels, read as signed
    uint32_t eax2_room_hf = 0;
    float eax2_decay_hf_ratio = 1.0f;
    uint32_t eax2_reflections = 0;
    uint32_t eax2_reverb = 0;
    float eax2_environment_diffusion = 1.0f;
    float eax2_environment_size = 1.0f;
};
struct SoundProviderCatalog {
    [[nodiscard]] const SoundProvider* get(uint32_t id) const;
    std::unordered_map<uint32_t, SoundProvider> providers;
};
engine::Result<SoundProviderCatalog> load_sound_provider_catalog(const chain::Chain& chain);
}  // namespace quarnel_formats::sound_provider

namespace quarnel_formats::sound_water {
struct WaterSoundCatalog {
    // Sound type in bits 0-1, flow speed in bits 2-3 compared in place (0, 4, 8 or 12).
    [[nodiscard]] std::optional<uint32_t> kit_for_nibble(uint8_t nibble) const;
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> water_kits;
};
engine::Result<WaterSoundCatalog> load_water_sound_catalog(const chain::Chain& chain);
}  // namespace quarnel_formats::sound_water

namespace quarnel_formats::vocal_ui_sounds {
struct VocalUiSound {
    uint32_t id = 0;
    uint32_t error_index = 0;  // below 68
    uint32_t race = 0;
    std::array<uint32_t, 4> sounds{};
};
engine::Result<std::vector<VocalUiSound>> load_vocal_ui_sounds(const chain::Chain& chain);
}  // namespace quarnel_formats::vocal_ui_sounds

namespace quarnel_formats::race_sound {
struct ExplorationSoundCatalog {
    [[nodiscard]] std::optional<uint32_t> kit(uint32_t race) const;
    std::unordered_map<uint32_t, uint32_t> race_kits;
};
engine::Result<ExplorationSoundCatalog> load_exploration_sound_catalog(const chain::Chain& chain);
}  // namespace quarnel_formats::race_sound

namespace quarnel_formats::npc_greeting {
struct NpcGreeting {
    std::array<uint32_t, 3> sound_kits{};
};
struct NpcGreetingCatalog {
    [[nodiscard]] const NpcGreeting* for_display(uint32_t display_id) const;
    std::unordered_map<uint32_t, uint32_t> display_sounds;
    std::unordered_map<uint32_t, NpcGreeting> greetings;
};
engine::Result<NpcGreetingCatalog> load_npc_greeting_catalog(const chain::Chain& chain);
}  // namespace quarnel_formats::npc_greeting
