// The kit player's pure parts: the category volumes, the bus caps, the variation deck over the
// kit player's generator, and the jitter steps.
#include "quarnel_app/game/sound/kit.hpp"

#include <map>

#include <gtest/gtest.h>

#include "quarnel_app/game/sound.hpp"

namespace game_sound_kit_test_file {

namespace {

namespace kit = quarnel_app::sound::kit;
using kit::SoundCategory;
using quarnel_app::sound::SoundConfig;

// The effects switch is the master: the last row turns it off and silences music and ambience too,
// though their own switches are on. Those two switches silence just their own category.
TEST(KitCategory, VolumeFollowsTheSettingsAndTheirSwitches) {
    struct Case {
        bool effects, music, ambience;
        float sfx, music_gain, ambience_gain;
    };
    // Only the effects volume is set below, so 0.4 and 0.6 rest on what a fresh SoundConfig holds;
    // a change of those defaults has to be made here as well.
    const Case cases[] = {
        {true, true, true, 0.9f, 0.4f, 0.6f},
        {true, false, true, 0.9f, 0.0f, 0.6f},
        {true, true, false, 0.9f, 0.4f, 0.0f},
        {false, true, true, 0.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SoundConfig config;
        config.sound_volume = 0.9f;
        config.master_sound_effects = c.effects;
        config.enable_music = c.music;
        config.enable_ambience = c.ambience;
        EXPECT_EQ(kit::category_volume(config, SoundCategory::Sfx), c.sfx);
        EXPECT_EQ(kit::category_volume(config, SoundCategory::Music), c.music_gain);
        EXPECT_EQ(kit::category_volume(config, SoundCategory::Ambience), c.ambience_gain);
    }
    EXPECT_STREQ(kit::category_name(SoundCategory::Ambience), "ambience");
}

// nullopt means that the group has no cap, which callers must keep apart from a number of voices.
TEST(KitBus, CapsOfTheGroups) {
    EXPECT_EQ(kit::bus_cap(0), std::nullopt);
    EXPECT_EQ(kit::bus_cap(1), 1u);
    EXPECT_EQ(kit::bus_cap(9), 6u);
    EXPECT_EQ(kit::bus_cap(10), 4u);
    EXPECT_EQ(kit::bus_cap(13), std::nullopt);
}

// The weights add up to 6, so six draws use up one round exactly: file 0 once, file 1 three times,
// file 3 twice. File 2 has weight 0 and must be absent from the map, which gains a key only when a
// file is drawn.
TEST(KitVariation, EachFileAsOftenAsItsFrequencyPerRound) {
    kit::KitRandom random;
    // The deck lives outside the round loop, so rounds two and three also check that an exhausted
    // deck is dealt afresh.
    std::optional<kit::PickState> deck;
    const std::vector<std::uint32_t> weights{1, 3, 0, 2};
    for (int round = 0; round < 3; ++round) {
        std::map<std::size_t, int> drawn;
        for (int i = 0; i < 6; ++i) ++drawn[kit::pick_variation(deck, weights, random)];
        EXPECT_EQ(drawn, (std::map<std::size_t, int>{{0, 1}, {1, 3}, {3, 2}})) << round;
    }
}

// A single file or all-zero weights leave nothing to choose, so file 0 comes back without touching
// the generator. With {0, 1} the deck holds file 1 alone, yet one random value is still used.
TEST(KitVariation, OneFileOrNoWeightGivesTheFirstFile) {
    struct Case {
        std::vector<std::uint32_t> weights;
        std::uint32_t draws;  // how many random values it took
    };
    const Case cases[] = {{{5}, 0}, {{0, 0, 0}, 0}, {{0, 1}, 1}};
    for (const auto& c : cases) {
        kit::KitRandom random;
        std::optional<kit::PickState> deck;
        const std::size_t file = kit::pick_variation(deck, c.weights, random);
        EXPECT_EQ(file, c.weights.size() == 2 ? 1u : 0u);
        // Draws are counted by comparing states: a second generator with the same starting state
        // is advanced by the wanted number of draws and must end up equal.
        kit::KitRandom fresh;
        for (std::uint32_t i = 0; i < c.draws; ++i) fresh.next();
        EXPECT_EQ(random.state, fresh.state);
    }
}

// The lowest, middle and highest draws map to the two ends and the centre. The rates lie 15
// percent around 22050: 0.85 × 22050 = 18742.5 and 1.15 × 22050 = 25357.5, both with the fraction
// dropped.
TEST(KitJitter, StepsSpanTheirRanges) {
    struct Case {
        std::uint32_t draw;
        int volume;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {0, -15, 18742},
        {0x80000000u, 0, 22050},
        {0xffffffffu, 15, 25357},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(kit::volume_jitter_step(c.draw), c.volume) << c.draw;
        EXPECT_EQ(kit::jitter_rate_hz(c.draw), c.rate) << c.draw;
    }
}

}  // namespace
}  // namespace game_sound_kit_test_file
