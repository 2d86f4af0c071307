// The kit player over the fixture installation's kits, rendered by the offline mixer: the
// catalogue load, the refusals of a play, the voice budget's stealing and denial, the jitter, the
// decoded-effect cache, the per-frame channel update, and the map-change eviction and world-exit
// stop as the schedule runs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/audio/offline_backend.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "tests/fixtures/installation/game_sound_shares.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace sound_kit_player_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace kit = quarnel_app::sound::kit;
using kit::KitPlayOptions;
using kit::KitRef;
using kit::SoundCategory;
using quarnel_app::sound::SoundConfig;
using quarnel_app::sound::SoundOutput;
using quarnel_fixtures::NamedBytes;

constexpr std::uint32_t kStinger = inst::kExplorationKit;  // one shot, volume 1, distances 8 and 45
constexpr std::uint32_t kBed = inst::kHollowBedDayKit;     // loops

// The archives are read on the first call and kept in a static; each call then copies the files
// into a chain of its own, so a test may add an archive to its chain without touching another
// test. Passing false leaves out SoundEntries.dbc, which makes the catalogue load fail while the
// tones stay in place.
std::shared_ptr<quarnel_fixtures::MemoryChain> installation_chain(bool with_sound_entries = true) {
    static const std::vector<NamedBytes> tables_and_tones = [] {
        std::vector<NamedBytes> all;
        for (auto& a : inst::archives())
            if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
                for (auto& f : a.files)
                    if (f.name != "(listfile)") all.emplace_back(f.name, f.data);
        return all;
    }();
    std::vector<NamedBytes> files;
    for (const auto& f : tables_and_tones)
        if (with_sound_entries || f.first != "DBFilesClient\\SoundEntries.dbc") files.push_back(f);
    return std::make_shared<quarnel_fixtures::MemoryChain>(std::move(files));
}

// The aliasing constructor points at the chain inside the MemoryChain but shares ownership of the
// whole object, so the assets keep the files alive even when the caller holds no pointer of its
// own, as in Started.
quarnel_assets::WorldAssets assets_over(const std::shared_ptr<quarnel_fixtures::MemoryChain>& data) {
    return quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain()));
}

// The kit module's start-up over the installation.
struct Started {
    engine::App app;
    explicit Started(bool with_sound_entries) {
        // The order matters: the log is cleared first so that a test counts the lines of this
        // start-up alone, and the assets are inserted before the plugin and the update, which load
        // the kits from them.
        engine::log::clear_recent();
        app.world().insert_resource(assets_over(installation_chain(with_sound_entries)));
        kit::plugin(app);
        app.update();
    }
};

TEST(KitLoad, TheCatalogueLoadsOrIsAbsentWithAWarning) {
    {
        Started t(true);
        const auto* kits = t.app.world().res<kit::SoundKits>();
        ASSERT_TRUE(kits);
        // The zone's eleven kits and those of the game sounds' shares.
        size_t shared = 0;
        for (const auto& share : quarnel_fixtures::installation::game_sound_shares()) shared += share.kits.size();
        EXPECT_EQ(quarnel_fixtures::log_lines_with(fmt::format("sound: {} kits loaded", 11 + shared)), 1u);
        // The stinger has a single file, so its one valid variation index is 0. An id without a
        // kit gives zero variations rather than an error.
        EXPECT_EQ(kits->variations(kStinger), 1u);
        EXPECT_EQ(kits->variations(1), 0u);
        EXPECT_EQ(kit::kit_name(*kits, kStinger), "ExplorationStinger");
        EXPECT_TRUE(kit::kit_looping(*kits, kBed));
        EXPECT_FALSE(kit::kit_looping(*kits, kStinger));
        // After start-up the generator stands at a fixed number, not one taken from the clock or
        // the machine, so the tests below see the same draws in each run.
        EXPECT_EQ(kits->random.state, 0x9e3779b9u);
    }
    // With the table left out no SoundKits resource is inserted at all, so its absence is the sign
    // that kits are disabled. Started has cleared the log again, so lines of the first start are
    // not counted here.
    Started t(false);
    EXPECT_FALSE(t.app.world().res<kit::SoundKits>());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: SoundEntries failed to load — kits disabled: "), 1u);
}

