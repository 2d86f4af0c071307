// The viewer's pieces: the environment's texts, the camera and its free flight, the screenshot and
// the check deadline, and the fault set of a check run.
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>

#include <glm/gtc/quaternion.hpp>

#include "engine/app/app_exit.hpp"
#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_formats/exports.hpp"
#include "quarnel_world/glow/ffx_glow.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/worldview/log.hpp"
#include "quarnel_world/worldview/worldview.hpp"

namespace quarnel_world::worldview {

namespace {

// The result is a view into the caller's text, so it must not outlive it. Text made of blanks
// alone comes back empty, which read_float then refuses.
std::string_view trim(std::string_view s) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && space(s.front())) s.remove_prefix(1);
    while (!s.empty() && space(s.back())) s.remove_suffix(1);
    return s;
}

// A whole text as a float ("+" and surrounding text refused, as a strict number reader does).
std::optional<float> read_float(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "12.5x" gives none instead of 12.5.
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Accepts digits with at most one plus in front: "+640" is 640, while "", "-1" and "640 " give
// none. A number too large for 32 bits, such as 4294967296, is refused, not wrapped.
std::optional<uint32_t> read_unsigned(std::string_view s) {
    if (s.empty()) return std::nullopt;
    if (s.front() == '+') s.remove_prefix(1);
    // Checked again after the sign is gone, which refuses a lone "+", "++1" and "+-1".
    if (s.empty() || s.front() == '+' || s.front() == '-') return std::nullopt;
    uint32_t v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc{} || p != s.data() + s.size()) return std::nullopt;
    return v;
}

// Guards fault_set. Its users below, record_fault, faults and clear_faults, take this lock before
// they touch the set.
std::mutex g_faults_mutex;
// A set keeps one copy of equal texts, so a system that fails the same way in every frame leaves a
// single entry, and the report comes out sorted.
std::set<std::string>& fault_set() {
    static std::set<std::string> s;
    return s;
}

// Every check comes before the file is opened, so a picture that is refused leaves an existing
// file at that path untouched.
bool save_png(const engine::Image& img, const std::string& path) {
    const auto fmt = img.desc.fmt;
    // The copy below takes four bytes per pixel in the order red, green, blue, alpha, so other
    // formats would come out with wrong colours or sizes. The two accepted formats share that
    // layout.
    if (fmt != engine::gpu::Format::RGBA8 && fmt != engine::gpu::Format::RGBA8Srgb) {
        engine::log::warn(kTarget, "worldview: screenshot of format {} not saved", engine::gpu::format_name(fmt));
        return false;
    }
    std::string ext = std::filesystem::path(path).extension().string();
    // The lower-casing lets ".PNG" pass. The parameter is an unsigned char because std::tolower is
    // undefined for negative values, which a plain char can hold.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (ext != ".png") {
        engine::log::warn(kTarget, "worldview: no image format for the extension of {}", path);
        return false;
    }
    // A window has no alpha of its own: the picture is saved as the colour the screen shows.
    const size_t pixels = size_t(img.desc.w) * img.desc.h;
    // Keeps the copy inside the buffer: a 1600 by 900 picture needs 5760000 bytes. This is the one
    // refusal that logs nothing itself.
    if (img.data.size() < pixels * 4) return false;
    std::vector<uint8_t> rgb(pixels * 3);
    for (size_t i = 0; i < pixels; ++i)
        for (size_t k = 0; k < 3; ++k) rgb[i * 3 + k] = img.data[i * 4 + k];
    auto bytes = quarnel_formats::exports::encode_png_rgb(rgb, img.desc.w, img.desc.h);
    if (!bytes) {
        engine::log::warn(kTarget, "worldview: {}", bytes.error().to_string());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes->data()), std::streamsize(bytes->size()));
    // This covers a path that could not be opened as well, since writing to a stream that did not
    // open leaves it in a failed state.
    if (!out) {
        engine::log::warn(kTarget, "worldview: could not write {}", path);
        return false;
    }
    return true;
}

}  // namespace

