// The world soundscape of the player's place: the zone's music (day and night tracks with random
// silences between them, an intro on arrival), the looping ambience bed (the zone's or the
// interior's, the weather's outdoors, the ghost and underwater beds), and the sounds and music the
// server asks for. Music is read whole and streamed from memory on the main thread; a bed is
// opened as a seekable stream over its archive file on the engine's I/O pool, and the old bed
// plays on until the new one is ready.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/audio/sound.hpp"
#include "engine/core/error.hpp"
#include "engine/core/task_pool.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/sound/interior.hpp"
#include "quarnel_app/game/sound/stream.hpp"

namespace engine {
class App;
template <class R>
class NonSendMut;
struct TaskPools;
class VirtualTime;
class RealTime;
struct Transform;
struct Camera3d;
template <class... C>
struct With;
template <class C>
struct Opt;
}  // namespace engine
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_formats::area_sound {
class AreaSoundCatalog;
struct ZoneMusicEntry;
}  // namespace quarnel_formats::area_sound
namespace quarnel_formats::chain {
class Chain;
}
namespace quarnel_formats::sound_entries {
class SoundKitCatalog;
}
namespace quarnel_world::terrain {
struct CurrentArea;
}
namespace quarnel_world::lighting {
struct GameClock;
}
namespace quarnel_world::liquid {
struct Underwater;
}
namespace quarnel_world::wmo_portal::interior {
struct CurrentAreaInterior;
}

