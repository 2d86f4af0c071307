#include "quarnel_ui/script/input.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/pointer/pointer.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_ui/widget/kinds/editbox.hpp"
#include "quarnel_ui/script/model/slot_name.hpp"

namespace quarnel_ui::script {

namespace input_detail {

using widget::FrameHandle;

// The focused frame when the focus is set and its frame is live; a stale focus stays in place.
const widget::Frame* focused_live_frame(const model::Model& m) {
    if (!m.focus) return nullptr;
    return m.arena.frame(*m.focus);
}

// The focused edit box's state when the focus is live, effectively visible and an edit box.
widget::kinds::EditBoxState* focused_visible_editbox(model::Model& m) {
    if (!m.focus) return nullptr;
    widget::Frame* frame = m.arena.frame_mut(*m.focus);
    if (frame == nullptr || !frame->visible) return nullptr;
    return std::get_if<widget::kinds::EditBoxState>(&frame->state);
}

// Applies `edit` to the focused, visible edit box; answers whether there was one.
template <class Edit>
bool edit_focused(UiScript& host, Edit&& edit) {
    auto m = model::borrow_mut(host.lua());
    auto* box = focused_visible_editbox(*m);
    if (box == nullptr) return false;
    edit(*box);
    return true;
}

}  // namespace input_detail

namespace input {

bool editbox_char_fallback(UiScript& host, std::string_view text) {
    return input_detail::edit_focused(host, [&](widget::kinds::EditBoxState& box) { box.insert(text); });
}

bool editbox_paste_fallback(UiScript& host, std::string_view text) {
    return input_detail::edit_focused(host, [&](widget::kinds::EditBoxState& box) { box.paste(text); });
}

bool editbox_action_fallback(UiScript& host, uint32_t action) {
    return input_detail::edit_focused(host, [&](widget::kinds::EditBoxState& box) { box.apply(action); });
}

}  // namespace input

// Each route is copied out of the host before it runs, so a route may replace the routes.
bool UiScript::char_input(std::string_view text) {
    const auto routes = input_routes_;
    if (routes && routes->keyboard_walk && routes->keyboard_walk(*this, input::KeyInputKind::Character, text))
        return true;
    if (routes && routes->editbox_char_input) return routes->editbox_char_input(*this, text);
    return input::editbox_char_fallback(*this, text);
}

bool UiScript::key_input(std::string_view key) {
    const auto routes = input_routes_;
    if (routes && routes->keyboard_walk && routes->keyboard_walk(*this, input::KeyInputKind::Key, key)) return true;
    if (routes && routes->editbox_key_input) return routes->editbox_key_input(*this, key);
    return false;
}

bool UiScript::frame_key_input(std::string_view key) {
    const auto routes = input_routes_;
    return routes && routes->frame_key_input && routes->frame_key_input(*this, key);
}

bool UiScript::paste(std::string_view text) {
    const auto routes = input_routes_;
    if (routes && routes->editbox_paste) return routes->editbox_paste(*this, text);
    return input::editbox_paste_fallback(*this, text);
}

bool UiScript::editbox_action(uint32_t action) {
    const auto routes = input_routes_;
    if (routes && routes->editbox_action) return routes->editbox_action(*this, action);
    return input::editbox_action_fallback(*this, action);
}

void UiScript::set_input_routes(input::Routes routes) {
    input_routes_ = std::make_shared<const input::Routes>(std::move(routes));
}

bool UiScript::focus_editbox(std::string_view name) {
    auto m = model_mut();
    const std::optional<widget::FrameHandle> found = m->arena.lookup(name);
    if (!found) return false;
    const widget::Frame* frame = m->arena.frame(*found);
    if (frame == nullptr || frame->kind != widget::FrameKind::EditBox) return false;
    // Shown without its handlers: the change list is dropped on purpose.
    (void)m->arena.set_shown(*found, true);
    m->focus = *found;
    return true;
}

bool UiScript::has_keyboard_focus() const {
    auto m = model::host_borrow(lua());
    const widget::Frame* frame = input_detail::focused_live_frame(*m);
    return frame != nullptr && frame->visible;
}

std::optional<std::string> UiScript::focused_editbox_name() const {
    auto m = model::host_borrow(lua());
    const widget::Frame* frame = input_detail::focused_live_frame(*m);
    if (frame == nullptr) return std::nullopt;
    return frame->name;
}

bool UiScript::editbox_alt_arrow_mode() const {
    auto m = model::host_borrow(lua());
    const widget::Frame* frame = input_detail::focused_live_frame(*m);
    if (frame == nullptr || !frame->visible) return false;
    const auto* box = std::get_if<widget::kinds::EditBoxState>(&frame->state);
    return box != nullptr && box->alt_arrow_key_mode;
}

void UiScript::pointer_left_window() {
    // A started drag hears of its end, and the capture goes with the held buttons.
    pointer::left_window(lua());
}

}  // namespace quarnel_ui::script
