// The error speech: the table of the player's race, the four normal lines before the annoyed ones,
// and what a refused line does to the count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/vocal.hpp"
#include "quarnel_app/tests/game/sound/sound_world.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "engine/core/log.hpp"
#include "tests/fixtures/installation/game_sounds_speech.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace game_sound_vocal_test_file {

namespace {

namespace vocal = quarnel_app::sound::vocal;
namespace kit = quarnel_app::sound::kit;
namespace sp = quarnel_fixtures::installation::speech;
using quarnel_app_test::sound_world::SoundWorld;

// Speaks error lines straight through speak_line and checks which kits start and how the repeat
// state moves. A SpeechWorld spawns a player and runs a frame, which builds the line table for
// that player's race; say then plays one slot against that table. The results are read from the
// kits heard and from repeat_count, last_slot and annoyed in the shared VocalSpeech resource.
// Because a playing line blocks the next one, tests that want a line spoken go through
// say_after_silence, and tests of refusal call say.
constexpr std::uint8_t kFullBag = 0, kOutOfRange = 10, kNoMana = 15, kBrokenSlot = 12;

// Race and sex share field 36, with the sex shifted up 16 bits: race 3 and sex 1 would give 3 |
// 0x10000 = 0x10003. The shift binds tighter than the or, so no parentheses are needed.
quarnel_app::net::ObjectStore player_store(std::uint32_t race, std::uint32_t sex) {
    return {quarnel_app::net::ObjectFields::from_pairs({{36, race | sex << 16}})};
}

// The player must exist before the second frame, since that frame builds the table for its race.
// The last call drops whatever was heard so far, so the first say reports only its own kits.
struct SpeechWorld : SoundWorld {
    engine::Entity player;
    SpeechWorld() {
        frame();
        player = world().spawn(player_store(sp::kSpeechRace, 0), quarnel_app::net::SelfPlayer{});
        frame();
        (void)heard();
    }
    vocal::VocalSpeech& speech() { return *world().res_mut<vocal::VocalSpeech>(); }
    kit::SoundKits& kits() { return *world().res_mut<kit::SoundKits>(); }
    // Says the error and returns the kits that started.
    std::vector<std::uint32_t> say(std::uint8_t slot, std::uint32_t sex = 0) {
        // The sex comes from the argument, not from the spawned player, so a test can ask for a
        // female line or an invalid sex without another character.
        vocal::speak_line(slot, speech(), sex, kits(), *world().res<quarnel_assets::WorldAssets>(), output(), config(),
                          glm::vec3(0.0f));
        return heard_kits();
    }
    // The previous line has ended.
    std::vector<std::uint32_t> say_after_silence(std::uint8_t slot, std::uint32_t sex = 0) {
        kit::stop_all(output());
        return say(slot, sex);
    }
};

using Kits = std::vector<std::uint32_t>;

TEST(VocalSpeech, TableOfThePlayersRaceRebuiltOncePerRace) {
    SpeechWorld w;
    const auto& t = w.speech().table;
    // An assertion that stops the test, because the entries below mean nothing if the table was
    // built for another race or not at all.
    ASSERT_EQ(w.speech().table_race, sp::kSpeechRace);
    // The earlier of the two rows for slot 0 wins.
    EXPECT_EQ(t[kFullBag], (vocal::SpeechEntry{true, sp::kFullBagMaleKit, true, sp::kFullBagAnnoyedMaleKit,
                                               sp::kFullBagAnnoyedFiles}));
    // Female lines sit VOCAL_SLOTS places after the male ones, so the index is sex * VOCAL_SLOTS +
    // slot. This one has no annoyed line, hence no kit and zero variations.
    EXPECT_EQ(t[vocal::VOCAL_SLOTS + kFullBag], (vocal::SpeechEntry{true, sp::kFullBagFemaleKit, false, 0, 0}));
    EXPECT_FALSE(t[kBrokenSlot].has_normal) << "0xffffffff is never present";
    EXPECT_FALSE(t[vocal::VOCAL_SLOTS + kOutOfRange].has_normal);

    // The same race again keeps the repeat state.
    (void)w.say(kFullBag);
    // A rebuild in this frame would put the count back to 0 and forget the slot, so the values
    // below show that an unchanged race leaves the table alone.
    w.frame();
    EXPECT_EQ(w.speech().repeat_count, 1u);
    EXPECT_EQ(w.speech().last_slot, kFullBag);

    // Another character, another race: rebuilt, and the repeat state starts over.
    w.world().despawn(w.player);
    w.frame();
    EXPECT_EQ(w.speech().table_race, sp::kSpeechRace) << "no player keeps the last table";
    w.world().spawn(player_store(sp::kOtherSpeechRace, 0), quarnel_app::net::SelfPlayer{});
    w.frame();
    EXPECT_EQ(w.speech().table_race, sp::kOtherSpeechRace);
    EXPECT_EQ(w.speech().table[kFullBag].normal_kit, sp::kOtherRaceFullBagKit);
    // The first race has a male line in this slot, so a false here shows that the rebuild empties
    // old entries instead of writing over some of them.
    EXPECT_FALSE(w.speech().table[kOutOfRange].has_normal);
    EXPECT_EQ(w.speech().repeat_count, 0u);
    EXPECT_EQ(w.speech().last_slot, vocal::NO_VOCAL_SLOT);
}

// The fourth normal line switches to annoyed mode and restarts the count, three annoyed lines
// follow, and repeats 8 and 9 are normal again. The final count of 2 covers just those last two.
TEST(VocalSpeech, FourNormalLinesThenTheAnnoyedOnesThenNormalAgain) {
    SpeechWorld w;
    const Kits normal{sp::kFullBagMaleKit}, annoyed{sp::kFullBagAnnoyedMaleKit};
    // Each repeat after the previous line ended; the normal line tried after an annoyed one is
    // refused while the annoyed one plays.
    const std::vector<Kits> want{normal, normal, normal, normal, annoyed, annoyed, annoyed, normal, normal};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(w.say_after_silence(kFullBag), want[i]) << "repeat " << i + 1;
    EXPECT_FALSE(w.speech().annoyed);
    EXPECT_EQ(w.speech().repeat_count, 2u);
}

// Had the count stayed at 3 across the other error, the first of the four later lines would have
// been the fourth normal one and the second would already be annoyed.
TEST(VocalSpeech, AnotherErrorInBetweenRestartsTheCount) {
    SpeechWorld w;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(w.say_after_silence(kFullBag), Kits{sp::kFullBagMaleKit});
    EXPECT_EQ(w.say_after_silence(kOutOfRange), Kits{sp::kOutOfRangeMaleKit});
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.say_after_silence(kFullBag), Kits{sp::kFullBagMaleKit}) << i;
    EXPECT_TRUE(w.speech().annoyed) << "four in a row since the other error";
}

