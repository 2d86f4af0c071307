// Camera views: five numbered poses (distance, pitch, yaw relative to the facing) that the
// interface's view functions switch, store and reset; the slots and the current slot live in cvars
// so that they survive restarts.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/ecs/label.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"

namespace quarnel_app::player::camera_view {

struct ViewPose {
    float distance = 0;
    float pitch = 0;
    float yaw = 0;
    // A pose from its three texts (distance, pitch degrees looking down, yaw degrees).
    static std::optional<ViewPose> parse(std::string_view distance, std::string_view pitch, std::string_view yaw);
    static const ViewPose& shipped(uint8_t slot);
    bool operator==(const ViewPose&) const = default;
};

inline constexpr uint8_t kSlots = 5;

struct CameraViews {
    uint8_t current = 1;
    std::array<ViewPose, kSlots> poses = {ViewPose::shipped(0), ViewPose::shipped(1), ViewPose::shipped(2),
                                          ViewPose::shipped(3), ViewPose::shipped(4)};
};

struct ViewRequest {
    enum class Kind : uint8_t { SetView, SaveView, ResetView, NextView, PrevView, FlipCameraYaw };
    Kind kind = Kind::SetView;
    uint32_t slot = 0;
    float degrees = 0;  // FlipCameraYaw
};

// The interface script host's queue of view requests, behind an interface so that tests can fill it.
class ViewRequestQueue {
public:
    virtual ~ViewRequestQueue() = default;
    virtual std::vector<ViewRequest> take() = 0;
};
struct ViewRequests {
    std::shared_ptr<ViewRequestQueue> queue;
};

// The view slots from the cvars (falling back to the shipped texts), and the current slot.
void load_views(const cvars::Cvars& cvars, CameraViews& views);

// Handles the requests in order and writes the changed slots (and a changed current slot) back.
// A request for a slot above 4 or a non-finite flip angle is refused with a warning.
void drain(std::vector<ViewRequest> requests, CameraViews& views, camera::CameraControl& control, FlyCam& cam,
           float facing, cvars::Cvars& cvars);

}  // namespace quarnel_app::player::camera_view

namespace quarnel_app::player::camera_view {
// Where the interface's requests are put into the queue: the drain runs after it.
inline const engine::SetLabel ViewRequestFeedSet = engine::declare_set("quarnel_app::player::camera_view::ViewRequestFeedSet");
void load_saved_views(engine::Option<engine::Res<cvars::Cvars>> cvars, engine::ResMut<CameraViews> views);
// Exclusive: it reads the script host's queue and writes the views, the camera, the zoom and cvars.
void drain_view_requests(engine::World& world);
void plugin(engine::App& app);
}  // namespace quarnel_app::player::camera_view
