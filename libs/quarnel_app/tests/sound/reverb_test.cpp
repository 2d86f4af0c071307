// The zone reverb: the preset table's mapping to the send's controls, the choice of preset by
// place, switches and water, what is sent when the choice changes, and the systems over the
// fixture's presets, areas and hut with a mixer and without.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "engine/audio/offline_backend.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/interior.hpp"
#include "quarnel_app/game/sound/reverb.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/sound/zone/plugin.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/dbc_writer.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace sound_reverb_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace reverb = quarnel_app::sound::reverb;
using quarnel_app::sound::SoundConfig;
using quarnel_app::sound::interior::CurrentInterior;
using quarnel_app::sound::interior::InteriorSounds;
using quarnel_formats::light::Submersion;
using quarnel_formats::sound_provider::SoundProvider;
using quarnel_fixtures::log_lines_with;
using quarnel_world::liquid::Underwater;

// The installation's tables (read once), optionally with some replaced or taken out.
std::shared_ptr<quarnel_fixtures::MemoryChain> tables(const std::vector<quarnel_fixtures::NamedBytes>& replaced = {}) {
    // Read on the first call and kept for the later ones. The reverb tests play no tones from the
    // archives, so the tables are enough.
    static const std::vector<quarnel_fixtures::NamedBytes> all = [] {
        std::vector<quarnel_fixtures::NamedBytes> files;
        for (auto& a : inst::archives())
            if (a.name == "dbc.MPQ")
                for (auto& f : a.files)
                    if (f.name != "(listfile)") files.emplace_back(f.name, f.data);
        return files;
    }();
    std::vector<quarnel_fixtures::NamedBytes> files;
    // A replaced table is left out here and added below, so that the chain holds a name once. The
    // names are compared exactly, so a replacement must be spelled as in the archive.
    for (const auto& f : all) {
        bool skip = false;
        for (const auto& r : replaced) skip = skip || r.first == f.first;
        if (!skip) files.push_back(f);
    }
    // Empty bytes mean that the table is taken out: the original has been skipped and nothing is
    // put in its place.
    for (const auto& r : replaced)
        if (!r.second.empty()) files.push_back(r);
    return std::make_shared<quarnel_fixtures::MemoryChain>(std::move(files));
}
// One chain shared by the tests that just read from it. A test that needs other tables builds its
// own with tables().
quarnel_fixtures::MemoryChain& installation() {
    static const auto chain = tables();
    return *chain;
}
quarnel_formats::sound_provider::SoundProviderCatalog fixture_presets() {
    return *quarnel_formats::sound_provider::load_sound_provider_catalog(installation().chain());
}
quarnel_formats::area_sound::AreaSoundCatalog fixture_areas() {
    return *quarnel_formats::area_sound::load_area_sound_catalog(installation().chain());
}

// The table's millibel fields are unsigned, so a negative value is stored as its 32-bit pattern:
// -1000 becomes 4294966296, and the mapping has to read it back as signed.
SoundProvider preset(float decay, int32_t room, int32_t room_hf, float ratio, int32_t reverb_mb) {
    SoundProvider p;
    p.eax_decay_time = decay;
    p.eax2_room = uint32_t(room);
    p.eax2_room_hf = uint32_t(room_hf);
    p.eax2_decay_hf_ratio = ratio;
    p.eax2_reverb = uint32_t(reverb_mb);
    return p;
}