// The installation's kits, an offline mixer and the listener at the origin.
struct Player {
    // Members are initialised in the order they are declared, and assets is built from data, so
    // data has to stay above it. The pointer is kept as a member so that a test can add an archive
    // to the chain later.
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = installation_chain();
    quarnel_assets::WorldAssets assets = assets_over(data);
    kit::SoundKits kits;
    SoundOutput output;
    SoundConfig config;
    std::shared_ptr<engine::audio::OfflineOutput> offline;

    // Sets up by hand what the plugin would, without an app or a schedule: between two calls of a
    // test nothing is updated and no time passes unless the test calls pump or renders.
    Player() {
        auto catalog = quarnel_formats::sound_entries::load_sound_kit_catalog(data->chain());
        EXPECT_TRUE(catalog);
        kits.catalog = std::move(*catalog);
        auto out = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(48000);
        // The mixer takes over the output, so a plain pointer is kept to ask it for the offline
        // samples once it has moved.
        auto* raw = out.get();
        auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(out));
        EXPECT_TRUE(mixer);
        output.mixer.emplace(std::move(*mixer));
        offline = raw->output();
    }
    // Gives write access to this Player's own catalogue, which the constructor loads anew, so a
    // changed flag, volume or path ends with the test. The id has to be in the catalogue.
    quarnel_formats::sound_entries::SoundKit& edit(std::uint32_t id) { return kits.catalog.kits.at(id); }
    // A play has three outcomes: an error for an unknown kit or an unreadable file, false for a
    // refusal by the rules, and true once it sounds. Without a position the sound is 2d and no
    // distance applies.
    engine::Result<bool> play(std::uint32_t id, KitPlayOptions options = {}, std::optional<glm::vec3> at = {}) {
        return kit::play_kit_ext(kits, assets, output, config, glm::vec3(0.0f), KitRef::id(id), at,
                                 SoundCategory::Sfx, options);
    }
    // Passes no position lookup and no context, so this update leaves the channels where they are;
    // the test of a followed source calls kit::pump directly with both.
    void pump() { kit::pump(output, config, glm::vec3(0.0f), nullptr, nullptr); }
    // Rendering is also how time passes here: the mixer runs at 48000 frames a second, so
    // peak(48000) lets one second go by, and some tests call it for that and ignore the result.
    float peak(std::size_t frames) {
        float p = 0;
        for (const auto& f : offline->render(frames)) p = std::max({p, std::abs(f.left), std::abs(f.right)});
        return p;
    }
};

// Options for filling the output with copies of one kit: without allow_overlap the third copy of a
// kit would be refused.
KitPlayOptions overlapping(float gain = 1.0f) {
    KitPlayOptions o;
    o.allow_overlap = true;
    o.gain = gain;
    return o;
}

