/*
 * Runs once a frame between the engine's input step and its interface focus step, keeping its
 * memory in CoveredPointer. It first notes whether the pointer is inside the window or has left
 * it. With the cover up it then wipes button states and message queues and moves the pointer's
 * position from the window into that memory. The first frame without the cover empties the memory
 * and may hand the position back; later frames stop early.
 */
#include "quarnel_app/screens/loading_screen/input.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "quarnel_app/session/loading_screen.hpp"

namespace quarnel_app::loading_screen::input {

namespace {

using engine::platform::ButtonInput;

// Presses of this frame vanish as if they had never happened; what was held before is let go once.
template <class T>
void forget_and_release(ButtonInput<T>& set) {
    // The fresh presses are copied out first, so the loop walks a list the resets cannot change.
    // They go before release_all, which is then left with the buttons held from earlier frames.
    const std::vector<T> fresh = set.get_just_pressed();
    for (const T& b : fresh) set.reset(b);
    set.release_all();
}

void swallow_buttons(engine::platform::InputState& s) {
    forget_and_release(s.keys);
    forget_and_release(s.logical_keys);
    forget_and_release(s.mouse);
    s.motion.delta = glm::vec2(0);
    s.scroll = {engine::platform::ScrollUnit::Line, glm::vec2(0)};
    for (auto& [id, pad] : s.gamepads) {
        pad.analog.clear();
        forget_and_release(pad.digital);
    }
}

void drop_queues(RawInput& raw) {
    raw.keyboard->clear();
    raw.buttons->clear();
    raw.motion->clear();
    raw.wheel->clear();
    raw.moved->clear();
}

// The pointer's position when it lies within the window's pixels, rounded through 32-bit floats.
std::optional<std::pair<double, double>> pointer_inside(const engine::platform::Window& w) {
    if (!w.cursor_physical) return std::nullopt;
    const double x = w.cursor_physical->x, y = w.cursor_physical->y;
    // The far edges are outside: in a window 800 wide, x = 799.5 counts and x = 800 does not.
    // Negating the whole test also turns a NaN coordinate into no pointer.
    if (!(x >= 0 && y >= 0 && x < double(w.physical.x) && y < double(w.physical.y))) return std::nullopt;
    return std::pair{double(float(x)), double(float(y))};
}

}  // namespace

void swallow_input_under_the_cover(engine::Res<LoadingScreen> cover, engine::ResMut<CoveredPointer> pointer,
                                   PrimaryWindows windows, engine::MessageReader<engine::platform::CursorLeft> left,
                                   Buttons buttons, RawInput raw) {
    const size_t left_messages = left.unread();
    // Marked read with the cover up or down, so an old departure is not counted again once the
    // pointer has come back.
    left.mark_all_read();

    auto window = windows.single();
    std::optional<std::pair<double, double>> inside;
    if (window) {
        inside = pointer_inside(std::get<0>(*window).get());
        if (inside) {
            if (pointer.get().left) pointer->left = false;
        } else if (left_messages > 0) {
            // A position inside wins over a departure message of the same frame; the flag stays
            // until the pointer is seen inside again or the cover drops.
            pointer->left = true;
        }
    }

    if (cover->up) {
        swallow_buttons(*buttons.state);
        drop_queues(raw);
        if (window) {
            auto& win = std::get<0>(*window);
            if (inside) {
                // A frame without a new position skips this and keeps the last one saved.
                pointer->saved = inside;
                win.edit().cursor_physical.reset();
                // The interface's focus step reads the pointer from the input state.
                buttons.state->cursor.reset();
            }
            pointer->covered = true;
        }
        return;
    }

    if (!pointer.get().covered) return;
    CoveredPointer& p = *pointer;
    p.covered = false;
    // Both are emptied before the window is checked, so the next cover starts without leftovers
    // even when there is no window now.
    const auto saved = std::exchange(p.saved, std::nullopt);
    const bool left_while_hidden = std::exchange(p.left, false);
    if (!window) return;
    auto& win = std::get<0>(*window);
    // A position the window already has is newer than the saved one and must not be overwritten.
    if (!inside && !left_while_hidden && win.get().focused) {
        const auto back = saved ? std::optional<glm::dvec2>(glm::dvec2(saved->first, saved->second)) : std::nullopt;
        win.edit().cursor_physical = back;
        // So the focus step hovers what lies under the unmoved pointer in this very frame.
        buttons.state->cursor = back;
    }
}

void build(engine::App& app) {
    namespace pl = engine::platform;
    app.init_resource<CoveredPointer>();
    // The engine's window and input plug-ins keep these; registering is harmless when they do.
    app.init_resource<pl::InputState>();
    app.add_message<pl::KeyboardInput>();
    app.add_message<pl::MouseButtonInput>();
    app.add_message<pl::MouseMotion>();
    app.add_message<pl::MouseWheel>();
    app.add_message<pl::CursorMoved>();
    app.add_message<pl::CursorLeft>();
    // Any earlier and the input step would fill the states again after the wipe; any later and the
    // focus step would already have reacted to them.
    app.configure_sets(engine::PreUpdate,
                       engine::sets({CoverInput}).after(engine::labels::InputSystem).before(engine::labels::UiFocus));
    app.add_systems(engine::PreUpdate,
                    engine::system<&swallow_input_under_the_cover>("loading_screen::swallow_input_under_the_cover")
                        .in_set(CoverInput));
}

}  // namespace quarnel_app::loading_screen::input
