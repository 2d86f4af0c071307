// The game sounds end to end against the fake world server over loopback, on the generated fixture
// installation, with the whole sound plug-in over SDL's disk audio driver and its mix recorded by
// the mix tap. The session starts at the login screen (the pre-game theme), enters the world beside
// the home tile's farmhouse (its torches, the pond a few yards off) with a party member, an NPC and
// two wolves that fight; an interface script asks for music. The recording is then checked against
// a table of what should be heard, in order and at its level; rows of the game-sound modules that
// are not part of this tree yet are kept in the table and skipped.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "quarnel_app/char_select/plugin.hpp"
#include "quarnel_app/creature_anim/plugin.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/player/plugin.hpp"
#include "quarnel_app/sound.hpp"
#include "quarnel_app/sound/glue.hpp"
#include "quarnel_app/sound/output.hpp"
#include "quarnel_app/sound/zone/zone_audio.hpp"
#include "quarnel_app/tests/quiet_script_host.hpp"
#include "quarnel_app/tests/road_world.hpp"
#include "quarnel_app/tests/sound/wav_reader.hpp"
#include "quarnel_app/tests/temp_dir.hpp"
#include "quarnel_app/ui_script_host.hpp"
#include "tests/fixtures/installation/game_sounds_music.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace snd = quarnel_app::sound;
using quarnel_app::game_plugins::ClientState;
using quarnel_ui::script::sound::MusicRequest;
using road_test::kMe;

// Served coordinates beside the home tile's farmhouse: its two torches stand at (-8900, -108) and
// (-8890, -108); the pond fills the chunk around (-8850, -183).
constexpr float kMeX = -8880, kMeY = -150;
constexpr float kPondX = -8850, kPondY = -183;
constexpr uint64_t kMate = 0x11;
constexpr uint64_t kGreeter = 0xF130000124000001ull;
constexpr uint64_t kAtk = 0xF130000123000001ull, kVic = 0xF130000123000002ull;

// SDL's disk driver over the file `SDL_DISKAUDIOFILE` names.
engine::Result<snd::mixer::Mixer> disk_road_mixer(const std::optional<std::filesystem::path>&) {
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0) ::setenv("SDL_AUDIODRIVER", "disk", 1);
    auto host = snd::output::device::sdl_host();
    (void)host->default_output_device();
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "disk") != 0)
        if (SDL_AudioInit("disk") != 0) return std::unexpected(engine::Error::format("disk driver: {}", SDL_GetError()));
    return snd::mixer::Mixer::open(host);
}

fx::Out swing(uint32_t damage) {
    fx::Out o;
    o.u32(0x2).packed_guid(kAtk).packed_guid(kVic).u32(damage).u8(1);
    o.u32(0).f32(float(damage)).u32(damage).u32(0).u32(0);
    o.u32(1).u32(0).u32(0).u32(0);  // wounded
    return o;
}

struct ScriptMusicHost final : quarnel_app_test::QuietScriptHost {
    std::vector<MusicRequest> queued;
    std::vector<MusicRequest> take_music() override { return std::exchange(queued, {}); }
};

// What the recording should hold, in order: a kit (0 for a stream) at a level, the triangle tones'
// RMS for a gain g being g / (3·√3). `module` names the game-sound module that plays it; a row
// whose module is not assembled yet is skipped.
struct Heard {
    std::string_view what;
    std::string_view module;
    std::uint32_t kit = 0;
    float gain = 0;
};

struct SoundsWorld {
    std::mutex mutex;
    quarnel_protocol::testing::WorldPeer* peer = nullptr;
    std::shared_ptr<ScriptMusicHost> host = std::make_shared<ScriptMusicHost>();
    road_test::RoadWorld road{"game-sounds", [this](quarnel_protocol::testing::Peer& p) { return serve_world(p); }};

    bool serve_world(quarnel_protocol::testing::Peer& raw) {
        quarnel_protocol::testing::WorldPeer s{raw, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), kMeX, kMeY)) return false;
        {
            std::lock_guard lock(mutex);
            // The party member is a player beside Ann; the NPC has the gossip flag; the wolves stand
            // a few yards ahead, close enough to hear.
            s.send(0x0A9, fx::UpdateObject{}
                              .create(kMe, 4, road_test::living_at(kMeX, kMeY), road_test::own_unit_fields(kMe))
                              .create(kMate, 4, road_test::still_at(kMeX - 2, kMeY - 2),
                                      {{0, uint32_t(kMate)}, {2, 0x19}, {4, road_test::kScaleOne}, {22, 100}, {28, 100}, {131, 49}})
                              .create(kGreeter, 3, road_test::still_at(kMeX - 4, kMeY + 4),
                                      road_test::creature_fields(kGreeter, inst::kWolfDisplay, {{147, 0x1}}))
                              .create(kAtk, 3, road_test::still_at(kMeX + 8, kMeY + 8),
                                      road_test::creature_fields(kAtk, inst::kWolfDisplay))
                              .create(kVic, 3, road_test::still_at(kMeX + 9, kMeY + 8),
                                      road_test::creature_fields(kVic, inst::kWolfDisplay))
                              .body());
            peer = &s;
        }
        while (s.read().first < 0xFFFE) {
        }
        std::lock_guard lock(mutex);
        peer = nullptr;
        return false;
    }
    void send(uint16_t op, const fx::Bytes& body) {
        std::lock_guard lock(mutex);
        if (peer) peer->send(op, body);
    }

    SoundsWorld() {
        auto& app = road.app;
        road_test::add_entity_client(app, road.folder);
        app.add_plugin(quarnel_app::char_select::CharSelectPlugin{});
        app.add_plugin(quarnel_app::player::PlayerPlugin{});
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(snd::SoundPlugin{&disk_road_mixer});
        app.world().insert_non_send_resource(quarnel_app::ScriptHostSlot{host, 1});
    }
    engine::World& w() { return road.w(); }
    ClientState state() { return w().res<engine::State<ClientState>>()->current; }
    snd::glue::GlueMusic& glue() { return *w().non_send_mut<snd::glue::GlueMusic>(); }
    snd::zone::ZoneAudio& zone() { return *w().res_mut<snd::zone::ZoneAudio>(); }
    bool placed(uint64_t guid) { return w().res<quarnel_app::net::GuidIndex>()->find(guid).has_value(); }
    template <class F>
    bool frames_until(F done, std::chrono::milliseconds limit = 20s) { return road.frames_until(done, limit); }
    // About `seconds` of real time, a frame every few milliseconds.
    void play_for(double seconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        (void)frames_until([&] { return std::chrono::steady_clock::now() >= end; }, 10s);
    }
};

