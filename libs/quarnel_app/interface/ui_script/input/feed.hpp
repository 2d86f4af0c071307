// The input routing into the in-world interface: once per frame, after the script tick and before
// the key bindings and the world's input stage, the frame's pointer, mouse buttons, wheel and
// keyboard go to the interpreter, and what the interface took is handed to the rest of the game
// (the hover, the consumed keys, a click the interface owns, the held cursor payload), so that a
// click on a button does not also move the character and a letter typed into a chat box does not
// also fire a key binding.
//
// The routing itself works on a sink (the interpreter's input operations) and a record of the
// frame's facts, so that the decisions are plain functions; `feed_ui_input` gathers the facts from
// the world and hands the interpreter over as the sink.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/ecs/system_param.hpp"
#include "engine/platform/button_input.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/key_code.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/textinput/clipboard.hpp"
#include "quarnel_app/interface/textinput/keymap.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_script::input {

// The position that lies under no frame: moving there makes every hovered frame leave.
inline constexpr float kNowhere = -3.4028235e38f;

// ---- the plain decisions ---------------------------------------------------------------------------

// The kind of world thing under the pointer as the interface stores it: 2 a unit or a game object,
// 1 world geometry (the pick met it at a finite distance), 0 nothing. Missing resources count as
// nothing there.
uint8_t world_pick_kind(const target::Hovered* unit, const target::HoveredObject* object,
                        const target::PickOcclusion* occlusion);
// Neither a unit nor a game object is under the pointer.
bool world_empty(const target::Hovered* unit, const target::HoveredObject* object);

// A pointer position in logical window pixels (y down) as interface units (y up, 768 ÷ scale high):
// `logical_height` is the window's physical height divided by its scale factor.
glm::vec2 to_interface(glm::vec2 logical, float logical_height, float ui_scale);

// The frame's vertical wheel motion in notches' worth: lines as they are, pixels ÷ 100.
float wheel_motion(const engine::platform::AccumulatedMouseScroll& scroll);
// One frame of the wheel: whole notches to send (signed) and the remainder to carry. Motion that is
// zero, infinite or not a number changes nothing (none).
struct WheelStep {
    int32_t notches = 0;
    float remainder = 0.0f;
    bool operator==(const WheelStep&) const = default;
};
std::optional<WheelStep> wheel_step(float motion, float remainder);

// The edit command as the interpreter's edit-box action word (operation, flag, unit).
uint32_t edit_action_word(const textinput::EditCommand& command);

// ---- the sink ----------------------------------------------------------------------------------

// The interpreter's input operations the routing calls, in interface units.
class InputSink {
public:
    virtual ~InputSink() = default;
    virtual void set_world_pick(uint8_t kind) = 0;
    virtual void set_modifiers(bool shift, bool ctrl, bool alt) = 0;
    // The frame under the pointer, if any.
    virtual std::optional<uint32_t> mouse_move(float x, float y) = 0;
    virtual bool is_world_frame(uint32_t frame) const = 0;
    virtual void pointer_left_window() = 0;
    virtual bool mouse_button(float x, float y, std::string_view button, bool down) = 0;
    virtual void mouse_wheel(float x, float y, float delta) = 0;
    virtual bool has_keyboard_focus() const = 0;
    virtual bool editbox_alt_arrow_mode() const = 0;
    virtual bool frame_key_input(std::string_view key) = 0;
    virtual bool key_input(std::string_view key) = 0;
    virtual bool editbox_action(uint32_t action) = 0;
    virtual std::optional<std::string> editbox_copy() = 0;
    virtual std::optional<std::string> editbox_cut() = 0;
    virtual bool paste(std::string_view text) = 0;
    virtual bool char_input(std::string_view text) = 0;
    virtual bool cursor_payload_held() = 0;
    virtual std::vector<std::string> take_errors() = 0;
};

