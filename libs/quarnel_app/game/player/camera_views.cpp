/*
 * Holds the camera poses in memory and mirrors them as text in cvars. At start-up the poses are
 * filled from the cvars; after that each update takes the queued requests, applies them in order
 * to the poses, the zoom target and the camera angles, and then writes back what changed. In
 * memory angles are radians and yaw is relative to the facing; the cvars hold degrees, with the
 * pitch sign reversed.
 */
#include "quarnel_app/game/player/camera_views.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/fatal.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/game/capture_mode.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/game/player/angles.hpp"
#include "quarnel_app/game/player/plugin.hpp"

namespace quarnel_app::player::camera_view {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Shipped values stay as text so that a reset slot gets its cvars back as "5.55", not "5.550000".
struct Texts {
    std::string_view distance, pitch, yaw;
};
constexpr Texts kShippedTexts[kSlots] = {
    {"0.0", "0.0", "0.0"}, {"5.55", "10.0", "0.0"}, {"5.55", "20.0", "0.0"}, {"13.88", "30.0", "0.0"},
    {"13.88", "10.0", "0.0"}};

struct Names {
    std::string_view distance, pitch, yaw;
};
// Indexed by slot like the shipped texts: slot 0 has the plain names, slots 1 to 4 the letters A
// to D.
constexpr Names kNames[kSlots] = {{"cameraDistance", "cameraPitch", "cameraYaw"},
                                  {"cameraDistanceA", "cameraPitchA", "cameraYawA"},
                                  {"cameraDistanceB", "cameraPitchB", "cameraYawB"},
                                  {"cameraDistanceC", "cameraPitchC", "cameraYawC"},
                                  {"cameraDistanceD", "cameraPitchD", "cameraYawD"}};

std::string_view trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
    return s;
}

std::optional<float> finite_float(std::string_view text) {
    const std::string_view t = trim(text);
    float v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc{} || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// The texts count looking down as positive, the camera as negative: 10 degrees becomes about
// -0.1745 radians. A distance of 80 becomes 50.
ViewPose pose_of(float distance, float pitch_degrees, float yaw_degrees) {
    return {std::clamp(distance, 0.0f, 50.0f),
            std::clamp(-pitch_degrees * kDegToRad, -camera::kPitchLimit, camera::kPitchLimit),
            wrap_pi(yaw_degrees * kDegToRad)};
}

// A shipped text that does not parse stops the program here, which lets `load_views` use its
// fallback unchecked.
std::array<ViewPose, kSlots> build_shipped() {
    std::array<ViewPose, kSlots> out;
    for (uint8_t i = 0; i < kSlots; ++i) {
        const auto p = ViewPose::parse(kShippedTexts[i].distance, kShippedTexts[i].pitch, kShippedTexts[i].yaw);
        if (!p) engine::fatal("the shipped view strings are floats");
        out[i] = *p;
    }
    return out;
}

// Only the zoom target is set, so the distance glides there by the zoom step while pitch and yaw
// jump at once. The pitch is clamped again because a saved view holds the camera's own pitch,
// which did not pass through `pose_of`.
void apply(const ViewPose& pose, camera::CameraControl& control, FlyCam& cam, float facing) {
    control.zoom_target = pose.distance;
    cam.pitch = std::clamp(pose.pitch, -camera::kPitchLimit, camera::kPitchLimit);
    cam.yaw = wrap_pi(facing + pose.yaw);
}

std::string number(float v) { return fmt::format("{:.6f}", v); }

}  // namespace

// One unreadable text refuses the whole pose, unlike `load_views`, which falls back value by
// value.
std::optional<ViewPose> ViewPose::parse(std::string_view distance, std::string_view pitch, std::string_view yaw) {
    const auto d = finite_float(distance), p = finite_float(pitch), y = finite_float(yaw);
    if (!d || !p || !y) return std::nullopt;
    return pose_of(*d, *p, *y);
}

const ViewPose& ViewPose::shipped(uint8_t slot) {
    // Checked once, at first use: the shipped texts must be floats.
    static const std::array<ViewPose, kSlots> poses = build_shipped();
    return poses[std::min<uint8_t>(slot, kSlots - 1)];
}

void load_views(const cvars::Cvars& cvars, CameraViews& views) {
    for (uint8_t i = 0; i < kSlots; ++i) {
        // Each value falls back by itself, so a broken pitch does not cost the slot its stored
        // distance and yaw.
        auto value = [&](std::string_view name, std::string_view fallback) {
            const auto text = cvars.get(name);
            if (text)
                if (auto v = finite_float(*text)) return *v;
            return *finite_float(fallback);
        };
        views.poses[i] = pose_of(value(kNames[i].distance, kShippedTexts[i].distance),
                                 value(kNames[i].pitch, kShippedTexts[i].pitch),
                                 value(kNames[i].yaw, kShippedTexts[i].yaw));
    }
    // Stays at 1 when the cvar is missing, not a whole number or above 4, so "7" leaves 1. The
    // plus is cut off because from_chars refuses it, so "+3" gives 3.
    views.current = 1;
    if (const auto text = cvars.get("cameraView")) {
        std::string_view t = trim(*text);
        if (!t.empty() && t.front() == '+') t.remove_prefix(1);
        unsigned v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        if (ec == std::errc{} && end == t.data() + t.size() && !t.empty() && v < kSlots) views.current = uint8_t(v);
    }
}