TEST(KitPlay, RefusalsOfAPlay) {
    struct Case {
        const char* what;
        std::uint32_t flags = 0;  // added to the stinger's
        std::size_t playing = 0;  // stinger channels started first (overlapping)
        KitPlayOptions options;
        std::optional<glm::vec3> at;
        bool hold = false;
        bool played;
        std::uint64_t copies_dropped = 0;
    };
    // Variations are counted from 0, so 1 asks for a second file that the stinger does not have.
    KitPlayOptions past_files;
    past_files.variation = 1;
    // Overlap is allowed so that the limit of two copies cannot refuse the play first; what is
    // left to refuse it is the cap of six on bus 9.
    KitPlayOptions footstep;
    footstep.bus = 9;
    footstep.allow_overlap = true;
    // The limits are tried from both sides. The cutoff distance itself is already outside: 44.9
    // plays and 45.0 does not. Two copies play and the third is dropped, unless overlap is
    // allowed. The dropped third copy is the one refusal counted in copies_dropped; the others
    // leave that counter at zero.
    const Case cases[] = {
        {"2d", 0, 0, {}, {}, false, true},
        {"3d inside the cutoff", 0, 0, {}, glm::vec3(44.9f, 0, 0), false, true},
        {"3d exactly at the cutoff", 0, 0, {}, glm::vec3(45.0f, 0, 0), false, false},
        {"loading hold", 0, 0, {}, {}, true, false},
        {"second copy", 0, 1, {}, {}, false, true},
        {"third copy", 0, 2, {}, {}, false, false, 1},
        {"third copy with overlap", 0, 2, overlapping(), {}, false, true},
        {"second single instance", kit::KIT_SINGLE_INSTANCE, 1, {}, {}, false, false},
        {"variation past the files", 0, 0, past_files, {}, false, false},
        {"bus 9 under its cap", 0, 5, footstep, {}, false, true},
        {"bus 9 at its cap", 0, 6, footstep, {}, false, false},
    };
    for (const Case& c : cases) {
        Player p;
        p.edit(kStinger).flags |= c.flags;
        // The earlier channels go on the same bus as the play under test, or they would not count
        // against its cap. On bus 9 five of them leave room for a sixth, and six leave none.
        KitPlayOptions first = overlapping();
        first.bus = c.options.bus;
        for (std::size_t i = 0; i < c.playing; ++i) ASSERT_EQ(p.play(kStinger, first), true) << c.what;
        // Set after the earlier plays, because the hold would refuse those as well.
        p.config.world_hold = c.hold;
        auto played = p.play(kStinger, c.options, c.at);
        // A refusal is a successful result holding false, so the result is checked for an error
        // before its value is read.
        ASSERT_TRUE(played) << c.what << ": " << played.error().to_string();
        EXPECT_EQ(*played, c.played) << c.what;
        EXPECT_EQ(p.output.channels.size(), c.playing + (c.played ? 1 : 0)) << c.what;
        EXPECT_EQ(p.output.copies_dropped, c.copies_dropped) << c.what;
        EXPECT_EQ(p.output.voices_denied, 0u) << c.what;
    }
}

TEST(KitPlay, ErrorsOfAPlayAndAFailureTriedAgain) {
    Player p;
    auto unknown = kit::play_kit_ext(p.kits, p.assets, p.output, p.config, glm::vec3(0.0f), KitRef::name("NoSuchKit"),
                                     {}, SoundCategory::Sfx, {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().to_string(), "unknown sound kit");
    // Names are matched without regard to case: the catalogue spells this one ExplorationStinger.
    auto by_name = kit::play_kit_ext(p.kits, p.assets, p.output, p.config, glm::vec3(0.0f),
                                     KitRef::name("explorationSTINGER"), {}, SoundCategory::Sfx, {});
    EXPECT_EQ(by_name.value_or(false), true);

    // Keeps the bytes of a tone known to decode, to be stored later under the path that is missing
    // for now.
    const auto tone = p.assets.read_file_or_loose(p.edit(kStinger).files[0].path);
    ASSERT_TRUE(tone);
    p.edit(kBed).files[0].path = "Sound\\Missing.wav";
    // The second attempt has to report the same reading error as the first; a remembered failure
    // could answer differently or skip the read.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto missing = p.play(kBed);
        ASSERT_FALSE(missing);
        EXPECT_EQ(missing.error().to_string(), "reading Sound\\Missing.wav") << attempt;
    }
    // Nothing of the failure is kept: once the file is there, the next play reads it.
    p.data->archive("patch.MPQ", {{"Sound\\Missing.wav", *tone}});
    // The assets are built anew over the chain with its added archive, but kits is the same object
    // that failed twice, so a failure kept in its cache would show in the next play.
    p.assets = assets_over(p.data);
    EXPECT_EQ(p.play(kBed).value_or(false), true);
}

TEST(KitPlay, EvictionEmptiesTheCacheAndKeepsTheDecks) {
    Player p;
    ASSERT_EQ(p.play(kStinger), true);
    ASSERT_EQ(p.kits.cache.size(), 1u);
    // Comparing shared pointers compares addresses: a second decode would make another vector.
    // Holding this pointer also keeps the address from being reused in between.
    const auto shared = p.kits.cache.begin()->second.frames;
    ASSERT_EQ(p.play(kStinger), true);
    EXPECT_EQ(p.kits.cache.begin()->second.frames, shared) << "a second play reuses the decoded frames";
    // Eviction drops the decoded frames and nothing else. If it reset the generator, the draws
    // after a map change would repeat those made before.
    const auto random = p.kits.random.state;
    p.kits.evict();
    EXPECT_TRUE(p.kits.cache.empty());
    EXPECT_EQ(p.kits.random.state, random);
}