TEST(ReverbPresets, MapToTheSendControls) {
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Added in 32 bits these would wrap into plausible levels: twice the lowest gives 0 and twice
    // the highest gives -2. The expected -60 dB and 6 dB show that the sum is made in a wider type
    // or clamped first.
    constexpr int32_t lowest = std::numeric_limits<int32_t>::min(), highest = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* what;
        SoundProvider p;
        double feedback, damping;
        float send_db;
    };
    // Feedback is 10 to the power of -0.108 / decay, so 1.5 s gives the exponent -0.072; it is
    // capped at 0.98, and a decay of zero, below zero or not a number gives 0. The send is room
    // plus reverb in hundredths of a decibel, held within -60 and 6: -1000 and -1500 give -25 dB.
    const std::vector<Case> cases{
        {"no decay", preset(0.0f, -1000, 0, 1.0f, -1500), 0.0, 0.35, -25.0f},
        {"a decay of 1.5 s", preset(1.5f, 0, 0, 1.0f, 0), std::pow(10.0, -0.072), 0.35, 0.0f},
        {"a very long decay", preset(1000.0f, 0, 0, 1.0f, 0), 0.98, 0.35, 0.0f},
        {"an endless decay", preset(inf, 0, 0, 1.0f, 0), 0.98, 0.35, 0.0f},
        {"a decay that is not a number", preset(nan, 0, 0, 1.0f, 0), 0.0, 0.35, 0.0f},
        {"a negative decay", preset(-2.0f, 0, 0, 1.0f, 0), 0.0, 0.35, 0.0f},
        {"the room's high end cut", preset(1.0f, 0, -600, 0.83f, 0), std::pow(10.0, -0.108), 0.3 * 0.06 + 0.7 * (1 - 0.5 * double(0.83f)), 0.0f},
        {"a high ratio gives no ratio term", preset(1.0f, 0, -1000, 2.5f, 0), std::pow(10.0, -0.108), 0.03, 0.0f},
        {"a ratio that is not a number", preset(1.0f, 0, -1000, nan, 0), std::pow(10.0, -0.108), 0.03, 0.0f},
        {"damping capped at 1", preset(1.0f, 0, -40000, 0.0f, 0), std::pow(10.0, -0.108), 1.0, 0.0f},
        {"damping floored at 0", preset(1.0f, 0, 5000, 2.0f, 0), std::pow(10.0, -0.108), 0.0, 0.0f},
        {"a quiet send", preset(1.0f, -5000, 0, 1.0f, -1500), std::pow(10.0, -0.108), 0.35, -60.0f},
        {"a loud send", preset(1.0f, 400, 0, 1.0f, 300), std::pow(10.0, -0.108), 0.35, 6.0f},
        {"a fractional send", preset(1.0f, -1000, 0, 1.0f, -550), std::pow(10.0, -0.108), 0.35, -15.5f},
        {"extreme millibels do not wrap", preset(1.0f, lowest, 0, 1.0f, lowest), std::pow(10.0, -0.108), 0.35, -60.0f},
        {"extreme millibels do not wrap up", preset(1.0f, highest, 0, 1.0f, highest), std::pow(10.0, -0.108), 0.35, 6.0f},
    };
    // Damping adds 0.3 of the high-end cut, in units of 10000 millibels, to 0.7 of (1 - ratio /
    // 2), and is held within 0 and 1. A cut of 0 with a ratio of 1 gives 0.35. At a ratio of 2.5
    // the second part is 0, so a cut of 1000 leaves 0.3 × 0.1 = 0.03.
    for (const Case& c : cases) {
        const auto r = reverb::reverb_controls(c.p);
        EXPECT_NEAR(r.feedback, c.feedback, 1e-9) << c.what;
        EXPECT_NEAR(r.damping, c.damping, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(r.send_db, c.send_db) << c.what;
    }
}

TEST(ReverbPresets, LoadFromTheInstallationOrWarn) {
    struct Case {
        const char* what;
        std::shared_ptr<quarnel_fixtures::MemoryChain> chain;  // none: no game data
        bool loaded;
        const char* logged;  // nullptr: nothing at all
    };
    quarnel_fixtures::DbcWriter lying(24);
    lying.row({1u, "x"});
    // The header claims 70000 records where one row follows, so the parser must refuse the table
    // on its header instead of reading past the end.
    lying.header.record_count = 70000;
    // A missing table and a damaged one each give a warning that names the step that failed.
    // Having no game data at all is no failure of the table, so that row expects silence.
    const std::vector<Case> cases{
        {"the installation", tables(), true, "sound: 3 reverb presets"},
        {"no table", tables({{"DBFilesClient\\SoundProviderPreferences.dbc", {}}}), false,
         "sound: reverb presets failed to load: reading SoundProviderPreferences.dbc"},
        {"a table that lies", tables({{"DBFilesClient\\SoundProviderPreferences.dbc", lying.bytes()}}), false,
         "sound: reverb presets failed to load: parsing SoundProviderPreferences header"},
        {"no game data", nullptr, false, nullptr},
    };
    for (const Case& c : cases) {
        engine::log::clear_recent();
        engine::App app;
        // In the row without game data the assets resource is not inserted at all, and the plugin
        // has to start without it.
        if (c.chain)
            app.world().insert_resource(quarnel_assets::WorldAssets(
                std::shared_ptr<const quarnel_formats::chain::Chain>(c.chain, &c.chain->chain())));
        reverb::plugin(app);
        app.update();
        const auto* providers = app.world().res<reverb::SoundProviders>();
        EXPECT_EQ(providers != nullptr, c.loaded) << c.what;
        // The common prefix is counted first, so a second line beside the expected one fails the
        // row too.
        EXPECT_EQ(log_lines_with("sound: "), c.logged ? 1u : 0u) << c.what;
        if (c.logged) {
            EXPECT_EQ(log_lines_with(c.logged), 1u) << c.what;
        }
        // The resource exists only after a successful load; one known entry shows that it holds
        // the table's contents.
        if (providers) {
            const auto* hut = providers->catalog.get(inst::kHutPreset);
            ASSERT_TRUE(hut) << c.what;
            EXPECT_EQ(hut->description, "Hut interior");
        }
    }
}

