/*
 * Turns the windowing library's event queue into the engine's InputEvent messages, and opens
 * windows. poll_events drains the queue and hands each raw event, with a look at the one after it,
 * to Impl::translate, which appends zero or more messages. Impl holds what translation must
 * remember between calls: the open controllers, their trigger state and the logical keys of held
 * keys. Platform::init comes first, because the Impl it creates is what pairs the library's start
 * with its shutdown in ~Impl.
 */
#include "engine/platform/platform.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <SDL2/SDL.h>

#include "engine/platform/sdl_keys.hpp"
#include "engine/platform/window_impl.hpp"

namespace engine::platform {

namespace {

// Platform::init and ~Impl share this mask: the library counts starts per subsystem, so each start
// needs one matching stop.
constexpr Uint32 subsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER;

// Lets a unique_ptr own a controller handle, so that erasing a Pad from the map also closes its
// device.
struct ControllerCloser {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

// Face buttons are named by position: A is the bottom one, hence South. The shoulder buttons
// become LeftTrigger and RightTrigger; LeftTrigger2 and RightTrigger2 have no case here because
// translate derives them from the trigger axes. A button without a case gives none and produces no
// message.
std::optional<GamepadButton> pad_button(Uint8 b) {
    using G = GamepadButton;
    switch (b) {
        case SDL_CONTROLLER_BUTTON_A: return G::South;
        case SDL_CONTROLLER_BUTTON_B: return G::East;
        case SDL_CONTROLLER_BUTTON_X: return G::West;
        case SDL_CONTROLLER_BUTTON_Y: return G::North;
        case SDL_CONTROLLER_BUTTON_BACK: return G::Select;
        case SDL_CONTROLLER_BUTTON_GUIDE: return G::Mode;
        case SDL_CONTROLLER_BUTTON_START: return G::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSTICK: return G::LeftThumb;
        case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return G::RightThumb;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return G::LeftTrigger;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return G::RightTrigger;
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return G::DPadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return G::DPadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return G::DPadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return G::DPadRight;
        default: return std::nullopt;
    }
}

// Chooses the axis only; translate scales the value and turns the stick y axes round. An axis
// without a case gives none and its event is dropped.
std::optional<GamepadAxis> pad_axis(Uint8 a) {
    using A = GamepadAxis;
    switch (a) {
        case SDL_CONTROLLER_AXIS_LEFTX: return A::LeftStickX;
        case SDL_CONTROLLER_AXIS_LEFTY: return A::LeftStickY;
        case SDL_CONTROLLER_AXIS_RIGHTX: return A::RightStickX;
        case SDL_CONTROLLER_AXIS_RIGHTY: return A::RightStickY;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT: return A::LeftZ;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: return A::RightZ;
        default: return std::nullopt;
    }
}

// Drawable pixels per window unit of the window an event belongs to.
double event_scale(Uint32 window_id) {
    // The width ratio serves both axes. A window 1280 units wide with 2560 drawable pixels gives
    // 2.0, so a motion of 3 units becomes 6 pixels. An unknown window or a zero width gives 1.0,
    // which leaves coordinates as they are and avoids dividing by zero.
    SDL_Window* w = SDL_GetWindowFromID(window_id);
    if (!w) return 1.0;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GL_GetDrawableSize(w, &dw, &dh);
    return ww > 0 && dw > 0 ? double(dw) / ww : 1.0;
}

}  // namespace

struct Platform::Impl {
    struct Pad {
        std::unique_ptr<SDL_GameController, ControllerCloser> ctl;
        std::string name;
        // Index 0 is the left trigger, 1 the right. The last state is kept so that a button
        // message goes out only when it changes, not on each axis event.
        bool trigger_held[2] = {false, false};
    };
    // Keyed by instance id, which button, axis and removal events carry; the added event carries a
    // device index instead.
    std::map<SDL_JoystickID, Pad> pads;
    // The logical key each held key was pressed as, so that its release reports the same key even
    // when the modifiers changed in between.
    std::map<SDL_Scancode, LogicalKey> held;

    // The controllers must close while their subsystem still runs. Members are destroyed after
    // this body, so without the explicit clear they would be closed after the shutdown.
    ~Impl() {
        pads.clear();
        SDL_QuitSubSystem(subsystems);
    }