TEST(VocalSpeech, ALineRefusedWhileAnotherPlaysCountsAsNotSaid) {
    SpeechWorld w;
    EXPECT_EQ(w.say_after_silence(kFullBag), Kits{sp::kFullBagMaleKit});
    // No stop_all comes first here, so the line meets its predecessor still playing. The count
    // stays at 1 instead of reaching 2.
    EXPECT_EQ(w.say(kFullBag), Kits{}) << "the first line still plays";
    EXPECT_EQ(w.speech().repeat_count, 1u);
    EXPECT_FALSE(w.speech().annoyed);

    for (int i = 0; i < 4; ++i) (void)w.say_after_silence(kFullBag);
    ASSERT_TRUE(w.speech().annoyed);
    ASSERT_EQ(w.speech().repeat_count, 1u) << "one annoyed line said";
    // The annoyed line still plays: the next annoyed line is refused, which ends the annoyed mode.
    EXPECT_EQ(w.say(kFullBag), Kits{});
    EXPECT_FALSE(w.speech().annoyed);
    EXPECT_EQ(w.speech().repeat_count, 0u);
}

TEST(VocalSpeech, SwitchedOffOrOutOfRangeSaysNothingAndKeepsTheState) {
    struct Case {
        const char* name;
        bool sound_effects, error_speech;
        std::uint8_t slot;
        std::uint32_t sex;
    };
    for (const Case& c : {Case{"error speech off", true, false, kOutOfRange, 0},
                          Case{"sound effects off", false, true, kOutOfRange, 0},
                          Case{"no such sex", true, true, kOutOfRange, 2}, Case{"no such slot", true, true, 68, 0},
                          Case{"a slot without a line", true, true, kBrokenSlot, 1}}) {
        // A fresh world per case keeps one case's switches and repeat count out of the next.
        SpeechWorld w;
        (void)w.say_after_silence(kFullBag);
        w.config().master_sound_effects = c.sound_effects;
        w.config().enable_error_speech = c.error_speech;
        // Playback is stopped first, so the silence comes from the case's own condition and not
        // from the earlier line still playing.
        EXPECT_EQ(w.say_after_silence(c.slot, c.sex), Kits{}) << c.name;
        // For a slot without a line only the silence is checked, not the repeat state.
        if (c.slot == kBrokenSlot) continue;
        EXPECT_EQ(w.speech().last_slot, kFullBag) << c.name;
        EXPECT_EQ(w.speech().repeat_count, 1u) << c.name;
    }
}

