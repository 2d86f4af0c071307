// The interface scripts' music: PlayMusic plays any music file of the patch chain or of the loose
// AddOns folder in place of the zone music, StopMusic ends it. It shares ZoneAudio with the zone
// music: while a script path is set the zone music is held, the script stream loops by reopening
// its file, and the zone music may come back six seconds after the script music stops.
#pragma once

#include "quarnel_app/session/ui_script/installed_host.hpp"
#include <optional>
#include <string_view>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_ui/script/music_request.hpp"

namespace engine {
template <class R>
class NonSend;
template <class R>
class NonSendMut;
class VirtualTime;
class RealTime;
}  // namespace engine
namespace quarnel_assets {
struct WorldAssets;
}
namespace quarnel_app::sound {
struct SoundConfig;
struct SoundOutput;
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::zone {

struct ZoneAudio;

// Stops the script music (a 4 s fade) and, with a path and assets, starts that file instead; a
// zone track playing when it starts fades out over 4 s. The zone music may return 6 s from `now`.
void set_lua_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets* assets,
                   const SoundConfig& config, std::optional<std::string_view> path, double now);
// Reads, opens and plays one script music file; true when it plays (paused at once under the
// cinematic hold).
bool open_lua_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets& assets,
                    const SoundConfig& config, std::string_view path);
// One frame: the queued requests in order (a PlayMusic under the loading cover or without assets
// is dropped), the loop by reopening a file that played to its end, and the volume and watch. A
// stream that ended without a sample of it heard is not reopened: one warning, and the path keeps
// the music slot until the next request or the exit from the world.
void drive_lua_music(ZoneAudio& audio, SoundOutput& output, const quarnel_assets::WorldAssets* assets,
                     const SoundConfig& config, const std::vector<quarnel_ui::script::sound::MusicRequest>& requests,
                     double now, double dt);

// The system: Update, WorldStage::Present, after UiInput and toggle_mute, before server_sounds.
void lua_music(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::ResMut<ZoneAudio> audio,
               engine::Option<engine::NonSendMut<SoundOutput>> output,
               engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets,
               engine::Option<engine::Res<SoundConfig>> config,
               engine::Option<engine::Res<engine::VirtualTime>> virtual_time,
               engine::Option<engine::Res<engine::RealTime>> real_time);

}  // namespace quarnel_app::sound::zone
