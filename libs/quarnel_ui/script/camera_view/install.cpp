// The camera-view functions answer nothing: each call becomes one request in the model's queue,
// which the game side's camera takes once per frame. Invalid views and angles are ignored.
#include "quarnel_ui/script/camera_view/camera_view.hpp"

#include <cmath>
#include <utility>
#include <vector>

#include <lua.hpp>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/camera_view/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::camera_view {

std::optional<uint8_t> view_arg(lua_State* L, int index) {
    if (lua_gettop(L) < index || !lua_isnumber(L, index)) return std::nullopt;
    const int64_t view = binding_abi::saturating_i64(lua_tonumber(L, index));
    if (view < 1 || view > 5) return std::nullopt;
    return uint8_t(view - 1);
}

namespace camera_view_detail {

void queue(lua_State* L, CameraViewRequest request) {
    model::borrow_mut(L)->camera_view_requests.push_back(std::move(request));
}

int set_view(lua_State* L) {
    if (const std::optional<uint8_t> view = view_arg(L, 1)) queue(L, {CameraViewRequest::Set{*view}});
    return 0;
}

int save_view(lua_State* L) {
    if (const std::optional<uint8_t> view = view_arg(L, 1)) queue(L, {CameraViewRequest::Save{*view}});
    return 0;
}

int reset_view(lua_State* L) {
    if (const std::optional<uint8_t> view = view_arg(L, 1)) queue(L, {CameraViewRequest::Reset{*view}});
    return 0;
}

int next_view(lua_State* L) {
    queue(L, {CameraViewRequest::Next{}});
    return 0;
}

int prev_view(lua_State* L) {
    queue(L, {CameraViewRequest::Prev{}});
    return 0;
}

// A non-finite angle (or one past the float range) would turn the camera's yaw into NaN: it is
// refused with a warning, as the zoom verbs refuse theirs.
int flip_camera_yaw(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_isnumber(L, 1)) return 0;
    const float angle = float(lua_tonumber(L, 1));
    const model::ModelMut model = model::borrow_mut(L);
    if (!std::isfinite(angle)) {
        model->record_warning("FlipCameraYaw: the angle is not a finite number; nothing queued");
        return 0;
    }
    model->camera_view_requests.push_back({CameraViewRequest::FlipYaw{angle}});
    return 0;
}

}  // namespace camera_view_detail

Step install(lua_State* L) {
    const GlobalFunction functions[] = {
        {"SetView", &camera_view_detail::set_view},
        {"SaveView", &camera_view_detail::save_view},
        {"ResetView", &camera_view_detail::reset_view},
        {"NextView", &camera_view_detail::next_view},
        {"PrevView", &camera_view_detail::prev_view},
        {"FlipCameraYaw", &camera_view_detail::flip_camera_yaw},
    };
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::camera_view

namespace quarnel_ui::script {

std::vector<camera_view::CameraViewRequest> UiScript::take_camera_view_requests() {
    return std::exchange(model_mut()->camera_view_requests, {});
}

}  // namespace quarnel_ui::script