void drain(std::vector<ViewRequest> requests, CameraViews& views, camera::CameraControl& control, FlyCam& cam,
           float facing, cvars::Cvars& cvars) {
    using K = ViewRequest::Kind;
    // Cvars are written after the loop, so a slot saved three times in one batch is written once,
    // with its last pose.
    std::array<bool, kSlots> changed{};
    const uint8_t before = views.current;
    for (const auto& r : requests) {
        const bool has_slot = r.kind == K::SetView || r.kind == K::SaveView || r.kind == K::ResetView;
        // Scripts are outside input: a bad slot or angle is refused, never a reason to stop.
        if (has_slot && r.slot >= kSlots) {
            engine::log::warn("camera view: slot {} refused (views are 0–4)", r.slot);
            continue;
        }
        const uint8_t n = uint8_t(r.slot);
        switch (r.kind) {
            case K::SetView:
                views.current = n;
                apply(views.poses[n], control, cam, facing);
                break;
            case K::SaveView:
                // The reverse of `apply`: yaw is kept relative to the facing, so facing 1.0 and
                // camera yaw 1.5 store 0.5. The zoom target is taken, not the distance on its way
                // to it, and the current slot does not change.
                views.poses[n] = {control.zoom_target, cam.pitch, wrap_pi(cam.yaw - facing)};
                changed[n] = true;
                break;
            case K::ResetView:
                views.poses[n] = ViewPose::shipped(n);
                // Resetting a slot that is not current changes its pose and leaves the camera
                // alone.
                if (n == views.current) apply(views.poses[n], control, cam, facing);
                changed[n] = true;
                break;
            case K::NextView:
                // The views do not wrap around: at slot 4 nothing happens, not even a return to
                // that view's pose.
                if (views.current < kSlots - 1) apply(views.poses[++views.current], control, cam, facing);
                break;
            case K::PrevView:
                if (views.current > 0) apply(views.poses[--views.current], control, cam, facing);
                break;
            case K::FlipCameraYaw:
                if (!std::isfinite(r.degrees)) {
                    engine::log::warn("camera view: FlipCameraYaw angle {} refused", r.degrees);
                    break;
                }
                cam.yaw = wrap_pi(cam.yaw + r.degrees * kDegToRad);
                break;
        }
    }
    for (uint8_t i = 0; i < kSlots; ++i) {
        if (!changed[i]) continue;
        const ViewPose& p = views.poses[i];
        if (p == ViewPose::shipped(i)) {
            cvars.set(kNames[i].distance, kShippedTexts[i].distance);
            cvars.set(kNames[i].pitch, kShippedTexts[i].pitch);
            cvars.set(kNames[i].yaw, kShippedTexts[i].yaw);
        } else {
            cvars.set(kNames[i].distance, number(p.distance));
            cvars.set(kNames[i].pitch, number(-p.pitch * kRadToDeg));
            cvars.set(kNames[i].yaw, number(p.yaw * kRadToDeg));
        }
    }
    // Compared with the slot before the batch, so going from 1 to 2 and back writes nothing.
    if (views.current != before) cvars.set("cameraView", std::to_string(views.current));
}

// Without a cvar store the views keep the shipped poses they were created with.
void load_saved_views(engine::Option<engine::Res<cvars::Cvars>> cvars, engine::ResMut<CameraViews> views) {
    if (cvars) load_views((*cvars).get(), views.edit());
}

void drain_view_requests(engine::World& world) {
    auto* requests = world.res<ViewRequests>();
    auto* views = world.res_mut<CameraViews>();
    auto* control = world.res_mut<camera::CameraControl>();
    auto* player = world.res<Player>();
    auto* cvars = world.res_mut<cvars::Cvars>();
    if (!requests || !requests->queue || !views || !control || !player || !cvars) return;
    FlyCam* cam = nullptr;
    for (auto [c] : world.query<engine::Mut<FlyCam>>()) {
        cam = &c.edit();
        break;
    }
    if (!cam) return;
    // Taken only after everything a request needs was found, so that none are pulled from the
    // queue and then dropped.
    auto taken = requests->queue->take();
    if (!taken.empty()) drain(std::move(taken), *views, *control, *cam, player->facing, *cvars);
}

void plugin(engine::App& app) {
    app.world().init_resource<CameraViews>();
    // The shipped texts are checked at start-up, not at the first view request.
    (void)ViewPose::shipped(0);
    app.add_systems(engine::Startup,
                    engine::system<&load_saved_views>("quarnel_app::player::camera_view::load_saved_views")
                        .after(cvars::CvarLoad));
    // The order feed, drain, control lets a request fed this frame move the camera before the
    // player control of the same frame.
    app.configure_sets(engine::Update, engine::sets({ViewRequestFeedSet}).before(PlayerControlSet));
    app.add_systems(engine::Update,
                    engine::system<&drain_view_requests>("quarnel_app::player::camera_view::drain_view_requests")
                        .after(ViewRequestFeedSet)
                        .before(PlayerControlSet)
                        // A capture run keeps the camera it was started with.
                        .run_if(engine::not_(engine::resource_exists<CaptureMode>())));
}

}  // namespace quarnel_app::player::camera_view