// Effects of 1000 frames (8000 bytes) each under a budget of 20000 bytes: two fit.
TEST(KitCache, TheLeastRecentlyUsedEffectNotPlayingGoesPastTheBudget) {
    // Each call makes frames that nobody else holds, and that is how the cache tells an idle
    // effect from a playing one: a further owner of the frames counts as a sound still using them.
    auto effect = [] {
        engine::audio::StaticSoundData d;
        d.sample_rate = 11025;
        d.frames = std::make_shared<const std::vector<engine::audio::Frame>>(1000);
        return d;
    };
    // The cache iterates from the most recently used effect to the oldest, so the expected lists
    // below read newest first.
    auto keys = [](const kit::EffectCache& c) {
        std::vector<std::string> k;
        for (const auto& e : c) k.push_back(e.first);
        return k;
    };
    kit::EffectCache cache(20000);
    cache.insert("a", effect());
    cache.insert("b", effect());
    EXPECT_EQ(cache.bytes(), 16000u);
    // A lookup counts as a use. Without this line the third insert would push out a instead of b.
    ASSERT_TRUE(cache.find("a"));  // a is now the most recent
    // The third effect brings the total to 24000 bytes, over the 20000 allowed, so one effect of
    // 8000 goes and 16000 remain.
    cache.insert("c", effect());
    EXPECT_EQ(keys(cache), (std::vector<std::string>{"c", "a"})) << "b was the least recently used";
    EXPECT_EQ(cache.bytes(), 16000u);

    // A playing effect (its frames held by a sound) stays; the next oldest goes instead.
    const auto playing = cache.find("c")->frames;
    cache.insert("d", effect());
    EXPECT_EQ(keys(cache), (std::vector<std::string>{"d", "c"}));
    // When every older effect plays, the cache stands over its budget until they end.
    const auto also_playing = cache.find("d")->frames;
    // Now c and d are both held from outside and e has just come in, so nothing may go: the total
    // stays at 24000 bytes, 4000 over the budget.
    cache.insert("e", effect());
    EXPECT_EQ(keys(cache), (std::vector<std::string>{"e", "d", "c"}));
    EXPECT_EQ(cache.bytes(), 24000u);
    // Replacing a key counts its bytes once.
    cache.insert("e", effect());
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.bytes(), 24000u);
    // Clearing drops held effects too, unlike the budget's eviction. The two pointers taken above
    // still own their frames, so a sound would play on.
    cache.clear();
    EXPECT_TRUE(cache.empty());
    EXPECT_EQ(cache.bytes(), 0u);
}

