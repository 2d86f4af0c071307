// The game sounds end to end against the fake world server over loopback, on the generated fixture
// installation, with the whole sound plug-in over SDL's disk audio driver and its mix recorded by
// the mix tap. The session starts at the login screen (the pre-game theme), enters the world beside
// the home tile's farmhouse (its torches, the pond a few yards off) with a party member, an NPC and
// two wolves that fight; an interface script asks for music. The recording is then checked against
// a table of what should be heard, in order and at its level. The party member cheers, Ann clicks
// the NPC through the pointer and the button, and a chest that hums comes into view last.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/app/plugin.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/screens/char_select/plugin.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game_plugins.hpp"
#include "quarnel_app/game/go_anim/plugin.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/emitter_pool.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/liquid_loop.hpp"
#include "quarnel_app/game/sound/output.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_app/game/spell/group_relation.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/screens/road_world.hpp"
#include "quarnel_app/tests/screens/spell_owners.hpp"
#include "quarnel_app/tests/sound/disk_mixer.hpp"
#include "quarnel_app/tests/game/sound/wav_reader.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "tests/fixtures/installation/game_sounds_creature.hpp"
#include "tests/fixtures/installation/game_sounds_fight.hpp"
#include "tests/fixtures/installation/game_sounds_music.hpp"
#include "tests/fixtures/installation/game_sounds_object.hpp"
#include "tests/fixtures/installation/game_sounds_spell.hpp"
#include "tests/fixtures/installation/installation.hpp"

namespace sound_game_sounds_road_test_file {

namespace {

using namespace std::chrono_literals;
namespace fx = quarnel_fixtures::world;
namespace inst = quarnel_fixtures::installation;
namespace snd = quarnel_app::sound;
using quarnel_app::char_select::ClientState;
using quarnel_ui::script::sound::MusicRequest;
using road_test::kMe;

// Served coordinates beside the home tile's farmhouse: its two torches stand at (-8900, -108) and
// (-8890, -108); the pond fills the chunk around (-8850, -183). Ann faces +x, so everyone stands on
// her line (ahead or behind) within the kits' minimum distance: heard at full level, unpanned.
constexpr float kMeX = -8880, kMeY = -150;
// The NPC stands ahead, where the camera behind Ann sees it over her head.
constexpr float kGreeterX = kMeX + 6;
// The attacker stands on the square beyond the NPC's, the victim half a yard further on.
constexpr float kFightX = kGreeterX + 1;
// Race 1 (human), class 1, male.
constexpr uint32_t kHumanMaleBytes = 0x00000101;
constexpr uint64_t kMate = 0x11;
constexpr uint64_t kGreeter = 0xF130000124000001ull;
constexpr uint64_t kAtk = 0xF130000123000001ull, kVic = 0xF130000123000002ull;
// A chest (type 3, ready) whose model hums, a yard ahead of Ann.
constexpr uint64_t kChest = 0xF110000000000301ull;
constexpr float kChestX = kMeX + 1;
// Ann's walk starts on dry loam east of the pond's shallow southern end, on the terrain far above
// the floor, and heads west into it.
constexpr float kShoreX = -8834, kShoreY = -197;
// What lies under Ann's walk once the lake's loop is fully in, the zone's ambience with it: about
// 0.65 of a full tone as recorded. Two tones' levels add as squares.
constexpr float kUnderWalk = 0.65f;


fx::Out swing(uint32_t damage, uint32_t hit_info = 0x2) {
    fx::Out o;
    o.u32(hit_info).packed_guid(kAtk).packed_guid(kVic).u32(damage).u8(1);
    o.u32(0).f32(float(damage)).u32(damage).u32(0).u32(0);
    o.u32(1).u32(0).u32(0).u32(0);  // wounded
    return o;
}

struct ScriptMusicHost final : quarnel_app_test::QuietScriptHost {
    std::vector<MusicRequest> queued;
    std::vector<MusicRequest> take_music() override { return std::exchange(queued, {}); }
};

// What the recording should hold, in order: a kit (0 for a stream) at a level, the triangle tones'
// RMS for a gain g being g / (3·√3). `module` names the game-sound module that plays it. The zone's
// ambience, faint under the later rows, stays well inside the tolerance.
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
    std::promise<void> done_promise;
    std::shared_future<void> done = done_promise.get_future().share();
    road_test::RoadWorld road{"game-sounds", [this](quarnel_protocol::testing::Peer& p) { return serve_world(p); }};