TEST(ReverbChoice, ByPlaceSwitchesAndWater) {
    const auto areas = fixture_areas();
    SoundConfig on;
    on.reverb = true;
    SoundConfig reverb_off = on;
    reverb_off.reverb = false;
    SoundConfig effects_off = on;
    effects_off.master_sound_effects = false;
    // An empty CurrentInterior means outdoors, while the cellar is a room whose fields are all 0,
    // that is, a room that names nothing itself. The first field is the room's normal preset.
    const CurrentInterior outside{}, hut{InteriorSounds{inst::kHutPreset, 0, 0, 0, 0}}, cellar{InteriorSounds{}};
    // The second field is the preset for under water. The hut has 0 there and the flooded room has
    // 9, so the two part ways once the listener is submerged.
    const CurrentInterior flooded{InteriorSounds{inst::kHutPreset, 9, 0, 0, 0}};
    struct Case {
        const char* what;
        SoundConfig config;
        Submersion water;
        const CurrentInterior* interior;
        std::optional<uint32_t> area;
        uint32_t preset;
    };
    // The switches come first: with either one off the answer is 0, even in the hut. Then the
    // water picks the normal or the underwater column, where magma and slime count as dry. In that
    // column the room's own preset wins over the area's, and a sub-zone falls back on its parent.
    // With no known area the answer is 0.
    const std::vector<Case> cases{
        {"the zone outdoors", on, Submersion::Dry, &outside, 1u, inst::kOutdoorPreset},
        {"a sub-zone takes its parent's", on, Submersion::Dry, &outside, 2u, inst::kOutdoorPreset},
        {"no interior resource", on, Submersion::Dry, nullptr, 3u, inst::kOutdoorPreset},
        {"the hut's own", on, Submersion::Dry, &hut, 1u, inst::kHutPreset},
        {"a room without one takes the area's", on, Submersion::Dry, &cellar, 1u, inst::kOutdoorPreset},
        {"under water", on, Submersion::Water, &outside, 1u, inst::kUnderwaterPreset},
        {"under the sea", on, Submersion::Ocean, &outside, 1u, inst::kUnderwaterPreset},
        {"in magma the normal column", on, Submersion::Magma, &outside, 1u, inst::kOutdoorPreset},
        {"in slime the normal column", on, Submersion::Slime, &outside, 1u, inst::kOutdoorPreset},
        {"the hut under water: no underwater preset of its own", on, Submersion::Water, &hut, 1u, inst::kUnderwaterPreset},
        {"a flooded room's own underwater preset", on, Submersion::Water, &flooded, 1u, 9u},
        {"no area known", on, Submersion::Dry, &outside, std::nullopt, 0u},
        {"an area the catalog lacks", on, Submersion::Dry, &outside, 77u, 0u},
        {"the reverb switch off", reverb_off, Submersion::Dry, &hut, 1u, 0u},
        {"the sound effects off", effects_off, Submersion::Dry, &hut, 1u, 0u},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reverb::choose_preset(c.config, Underwater{c.water}, c.interior, c.area, areas), c.preset) << c.what;
}

// What the choice sends, in order.
struct Recorder final : reverb::ReverbSend {
    // The values are kept as rounded text, so a step can compare the calls, their order and their
    // numbers in one go without tolerances.
    std::vector<std::string> calls;
    void set_feedback(double v) override { calls.push_back(fmt::format("feedback {:.3f}", v)); }
    void set_damping(double v) override { calls.push_back(fmt::format("damping {:.3f}", v)); }
    void set_send_level(float db) override { calls.push_back(fmt::format("level {:.1f}", db)); }
};

