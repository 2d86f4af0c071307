// The interface's camera-view requests for the player's camera: each frame the installed
// interpreter's queue is taken and handed, in call order, to the queue the camera drains.
#pragma once

#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/player/camera_views.hpp"

namespace quarnel_ui::script {
class UiScript;
}  // namespace quarnel_ui::script
namespace quarnel_ui::script::camera_view {
struct CameraViewRequest;
}  // namespace quarnel_ui::script::camera_view

namespace quarnel_app::ui_script {

// The queue behind `player::camera_view::ViewRequests` while an interface feeds it.
class InterfaceViewQueue final : public player::camera_view::ViewRequestQueue {
public:
    std::vector<player::camera_view::ViewRequest> take() override;
    void push(std::vector<player::camera_view::ViewRequest> requests);

private:
    std::vector<player::camera_view::ViewRequest> pending_;
};

// The interface's requests as the camera reads them: a view index 0-4 as the slot, a flip angle in
// degrees.
std::vector<player::camera_view::ViewRequest> to_view_requests(
    const std::vector<quarnel_ui::script::camera_view::CameraViewRequest>& requests);

// Takes the interpreter's requests into the world's queue (installing one when the world has none;
// a queue of another kind, a test's, is left alone).
void feed_view_requests(engine::World& world);

}  // namespace quarnel_app::ui_script
