// A walk through the fixture's zone and into its hut with the whole sound plug-in over SDL's disk
// audio driver, recorded by the mix tap: the intro on arrival, the bed alone through the silence,
// the zone's track after it, then the camera walks in through the hut's open side and the hut's
// bed and reverb take over. The recording's levels are the gains the settings and kits give the
// fixture's tones.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/interior.hpp"
#include "quarnel_app/game/sound/output.hpp"
#include "quarnel_app/game/sound/reverb.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_app/tests/sound/disk_mixer.hpp"
#include "quarnel_app/tests/game/sound/wav_reader.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_assets/wmo/model.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/tests/wmo_portal/building.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/plugin.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/installation/sound_tables.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace sound_zone_walk_test_file {

namespace {

namespace inst = quarnel_fixtures::installation;
namespace snd = quarnel_app::sound;
using quarnel_fixtures::log_lines_with;
using quarnel_world::wmo_portal::WmoModel;
using quarnel_world::wmo_portal::interior::CurrentWmoInterior;
using quarnel_world::wmo_portal::interior::WmoInteriorKeys;

constexpr uint32_t kZoneArea = 1;


std::shared_ptr<quarnel_fixtures::MemoryChain> installation_chain() {
    static const std::vector<quarnel_fixtures::NamedBytes> tables_and_tones = [] {
        std::vector<quarnel_fixtures::NamedBytes> all;
        for (auto& a : inst::archives())
            if (a.name == "dbc.MPQ" || a.name == "sound.MPQ")
                for (auto& f : a.files)
                    if (f.name != "(listfile)") all.emplace_back(f.name, f.data);
        return all;
    }();
    return std::make_shared<quarnel_fixtures::MemoryChain>(tables_and_tones);
}

// The fixture's hut as the WMO loader reads it from the installation's archives.
WmoModel load_hut() {
    const auto archives = inst::archives();
    const auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   const auto fold = [](char c) { return c == '/' ? '\\' : char(std::tolower(static_cast<unsigned char>(c))); };
                   return fold(x) == fold(y);
               });
    };
    auto find = [&](std::string_view name) -> std::optional<std::vector<uint8_t>> {
        if (name.starts_with("mpq://")) name.remove_prefix(6);
        for (const auto& a : archives)
            for (const auto& f : a.files)
                if (same(f.name, name)) return f.data;
        return std::nullopt;
    };
    auto root = find(inst::kWmoPath);
    EXPECT_TRUE(root);
    auto m = quarnel_assets::wmo::load_wmo_model(root.value_or(std::vector<uint8_t>{}), inst::kWmoPath, find,
                                                 [](std::string_view) { return engine::Handle<engine::Image>(); });
    EXPECT_TRUE(m) << m.error().to_string();
    return m ? std::move(*m) : WmoModel{};
}

// The sound plug-in in the world with the building's portal tracking: the area given through the
// world query, the interior followed from the camera; the clocks stepped by the walk: virtual time
// as the script says, real time as it passes.
struct Walk {
    std::shared_ptr<quarnel_fixtures::MemoryChain> data = installation_chain();
    engine::App app;
    engine::World& w() { return app.world(); }

