/*
 * Wires the zone sound systems into the app's schedules. Within a frame the interface input and
 * the mute toggle come first, then the script music, then the server's sounds and last the zone
 * audio, so the changes lua_music makes to the shared ZoneAudio are in place before zone_audio
 * runs. Leaving the InWorld state has a system of its own.
 */
#include "quarnel_app/game/sound/zone/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/state.hpp"
#include "engine/render/camera.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/zone/area_sounds.hpp"
#include "quarnel_app/game/sound/kit.hpp"
#include "quarnel_app/game/sound/weather.hpp"
#include "quarnel_app/game/sound/zone/zone_audio.hpp"
#include "quarnel_app/game/sound/zone/script_music.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/lighting/time_of_day.hpp"
#include "quarnel_world/liquid/query.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/wmo_portal/tracking.hpp"

namespace quarnel_app::sound {
// The sound plug-in's own system; the script music orders after it.
void toggle_mute(engine::Option<engine::Res<engine::platform::InputState>>, engine::ResMut<SoundConfig>);
}  // namespace quarnel_app::sound

namespace quarnel_app::sound::zone {

void plugin(engine::App& app) {
    // lua_music takes ZoneAudio as a required parameter, unlike its optional ones, so the resource
    // has to exist before the first Update.
    app.world().init_resource<ZoneAudio>();
    app.add_message<quarnel_app::net::ServerSoundMessage>();
    app.add_systems(engine::Startup, engine::system<&load_area_sounds>()
                                         .after(quarnel_assets::AssetSet));
    // The script music's lua_music joins here, after UiInput and toggle_mute, before server_sounds.
    app.add_systems(engine::Update, engine::system<&lua_music>("sound::zone::lua_music")
                                        .in_set(quarnel_world::schedule::WorldStage::Present)
                                        .after(quarnel_app::UiInput)
                                        .after<&quarnel_app::sound::toggle_mute>()
                                        .before<&server_sounds>());
    // lua_music is ordered only against server_sounds; chain carries that order on to zone_audio,
    // so removing it would leave the script music and the zone audio unordered. The run condition
    // covers this pair alone, and script requests are still handled when it is false.
    app.add_systems(engine::Update, engine::group(engine::system<&server_sounds>("sound::zone::server_sounds"),
                                                  engine::system<&zone_audio>("sound::zone::zone_audio"))
                                        .chain()
                                        .in_set(quarnel_world::schedule::WorldStage::Present)
                                        .run_if(world_audio_live()));
    // Has neither a stage nor an order here, so it must not rely on running before or after the
    // systems above.
    app.add_systems(engine::Update, engine::system<&report_stream_voices>("sound::zone::report_stream_voices"));
    // Runs at the transition out of InWorld, not once per frame.
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld),
                    engine::system<&leave_world>("sound::zone::leave_world"));
}

}  // namespace quarnel_app::sound::zone