TEST(ReverbChoice, SendsOnlyChangesAndWarnsOncePerUnknownPreset) {
    const auto presets = fixture_presets();
    struct Step {
        uint32_t preset;  // applied; kLeave: leave the world
        std::vector<std::string> calls;
        std::vector<std::string> logged;  // every reverb line
    };
    // A marker for the steps and not a preset: it makes the loop call forget_preset instead of
    // apply_preset.
    constexpr uint32_t kLeave = 1000;
    // One AppliedPreset runs through all the steps, so each row depends on those before it.
    // Switching off sends just the level and leaves feedback and damping as they are. Preset 99
    // warns when it is newly chosen and not while it stays; its second warning comes because the
    // underwater preset was applied in between.
    const std::vector<Step> steps{
        {inst::kOutdoorPreset, {"feedback 0.847", "damping 0.428", "level -25.0"}, {"reverb: Green Hollow outdoors (decay 1.50s)"}},
        {inst::kOutdoorPreset, {}, {}},
        {inst::kHutPreset, {"feedback 0.537", "damping 0.356", "level -7.0"}, {"reverb: Hut interior (decay 0.40s)"}},
        {0, {"level -60.0"}, {"reverb: off"}},
        {0, {}, {}},
        {99, {"level -60.0"}, {"reverb: unknown preset 99"}},
        {99, {}, {}},
        {inst::kUnderwaterPreset, {"feedback 0.969", "damping 0.785", "level -8.0"}, {"reverb: Green Hollow underwater (decay 8.00s)"}},
        {99, {"level -60.0"}, {"reverb: unknown preset 99", "reverb: off"}},
        {kLeave, {"level -60.0"}, {"reverb: off (left world)"}},
        {kLeave, {}, {}},
        {0, {"level -60.0"}, {}},
    };
    // The id has three kinds of value: none before a first choice or after leaving the world, 0
    // for off, and a preset. As none differs from 0, the last step still sends the closing level,
    // but logs nothing because no reverb was open.
    reverb::AppliedPreset applied;
    Recorder send;
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        engine::log::clear_recent();
        send.calls.clear();
        if (s.preset == kLeave) {
            reverb::forget_preset(applied, &send);
            EXPECT_EQ(applied.id, std::nullopt) << i;
        } else {
            reverb::apply_preset(applied, s.preset, presets, send);
            // An unknown id is recorded as applied like any other, and that is what keeps the next
            // frame from warning again.
            EXPECT_EQ(applied.id, s.preset) << i;
        }
        EXPECT_EQ(send.calls, s.calls) << i;
        // The total is checked against the list, so an extra line fails the step. The lines
        // themselves then need just one match, as a short text such as \"reverb: off\" also
        // matches longer ones.
        EXPECT_EQ(log_lines_with("reverb: "), s.logged.size()) << i;
        for (const auto& line : s.logged) EXPECT_GE(log_lines_with(line), 1u) << i << ": " << line;
    }
}

// The mixer's reverb send takes the controls: silent until a preset opens it, silent again when
// it is switched off, and a longer decay rings longer.
TEST(ReverbChoice, ReachesTheMixersReverbSend) {
    const auto presets = fixture_presets();
    constexpr uint32_t kRate = 48000;
    // The energy of a wet burst's tail, from 0.25 s to 0.5 s, after these presets were applied in turn.
    const auto late_tail = [&](const std::vector<uint32_t>& applied_in_turn) {
        auto backend = std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(kRate);
        // Taken before the backend moves into the mixer, as it is the way to the rendered samples
        // afterwards.
        const auto out = backend->output();
        auto mixer = quarnel_app::sound::mixer::Mixer::create(std::move(backend));
        EXPECT_TRUE(mixer) << mixer.error().to_string();
        // An energy of 0 lets the lambda end without a mixer; the failed expectation above has
        // already been recorded.
        if (!mixer) return 0.0;
        reverb::AppliedPreset applied;
        reverb::MixerReverbSend send(*mixer);
        // The same AppliedPreset is used for the whole list, so {hut, 0} really goes from an open
        // send to a closed one.
        for (uint32_t id : applied_in_turn) reverb::apply_preset(applied, id, presets, send);
        engine::audio::StaticSoundData burst;
        burst.sample_rate = kRate;
        // The burst lasts 480 frames, 10 ms at this rate. By a quarter of a second the direct
        // sound is long over, and what is left comes from the reverb alone.
        burst.frames = std::make_shared<const std::vector<engine::audio::Frame>>(480, engine::audio::Frame{0.5f, 0.5f});
        EXPECT_TRUE(mixer->play_3d(burst, {0, 0, -5}, true));
        const auto frames = out->render(kRate / 2);
        double energy = 0;
        // Of the 24000 frames rendered, the first 12000 are passed over. The squares of both
        // channels are summed, so the sign of a sample does not matter.
        for (size_t i = kRate / 4; i < frames.size(); ++i)
            energy += double(frames[i].left) * frames[i].left + double(frames[i].right) * frames[i].right;
        return energy;
    };
    // Exact zeros: with no preset applied, or with the hut's switched off again, the send lets
    // nothing at all through.
    EXPECT_EQ(late_tail({}), 0.0);
    EXPECT_EQ(late_tail({inst::kHutPreset, 0}), 0.0);
    const double room = late_tail({inst::kHutPreset});
    EXPECT_GT(room, 0.0);
    // The underwater preset decays over 8 s and the hut's over 0.4 s, so its tail holds far more
    // energy this late, although its send is 1 dB lower.
    EXPECT_GT(late_tail({inst::kUnderwaterPreset}), 10 * room);
}

