/*
 * Ties the zoom target and camera pitch to one text file for each realm and character. The load is
 * an update system but acts once per identity: it records who was entered and where the file lies,
 * resets the zoom, then applies what the file holds. A logout or disconnect writes the pose and
 * clears that record, so the next entry loads afresh; an exit writes only while the record still
 * has a path. Pitch is in radians in memory and in degrees with the opposite sign in the file.
 */
#include "quarnel_app/game/player/camera_file.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_app/game/player/state.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/session/shutdown.hpp"

namespace quarnel_app::player::camera_saved {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// The whole word must be one number: "5.5x", "+5" and an empty word are refused, and "inf" or
// "nan", which from_chars reads, fail the finite check.
std::optional<float> finite(std::string_view word) {
    float v = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc{} || end != word.data() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The views point into `line`, so its text must outlive them. A carriage return counts as
// whitespace, so CRLF line ends parse alike.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

// The character entered from the roster, as every per-character file names it.
std::optional<std::pair<std::string, std::string>> identity_of(const engine::World& world) {
    const auto* roster = world.res<char_select::Roster>();
    const auto who = roster ? char_select::entered_identity(*roster) : std::nullopt;
    if (!who) return std::nullopt;
    return std::pair{who->realm, who->character};
}

FlyCam* world_camera(engine::World& world) {
    for (auto [c] : world.query<engine::Mut<FlyCam>>()) return &c.edit();
    return nullptr;
}

}  // namespace

std::optional<local_state::Path> camera_file_path(std::string_view realm, std::string_view character) {
    const auto home = local_state::home();
    if (!home) return std::nullopt;
    return *home / "camera" / (local_state::file_token(realm) + "-" + local_state::file_token(character) + ".txt");
}

std::string format_pose(float distance, float pitch) {
    return fmt::format("cameraDistance {:.6f}\ncameraPitch {:.6f}\n", distance, -pitch * kRadToDeg);
}

// A repeated name keeps its last readable value; a name that never appears stays empty, so the
// load can tell it from a stored 0.
ParsedPose parse_pose(std::string_view text) {
    ParsedPose out;
    while (!text.empty()) {
        const size_t nl = text.find('\n');
        const std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        const auto w = words(line);
        if (w.empty()) continue;
        const bool distance = cvars::ascii_iequals(w[0], "cameraDistance");
        if (!distance && !cvars::ascii_iequals(w[0], "cameraPitch")) continue;
        const std::string_view value = w.size() > 1 ? w[1] : std::string_view{};
        const auto v = finite(value);
        if (!v) {
            engine::log::warn("camera pose: unparseable {} '{}' ignored", w[0], value);
            continue;
        }
        // "cameraDistance 80" becomes 50, and "cameraPitch 10" becomes about -0.1745 radians.
        if (distance)
            out.distance = std::clamp(*v, 0.0f, 50.0f);
        else
            out.pitch = std::clamp(-*v * kDegToRad, -camera::kPitchLimit, camera::kPitchLimit);
    }
    return out;
}

// The path stays empty until the load has run for a character, so a pose from before then is not
// written to a file.
void save(const CameraPoseFile& file, float distance, float pitch) {
    if (!file.path) return;
    if (auto r = local_state::write_atomic(*file.path, format_pose(distance, pitch)); !r)
        engine::log::warn("camera pose: cannot write {}: {}", file.path->string(), r.error().message());
}

void load_camera_pose(engine::World& world) {
    auto* file = world.res_mut<CameraPoseFile>();
    auto* control = world.res_mut<camera::CameraControl>();
    auto* player = world.res_mut<Player>();
    const auto identity = identity_of(world);
    if (!file || !control || !player || !identity || file->identity == identity) return;
    FlyCam* cam = world_camera(world);
    if (!cam) return;
    // Recorded only once a camera exists, so a frame without one tries again, and before the read,
    // so a missing or unreadable file is not tried again every frame.
    file->identity = identity;
    file->path = camera_file_path(identity->first, identity->second);
    // Set before the read so that a character without a file does not take over the last one's
    // zoom. Distance and target change together, or the camera would glide there at the zoom rate.
    control->zoom = control->zoom_target = 15.0f;
    control->smoothed_clear = 15.0f;
    player->saved_pitch.reset();
    if (!file->path) return;
    auto bytes = local_state::read(*file->path);
    if (!bytes) {
        // A missing file is normal for a character whose pose was never written, so it logs
        // nothing.
        if (bytes.error() != std::errc::no_such_file_or_directory)
            engine::log::warn("camera pose: cannot read {}: {}", file->path->string(), bytes.error().message());
        return;
    }
    const ParsedPose pose = parse_pose(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (pose.distance) {
        control->zoom = control->zoom_target = *pose.distance;
        control->smoothed_clear = *pose.distance;
    }
    if (pose.pitch) {
        cam->pitch = *pose.pitch;
        player->saved_pitch = *pose.pitch;
    }
    engine::log::info("camera pose: restored from {}", file->path->string());
}

void save_on_session_end(engine::MessageReader<net::LoggedOutMessage> logged_out,
                         engine::MessageReader<net::DisconnectedMessage> disconnected, engine::ResMut<CameraPoseFile> file,
                         engine::Res<camera::CameraControl> control, engine::Query<const FlyCam&> cams) {
    // Both readers are drained every frame, whichever of them has news.
    const bool out = !logged_out.read().empty();
    const bool dropped = !disconnected.read().empty();
    const bool ended = out || dropped;
    if (!ended || !file.get().identity) return;
    for (auto [cam] : cams) {
        // The target is saved, not the current distance, so a zoom still gliding is kept at its
        // end point.
        save(file.get(), control->zoom_target, cam.pitch);
        break;
    }
    // Without this the same character entering again would match the old identity and skip the
    // load. A later exit also finds no path and writes nothing.
    file.edit() = CameraPoseFile{};
}

void save_on_exit(engine::World& world) {
    const auto* file = world.res<CameraPoseFile>();
    const auto* control = world.res<camera::CameraControl>();
    FlyCam* cam = world_camera(world);
    if (file && control && cam) save(*file, control->zoom_target, cam->pitch);
}

void plugin(engine::App& app) {
    app.world().init_resource<CameraPoseFile>();
    // Runs before the player control so that the frame that loads already works from the restored
    // pose.
    app.add_systems(engine::Update,
                    engine::system<&load_camera_pose>("quarnel_app::player::camera_saved::load_camera_pose")
                        .in_set(char_select::InWorldGated)
                        .before(PlayerControlSet));
    app.add_systems(engine::Update, engine::system<&save_on_session_end>("quarnel_app::player::camera_saved::save_on_session_end"));
    shutdown::on_app_exit(app, engine::system<&save_on_exit>("quarnel_app::player::camera_saved::save_on_exit"));
}

}  // namespace quarnel_app::player::camera_saved
