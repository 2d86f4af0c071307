/*
 * Holds the arithmetic behind a kit sound: the volume of its category, the cap of its bus, the
 * file drawn and the jitter steps. Generator and decks belong to the caller, so the order of draws
 * decides the results.
 */
#include "quarnel_app/sound/kit.hpp"

#include <numeric>

#include "quarnel_app/sound.hpp"

namespace quarnel_app::sound::kit {

const char* category_name(SoundCategory category) {
    switch (category) {
        case SoundCategory::Sfx: return "sfx";
        case SoundCategory::Music: return "music";
        case SoundCategory::Ambience: return "ambience";
    }
    return "sfx";
}

float category_volume(const SoundConfig& config, SoundCategory category) {
    if (!config.master_sound_effects) return 0.0f;
    switch (category) {
        case SoundCategory::Sfx: return config.sound_volume;
        case SoundCategory::Music: return config.enable_music ? config.music_volume : 0.0f;
        case SoundCategory::Ambience: return config.enable_ambience ? config.ambience_volume : 0.0f;
    }
    return 0.0f;
}

std::optional<std::uint32_t> bus_cap(Bus bus) {
    if (bus == 0 || bus >= BUS_CAPS.size()) return std::nullopt;
    return BUS_CAPS[bus];
}

// A state of 0 would yield 0 for ever, so a seed must not be 0; no other state leads there.
std::uint32_t KitRandom::next() {
    std::uint32_t x = state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    state = x;
    return x;
}

std::size_t pick_variation(std::optional<PickState>& deck, const std::vector<std::uint32_t>& weights, KitRandom& random) {
    // A kit with one file uses up no random number and makes no deck.
    if (weights.size() == 1) return 0;
    if (!deck) deck = PickState{weights};
    // Summed in 64 bits: frequencies come from the table and may be large.
    auto sum = [](const std::vector<std::uint32_t>& w) { return std::accumulate(w.begin(), w.end(), std::uint64_t{0}); };
    std::uint64_t total = sum(deck->remaining);
    if (total == 0) {
        deck->remaining = weights;
        total = sum(deck->remaining);
        if (total == 0) return 0;
    }
    // With {2, 1} left the total is 3; r = 2 passes over file 0, since 2 > 2 fails, and takes file
    // 1, leaving {2, 0}.
    const std::uint64_t r = random.next() % total;
    std::uint64_t running = 0;
    for (std::size_t i = 0; i < deck->remaining.size(); ++i) {
        running += deck->remaining[i];
        if (running > r) {
            --deck->remaining[i];
            return i;
        }
    }
    return 0;
}

int volume_jitter_step(std::uint32_t draw) {
    // Multiply and shift scale the draw to 0..30: 0x80000000 gives 15, so step 0.
    return static_cast<int>((static_cast<std::uint64_t>(draw) * 31u) >> 32) - 15;
}

std::uint32_t jitter_rate_hz(std::uint32_t draw) {
    const std::uint32_t k = static_cast<std::uint32_t>((static_cast<std::uint64_t>(draw) * 31u) >> 32);
    // The middle step, k = 15, gives 2205000 / 100 = 22050 Hz.
    return (22050u * k + 1874250u) / 100u;
}

}  // namespace quarnel_app::sound::kit
