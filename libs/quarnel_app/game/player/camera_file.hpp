// The per-character camera file: the zoom distance and pitch kept between sessions, read when a
// character enters the world and written when it leaves (logout, disconnect or exit).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/local_state.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/game/player/camera.hpp"

namespace quarnel_app::player::camera_saved {

struct CameraPoseFile {
    std::optional<std::pair<std::string, std::string>> identity;
    std::optional<local_state::Path> path;
};

std::optional<local_state::Path> camera_file_path(std::string_view realm, std::string_view character);

// The two lines of the file: the distance, then the pitch in degrees looking down.
std::string format_pose(float distance, float pitch);
struct ParsedPose {
    std::optional<float> distance;  // clamped to 0–50
    std::optional<float> pitch;     // radians, clamped to the pitch bound
};
// Lenient: names compared case-insensitively, extra words and other names ignored; a value that is
// not a finite float logs one warning and is skipped.
ParsedPose parse_pose(std::string_view text);

// Writes the file when its path is known; failures only warn.
void save(const CameraPoseFile& file, float distance, float pitch);

void load_camera_pose(engine::World& world);
void save_on_session_end(engine::MessageReader<net::LoggedOutMessage> logged_out,
                         engine::MessageReader<net::DisconnectedMessage> disconnected, engine::ResMut<CameraPoseFile> file,
                         engine::Res<camera::CameraControl> control, engine::Query<const FlyCam&> cams);
void save_on_exit(engine::World& world);

void plugin(engine::App& app);

}  // namespace quarnel_app::player::camera_saved