    // Appends the messages for e to out. next is the following raw event or null at the end of the
    // batch; consumed_next is set when its text was merged into this one, and the caller must then
    // skip it.
    void translate(const SDL_Event& e, const SDL_Event* next, bool& consumed_next, std::vector<InputEvent>& out);
};

// The constructor, moves and destructor are defined here because unique_ptr needs the complete
// Impl to delete it, and the header only declares that type.
Platform::Platform(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Platform::Platform(Platform&&) noexcept = default;
Platform& Platform::operator=(Platform&&) noexcept = default;
Platform::~Platform() = default;

Result<Platform> Platform::init() {
    // Background and test runs must not take the keyboard away from whoever is typing.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Lets controllers keep reporting while no window of the program has the focus. It is set
    // before the controller subsystem starts.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    if (SDL_InitSubSystem(subsystems) != 0) return failf("platform: cannot start the video layer: {}", SDL_GetError());
    // Impl is created only once the start has succeeded, because its destructor stops the
    // subsystems.
    return Platform(std::make_unique<Impl>());
}

std::string Platform::video_driver() const {
    // Null when no video driver is initialised; an empty string is returned then, since a
    // std::string cannot be built from null.
    const char* d = SDL_GetCurrentVideoDriver();
    return d ? d : "";
}

// Creates the window hidden, corrects its size for the display's scale, applies the mode and only
// then shows it, so the intermediate states stay off the screen.
Result<NativeWindow> Platform::open_window(const Window& desc) {
    // The renderer draws into its own textures and copies the result out; the window's surface
    // needs neither depth nor sRGB encoding (a copy through it must keep the bytes).
    SDL_GL_ResetAttributes();
    // The attributes must be in place before SDL_CreateWindow, because the window's pixel format
    // is chosen from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_FRAMEBUFFER_SRGB_CAPABLE, 0);
    SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, desc.focused ? "0" : "1");

    auto impl = std::make_unique<NativeWindow::Impl>();
    impl->desc = desc;
    // An override that is zero, negative, infinite or NaN is dropped, as if none had been given.
    if (impl->desc.scale_override && !(std::isfinite(*impl->desc.scale_override) && *impl->desc.scale_override > 0))
        impl->desc.scale_override.reset();
    // A requested size of 0 becomes 1 and 20000 becomes 16384, which also keeps the conversion to
    // int in range.
    int w = int(std::clamp<unsigned>(desc.physical.x, 1, 16384));
    int h = int(std::clamp<unsigned>(desc.physical.y, 1, 16384));
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // Display 0 serves the other modes, and is the fallback when no display's bounds contain the
    // pointer.
    int display = 0;
    if (desc.mode == WindowMode::BorderlessCurrent) {
        // "Current" is the monitor under the pointer: the one the user is looking at.
        int mx = 0, my = 0;
        SDL_GetGlobalMouseState(&mx, &my);
        SDL_Point p{mx, my};
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
            SDL_Rect r{};
            if (SDL_GetDisplayBounds(i, &r) == 0 && SDL_PointInRect(&p, &r)) display = i;
        }
    }
    impl->win = SDL_CreateWindow(desc.title.c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display),
                                 SDL_WINDOWPOS_CENTERED_DISPLAY(display), w, h, flags);
    if (!impl->win) return failf("platform: cannot open the window: {}", SDL_GetError());

    // On displays whose window units are not pixels, size the window so that it has the pixels
    // that were asked for.
    int dw = 0, dh = 0;
    SDL_GL_GetDrawableSize(impl->win, &dw, &dh);
    // With 1280 asked for and 2560 drawable pixels, s is 2 and the window shrinks to 640 units,
    // which again gives 1280 pixels. Both sides use the width's ratio and stay at least 1.
    if (dw > 0 && dw != w) {
        double s = double(dw) / w;
        SDL_SetWindowSize(impl->win, std::max(1, int(std::lround(w / s))), std::max(1, int(std::lround(h / s))));
    }
    // apply_mode is reached here through a NativeWindow, so one borrows the Impl for the call. The
    // description says Windowed, the state the window was created in, until the wrapper exists;
    // then the requested mode is set and applied. Afterwards the Impl is moved back out for the
    // remaining steps.
    if (desc.mode != WindowMode::Windowed) {
        impl->desc.mode = WindowMode::Windowed;
        NativeWindow tmp(std::move(impl));
        tmp.impl().desc.mode = desc.mode;
        tmp.impl().apply_mode();
        impl = std::move(tmp.impl_);
    }
    // SDL 2 has no way to put a window under the others; an unfocused background window at least
    // does not come to the front.
    SDL_ShowWindow(impl->win);
    if (desc.focused) SDL_RaiseWindow(impl->win);
    impl->apply_cursor();
    return NativeWindow(std::move(impl));
}