float window_rms(const std::vector<engine::audio::Frame>& frames, std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i)
        sum += double(frames[i].left) * frames[i].left + double(frames[i].right) * frames[i].right;
    return float(std::sqrt(sum / double(2 * n)));
}

TEST(GameSoundsRoad, TheSessionsSoundsAreRecordedInOrderAtTheirLevels) {
    quarnel_app_test::TempDir dir;
    const auto tap = dir.path() / "game_sounds.wav";
    ::setenv("SDL_DISKAUDIOFILE", (dir.path() / "game_sounds.raw").c_str(), 1);
    engine::env::ScopedEnv env{{"QUARNEL_MIX_TAP", tap.string()}, {"QUARNEL_AUDIO_NO_RT", "1"}};
    engine::log::clear_recent();
    {
        SoundsWorld t;
        ASSERT_TRUE(t.w().non_send_mut<snd::SoundOutput>()->mixer) << "no disk device";
        // The login screen: the theme starts.
        ASSERT_TRUE(t.frames_until([&] { return t.glue().stream.has_value(); }));
        t.road.log_in();
        ASSERT_TRUE(t.frames_until([&] {
            return t.state() == ClientState::InWorld && t.placed(kMe) && t.placed(kMate) && t.placed(kGreeter) &&
                   t.placed(kAtk) && t.placed(kVic);
        }));
        // In the world the theme plays to its end and does not start again.
        ASSERT_TRUE(t.frames_until([&] { return !t.glue().stream; }));
        t.play_for(0.3);
        EXPECT_FALSE(t.glue().stream);
        // An interface script asks for music; it plays in place of any zone music.
        t.host->queued = {MusicRequest::play(std::string(inst::kBalladMusic))};
        ASSERT_TRUE(t.frames_until([&] { return t.zone().script_music.has_value(); }));
        t.play_for(0.6);
        t.host->queued = {MusicRequest::stop()};
        t.play_for(0.2);
        // The wolves fight: attack start, a wounding swing, attack stop.
        t.send(0x143, fx::Out{}.u64(kAtk).u64(kVic).bytes);
        t.send(0x14A, swing(12).bytes);
        t.play_for(0.5);
        t.send(0x144, fx::Out{}.packed_guid(kAtk).packed_guid(kVic).u32(0).bytes);
        t.play_for(0.3);
        (void)kPondX, (void)kPondY;  // the player's walk into the pond joins with the footsteps and water
    }

    // The rows the lead extends as the modules land (kits from their fixture shares).
    const Heard expected[] = {
        {"the pre-game theme", "glue", 0, 0.8f * 0.4f},
        {"the script music", "zone", 0, 0.4f},
        {"the attacker's swing", "combat", 0, 0},
        {"the impact on the victim", "combat", 0, 0},
        {"the victim's wound cry", "creature", 0, 0},
        {"the player's footsteps", "footsteps", 0, 0},
        {"the wading in the pond", "water", 0, 0},
        {"the party member's emote", "emote", 0, 0},
        {"the NPC's greeting", "greeting", 0, 0},
        {"the torch's loop", "emitter_pool", 0, 0},
        {"the death cry and thud", "death_thud", 0, 0},
    };
    const std::vector<std::string_view> assembled = {"glue", "zone"};

    const auto frames = quarnel_app_test::read_tap(tap).frames();
    constexpr std::size_t kWindow = 2400;  // 50 ms at 48 kHz
    ASSERT_GT(frames.size(), 20 * kWindow);
    std::vector<float> level;
    for (std::size_t at = 0; at + kWindow <= frames.size(); at += kWindow) level.push_back(window_rms(frames, at, kWindow));
    std::string levels;
    for (float l : level) levels += std::to_string(l) + " ";
    SCOPED_TRACE("levels: " + levels);
    const float unit = 1.0f / (3.0f * std::sqrt(3.0f));
    std::size_t from = 0;
    for (const Heard& h : expected) {
        if (std::find(assembled.begin(), assembled.end(), h.module) == assembled.end()) continue;
        const float want = h.gain * unit;
        const auto near = [&](float got) { return std::abs(got - want) <= 0.1f * want; };
        // Three windows in a row (150 ms) at the level, after the row before.
        std::size_t run = 0, at = from;
        for (; at < level.size() && run < 3; ++at) run = near(level[at]) ? run + 1 : 0;
        EXPECT_EQ(run, 3u) << h.what << " not heard at " << want << " after window " << from;
        if (run == 3) from = at;
    }
    EXPECT_LT(*std::max_element(level.begin(), level.end()), 0.99f);
}

}  // namespace