// The soundscape's place systems in a live world over the fixture: the zone's tables, the reverb
// presets, the hut's WMO areas, the camera's room, the area and the water; a mixer over an
// offline output when asked.
struct Soundscape {
    engine::App app;
    engine::World& w() { return app.world(); }
    // Everything the systems read is in place before the plugins and the first update, so when the
    // constructor returns the tables are loaded and, with a mixer, the area's preset is applied.
    explicit Soundscape(bool with_mixer) {
        const auto chain = tables();
        w().insert_resource(quarnel_assets::WorldAssets(
            std::shared_ptr<const quarnel_formats::chain::Chain>(chain, &chain->chain())));
        // The output resource is inserted even without a mixer; the systems then find an output
        // with nothing in it, not a missing resource.
        quarnel_app::sound::SoundOutput output;
        if (with_mixer) {
            auto mixer = quarnel_app::sound::mixer::Mixer::create(
                std::make_unique<quarnel_app::sound::mixer::OfflineMixerOutput>(48000));
            EXPECT_TRUE(mixer) << mixer.error().to_string();
            if (mixer) output.mixer.emplace(std::move(*mixer));
        }
        w().insert_non_send_resource(std::move(output));
        SoundConfig config;
        config.reverb = true;
        w().insert_resource(config);
        engine::init_state(w(), quarnel_app::char_select::ClientState::InWorld);
        quarnel_app::player::Player player;
        // The place is followed only for an active player; a test sets this flag back to see the
        // systems stand still.
        player.inactive = false;
        w().insert_resource(player);
        auto wmo = quarnel_formats::wmo_area::load_wmo_area_catalog(chain->chain());
        EXPECT_TRUE(wmo);
        w().insert_resource(quarnel_world::wmo_portal::interior::WmoAreas{std::move(*wmo)});
        // No keys yet, so the listener starts outdoors, in area 1, on dry land.
        w().insert_resource(quarnel_world::wmo_portal::interior::CurrentWmoInterior{});
        w().insert_resource(quarnel_world::terrain::CurrentArea{1u});
        w().insert_resource(Underwater{});
        quarnel_app::sound::zone::plugin(app);
        reverb::plugin(app);
        quarnel_app::sound::interior::plugin(app);
        app.update();
    }
    // Clears the log before the update, so that the lines counted afterwards belong to this one
    // frame. The result is none when no preset has been applied, and 0 when the reverb is off.
    std::optional<uint32_t> frame() {
        engine::log::clear_recent();
        app.update();
        return w().res<reverb::AppliedPreset>()->id;
    }
    // Plays the part of the camera tracking: a group number puts the listener in that room of the
    // hut, and no value puts them outdoors. The interior system takes it up in the next update.
    void room(std::optional<uint32_t> group) {
        w().res_mut<quarnel_world::wmo_portal::interior::CurrentWmoInterior>()->keys =
            group ? std::optional(quarnel_world::wmo_portal::interior::WmoInteriorKeys{inst::kWmoId, 0, *group})
                  : std::nullopt;
    }
    // As with enter, the state is only requested here and changes in the next update.
    void leave() { w().res_mut<engine::NextState<quarnel_app::char_select::ClientState>>()->set(quarnel_app::char_select::ClientState::Login); }
    void enter() { w().res_mut<engine::NextState<quarnel_app::char_select::ClientState>>()->set(quarnel_app::char_select::ClientState::InWorld); }
};