void Platform::Impl::translate(const SDL_Event& e, const SDL_Event* next, bool& consumed_next,
                               std::vector<InputEvent>& out) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            KeyboardInput k;
            // The code comes from the scancode, the key's position, while the logical key further
            // down depends on layout and modifiers.
            k.code = detail::key_code_from_scancode(e.key.keysym.scancode);
            k.pressed = e.type == SDL_KEYDOWN;
            k.repeat = e.key.repeat != 0;
            // The text a key press types arrives as the next event.
            if (k.pressed && next && next->type == SDL_TEXTINPUT) {
                // Merging the text here and marking it consumed keeps the same characters from
                // being reported again by the SDL_TEXTINPUT case.
                k.text = std::string(next->text.text);
                consumed_next = true;
            }
            if (k.pressed) {
                auto it = held.find(e.key.keysym.scancode);
                // A repeat keeps the key first recorded: hold Shift+A, let go of Shift, and the
                // repeats still say "A". A repeat with no record, as after a focus loss cleared
                // the map, is worked out afresh and stored.
                if (k.repeat && it != held.end()) {
                    k.logical = it->second;
                } else {
                    k.logical = detail::logical_from_keycode(e.key.keysym.sym, e.key.keysym.mod, k.text.value_or(""));
                    held[e.key.keysym.scancode] = k.logical;
                }
            } else {
                auto it = held.find(e.key.keysym.scancode);
                if (it != held.end()) {
                    k.logical = it->second;
                    held.erase(it);
                } else {
                    // No press is on record for this release, so the key is derived from the
                    // keycode and current modifiers, without text.
                    k.logical = detail::logical_from_keycode(e.key.keysym.sym, e.key.keysym.mod, "");
                }
            }
            out.push_back(std::move(k));
            break;
        }
        case SDL_TEXTINPUT: {
            // Text without a key press (an input method committing a composition).
            KeyboardInput k;
            // Such text is reported as a press with no matching release, and it leaves no entry in
            // held. The code keeps its default, since no physical key is known.
            k.pressed = true;
            k.text = std::string(e.text.text);
            k.logical = LogicalKey::character(*k.text);
            out.push_back(std::move(k));
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Mouse events that the library synthesises from touches are ignored, here and in the
            // motion and wheel cases.
            if (e.button.which == SDL_TOUCH_MOUSEID) break;
            MouseButtonInput b;
            b.pressed = e.type == SDL_MOUSEBUTTONDOWN;
            switch (e.button.button) {
                case SDL_BUTTON_LEFT: b.button = MouseButton::Left; break;
                case SDL_BUTTON_RIGHT: b.button = MouseButton::Right; break;
                case SDL_BUTTON_MIDDLE: b.button = MouseButton::Middle; break;
                case SDL_BUTTON_X1: b.button = MouseButton::Back; break;
                case SDL_BUTTON_X2: b.button = MouseButton::Forward; break;
                // Other buttons share one value, so the library's own number goes along to tell
                // them apart.
                default: b.button = MouseButton::Other; b.other = e.button.button; break;
            }
            out.push_back(b);
            break;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // The library reports window units; both messages carry drawable pixels. One event
            // yields the relative motion first, then the new position.
            double s = event_scale(e.motion.windowID);
            out.push_back(MouseMotion{glm::vec2(float(e.motion.xrel * s), float(e.motion.yrel * s))});
            out.push_back(CursorMoved{glm::dvec2(e.motion.x * s, e.motion.y * s)});
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
            // With a flipped ("natural") direction the library's values have the opposite sign,
            // and multiplying by -1 brings them back to the usual one.
            float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            out.push_back(MouseWheel{ScrollUnit::Line, sign * e.wheel.preciseX, sign * e.wheel.preciseY});
            break;
        }
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED: out.push_back(WindowFocused{true}); break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    // The held keys are released by the focus loss; forget their logical keys too.
                    held.clear();
                    out.push_back(WindowFocused{false});
                    break;
                case SDL_WINDOWEVENT_LEAVE: out.push_back(CursorLeft{}); break;
                case SDL_WINDOWEVENT_SIZE_CHANGED: {
                    // The event's size is in window units and serves only as a fallback; the
                    // drawable size replaces it when the window is found and both sides are
                    // positive. Clamping at 0 keeps a negative value from wrapping to a huge
                    // unsigned one.
                    glm::uvec2 px(std::max(e.window.data1, 0), std::max(e.window.data2, 0));
                    if (SDL_Window* w = SDL_GetWindowFromID(e.window.windowID)) {
                        int dw = 0, dh = 0;
                        SDL_GL_GetDrawableSize(w, &dw, &dh);
                        if (dw > 0 && dh > 0) px = glm::uvec2(dw, dh);
                    }
                    out.push_back(WindowResized{px});
                    break;
                }
                case SDL_WINDOWEVENT_CLOSE: out.push_back(WindowCloseRequested{}); break;
                default: break;
            }
            break;
        case SDL_QUIT:
            // The library also says "quit" after the last window's close request: one request is
            // enough.
            if (std::none_of(out.begin(), out.end(), [](const InputEvent& x) { return std::holds_alternative<WindowCloseRequested>(x); }))
                out.push_back(WindowCloseRequested{});
            break;
        case SDL_CONTROLLERDEVICEADDED: {
            // For this event "which" is a device index, valid only for opening; the instance id
            // has to be read from the opened controller.
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) break;
            SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (pads.count(id)) {
                // Opening an open controller again returns the same handle with its reference
                // count raised, so this close gives back only the extra reference and the stored
                // handle stays valid.
                SDL_GameControllerClose(c);  // already open (added twice at start-up)
                break;
            }
            const char* name = SDL_GameControllerName(c);
            Pad& p = pads[id];
            p.ctl.reset(c);
            // The library may have no name for a controller; the message then carries an empty
            // one.
            p.name = name ? name : "";
            out.push_back(GamepadConnected{id, p.name});
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads.find(e.cdevice.which);
            if (it == pads.end()) break;
            // Erasing the entry closes the controller and forgets its trigger state, so a
            // reconnected one starts with both triggers up.
            pads.erase(it);
            out.push_back(GamepadDisconnected{e.cdevice.which});
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            // Events from a controller that is not in the map are dropped, so button messages
            // concern only pads already announced.
            if (!pads.count(e.cbutton.which)) break;
            if (auto b = pad_button(e.cbutton.button))
                out.push_back(GamepadButtonChanged{e.cbutton.which, *b, e.type == SDL_CONTROLLERBUTTONDOWN});
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto pit = pads.find(e.caxis.which);
            if (pit == pads.end()) break;
            auto a = pad_axis(e.caxis.axis);
            if (!a) break;
            // The raw range is -32768 to 32767: the lowest value gives about -1.00003, which the
            // clamp brings to -1.
            float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
            // The library's stick y grows downwards; the engine's upwards.
            if (*a == GamepadAxis::LeftStickY || *a == GamepadAxis::RightStickY) v = -v;
            out.push_back(GamepadAxisChanged{e.caxis.which, *a, v});
            if (*a == GamepadAxis::LeftZ || *a == GamepadAxis::RightZ) {
                // Analog triggers double as the second pair of trigger buttons.
                int i = *a == GamepadAxis::LeftZ ? 0 : 1;
                // A raw value of 16384 gives just over 0.5 and counts as pressed; 16383 falls just
                // below and counts as released.
                bool held_now = v >= 0.5f;
                if (held_now != pit->second.trigger_held[i]) {
                    pit->second.trigger_held[i] = held_now;
                    out.push_back(GamepadButtonChanged{
                        e.caxis.which, i == 0 ? GamepadButton::LeftTrigger2 : GamepadButton::RightTrigger2, held_now});
                }
            }
            break;
        }
        default: break;
    }
}