TEST(KitPlay, TheDeckAdvancesWithEveryPlay) {
    Player p;
    auto& stinger = p.edit(kStinger);
    // The second number is a file's weight, the count of times it is dealt in one round of the
    // deck: three times the stinger's tone and once the bed's, four plays in all.
    stinger.files = {{std::string(inst::kStingerTone), 3}, {std::string(inst::kDayBedTone), 1}};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(p.play(kStinger, overlapping()), true);
    }
    ASSERT_TRUE(p.kits.decks.at(kStinger));
    // Four plays use up the round exactly, whatever the order of the draws, so both counts are 0.
    // Both files must then have been decoded, which the cache size confirms.
    EXPECT_EQ(p.kits.decks.at(kStinger)->remaining, (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(p.kits.cache.size(), 2u);
    // Streams draw from the same deck, which refills for the next round.
    const auto streamed = p.kits.pick_stream(kStinger);
    ASSERT_TRUE(streamed);
    EXPECT_EQ(streamed->second, 1.0f);
    // The refill puts back 3 and 1 and the stream takes one of the four, leaving 3 in total. The
    // sum is checked because which file was drawn depends on the generator.
    EXPECT_EQ(p.kits.decks.at(kStinger)->remaining[0] + p.kits.decks.at(kStinger)->remaining[1], 3u);
    EXPECT_FALSE(p.kits.pick_stream(1));
}

TEST(KitVoices, AFullBudgetStealsOnlyForALouderSound) {
    struct Case {
        const char* what;
        float new_gain;
        bool looping_channels;
        std::uint64_t stream_voices;  // reported by the zone audio, in place of as many channels
        bool played;
        std::uint64_t stolen, denied;
    };
    // A newcomer must be strictly louder than the quietest channel that may be stolen: 0.3 against
    // 0.3 is denied, 0.31 takes the voice. Looping channels are not given up, and neither are the
    // zone's streams, which take up voices of the same budget.
    const Case cases[] = {
        {"as loud as the quietest", 0.3f, false, 0, false, 0, 1},
        {"louder than the quietest", 0.31f, false, 0, true, 1, 0},
        {"every channel loops", 1.0f, true, 0, false, 0, 1},
        {"streams fill the budget", 1.0f, false, 12, false, 0, 1},
        {"streams and channels share it", 0.5f, false, 4, true, 1, 0},
    };
    for (const Case& c : cases) {
        Player p;
        p.output.zone_stream_voices = c.stream_voices;
        // The min keeps the unsigned subtraction from wrapping when the streams alone reach the
        // budget; the row then starts with no channels.
        const std::size_t channels = kit::VOICE_BUDGET - std::min<std::size_t>(c.stream_voices, kit::VOICE_BUDGET);
        for (std::size_t i = 0; i < channels; ++i) {
            // The quiet channel sits at index 2, neither first nor last, so the right victim is
            // found by its gain and not by its position.
            KitPlayOptions o = overlapping(i == 2 ? 0.3f : 0.6f);
            o.force_loop = c.looping_channels;
            ASSERT_EQ(p.play(kStinger, o), true) << c.what;
        }
        auto played = p.play(kStinger, overlapping(c.new_gain));
        ASSERT_TRUE(played) << c.what;
        EXPECT_EQ(*played, c.played) << c.what;
        EXPECT_EQ(p.output.voices_stolen, c.stolen) << c.what;
        EXPECT_EQ(p.output.voices_denied, c.denied) << c.what;
        // Stolen or denied, the count stays the same: a steal replaces one channel, and a denial
        // adds none.
        EXPECT_EQ(p.output.channels.size(), channels) << c.what;
        if (c.stolen && channels > 2) {
            // The last channel took the victim's place; the new one is at the end.
            EXPECT_EQ(p.output.channels[2].current_gain, 0.6f) << c.what;
            EXPECT_EQ(p.output.channels.back().current_gain, c.new_gain) << c.what;
        }
    }
}

TEST(KitVoices, ProtectedKindsAreNeverStolen) {
    Player p;
    // The two kinds alternate over the whole budget at a gain of 0.1. If either could be stolen,
    // the newcomer at 1.0 would find a quieter victim and play.
    for (std::size_t i = 0; i < kit::VOICE_BUDGET; ++i) {
        KitPlayOptions o = overlapping(0.1f);
        o.voice_kind = i % 2 ? kit::VoiceKind::Greeting : kit::VoiceKind::ObjectSound;
        ASSERT_EQ(p.play(kStinger, o), true);
    }
    EXPECT_EQ(p.play(kStinger, overlapping(1.0f)), false);
    EXPECT_EQ(p.output.voices_denied, 1u);
}

TEST(KitPlay, VolumeJitterStaysInItsRange) {
    struct Case {
        float volume;
        float low, high;
    };
    // The jitter reaches 0.15 to either side and the result is held within 0 and 1. From 1.0 that
    // gives 0.85 to 1.0, since 1.15 is cut; from 0.1 it gives 0 to 0.25, since -0.05 is cut.
    for (const Case c : {Case{1.0f, 0.85f, 1.0f}, Case{0.1f, 0.0f, 0.25f}}) {
        Player p;
        p.edit(kStinger).volume = c.volume;
        p.edit(kStinger).flags |= kit::KIT_VOLUME_JITTER;
        // Both start outside the possible range, so the first play replaces them.
        float low = 2, high = -1;
        for (int i = 0; i < 300; ++i) {
            ASSERT_EQ(p.play(kStinger), true);
            low = std::min(low, p.output.channels.back().base_gain);
            high = std::max(high, p.output.channels.back().base_gain);
            // These plays do not allow overlap, so the channel has to go before the next one, or
            // the third play would be refused as a third copy.
            kit::stop_all(p.output);
            p.peak(1024);  // the fade ends and the engine's slot frees
        }
        // Staying inside the range is not enough: both ends have to come up, to a millionth,
        // within the 300 plays.
        EXPECT_NEAR(low, c.low, 1e-6f) << c.volume;
        EXPECT_NEAR(high, c.high, 1e-6f) << c.volume;
    }
}

TEST(KitPlay, DistanceGainAndPitchJitterReachTheSound) {
    Player p;
    p.edit(kStinger).flags |= kit::KIT_PITCH_JITTER;
    ASSERT_EQ(p.play(kStinger, {}, glm::vec3(16.0f, 0, 0)), true);
    // Rolloff from the minimum distance of 8: 8 / (8 + 4 · 8).
    EXPECT_FLOAT_EQ(p.output.channels[0].current_gain, 0.2f);
    // A play with a position carries a track. Rendering a tenth of a second then shows that the
    // sound is still audible with its pitch jittered.
    EXPECT_TRUE(p.output.channels[0].track.has_value());
    EXPECT_GT(p.peak(4800), 0.0f);
}

TEST(KitChannels, QueriesStopsAndTheFrameUpdate) {
    Player p;
    // The entities belong to no world; the queries just compare them with the source stored in a
    // channel.
    const engine::Entity unit{1, 0}, other{2, 0};
    KitPlayOptions voice;
    voice.source = unit;
    voice.voice_kind = kit::VoiceKind::UnitVoice;
    voice.voice_state = 7;
    KitPlayOptions greeting;
    greeting.source = unit;
    greeting.voice_kind = kit::VoiceKind::Greeting;
    ASSERT_EQ(p.play(kBed, voice), true);
    ASSERT_EQ(p.play(kStinger, greeting), true);
    ASSERT_EQ(p.play(kStinger), true);  // no source: matches no query
    EXPECT_EQ(kit::unit_voice_state(p.output, unit), 7u);
    EXPECT_FALSE(kit::unit_voice_state(p.output, other));
    EXPECT_TRUE(kit::source_playing(p.output, unit));
    EXPECT_TRUE(kit::source_kit_playing(p.output, unit, kBed));
    EXPECT_FALSE(kit::object_sound_playing(p.output, unit));
    // Having a source is enough to be marked as following it, even though this play was given no
    // position.
    EXPECT_TRUE(p.output.channels[0].follows_source);

    // The scale is clamped to 0 to 1 when it is stored. The list ends with 0.5, which is the value
    // the update below works with.
    for (const auto& [gain, stored] : {std::pair{2.0f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{0.5f, 0.5f}}) {
        kit::set_source_kit_gain(p.output, unit, kBed, gain);
        EXPECT_EQ(p.output.channels[0].gain_scale, stored) << gain;
    }
    p.pump();
    EXPECT_FLOAT_EQ(p.output.channels[0].current_gain, 0.5f * 0.5f);  // bed volume × gain scale

    // The unit has a voice and a greeting playing; the stop goes by kind as well as by source, so
    // it ends one channel and leaves the greeting.
    EXPECT_EQ(kit::stop_unit_voice(p.output, unit), 1u);
    ASSERT_EQ(p.output.channels.size(), 2u);
    EXPECT_EQ(p.output.channels[0].voice_kind, kit::VoiceKind::Greeting) << "stops keep the order";
    // The one-shots run out and the update drops them.
    p.peak(48000);
    p.pump();
    EXPECT_TRUE(p.output.channels.empty());
}

TEST(KitChannels, TheUpdateFollowsASourceAndStopsAtTheCutoff) {
    Player p;
    KitPlayOptions follow;
    follow.source = engine::Entity{1, 0};
    ASSERT_EQ(p.play(kBed, follow, glm::vec3(8.0f, 0, 0)), true);
    // Stands in for the world's positions: an empty value means that the source no longer has one.
    struct Where {
        std::optional<glm::vec3> at;
    } where{glm::vec3(16.0f, 0, 0)};
    // The lookup is passed as a plain function with an untyped context pointer, so the lambda
    // captures nothing and reads the position through the context. Where has to outlive the pump
    // calls.
    auto lookup = [](const void* context, engine::Entity) { return static_cast<const Where*>(context)->at; };
    kit::pump(p.output, p.config, glm::vec3(0.0f), lookup, &where);
    ASSERT_EQ(p.output.channels.size(), 1u);
    EXPECT_EQ(p.output.channels[0].position, glm::vec3(16.0f, 0, 0));
    EXPECT_FLOAT_EQ(p.output.channels[0].current_gain, 0.5f * 0.2f);
    // A despawned source leaves the sound where it was.
    where.at.reset();
    kit::pump(p.output, p.config, glm::vec3(0.0f), lookup, &where);
    EXPECT_EQ(p.output.channels[0].position, glm::vec3(16.0f, 0, 0));
    where.at = glm::vec3(45.0f, 0, 0);
    // The update applies a distance limit as a play does. A looping sound would not run out by
    // itself, so this is what ends it when its source moves away.
    kit::pump(p.output, p.config, glm::vec3(0.0f), lookup, &where);
    EXPECT_TRUE(p.output.channels.empty());
}

}  // namespace

namespace {

TEST(KitAudition, TextsPickAKitANameOrAFile) {
    struct Case {
        std::string text;
        std::uint32_t repeat;
        std::string line;
        std::size_t channels;
    };
    // A number may have spaces and a plus sign around it, and the line shows the text trimmed. It
    // must be a number throughout: 1010a is looked up as a name and not found. A repeat of 0 plays
    // once. A path is played as a file.
    const std::vector<Case> cases{
        {" +1010 ", 1, "sound debug: kit \"+1010\" played x1", 1},
        {"ExplorationStinger", 0, "sound debug: kit \"ExplorationStinger\" played x1", 1},
        {"1010", 3, "sound debug: kit \"1010\" played x3", 2},  // the third copy is not played, yet counts
        {"1010a", 1, "sound debug: kit \"1010a\" — unknown sound kit", 0},
        {std::string(inst::kStingerTone), 1, fmt::format("sound debug: file \"{}\" played", inst::kStingerTone), 1},
        {"Sound/None.wav", 1, "sound debug: file \"Sound/None.wav\" — reading Sound/None.wav", 0},
    };
    for (const Case& c : cases) {
        Player p;
        engine::log::clear_recent();
        // The audition reports through the log, so the line is the result to check; the log is
        // cleared after the Player is built so that its set-up adds nothing.
        kit::audition(&p.kits, &p.assets, p.output, p.config, glm::vec3(0.0f), c.text, c.repeat);
        EXPECT_EQ(quarnel_fixtures::log_lines_with(c.line), 1u) << c.text;
        EXPECT_EQ(p.output.channels.size(), c.channels) << c.text;
    }
    Player p;
    engine::log::clear_recent();
    // Without a catalogue even a valid id ends in a message, though assets and mixer are there.
    kit::audition(nullptr, &p.assets, p.output, p.config, glm::vec3(0.0f), "1010", 1);
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound debug: kit catalog not loaded"), 1u);
}

}  // namespace

namespace {

using quarnel_app::char_select::ClientState;

// The kit module in an app over the installation, with an offline mixer and the client in the
// world: its map-change and world-exit systems run from the real schedule and state transition.
struct KitWorld {
    engine::App app;
    std::shared_ptr<engine::audio::OfflineOutput> offline;
    engine::World& w() { return app.world(); }

    // The assets, the output, the config and the client state all go in before the plugin and the
    // first update, so the kit systems find them when they first run. The state starts as InWorld,
    // so leaving is a real transition.
    KitWorld() {
        engine::log::clear_recent();
        w().insert_resource(assets_over(installation_chain()));
        auto out = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(48000);
        offline = out->output();
        auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(out));
        EXPECT_TRUE(mixer);
        SoundOutput output;
        output.mixer.emplace(std::move(*mixer));
        w().insert_non_send_resource(std::move(output));
        w().init_resource<SoundConfig>();
        engine::init_state(w(), ClientState::InWorld);
        kit::plugin(app);
        app.update();
    }
    kit::SoundKits& kits() { return *w().res_mut_untracked<kit::SoundKits>(); }
    SoundOutput& output() { return *w().non_send_mut<SoundOutput>(); }
    engine::Result<bool> play(std::uint32_t id) {
        return kit::play_kit_ext(kits(), *w().res<quarnel_assets::WorldAssets>(), output(), *w().res<SoundConfig>(),
                                 glm::vec3(0.0f), KitRef::id(id), {}, SoundCategory::Sfx, overlapping());
    }
    // Only requests the state; the transition and the systems hung on it run in the next
    // app.update().
    void go_to(ClientState state) { w().res_mut<engine::NextState<ClientState>>()->set(state); }
    // The loudest sample of `frames` frames from `skip` frames on.
    float peak(std::size_t skip, std::size_t frames) {
        // The skipped frames are rendered and thrown away, because the mixer can reach a later
        // moment only by playing through to it.
        offline->render(skip);
        float p = 0;
        for (const auto& f : offline->render(frames)) p = std::max({p, std::abs(f.left), std::abs(f.right)});
        return p;
    }
};

TEST(KitSchedule, AMapChangeEmptiesTheDecodedEffectsAndKeepsTheDecks) {
    KitWorld t;
    ASSERT_TRUE(t.kits().catalog.get(kStinger));
    ASSERT_EQ(t.play(kStinger), true);
    ASSERT_EQ(t.play(kBed), true);
    // A play that fails to read its file must leave no entry behind, so the cache holds the two
    // effects that did decode.
    t.kits().catalog.kits.at(inst::kRainKit).files[0].path = "Sound\\Missing.wav";
    ASSERT_FALSE(t.play(inst::kRainKit));
    ASSERT_EQ(t.kits().cache.size(), 2u);
    const auto random = t.kits().random.state;
    const auto decks = t.kits().decks.size();

    // A frame without a map change keeps everything.
    t.app.update();
    EXPECT_EQ(t.kits().cache.size(), 2u);

    // Two messages in one frame are taken together by one update and have the same effect as one.
    t.w().write(quarnel_world::terrain::MapChange{});
    t.w().write(quarnel_world::terrain::MapChange{});
    t.app.update();
    EXPECT_TRUE(t.kits().cache.empty());
    EXPECT_EQ(t.kits().decks.size(), decks);
    EXPECT_EQ(t.kits().random.state, random);
    EXPECT_EQ(t.output().channels.size(), 2u) << "a map change stops no sound";
    // Decoded again on the next play, and kept until the next change.
    ASSERT_EQ(t.play(kStinger), true);
    // The messages were used up in the earlier update. If they were seen again in this frame, the
    // effect just decoded would be lost.
    t.app.update();
    EXPECT_EQ(t.kits().cache.size(), 1u);
}

TEST(KitSchedule, LeavingTheWorldFadesEveryChannelOut) {
    KitWorld t;
    ASSERT_EQ(t.play(kStinger), true);
    ASSERT_EQ(t.play(kStinger), true);
    ASSERT_EQ(t.play(kBed), true);
    t.app.update();
    ASSERT_EQ(t.output().channels.size(), 3u) << "in the world the channels play on";
    EXPECT_GT(t.peak(0, 1024), 0.0f);

    t.go_to(ClientState::Login);
    t.app.update();
    // The channels leave the list in the same update as the transition, while the mixer goes on
    // fading their sounds. That is why the list is empty and the next render is still audible.
    EXPECT_TRUE(t.output().channels.empty());
    EXPECT_EQ(quarnel_fixtures::log_lines_with("sound: 3 kit channel(s) stopped (left world)"), 1u);
    // The 15 ms fade (past the limiter's 2 ms look-ahead) is heard, then nothing.
    EXPECT_GT(t.peak(96, 384), 0.0f);
    // The fade is 720 frames at 48000, over by about frame 816 with the look-ahead of 96. The call
    // before rendered 480 and this one skips 1024, so listening starts at 1504, where the output
    // must be exactly zero.
    EXPECT_EQ(t.peak(1024, 1024), 0.0f);

    // Back in the world and out again without a channel: nothing to report.
    t.go_to(ClientState::InWorld);
    t.app.update();
    t.go_to(ClientState::Login);
    t.app.update();
    // The log was not cleared, so the one line is that of the first exit; a second exit that
    // reported zero channels would make it two.
    EXPECT_EQ(quarnel_fixtures::log_lines_with("kit channel(s) stopped"), 1u);
}

}  // namespace
}  // namespace sound_kit_player_test_file