namespace quarnel_app::net {
struct ObjectStore;
struct SelfPlayer;
struct ServerSoundMessage;
}  // namespace quarnel_app::net
namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
struct AudioListener;
namespace kit {
struct SoundKits;
}
namespace weather {
struct WeatherAmbience;
}
namespace zone {
struct AreaSounds;
}
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::zone {

using BedOpen = engine::Task<engine::Result<engine::audio::StreamingSoundData>>;

// A bed being opened in the background; dropping it cancels the open.
struct OpeningBed {
    std::string path;
    BedOpen task;
    std::uint32_t fade_ms = 0;  // 5000, or 0 for an instant cut
    float kit_volume = 1.0f;
};

// Main thread only. Inserted once and kept for the whole run.
struct ZoneAudio {
    std::optional<double> next_music_at;
    // (start, duration in seconds) of the current bed's fade-in.
    std::optional<std::pair<double, double>> ambience_fade;
    // While set, the script music owns the music slot.
    std::optional<std::string> script_music_path;
    std::optional<OpeningBed> opening_bed;
    std::optional<std::uint32_t> last_area;
    std::optional<interior::InteriorSounds> last_interior;
    stream::StreamWatch music_watch{"zone music"};
    stream::StreamWatch script_music_watch{"Lua music"};
    stream::StreamWatch ambience_watch{"ambience"};
    std::set<std::string, std::less<>> warned_music_paths;
    // ZoneIntroMusicTable id → when its intro last started.
    std::map<std::uint32_t, double> intro_played_at;
    std::optional<engine::audio::StreamHandle> music;
    std::optional<engine::audio::StreamHandle> script_music;
    // The script stream's position has been seen past its start (a sample of it was heard).
    bool script_music_heard = false;
    std::optional<engine::audio::StreamHandle> ambience;
    std::uint32_t music_id = 0;
    std::uint32_t music_sound = 0;
    float music_kit_volume = 1.0f;
    std::uint32_t ambience_kit = 0;
    float ambience_kit_volume = 1.0f;
    std::uint32_t silence_rng = 0x12345677u;
    bool cinematic_seen = false;
    bool underwater_seen = false;
};

// 0 by day (minute 330..1259, 05:30 to 20:59), 1 by night.
[[nodiscard]] std::uint32_t day_night(std::uint32_t minute_of_day);
// One 32-bit xorshift step (13, 17, 5) of the silence generator; answers the new state.
std::uint32_t advance_silence(std::uint32_t& state);
// The silence after a track, in milliseconds: the row's minimum, or a draw up to its maximum when
// that lies above the minimum (only then does the generator advance).
[[nodiscard]] std::uint32_t silence_ms(const quarnel_formats::area_sound::ZoneMusicEntry& row, std::uint32_t night,
                                       std::uint32_t& rng);
[[nodiscard]] std::uint32_t music_sound_of(const quarnel_formats::area_sound::ZoneMusicEntry& row, std::uint32_t night);
// The linear gains before the kit volume: the setting, or 0 while switched off.
[[nodiscard]] float music_gain(const SoundConfig& config);
[[nodiscard]] float ambience_gain(const SoundConfig& config);

// What the place offers the bed choice this frame.
struct AmbiencePlace {
    // None without a single local player.
    std::optional<bool> ghost;
    bool eye_under_water = false;
    std::uint32_t weather_kit = 0;
    bool inside_wmo_group = false;
    std::optional<std::uint32_t> area;
    std::optional<interior::InteriorSounds> interior;
    std::uint32_t night = 0;
};
struct AmbienceChoice {
    std::uint32_t kit = 0;
    bool under_water = false;
    bool operator==(const AmbienceChoice&) const = default;
};
// The first rule that applies: ghost, under water, weather outdoors, the interior's bed, the area's.
[[nodiscard]] AmbienceChoice choose_ambience(const AmbiencePlace& place,
                                             const quarnel_formats::area_sound::AreaSoundCatalog& areas,
                                             const quarnel_formats::sound_entries::SoundKitCatalog& kits);

// Opens a bed as a looping seekable stream over the archive file that holds it.
engine::Result<engine::audio::StreamingSoundData> open_bed(const quarnel_formats::chain::Chain& chain, std::string_view path);
// `open_bed` on the pool, with its own copy of the path and a share of the chain.
BedOpen begin_bed_open(engine::TaskPool& io, std::string path, std::shared_ptr<const quarnel_formats::chain::Chain> chain);

// What one frame of the driver works with.
struct ZoneFrame {
    double now = 0;  // virtual seconds
    double dt = 0;   // real seconds, for the stream watches
    std::optional<std::uint32_t> area;
    std::optional<interior::InteriorSounds> interior;
    std::uint32_t minute_of_day = 0;
    std::optional<bool> ghost;
    bool eye_under_water = false;
    std::uint32_t weather_kit = 0;
    bool inside_wmo_group = false;
};
struct ZoneServices {
    const quarnel_formats::area_sound::AreaSoundCatalog& areas;
    kit::SoundKits& kits;
    const quarnel_assets::WorldAssets& assets;
    SoundOutput& output;
    const SoundConfig& config;
    engine::TaskPool& io;
};

// Starts a kit as the zone music stream; true when it plays.
bool start_music_stream(ZoneAudio& audio, SoundOutput& output, kit::SoundKits& kits,
                        const quarnel_assets::WorldAssets& assets, const SoundConfig& config, std::uint32_t sound);
// Silences and forgets the zone music and the bed (the script music stays).
void stop_world_soundscape(ZoneAudio& audio, std::string_view reason);
// The whole frame of the zone audio, in its ten steps.
void drive_zone_audio(ZoneAudio& audio, ZoneServices& services, const ZoneFrame& frame);
// The bed choice and switch (step 5 of the frame).
void swap_ambience(ZoneAudio& audio, ZoneServices& services, const AmbienceChoice& choice);
// The number of zone streams (music, script music, bed) that are playing.
[[nodiscard]] std::uint64_t stream_voices(const ZoneAudio& audio);
// On leaving the world: the soundscape and the script music stop.
void leave_world_audio(ZoneAudio& audio);

// The place this frame, as the world queries give it.
struct PlaceQueries {
    const quarnel_world::terrain::CurrentArea* area = nullptr;
    const interior::CurrentInterior* interior = nullptr;
    const quarnel_world::lighting::GameClock* clock = nullptr;
    const quarnel_world::liquid::Underwater* underwater = nullptr;
    const weather::WeatherAmbience* weather = nullptr;
    const quarnel_world::wmo_portal::interior::CurrentAreaInterior* area_interior = nullptr;
};
[[nodiscard]] ZoneFrame zone_frame(double now, double dt, const PlaceQueries& place, std::optional<bool> ghost);

// The systems. `zone_audio` does nothing at all without AreaSounds, SoundKits, WorldAssets or the
// engine's task pools.
using SelfPlayerStore = engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>>;
void zone_audio(engine::ResMut<ZoneAudio> audio, engine::Option<engine::NonSendMut<SoundOutput>> output,
                engine::Option<engine::ResMut<kit::SoundKits>> kits, engine::Option<engine::Res<AreaSounds>> areas,
                engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
                engine::Option<engine::ResMut<engine::TaskPools>> pools, engine::Res<SoundConfig> config,
                engine::Option<engine::Res<engine::VirtualTime>> virtual_time,
                engine::Option<engine::Res<engine::RealTime>> real_time,
                engine::Option<engine::Res<quarnel_world::terrain::CurrentArea>> area,
                engine::Option<engine::Res<interior::CurrentInterior>> interior,
                engine::Option<engine::Res<quarnel_world::lighting::GameClock>> clock,
                engine::Option<engine::Res<quarnel_world::liquid::Underwater>> underwater,
                engine::Option<engine::Res<weather::WeatherAmbience>> weather,
                engine::Option<engine::Res<quarnel_world::wmo_portal::interior::CurrentAreaInterior>> area_interior,
                SelfPlayerStore self_player);
using SoundSources = engine::Query<const engine::Transform&, engine::Opt<const engine::Camera3d>>;
void server_sounds(engine::MessageReader<quarnel_app::net::ServerSoundMessage> messages, engine::ResMut<ZoneAudio> audio,
                   engine::Option<engine::NonSendMut<SoundOutput>> output,
                   engine::Option<engine::ResMut<kit::SoundKits>> kits,
                   engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets, engine::Res<SoundConfig> config,
                   engine::Option<engine::Res<AudioListener>> listener, SoundSources sources);
void report_stream_voices(engine::Res<ZoneAudio> audio, engine::Option<engine::NonSendMut<SoundOutput>> output);
void leave_world(engine::ResMut<ZoneAudio> audio);

}  // namespace quarnel_app::sound::zone