    Walk() {
        w().insert_resource(quarnel_assets::WorldAssets(std::shared_ptr<const quarnel_formats::chain::Chain>(data, &data->chain())));
        engine::init_state(w(), quarnel_app::char_select::ClientState::InWorld);
        quarnel_app::player::Player player;
        player.inactive = false;
        w().insert_resource(player);
        app.add_plugin(quarnel_world::wmo_portal::WmoPortalPlugin{});
        auto& models = w().init_resource<engine::Assets<WmoModel>>();
        w().spawn(quarnel_world::wmo_portal::WmoPortalInstance::spawned(placement,
                                                                        models.add(load_hut()), inst::kWmoGroups));
        camera = w().spawn(quarnel_world::view::WorldCamera{}, wmo_portal_test::square_projection(), engine::GlobalTransform{});
        stand_at(-10);
        w().insert_resource(quarnel_world::terrain::CurrentArea{kZoneArea});
        w().insert_resource(quarnel_world::liquid::Underwater{});
        w().insert_resource(quarnel_world::lighting::GameClock{720});
        w().init_resource<engine::TaskPools>();
        w().insert_resource(engine::VirtualTime{});
        w().insert_resource(engine::RealTime{});
        app.add_plugin(snd::SoundPlugin{&quarnel_app_test::disk_mixer});
        w().res_mut<snd::SoundConfig>()->reverb = true;
    }
    engine::Entity camera;
    quarnel_world::wmo_portal::Affine placement;
    // The camera at file x, before the hut's open side (x < 0) or in its first room, looking along +x.
    void stand_at(float x) {
        using quarnel_world::wmo_portal::file_to_local;
        w().get_mut<engine::GlobalTransform>(camera)->m =
            engine::Transform::looking_at(placement.apply(file_to_local({x, 5, 2})), placement.apply(file_to_local({x + 10, 5, 2})), {0, 1, 0}).matrix();
    }
    snd::zone::ZoneAudio& zone() { return *w().res_mut<snd::zone::ZoneAudio>(); }
    // Frames of `virtual_step` seconds each, 5 ms of real time apart, until `done` holds.
    bool until(double virtual_step, const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            w().res_mut<engine::VirtualTime>()->advance_by(engine::duration_from_secs(virtual_step));
            w().res_mut<engine::RealTime>()->update(engine::SteadyClock::now());
            app.update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

float rms(const std::vector<engine::audio::Frame>& frames, std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += double(frames[i].left) * frames[i].left + double(frames[i].right) * frames[i].right;
    return float(std::sqrt(sum / double(2 * n)));
}

TEST(ZoneWalk, MusicBedAndReverbFollowTheWalkIntoTheHut) {
    quarnel_app_test::TempDir dir;
    const auto tap = dir.path() / "walk.wav";
    ::setenv("SDL_DISKAUDIOFILE", (dir.path() / "walk.raw").c_str(), 1);
    engine::env::ScopedEnv env{{"QUARNEL_MIX_TAP", tap.string()}, {"QUARNEL_AUDIO_NO_RT", "1"}};
    engine::log::clear_recent();
    {
        Walk t;
        ASSERT_TRUE(t.w().non_send_mut<snd::SoundOutput>()->mixer) << "no disk device";
        // Arrival: the intro, and the zone's day bed opening beside it.
        ASSERT_TRUE(t.until(0.05, [&] { return t.zone().music.has_value(); }));
        EXPECT_EQ(t.zone().music_sound, inst::kHollowIntroKit);
        EXPECT_EQ(t.w().res<snd::reverb::AppliedPreset>()->id, inst::kOutdoorPreset);
        ASSERT_TRUE(t.until(0.05, [&] { return !t.zone().music && t.zone().next_music_at; }));
        EXPECT_EQ(log_lines_with("ambience: Sound\\Ambience\\ZoneAmbience\\HollowDay.wav"), 1u);
        // The silence passes quickly in virtual time while the bed plays on; then the zone's track.
        ASSERT_TRUE(t.until(0.25, [&] { return t.zone().music.has_value(); }));
        EXPECT_EQ(t.zone().music_sound, inst::kHollowMusicDayKit);
        ASSERT_TRUE(t.until(0.01, [&] { return !t.zone().music; }));
        // Into the hut, a yard a frame: its bed and its reverb; the zone's music id stays.
        EXPECT_FALSE(t.w().res<CurrentWmoInterior>()->keys);
        float x = -10;
        ASSERT_TRUE(t.until(0.05, [&] {
            if (x < 5) t.stand_at(++x);
            return t.w().res<CurrentWmoInterior>()->keys == WmoInteriorKeys{inst::kWmoId, 0, 100};
        }, 30));
        ASSERT_TRUE(t.until(0.05, [&] {
            return t.w().res<snd::reverb::AppliedPreset>()->id == inst::kHutPreset && t.zone().ambience_kit == inst::kHutBedKit &&
                   !t.zone().opening_bed;
        }));
        EXPECT_EQ(log_lines_with("ambience: Sound\\Ambience\\ZoneAmbience\\HollowNight.wav"), 1u);
        EXPECT_EQ(t.zone().music_id, inst::kHollowZoneMusic);
        (void)t.until(0.05, [] { return false; }, 20);
    }
    // The triangle tones peak at a third of full scale: a gain g is heard at g / (3·√3) RMS.
    const float unit = 1.0f / (3.0f * std::sqrt(3.0f));
    const float bed = 0.6f * 0.5f * unit;              // AmbienceVolume × the day bed's kit volume
    const float intro = 0.4f * 1.0f * unit;            // MusicVolume × the intro's kit volume
    const float track = 0.4f * 0.8f * unit;            // MusicVolume × the day track's kit volume
    const float track_over_bed = std::sqrt(bed * bed + track * track);
    const auto frames = quarnel_app_test::read_tap(tap).frames();
    constexpr std::size_t kWindow = 2400;  // 50 ms
    ASSERT_GT(frames.size(), 12 * kWindow);
    std::vector<float> level;
    for (std::size_t at = 0; at + kWindow <= frames.size(); at += kWindow) level.push_back(rms(frames, at, kWindow));
    std::string levels;
    for (float l : level) levels += std::to_string(l) + " ";
    SCOPED_TRACE("levels: " + levels);
    const auto near = [](float got, float want) { return std::abs(got - want) <= 0.08f * want; };
    // The bed alone for 150 ms at least, after a window louder than it (the intro). The day bed's
    // file decodes with a block of padding at its end, heard as a short gap at every loop.
    std::size_t bed_run = 0, bed_from = 0;
    for (std::size_t i = 0; i < level.size() && bed_run < 3; ++i) {
        bed_run = near(level[i], bed) ? bed_run + 1 : 0;
        if (bed_run == 1) bed_from = i;
    }
    ASSERT_EQ(bed_run, 3u) << "no stretch of the bed alone";
    const auto loudest_before = *std::max_element(level.begin(), level.begin() + std::ptrdiff_t(bed_from) + 1);
    EXPECT_GE(loudest_before, intro * 0.9f) << "the intro before the bed alone";
    // The zone's track over the bed after it.
    const auto after = std::find_if(level.begin() + std::ptrdiff_t(bed_from), level.end(), [&](float l) { return near(l, track_over_bed); });
    EXPECT_NE(after, level.end()) << "the track over the bed after the silence";
    EXPECT_LT(*std::max_element(level.begin(), level.end()), 0.99f);
}

}  // namespace
}  // namespace sound_zone_walk_test_file
