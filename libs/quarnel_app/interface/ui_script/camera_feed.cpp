/*
 * Carries camera-view requests from the installed interpreter to the world's queue.
 * `feed_view_requests` takes what has gathered, has `to_view_requests` translate it in order, and
 * appends it to an `InterfaceViewQueue`, where it waits until `take` empties the queue.
 */
#include "quarnel_app/interface/ui_script/camera_feed.hpp"

#include <memory>
#include <utility>
#include <variant>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/camera_view/state.hpp"

namespace quarnel_app::ui_script {

namespace {

using player::camera_view::ViewRequest;
using Request = quarnel_ui::script::camera_view::CameraViewRequest;

// Visitor with an overload for each request type; `std::visit` won't compile if an alternative has
// none. Fields a request doesn't use are 0: a save of view 2 becomes {SaveView, 2, 0}.
struct CameraFeedConvert {
    ViewRequest operator()(const Request::Set& r) const { return {ViewRequest::Kind::SetView, r.view, 0}; }
    ViewRequest operator()(const Request::Save& r) const { return {ViewRequest::Kind::SaveView, r.view, 0}; }
    ViewRequest operator()(const Request::Reset& r) const { return {ViewRequest::Kind::ResetView, r.view, 0}; }
    ViewRequest operator()(const Request::Next&) const { return {ViewRequest::Kind::NextView, 0, 0}; }
    ViewRequest operator()(const Request::Prev&) const { return {ViewRequest::Kind::PrevView, 0, 0}; }
    ViewRequest operator()(const Request::FlipYaw& r) const { return {ViewRequest::Kind::FlipCameraYaw, 0, r.angle}; }
};

}  // namespace

std::vector<ViewRequest> InterfaceViewQueue::take() { return std::exchange(pending_, {}); }

// Appends, so requests not yet taken stay ahead of newer ones.
void InterfaceViewQueue::push(std::vector<ViewRequest> requests) {
    pending_.insert(pending_.end(), requests.begin(), requests.end());
}

std::vector<ViewRequest> to_view_requests(const std::vector<Request>& requests) {
    std::vector<ViewRequest> out;
    out.reserve(requests.size());
    for (const Request& request : requests) out.push_back(std::visit(CameraFeedConvert{}, request.request));
    return out;
}

void feed_view_requests(engine::World& world) {
    quarnel_ui::script::UiScript* vm = installed_vm(world);
    if (vm == nullptr) return;
    // Taken before the queue is examined, so the interpreter's requests are used up even when a
    // queue of another kind then leaves them undelivered.
    std::vector<ViewRequest> requests = to_view_requests(vm->take_camera_view_requests());
    auto* slot = world.res_mut_untracked<player::camera_view::ViewRequests>();
    if (slot == nullptr) slot = &world.insert_resource(player::camera_view::ViewRequests{});
    if (!slot->queue) slot->queue = std::make_shared<InterfaceViewQueue>();
    // Gives null for a queue of another type, which is then not touched.
    auto* queue = dynamic_cast<InterfaceViewQueue*>(slot->queue.get());
    if (queue != nullptr && !requests.empty()) queue->push(std::move(requests));
}

}  // namespace quarnel_app::ui_script
