// The zone module's part of the sound plug-in's assembly: the area sound tables' start-up load and
// the world soundscape of the player's place (zone music, ambience beds, the server's sounds).
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::sound::zone {

// Inserts ZoneAudio; Startup: load_area_sounds after AssetSet; Update, WorldStage::Present under
// world_audio_live: server_sounds then zone_audio (the script music takes its place before them);
// Update: report_stream_voices; OnExit(InWorld): leave_world.
// The script music's lua_music runs in WorldStage::Present without a run condition of its own.
void plugin(engine::App& app);

}  // namespace quarnel_app::sound::zone
