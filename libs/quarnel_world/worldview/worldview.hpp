// The stand-alone world viewer: the world plug-in group alone over the game installation, a
// free-flying camera from a start anchor, and three developer runs (a boot check that lists every
// fault the engine raised, a survey mode that only warns, a timed screenshot before exit).
//
// Files of worldview/:
//   worldview  the viewer's resources, its pure steps and its systems, declared here
//   systems    the camera, the flight, the screenshot and the check's end
//   run        the viewer's plug-in, its boot and its entry point
//
// Chain of systems, in order:
//   Startup  worldview::spawn_view_camera after AssetSet
//   Update   worldview::fly (Input stage); worldview::shoot_and_exit (in a screenshot run);
//            worldview::end_check (in a check run)
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_world/build_id.hpp"

namespace engine {
class App;
struct Transform;
}  // namespace engine

namespace quarnel_world::worldview {

struct ViewCam {
    float yaw = 0;       // radians about the engine's up axis
    float pitch = -0.5f; // radians, within ±1.54
    float speed = 100;   // yards per second, within 1..2000
};

// Only in a check run: when real time reaches it, the run ends.
struct CheckDeadline {
    float secs = 10;
};

// How a screenshot run stands: the moment on the frame clock the shot was asked for.
struct ShotState {
    std::optional<double> taken;
};

inline constexpr glm::vec3 kDefaultAnchor{-8949.95f, -132.49f, 100.0f};

// ---- the environment's texts ----

// QUARNEL_WORLDVIEW_AT's text: the anchor, or none (with the warning logged) when the count of numbers
// is neither two nor three.
std::optional<glm::vec3> parse_anchor(std::string_view text);
// The anchor of this run (the default when unset or unusable).
glm::vec3 view_start();
// QUARNEL_WIN's "WxH" (split at the first lower-case x, unsigned decimals), or none.
std::optional<glm::uvec2> parse_window_size(std::string_view text);
// QUARNEL_WORLDVIEW_CHECK's trimmed value as seconds (10 when it does not read as a number).
float parse_deadline(std::string_view text);
// QUARNEL_WORLDVIEW_SHOT_AT, untrimmed (20 when unset or not a number).
double parse_shot_at(const std::optional<std::string>& text);

// ---- the camera ----

// The view settings' sample count as the camera's: below 2 off (1), 2–3 → 2, 4–7 → 4, 8 up → 8.
uint32_t camera_samples(uint32_t setting);
// At the anchor (game axes) mapped to the engine's plus (0, 60, 60), looking at it, +Y up.
engine::Transform camera_transform(glm::vec3 anchor);

// One frame of free flight, on the frame's input.
struct FlyInput {
    bool look = false;          // a mouse button held
    glm::vec2 motion{0};        // raw mouse motion of the frame
    std::vector<float> wheel;   // vertical amounts of the frame's wheel messages
    bool w = false, s = false, a = false, d = false, up = false, down = false, fast = false;
    float dt = 0;               // seconds
};
void fly_step(ViewCam& cam, engine::Transform& t, const FlyInput& in);

// ---- faults of a check run ----

// "system `name`: text" (or run condition, command, observer).
std::string fault_text(const engine::Error& error, const engine::ErrorContext& context);
// The engine-wide handler of a check run: logs the fault and keeps it once.
void record_fault(const engine::Error& error, const engine::ErrorContext& context);
// The set's texts in byte order, each once.
std::vector<std::string> faults();
void clear_faults();
// The check report printed on standard output after the loop.
std::string check_report(const std::vector<std::string>& faults, bool installation_found);

// ---- systems and the plug-in ----

void spawn_view_camera(engine::World& world);
// The wheel's cursor is the system's own, so each frame reads only that frame's wheel messages.
void fly(engine::World& world, engine::Local<engine::MessageCursor> wheel);
// Whether the world around the camera has loaded: no asset load in flight and, once a map streams,
// the stream pass settled with the focus tile done. A world without terrain counts as loaded. What a
// picture that must not depend on this machine's streaming speed waits for.
bool world_loaded(const engine::World& world);
void shoot_and_exit(engine::World& world, ShotState& shot);
void end_check(engine::World& world);

void plugin(engine::App& app);

// Steps 1 to 8 of the start-up, up to the loop: the app is then ready to run (or to be stepped
// frame by frame, as the frame benchmark does).
void boot(engine::App& app, const build_id::BuildId& build);
// Runs the viewer until its loop ends; its exit status. `extend`, when given, adds a harness's own
// plug-ins after the start-up and before the loop; the viewer program passes none.
int run(const build_id::BuildId& build, const std::function<void(engine::App&)>& extend = {});

}  // namespace quarnel_world::worldview