// Splits at commas and keeps the pieces that read as numbers; the others are dropped, and only the
// final count decides. "10, 20, 30" gives all three values and "10,20" gives (10, 20, 100). One
// number, or more than three, logs a warning and gives none.
std::optional<glm::vec3> parse_anchor(std::string_view text) {
    std::vector<float> numbers;
    size_t at = 0;
    while (true) {
        const size_t comma = text.find(',', at);
        const std::string_view piece = text.substr(at, comma == std::string_view::npos ? std::string_view::npos : comma - at);
        if (auto v = read_float(trim(piece))) numbers.push_back(*v);
        // The test comes after the piece is read, so the text behind the last comma, or the whole
        // text when there is no comma, still counts.
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    if (numbers.size() == 3) return glm::vec3(numbers[0], numbers[1], numbers[2]);
    if (numbers.size() == 2) return glm::vec3(numbers[0], numbers[1], 100.0f);
    engine::log::warn(kTarget, "worldview: QUARNEL_WORLDVIEW_AT wants `x,y[,z]` \u2014 staying at the default anchor");
    return std::nullopt;
}

// The default anchor serves both an unset switch and a text that parse_anchor refuses.
glm::vec3 view_start() {
    auto text = quarnel_world::switches::worldview_at.var();
    if (!text) return kDefaultAnchor;
    return parse_anchor(*text).value_or(kDefaultAnchor);
}

// Splits at the first lower-case x, so "1920x1080" gives 1920 by 1080. A second x lands in the
// height and makes it unreadable, and spaces are refused because neither half is trimmed.
std::optional<glm::uvec2> parse_window_size(std::string_view text) {
    const size_t x = text.find('x');
    if (x == std::string_view::npos) return std::nullopt;
    auto w = read_unsigned(text.substr(0, x));
    auto h = read_unsigned(text.substr(x + 1));
    if (!w || !h) return std::nullopt;
    return glm::uvec2(*w, *h);
}

float parse_deadline(std::string_view text) { return read_float(trim(text)).value_or(10.0f); }

// Seconds on the frame clock. Unlike parse_deadline this does not trim, so a text with a blank in
// front falls back to 20.
double parse_shot_at(const std::optional<std::string>& text) {
    if (!text) return 20.0;
    if (auto v = read_float(*text)) return *v;
    return 20.0;
}

// Rounds down to a sample count of 1, 2, 4 or 8: 0 gives 1, 6 gives 4 and 16 gives 8.
uint32_t camera_samples(uint32_t setting) {
    if (setting < 2) return 1;
    if (setting < 4) return 2;
    if (setting < 8) return 4;
    return 8;
}

// Game coordinates have Z up and the engine has Y up, so (x, y, z) becomes (-y, z, -x). An anchor
// of (100, 200, 30) lies at (-200, 30, -100). The camera is then put 60 up and 60 back, at (-200,
// 90, -40), and looks down at the anchor at 45 degrees.
engine::Transform camera_transform(glm::vec3 anchor) {
    const glm::vec3 at(-anchor.y, anchor.z, -anchor.x);
    return engine::Transform::looking_at(at + glm::vec3(0, 60, 60), at, glm::vec3(0, 1, 0));
}

// Works only on its arguments, so it can be run without a world. The turn comes first, so movement
// in the same step already follows the new direction.
void fly_step(ViewCam& cam, engine::Transform& t, const FlyInput& in) {
    if (in.look) {
        cam.yaw -= in.motion.x * 0.003f;
        // The limit of 1.54 radians is about 88 degrees, just short of straight up or down, so the
        // view cannot tip over.
        cam.pitch = std::clamp(cam.pitch - in.motion.y * 0.003f, -1.54f, 1.54f);
    }
    // Euler order Y, X, Z: yaw about Y, then pitch about X, no roll.
    t.rotation = glm::angleAxis(cam.yaw, glm::vec3(0, 1, 0)) * glm::angleAxis(cam.pitch, glm::vec3(1, 0, 0));
    // Wheel steps multiply, so two steps of +1 take a speed of 100 to 110 and then to 121. The
    // clamp also catches a large backward step: -10 makes the factor 0, and the speed becomes 1,
    // not 0.
    for (float y : in.wheel) cam.speed = std::clamp(cam.speed * (1.0f + 0.1f * y), 1.0f, 2000.0f);
    const glm::vec3 forward = t.rotation * glm::vec3(0, 0, -1);
    const glm::vec3 right = t.rotation * glm::vec3(1, 0, 0);
    glm::vec3 dir(0);
    if (in.w) dir += forward;
    if (in.s) dir -= forward;
    if (in.a) dir -= right;
    if (in.d) dir += right;
    if (in.up) dir += glm::vec3(0, 1, 0);
    if (in.down) dir -= glm::vec3(0, 1, 0);
    // No keys, or opposite keys that cancel, leave a zero vector. Normalizing it would divide by
    // zero and put NaN into the position.
    if (dir == glm::vec3(0)) return;
    const float mult = in.fast ? 5.0f : 1.0f;
    // Normalizing keeps diagonal flight as fast as straight flight. At a speed of 100 with the
    // fast key and a frame of 0.02 seconds the camera moves 100 * 5 * 0.02 = 10 units.
    t.translation += glm::normalize(dir) * cam.speed * mult * in.dt;
}

std::string fault_text(const engine::Error& error, const engine::ErrorContext& context) { return context.describe(error); }

// The text is made and logged before the lock is taken, so the lock covers only the insertion.
void record_fault(const engine::Error& error, const engine::ErrorContext& context) {
    std::string text = fault_text(error, context);
    engine::log::warn(kTarget, "worldview: {}", text);
    std::lock_guard lock(g_faults_mutex);
    fault_set().insert(std::move(text));
}

// Returns a copy made under the lock, so the caller can read it while further faults arrive.
std::vector<std::string> faults() {
    std::lock_guard lock(g_faults_mutex);
    return {fault_set().begin(), fault_set().end()};
}

void clear_faults() {
    std::lock_guard lock(g_faults_mutex);
    fault_set().clear();
}

// The caller supplies the list, sorted when it comes from faults. Each fault gets a line, followed
// by the count; the note about a missing installation appears only together with faults, because
// an empty list returns first.
std::string check_report(const std::vector<std::string>& list, bool installation_found) {
    if (list.empty()) return "WORLDVIEW_CHECK ok \u2014 the engine booted and ran with no game attached\n";
    std::string out;
    for (const auto& f : list) out += "WORLDVIEW_CHECK fault " + f + "\n";
    out += "WORLDVIEW_CHECK " + std::to_string(list.size()) +
           " fault(s) \u2014 a game concept is wired into the engine, or an engine fact is parked on the game side.\n";
    if (!installation_found)
        out += "WORLDVIEW_CHECK note: this check ran without a game installation, so a fault here means a system demands, "
               "as a mandatory resource, a resource that exists only when client data is present \u2014 take it as optional "
               "and return, or insert it ahead of the no-data bail.\n";
    return out;
}

void spawn_view_camera(engine::World& w) {
    const auto* msaa = w.res<view::MsaaSetting>();
    engine::Camera cam;
    cam.hdr = true;
    // Without the setting the camera uses one sample, which means no multisampling.
    cam.msaa = camera_samples(msaa ? msaa->samples : 1);
    // The first value is 70 degrees in radians.
    engine::Projection proj{engine::Perspective{1.2217305f, 1.0f, 0.1f, 3000.0f}};
    const engine::Transform t = camera_transform(view_start());
    // The global transform is filled from the same matrix, so the camera's world position is right
    // before anything has derived it from the local one.
    w.spawn(cam, engine::Camera3d{}, view::WorldCamera{}, proj, ffx_glow::FfxGlow{1.0f, 0}, t,
            engine::GlobalTransform{t.matrix()}, ViewCam{});
}

void fly(engine::World& w, engine::Local<engine::MessageCursor> wheel_cursor) {
    FlyInput in;
    // Wheel messages are drained before the camera check below can return. Otherwise steps made
    // while there is no camera would wait and change the speed all at once later.
    if (const auto* wheel = w.res<engine::Messages<engine::platform::MouseWheel>>())
        while (const auto* m = wheel->next(*wheel_cursor)) in.wheel.push_back(m->y);
    std::optional<engine::Entity> cam;
    size_t count = 0;
    for (auto [e] : w.query<engine::Entity, engine::With<engine::Transform, ViewCam>>()) {
        cam = e;
        ++count;
    }
    // With no camera, or with more than one, nothing moves and the cursor is left alone.
    if (count != 1) return;
    using engine::platform::KeyCode;
    using engine::platform::MouseButton;
    const auto* input = w.res<engine::platform::InputState>();
    if (input) {
        in.look = input->mouse.pressed(MouseButton::Left) || input->mouse.pressed(MouseButton::Right);
        in.motion = input->motion.delta;
        const auto& k = input->keys;
        in.w = k.pressed(KeyCode::KeyW);
        in.s = k.pressed(KeyCode::KeyS);
        in.a = k.pressed(KeyCode::KeyA);
        in.d = k.pressed(KeyCode::KeyD);
        in.up = k.pressed(KeyCode::Space);
        in.down = k.pressed(KeyCode::KeyC);
        in.fast = k.pressed(KeyCode::ControlLeft) || k.pressed(KeyCode::ControlRight);
    }
    std::vector<engine::Entity> windows;
    for (auto [e] : w.query<engine::Entity, engine::With<engine::platform::Window, engine::platform::PrimaryWindow>>()) windows.push_back(e);
    if (windows.size() == 1) {
        auto* win = w.get<engine::platform::Window>(windows[0]);
        const engine::platform::CursorGrab want = in.look ? engine::platform::CursorGrab::Locked : engine::platform::CursorGrab::None;
        // Written only on a change, so the window is not marked changed every frame.
        if (win && win->cursor.grab != want) {
            auto* m = w.get_mut<engine::platform::Window>(windows[0]);
            m->cursor.grab = want;
            m->cursor.visible = !in.look;
        }
    }
    if (const auto* clock = w.res<engine::FrameTime>()) in.dt = clock->delta_secs();
    // The query asked for both components on this entity and nothing has removed them since, so
    // the pointers are used without a test.
    auto* t = w.get_mut<engine::Transform>(*cam);
    auto* vc = w.get_mut<ViewCam>(*cam);
    fly_step(*vc, *t, in);
}

// True once nothing is left to wait for: no asset is pending and, if a map is being streamed, the
// terrain has settled and the area in focus is ready.
bool world_loaded(const engine::World& w) {
    if (const auto* server = w.res<engine::AssetServer>(); server && server->pending() != 0) return false;
    const auto* streamer = w.res<terrain::TerrainStreamer>();
    // Without a streamer or a chosen map there is no terrain to wait for, so the answer is yes,
    // not a wait that never ends.
    if (!streamer || !streamer->map_dir) return true;
    const auto* progress = w.res<terrain::WorldLoadProgress>();
    // Missing progress counts as not loaded yet.
    return streamer->settled && progress && progress->focus_ready;
}

// Runs every frame and moves through three phases kept in the state: waiting for the set time,
// requesting the picture once, and asking for the exit. With the default time the request falls in
// the first frame at or after 20 seconds and the exit about 2 seconds later.
void shoot_and_exit(engine::World& w, ShotState& state) {
    const auto* clock = w.res<engine::FrameTime>();
    const double now = clock ? clock->elapsed_secs_f64() : 0.0;
    if (state.taken) {
        // The picture arrives after the request, through the observer below, and the two seconds
        // leave time for it. The exit follows whether or not a file was written.
        if (now >= *state.taken + 2.0)
            if (auto* exits = w.res_mut_untracked<engine::Messages<engine::AppExit>>()) exits->write(engine::AppExit::success());
        return;
    }
    if (now < parse_shot_at(quarnel_world::switches::worldview_shot_at.var())) return;
    const std::string path = quarnel_world::switches::worldview_shot.var().value_or("");
    engine::log::info(kTarget, "worldview: writing {}", path);
    const engine::Entity e = w.spawn(engine::Screenshot::primary_window());
    // The lambda holds its own copy of the path, because it runs after this function has returned.
    w.observe(e, "save_to_disk", [path](engine::Trigger<engine::ScreenshotCaptured> t) {
        if (save_png(t.event().image, path)) engine::log::info(kTarget, "worldview: wrote {}", path);
    });
    // Marks the request, not the finished file, so a failed save is not tried again.
    state.taken = now;
}

// The deadline is measured on the real clock, not the frame clock. The exit is a success even when
// faults were recorded; run looks at the fault list afterwards and sets the failing status.
void end_check(engine::World& w) {
    const auto* deadline = w.res<CheckDeadline>();
    const auto* real = w.res<engine::RealTime>();
    if (!deadline || !real) return;
    if (real->elapsed_secs_f64() >= double(deadline->secs))
        if (auto* exits = w.res_mut_untracked<engine::Messages<engine::AppExit>>()) exits->write(engine::AppExit::success());
}

}  // namespace quarnel_world::worldview