    bool serve_world(quarnel_protocol::testing::Peer& raw) {
        quarnel_protocol::testing::WorldPeer s{raw, road.servers.key.get(), {}, {}};
        if (!road_test::enter_world_at(s, road_test::own_character(), kMeX, kMeY)) return false;
        {
            std::lock_guard lock(mutex);
            // The party member is a player just behind Ann, a human man; the NPC has the gossip flag;
            // the wolves stand just beyond the NPC, where the camera sees them (a unit out of view
            // parks its animation, and a parked clip fires no markers) and close enough to hear.
            s.send(0x0A9, fx::UpdateObject{}
                              .create(kMe, 4, road_test::living_at(kMeX, kMeY), road_test::own_unit_fields(kMe))
                              .create(kMate, 4, road_test::still_at(kMeX - 2, kMeY),
                                      {{0, uint32_t(kMate)}, {2, 0x19}, {4, road_test::kScaleOne}, {22, 100}, {28, 100},
                                       {36, kHumanMaleBytes}, {131, 49}})
                              .create(kGreeter, 3, road_test::still_at(kGreeterX, kMeY),
                                      road_test::creature_fields(kGreeter, inst::kPlainNpcDisplay, {{147, 0x1}}))
                              .create(kAtk, 3, road_test::still_at(kFightX, kMeY),
                                      road_test::creature_fields(kAtk, inst::kFighterDisplay))
                              .create(kVic, 3, road_test::still_at(kFightX + 0.5f, kMeY),
                                      road_test::creature_fields(kVic, inst::kFighterDisplay))
                              .body());
            peer = &s;
        }
        // The connection stays up, however long the client stays quiet, until the test is over.
        done.wait_for(120s);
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
        // The player plug-in brings the world camera that follows Ann; the road's fixed one would
        // leave the world with two, and the lines that hear from the camera would hear from neither.
        app.world().despawn(road_test::add_entity_client(app, road.folder));
        app.add_plugin(quarnel_app::char_select::CharSelectPlugin{});
        app.add_plugin(quarnel_app::player::PlayerPlugin{});
        app.add_plugin(quarnel_app::creature_anim::CreatureAnimPlugin{});
        app.add_plugin(quarnel_app::target::TargetPlugin{});
        app.add_plugin(quarnel_app::ui_action::UiActionPlugin{});
        app.add_plugin(quarnel_app::spell::SpellPlugin{});
        app.add_plugin(engine::FnPlugin("quarnel_app::go_anim::plugin", &quarnel_app::go_anim::plugin));
        app.add_plugin(snd::SoundPlugin{&quarnel_app_test::disk_mixer});
        window = road_test::add_pointer_window(app);
        app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        // A floor at served height 0 where everyone stands, so Ann stays on the others' level.
        auto& w = app.world();
        if (!w.has_resource<quarnel_world::collision::CollisionWorld>())
            w.insert_resource(quarnel_world::collision::CollisionWorld{});
        w.res_mut<quarnel_world::collision::CollisionWorld>()->add_box(engine::Entity{900, 0}, {-kMeY, -0.5f, -kMeX},
                                                                       {40.0f, 0.5f, 40.0f});
        road_test::add_spell_owners(app);
    }
    ~SoundsWorld() { done_promise.set_value(); }
    engine::Entity window;
    // Puts the pointer over the middle of the NPC's model (a square half a yard over the served
    // square x … x + 1, y … y + 1), wherever the camera looks from.
    bool point_at_greeter() {
        const auto view = quarnel_app::target::hover::cursor_view(w());
        if (!view) return false;
        const auto at = view->project(glm::vec3(-(kMeY + 0.5f), 0.5f, -(kGreeterX + 0.5f)));
        if (!at) return false;
        const glm::dvec2 physical = glm::dvec2(*at) * double(view->scale);
        w().get_mut<engine::platform::Window>(window)->cursor_physical = physical;
        w().res_mut<engine::platform::InputState>()->cursor = physical;
        return true;
    }
    // Holds the forward key, or lets it go.
    void walk(bool on) {
        auto& held = w().res_mut<quarnel_app::bindings::BindingsState>()->inputs_held;
        std::erase(held, quarnel_app::bindings::Input::MoveForward);
        if (on) held.push_back(quarnel_app::bindings::Input::MoveForward);
    }
    // One frame with the input of this frame, then the input's frame ends.
    void input_frame() {
        road.app.update();
        note_kits();
        w().res_mut<engine::platform::InputState>()->begin_frame();
    }
    // The left button goes down, is held a frame and comes up: a click.
    void left_click() {
        using engine::platform::MouseButton;
        w().res_mut<engine::platform::InputState>()->mouse.press(MouseButton::Left);
        input_frame();
        input_frame();
        w().res_mut<engine::platform::InputState>()->mouse.release(MouseButton::Left);
        input_frame();
    }
    SoundsWorld(const SoundsWorld&) = delete;
    SoundsWorld& operator=(const SoundsWorld&) = delete;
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
        (void)frames_until([&] { note_kits(); return std::chrono::steady_clock::now() >= end; }, 10s);
    }
    // The kit channels that started, in order (kit, gain), for the failure message.
    std::vector<uint32_t> sounding;
    std::string started;
    void note_kits() {
        const auto* out = w().non_send_mut<snd::SoundOutput>();
        if (!out) return;
        std::vector<uint32_t> now;
        for (const auto& c : out->channels) now.push_back(c.kit_id);
        std::ranges::sort(now);
        std::vector<uint32_t> fresh;
        std::ranges::set_difference(now, sounding, std::back_inserter(fresh));
        for (uint32_t kit : fresh)
            for (const auto& c : out->channels)
                if (c.kit_id == kit) {
                    started += fmt::format("{}@{:.2f} ", kit, c.current_gain);
                    break;
                }
        sounding = std::move(now);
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
    std::string started;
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
        // The wolves fight: attack start, a critical wounding swing, attack stop. The attacker's
        // unarmed attack clip swings early and strikes later; a critical blow always makes the
        // victim cry out, its half-second cry outlasting the impact's thump.
        // The item subclass table is not read by this client, and a creature's unarmed swing
        // needs none of its rows; the combat sounds only need it present.
        t.w().insert_resource(quarnel_app::items::ItemSubClasses{});
        t.send(0x143, fx::Out{}.u64(kAtk).u64(kVic).bytes);
        t.send(0x14A, swing(12, 0x82).bytes);
        t.play_for(1.4);
        t.send(0x144, fx::Out{}.packed_guid(kAtk).packed_guid(kVic).u32(0).bytes);
        t.play_for(0.3);
        // The victim dies: it cries at once, and its death clip's marker lets the body fall on the
        // loam a moment after the cry has ended.
        t.send(0x0A9, fx::UpdateObject{}.values(kVic, {{22, 0}}).body());
        t.play_for(1.5);
        // The party member cheers. No party window runs in this client to publish the party list,
        // so the list is set here.
        t.w().insert_resource(quarnel_app::spell::group_relation::GroupRoster{{kMate}, {}});
        t.send(0x105, fx::Out{}.u64(kMate).u32(inst::kCheerTextEmote).u32(0).u32(4).cstring("Bob").bytes);
        t.play_for(1.2);
        // Ann clicks the NPC: the click selects it and it greets her.
        ASSERT_TRUE(t.frames_until([&] {
            return t.point_at_greeter() && t.w().res<quarnel_app::target::Hovered>()->unit == kGreeter;
        })) << "the NPC is hovered";
        t.left_click();
        EXPECT_EQ(t.w().res<quarnel_app::target::Selection>()->target, kGreeter);
        t.play_for(0.8);
        // The chest comes into view; its clip's marker hands its hum to the emitter pool.
        t.send(0x0A9, fx::UpdateObject{}
                          .create(kChest, 5, road_test::still_at(kChestX, kMeY),
                                  {{0, uint32_t(kChest)}, {1, uint32_t(kChest >> 32)}, {2, 0x21}, {4, road_test::kScaleOne},
                                   {8, inst::kSoundingChestDisplay}, {14, 1}, {21, 3}})
                          .body());
        ASSERT_TRUE(t.frames_until([&] {
            t.note_kits();
            const auto e = t.w().res<quarnel_app::net::GuidIndex>()->find(kChest);
            return e && t.w().res<snd::emitter_pool::AmbientEmitterPool>()->by_entity.contains(*e);
        })) << "the chest's hum is in the pool";
        t.play_for(0.5);
        // Ann is shown as a walker whose footfalls sound, set down on the loam east of the pond and
        // walks west into it: her steps on the dry ground, wading once the water covers her feet, and
        // the splash where it turns deep (the wading steps sound softer than the dry ones).
        t.send(0x0A9, fx::UpdateObject{}.values(kMe, {{131, inst::kStepperDisplay}}).body());
        ASSERT_TRUE(t.frames_until([&] {
            t.note_kits();
            const auto e = t.w().res<quarnel_app::net::GuidIndex>()->find(kMe);
            const auto* body = e ? t.w().get<quarnel_app::net::NetEntity>(*e) : nullptr;
            return body && body->display == inst::kStepperDisplay;
        })) << "Ann shows the walker";
        {
            auto& me = *t.w().res_mut<quarnel_app::player::Player>();
            const glm::vec3 start{-kShoreY, 0.0f, -kShoreX};
            const auto ground = quarnel_world::terrain::WorldPoint(t.w()).terrain_height_under(start);
            ASSERT_TRUE(ground) << "the shore's terrain is loaded";
            me.position = {start.x, *ground + 0.05f, start.z};
            me.velocity = glm::vec3(0.0f);
            me.facing = std::numbers::pi_v<float>;  // west
            me.walking = true;
        }
        // She waits for the lake's loop to fade in fully, so that it lies evenly under her steps.
        ASSERT_TRUE(t.frames_until([&] {
            t.note_kits();
            const auto* loops = t.w().res<snd::liquid_loop::LiquidLoopState>();
            return loops && std::ranges::any_of(loops->slots, [](const auto& slot) {
                       return slot && slot->kit == inst::kLakeLoopKit && slot->level >= 1.0f;
                   });
        })) << "the lake's loop plays";
        t.walk(true);
        ASSERT_TRUE(t.frames_until([&] {
            t.note_kits();
            return t.w().res<quarnel_app::player::Player>()->swimming;
        })) << "Ann wades in until she swims";
        t.walk(false);
        t.play_for(1.0);
        started = t.started;
    }
    SCOPED_TRACE("kits started: " + started);