TEST(VocalSpeech, AnAnnoyedKitWithoutFilesResetsAtOnce) {
    SpeechWorld w;
    w.kits().catalog.kits.at(sp::kNoManaAnnoyedMaleKit).files.clear();
    // Variations are counted when the table is built, so forgetting the race makes the next frame
    // build it again from the emptied kit.
    w.speech().table_race.reset();
    w.frame();
    ASSERT_TRUE(w.speech().table[kNoMana].has_annoyed);
    ASSERT_EQ(w.speech().table[kNoMana].annoyed_variations, 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w.say_after_silence(kNoMana), Kits{sp::kNoManaMaleKit});
    ASSERT_TRUE(w.speech().annoyed);
    // With zero variations the fifth call finds annoyed mode already used up and says the normal
    // line in the same call, leaving the count at 1.
    EXPECT_EQ(w.say_after_silence(kNoMana), Kits{sp::kNoManaMaleKit});
    EXPECT_FALSE(w.speech().annoyed);
    EXPECT_EQ(w.speech().repeat_count, 1u);
}

}  // namespace

namespace {

// Without VocalUISounds the character stays mute: one warning, no rows, the table never built.
TEST(VocalSpeech, AMissingTableLeavesTheCharacterMute) {
    engine::log::clear_recent();
    auto data = std::make_shared<quarnel_fixtures::MemoryChain>(std::vector<quarnel_fixtures::NamedBytes>{});
    engine::App app;
    app.world().insert_resource(quarnel_app_test::sound_world::assets_over(data));
    app.add_plugin(quarnel_app::sound::SoundPlugin{&quarnel_app_test::sound_world::offline_mixer});
    app.update();
    app.world().spawn(player_store(sp::kSpeechRace, 0), quarnel_app::net::SelfPlayer{});
    app.update();
    EXPECT_FALSE(app.world().res<vocal::VocalUiSounds>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: vocal UI sounds failed to load: "), 1u);
    // The speech resource exists even without the table, so it can be dereferenced; the empty race
    // is what marks it as unbuilt.
    EXPECT_FALSE(app.world().res<vocal::VocalSpeech>()->table_race);

    // The counterpart with the table present: the load reports its row count.
    SpeechWorld w;
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 6 vocal UI error-speech rows"), 1u);
}

}  // namespace
}  // namespace game_sound_vocal_test_file