// The sink over the interface's script host.
class VmSink final : public InputSink {
public:
    explicit VmSink(quarnel_ui::script::UiScript& vm) : vm_(vm) {}
    void set_world_pick(uint8_t kind) override;
    void set_modifiers(bool shift, bool ctrl, bool alt) override;
    std::optional<uint32_t> mouse_move(float x, float y) override;
    bool is_world_frame(uint32_t frame) const override;
    void pointer_left_window() override;
    bool mouse_button(float x, float y, std::string_view button, bool down) override;
    void mouse_wheel(float x, float y, float delta) override;
    bool has_keyboard_focus() const override;
    bool editbox_alt_arrow_mode() const override;
    bool frame_key_input(std::string_view key) override;
    bool key_input(std::string_view key) override;
    bool editbox_action(uint32_t action) override;
    std::optional<std::string> editbox_copy() override;
    std::optional<std::string> editbox_cut() override;
    bool paste(std::string_view text) override;
    bool char_input(std::string_view text) override;
    bool cursor_payload_held() override;
    std::vector<std::string> take_errors() override;

private:
    quarnel_ui::script::UiScript& vm_;
};

// ---- one run -----------------------------------------------------------------------------------

// The primary window as the routing sees it.
struct WindowFacts {
    glm::uvec2 physical{0};
    float scale = 1.0f;                        // the override when set, else the window's own factor
    std::optional<glm::dvec2> cursor_physical;  // none while the pointer is outside
};

// Everything one run reads besides the sink and the hand-overs.
struct FrameFacts {
    std::optional<WindowFacts> window;  // none unless there is exactly one primary window
    const engine::platform::ButtonInput<engine::platform::KeyCode>* keys = nullptr;
    const engine::platform::ButtonInput<engine::platform::MouseButton>* buttons = nullptr;
    engine::platform::AccumulatedMouseScroll scroll;
    std::vector<engine::platform::KeyboardInput> key_events;  // in arrival order
    std::optional<glm::vec2> aim;  // the world hover probe's aim point (logical pixels)
    float ui_scale = 0.9f;
    bool pointer_off = false;  // a synthetic pointer, or a capture run's pinned one
    uint8_t pick_kind = 0;
    bool world_empty = true;
    const bindings::layout::LayoutNames* names = nullptr;  // none: the layout's default characters
    textinput::clipboard::HostClipboard* clipboard = nullptr;  // none: no copy, cut or paste
};

// The resources the routing writes.
struct Handover {
    PlayerUiHover& hover;
    UiKeyboardCapture& capture;
    bool& click_consumed;
    bool& payload_held;
    float& wheel_remainder;
};

// One run of the routing. No sink: no interpreter is installed.
void route_frame(InputSink* sink, const FrameFacts& facts, Handover& out);

// The system (UiInput, in the world only; main thread: it takes the installed interpreter and the
// clipboard).
void feed_ui_input(
    engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
    engine::Option<engine::Res<engine::platform::InputState>> input,
    engine::MessageReader<engine::platform::KeyboardInput> key_events,
    engine::Option<engine::Res<UiScaleCvar>> scale, engine::Option<engine::Res<SyntheticPointer>> synthetic,
    engine::Option<engine::Res<CapturePointerPinned>> pinned, engine::Option<engine::Res<target::Hovered>> hovered,
    engine::Option<engine::Res<target::HoveredObject>> hovered_object,
    engine::Option<engine::Res<target::PickOcclusion>> occlusion,
    engine::Option<engine::Res<bindings::layout::LayoutNames>> names,
    engine::Option<engine::ResMut<textinput::clipboard::HostClipboard>> clipboard,
    engine::ResMut<PlayerUiHover> hover, engine::ResMut<UiKeyboardCapture> capture,
    engine::ResMut<PlayerUiClickConsumed> click, engine::ResMut<CursorPayloadHeld> payload,
    engine::ResMut<bindings::WheelNotches> wheel);

}  // namespace quarnel_app::ui_script::input