    // The impact and the wound cry start together, so the impact is heard under the cry: two tones
    // of one gain and different pitches add up to √2 of that gain's level.
    const Heard expected[] = {
        {"the pre-game theme", "glue", 0, 0.8f * 0.4f},
        {"the script music", "zone", 0, 0.4f},
        {"the attacker's critical swing", "combat", inst::kUnarmedCritSwingKit, 1.0f},
        {"the impact on the victim under its wound cry", "combat", inst::kUnarmedCritImpactKit, std::sqrt(2.0f)},
        {"the rest of the victim's wound cry", "combat", inst::kFighterCritInjuryKit, 1.0f},
        {"the victim's death cry", "creature", inst::kFighterDeathKit, 1.0f},
        {"the body's fall on the loam", "death_thud", inst::kLoamThudKit, 1.0f},
        {"the party member's cheer", "emote", inst::kCheerMaleKit, 1.0f},
        {"the NPC's greeting", "greeting", inst::kGreetingKit, 1.0f},
        {"the chest's hum", "gameobject", inst::kObjectHumKit, 1.0f},
        {"Ann's steps on the dry loam", "footsteps", 21060, std::hypot(1.0f, kUnderWalk)},
        {"her steps wading at the pond's edge", "footsteps", 21061, std::hypot(0.6f, kUnderWalk)},
        {"the splash where the water turns deep", "water", inst::kWaterSplashKit, std::hypot(1.0f, kUnderWalk)},
    };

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
        const float want = h.gain * unit;
        const auto near = [&](float got) { return std::abs(got - want) <= 0.1f * want; };
        // Three windows in a row (150 ms) at the level, after the row before; the rest of that
        // sound is passed over, so that one long sound cannot stand for two rows of one level.
        std::size_t run = 0, at = from;
        for (; at < level.size() && run < 3; ++at) run = near(level[at]) ? run + 1 : 0;
        EXPECT_EQ(run, 3u) << h.what << " not heard at " << want << " after window " << from;
        if (run != 3) continue;
        while (at < level.size() && near(level[at])) ++at;
        from = at;
    }
    EXPECT_LT(*std::max_element(level.begin(), level.end()), 0.99f);
}

}  // namespace
}  // namespace sound_game_sounds_road_test_file