TEST(ZoneReverb, FollowsTheListenerIntoTheHutAndOutOfTheWorld) {
    Soundscape t(true);
    // The first update, inside the constructor, has already chosen the preset of area 1.
    EXPECT_EQ(t.w().res<reverb::AppliedPreset>()->id, inst::kOutdoorPreset);
    // Into the hut: the interior and the reverb change within two frames (the systems are not ordered).
    t.room(100);
    t.frame();
    EXPECT_EQ(t.frame(), inst::kHutPreset);
    EXPECT_EQ(t.w().res<CurrentInterior>()->sounds, (InteriorSounds{inst::kHutPreset, 0, inst::kHutAmbience, 0, 0}));
    // The cellar names no preset: the zone's applies again.
    t.room(101);
    t.frame();
    EXPECT_EQ(t.frame(), inst::kOutdoorPreset);
    t.w().res_mut<Underwater>()->value = Submersion::Water;
    // One frame is enough here, because the choice reads the water itself and does not wait for
    // another system's result.
    EXPECT_EQ(t.frame(), inst::kUnderwaterPreset);
    t.w().res_mut<Underwater>()->value = Submersion::Dry;
    t.room(std::nullopt);
    EXPECT_EQ(t.frame(), inst::kOutdoorPreset);
    EXPECT_EQ(t.w().res<CurrentInterior>()->sounds, std::nullopt);

    // Turning the reverb off silences it once; on again re-applies the place's preset.
    t.w().res_mut<SoundConfig>()->reverb = false;
    // Off is 0 and not none: the choice was made and recorded, so the second frame has nothing to
    // send and nothing to log.
    EXPECT_EQ(t.frame(), 0u);
    EXPECT_EQ(log_lines_with("reverb: off"), 1u);
    EXPECT_EQ(t.frame(), 0u);
    EXPECT_EQ(log_lines_with("reverb: "), 0u);
    t.w().res_mut<SoundConfig>()->reverb = true;
    EXPECT_EQ(t.frame(), inst::kOutdoorPreset);

    // Leaving the world forgets the preset and the interior; coming back applies the place afresh.
    t.room(100);
    t.frame();
    t.frame();
    t.leave();
    EXPECT_EQ(t.frame(), std::nullopt);
    EXPECT_EQ(log_lines_with("reverb: off (left world)"), 1u);
    EXPECT_EQ(t.w().res<CurrentInterior>()->sounds, std::nullopt);
    // A further frame outside the world must not apply a preset again, although the room and the
    // area are still set.
    EXPECT_EQ(t.frame(), std::nullopt);
    t.enter();
    // The room set before leaving is still in place, so coming back leads to the hut's preset; two
    // frames are allowed as before, for the interior is worked out anew first.
    t.frame();
    EXPECT_EQ(t.frame(), inst::kHutPreset);
}

TEST(ZoneReverb, WaitsForWhatItNeeds) {
    // Without a mixer nothing is applied, and the choice is tried again every frame.
    Soundscape silent(false);
    // The id has to stay empty: if the preset were recorded without a mixer to receive it, it
    // would pass for applied and not be sent once there was one.
    EXPECT_EQ(silent.frame(), std::nullopt);
    EXPECT_EQ(silent.frame(), std::nullopt);
    EXPECT_EQ(log_lines_with("reverb: "), 0u);
    // Without the area catalog or the presets the reverb is left as it is.
    Soundscape t(true);
    t.w().remove_resource<quarnel_app::sound::zone::AreaSounds>();
    // With the catalogue present an unknown area would choose 0 and switch the reverb off. That
    // the outdoor preset stays shows that no choice is made without the catalogue.
    t.w().res_mut<quarnel_world::terrain::CurrentArea>()->id.reset();
    EXPECT_EQ(t.frame(), inst::kOutdoorPreset);
    // Outside the live world the place is not followed.
    Soundscape idle(true);
    // Set after the constructor's update, so the outdoor preset is already applied. The room that
    // follows would lead to the hut's preset within two frames if the place were still followed.
    idle.w().res_mut<quarnel_app::player::Player>()->inactive = true;
    idle.room(100);
    EXPECT_EQ(idle.frame(), inst::kOutdoorPreset);
    EXPECT_EQ(idle.w().res<CurrentInterior>()->sounds, std::nullopt);
}

}  // namespace
}  // namespace sound_reverb_test_file