// Empties the queue before translating anything, so that a key press can look ahead to the text
// event behind it. An event whose text was merged into the one before is skipped by the extra
// increment.
std::vector<InputEvent> Platform::poll_events() {
    std::vector<SDL_Event> raw;
    SDL_Event e;
    while (SDL_PollEvent(&e)) raw.push_back(e);
    std::vector<InputEvent> out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i) {
        bool consumed_next = false;
        impl_->translate(raw[i], i + 1 < raw.size() ? &raw[i + 1] : nullptr, consumed_next, out);
        if (consumed_next) ++i;
    }
    return out;
}

// The library allocates the returned text, so it is copied and then released with SDL_free. An
// empty text counts as none, because the library also returns an empty string when reading fails.
std::optional<std::string> Platform::clipboard_get() const {
    if (!SDL_HasClipboardText()) return std::nullopt;
    char* t = SDL_GetClipboardText();
    if (!t) return std::nullopt;
    std::string s(t);
    SDL_free(t);
    if (s.empty()) return std::nullopt;
    return s;
}

bool Platform::clipboard_set(std::string_view text) {
    // The library wants a null-terminated string, which a string_view does not promise, hence the
    // copy. Text after an embedded null character is not passed on.
    std::string s(text);
    return SDL_SetClipboardText(s.c_str()) == 0;
}

// Lists the pads as of the last poll_events, in ascending id order, since connections enter the
// map only through translate.
std::vector<GamepadConnected> Platform::gamepads() const {
    std::vector<GamepadConnected> out;
    for (const auto& [id, p] : impl_->pads) out.push_back({id, p.name});
    return out;
}

}  // namespace engine::platform
