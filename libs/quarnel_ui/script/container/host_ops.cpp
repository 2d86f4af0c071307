// The game side's operations on the bag snapshots, the gift-wrap cursor, the cursor shape and the
// bag requests.
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/container/container.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script {

void UiScript::set_container(int64_t container, std::optional<container::ContainerState> state) {
    container::store_container(*model_mut(), container, std::move(state));
}

void UiScript::set_has_key(bool owned) { model_mut()->has_key = owned; }

void UiScript::arm_gift_wrap(int64_t container, uint32_t slot) {
    container::arm_gift_wrap(*model_mut(), container, slot);
}

// Returns a copy and leaves the wrap armed, unlike the take functions below.
std::optional<std::pair<int64_t, uint32_t>> UiScript::gift_wrap_armed() { return model_mut()->gift_wrap; }

// The outer optional tells whether a shape was written since the last call, the inner one which
// shape. A write that cleared the shape thus returns a present outer value holding an empty inner
// one.
std::optional<std::optional<cursor::CursorShape>> UiScript::take_cursor_write() {
    const model::ModelMut model = model_mut();
    // Reading the flag also clears it, so several writes between two calls are reported once, with
    // the shape stored last.
    if (!std::exchange(model->cursor_written, false)) return std::nullopt;
    return std::optional<std::optional<cursor::CursorShape>>{model->cursor_shape};
}

// Leaves the written flag alone, so it can be called without hiding a write from
// take_cursor_write.
std::optional<cursor::CursorShape> UiScript::ui_cursor() { return model_mut()->cursor_shape; }

// Swaps in an empty list, so each request is handed over once, in the order it was queued. The
// takes below work the same way.
std::vector<cursor::ContainerMove> UiScript::take_container_moves() {
    return std::exchange(model_mut()->container_moves, {});
}

std::vector<container::ContainerWrap> UiScript::take_container_wraps() {
    return std::exchange(model_mut()->container_wraps, {});
}

std::vector<std::pair<int64_t, uint32_t>> UiScript::take_container_repairs() {
    return std::exchange(model_mut()->container_repairs, {});
}

std::vector<std::pair<int64_t, uint32_t>> UiScript::take_container_autoequips() {
    return std::exchange(model_mut()->container_autoequips, {});
}

std::vector<cursor::BagAutoStore> UiScript::take_bag_autostores() {
    return std::exchange(model_mut()->bag_autostores, {});
}

}  // namespace quarnel_ui::script
