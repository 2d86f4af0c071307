/*
 * Carries the mouse between the engine's window and the camera. `read_world_mouse` builds a fresh
 * `MouseFrame` on each run, keeping just `other_held` from the last one, while `apply_look_cursor`
 * takes the pending `LookEffects` and empties them. Window positions are physical pixels and the
 * camera's are logical, so both directions convert by the window's scale.
 */
#include "quarnel_app/game/player/mouse_wiring.hpp"

#include <algorithm>
#include <utility>

#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::player::mouse_wiring {

namespace ep = engine::platform;

// At scale 2 the physical point (300, 200) becomes (150, 100). A scale of zero or less counts as 1
// here and in `physical_of`, so the two stay inverse.
glm::vec2 logical_of(glm::dvec2 physical, float scale) {
    return scale > 0.0f ? glm::vec2(physical / double(scale)) : glm::vec2(physical);
}
glm::dvec2 physical_of(glm::vec2 logical, float scale) { return glm::dvec2(logical) * double(scale > 0.0f ? scale : 1.0f); }

bool cursor_in_view(std::optional<glm::dvec2> cursor, bool focused, glm::uvec2 window_physical,
                    const std::optional<engine::Viewport>& viewport) {
    if (!cursor || !focused) return false;
    auto inside = [c = *cursor](glm::uvec2 pos, glm::uvec2 size) {
        // The left and top edges count as inside, the right and bottom ones do not: in a window
        // 800 wide, 799.5 is in and 800 is out. Widening to double before adding keeps `pos +
        // size` from wrapping around.
        return c.x >= double(pos.x) && c.y >= double(pos.y) && c.x < double(pos.x) + double(size.x) &&
               c.y < double(pos.y) + double(size.y);
    };
    return inside(glm::uvec2(0), window_physical) && (!viewport || inside(viewport->pos, viewport->size));
}

void read_world_mouse(engine::Option<engine::Res<ep::InputState>> input,
                      engine::Option<engine::MessageReader<ep::MouseButtonInput>> buttons,
                      engine::Query<const ep::Window&, engine::With<ep::PrimaryWindow>> windows,
                      engine::Query<engine::Opt<const engine::Camera>, engine::With<FlyCam>> cameras, MouseCover cover,
                      engine::ResMut<camera::MouseFrame> frame) {
    camera::MouseFrame f;
    f.over_ui = cover.over_ui && (*cover.over_ui)->over;
    f.loading_screen = cover.loading && (*cover.loading)->up;
    // The messages tell only of changes, so the list has to start from the previous frame's or a
    // button held without news would be lost.
    f.other_held = frame.get().other_held;
    if (buttons)
        for (const ep::MouseButtonInput* b : (*buttons).read()) {
            if (b->button != ep::MouseButton::Other) continue;
            // The lookup keeps each code in the list once: a repeated press adds nothing, and a
            // release without a known press erases nothing.
            const auto at = std::find(f.other_held.begin(), f.other_held.end(), b->other);
            if (b->pressed && at == f.other_held.end()) f.other_held.push_back(b->other);
            if (!b->pressed && at != f.other_held.end()) f.other_held.erase(at);
        }
    // With no such button down in the input state (which lets every button go when the window loses
    // the focus) none is held, whatever releases these messages missed.
    if (!input || !(*input).get().mouse.pressed(ep::MouseButton::Other)) f.other_held.clear();
    // Without an input state the buttons, motion and cursor keep the defaults of a new
    // `MouseFrame`.
    if (input) {
        const ep::InputState& in = (*input).get();
        f.right_down = in.mouse.pressed(ep::MouseButton::Right);
        f.left_down = in.mouse.pressed(ep::MouseButton::Left);
        f.right_went_down = in.mouse.just_pressed(ep::MouseButton::Right);
        f.left_went_down = in.mouse.just_pressed(ep::MouseButton::Left);
        f.right_went_up = in.mouse.just_released(ep::MouseButton::Right);
        f.motion = in.motion.delta;
        // Evaluated once before the window loop. An entity without an `engine::Camera` still
        // counts, and its null `cam` means the whole window is the view.
        const auto camera = cameras.single();
        f.cursor_in_view = false;
        for (auto [w] : windows) {
            if (in.cursor) f.cursor = logical_of(*in.cursor, w.scale());
            if (camera) {
                const auto [cam] = *camera;
                f.cursor_in_view = cursor_in_view(in.cursor, in.focused, w.physical, cam ? cam->viewport : std::nullopt);
            }
            // One primary window is expected, so the first match settles it; with none, the cursor
            // stays out of view.
            break;
        }
    }
    frame.edit() = f;
}

void apply_look_cursor(engine::ResMut<camera::LookEffects> effects,
                       engine::Query<engine::Mut<ep::Window>, engine::With<ep::PrimaryWindow>> windows,
                       engine::Option<engine::NonSendMut<ep::PlatformContext>> platform) {
    // Returns before the exchange below, so effects without a `hide_cursor` value stay in the
    // resource.
    if (!effects.get().hide_cursor) return;
    // Each request is applied once.
    const camera::LookEffects e = std::exchange(effects.edit(), {});
    for (auto [w] : windows) {
        const ep::CursorOptions want = *e.hide_cursor ? ep::CursorOptions{false, ep::CursorGrab::Locked}
                                                      : ep::CursorOptions{true, ep::CursorGrab::None};
        // Comparing first leaves the window unedited when it already has the wanted cursor
        // options.
        if (w.get().cursor != want) w.edit().cursor = want;
        // The warp belongs to the release, since a cursor being locked has no place to return to
        // yet. The saved logical place (150, 100) at scale 1.5 is set as the physical (225, 150).
        if (!*e.hide_cursor && e.warp_cursor && platform)
            if (auto* native = (*platform).edit().primary_window())
                native->set_cursor_physical(physical_of(*e.warp_cursor, w.get().scale()));
        break;
    }
}

void send_world_right_press(
    engine::Res<camera::CameraControl> control,
    engine::Option<engine::MessageWriter<quarnel_world::wmo_portal::pick::WorldRightPress>> presses) {
    // The flag is read and not cleared, so this has to run once for each update of the latch: a
    // second run on the same flag would write a second message.
    if (presses && control.get().right_pressed_world) (*presses).write({});
}

}  // namespace quarnel_app::player::mouse_wiring
