/*
 * Connects the platform to the app: its events become messages and input state, and edits of the
 * Window component go back to the real window. In an update, events are pumped first, then folded
 * into the input state, and window edits are applied last. The pump and the apply step share a
 * record of the last description both sides agreed on, which keeps a change reported by the
 * platform from being sent back to it. If the platform or window cannot be opened, the error is
 * logged and the pump and apply steps are not added.
 */
#include "engine/platform/window_plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/app_exit.hpp"
#include "engine/core/log.hpp"

namespace engine::platform {

namespace {

template <class M>
void add_messages(App& app) {
    app.add_message<M>();
}

struct ExitOnClose {
    bool on = true;
};

// Writes a single exit message however many close requests are waiting.
void exit_when_close_requested(Res<ExitOnClose> on, MessageReader<WindowCloseRequested> closes, MessageWriter<AppExit> exit) {
    if (closes.read().empty() || !on->on) return;
    exit.write(AppExit::success());
}

// Per message type, where the input step left off.
struct InputCursors {
    MessageCursor keys, buttons, motion, wheel, moved, left, focus, pad_on, pad_off, pad_button, pad_axis;
};

// Applies the messages of one type that the cursor has not passed yet. A type that was never
// registered counts as no input, so the input plug-in does not depend on the window plug-in.
template <class M>
void read_into(World& w, MessageCursor& c, InputState& s) {
    if (auto* m = w.res<Messages<M>>())
        while (const M* e = m->next(c)) s.apply(*e);
}

}  // namespace

void pump_platform_events(World& w) {
    auto* ctx = w.non_send_mut<PlatformContext>();
    if (!ctx) return;
    auto events = ctx->platform.poll_events();
    // Stays null without a primary window or when its entity has no Window; the messages are still
    // passed on in that case.
    Window* win = nullptr;
    if (ctx->primary != Entity::PLACEHOLDER) win = w.get_mut<Window>(ctx->primary);
    for (auto& ev : events) {
        std::visit(
            [&](auto& e) {
                using E = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<E, WindowResized>) {
                    if (win) win->physical = e.physical;
                } else if constexpr (std::is_same_v<E, WindowFocused>) {
                    if (win) win->focused = e.focused;
                } else if constexpr (std::is_same_v<E, CursorMoved>) {
                    if (win) win->cursor_physical = e.pos;
                } else if constexpr (std::is_same_v<E, CursorLeft>) {
                    if (win) win->cursor_physical.reset();
                }
                // Comes last because it moves the event away, after the component has taken what
                // it needs. Events without a branch above are just passed on.
                w.write(std::move(e));
            },
            ev);
    }
    if (win) {
        if (NativeWindow* nw = ctx->primary_window()) win->scale_factor = nw->os_scale_factor();
        // The changes above came from the platform itself: nothing to apply back.
        auto it = ctx->applied.find(ctx->primary);
        // Copies just the fields the platform reports. After a resize to 800 by 600 both sides
        // hold that size, so the apply step sees no difference; a title edited by the program
        // still differs and is sent.
        if (it != ctx->applied.end()) {
            it->second.physical = win->physical;
            it->second.focused = win->focused;
            it->second.cursor_physical = win->cursor_physical;
            it->second.scale_factor = win->scale_factor;
        }
    }
}

void apply_window_changes(World& w) {
    auto* ctx = w.non_send_mut<PlatformContext>();
    if (!ctx) return;
    for (auto& [entity, native] : ctx->windows) {
        const Window* want = w.get<Window>(entity);
        if (!want) continue;
        // An entity without a record gets a default description, so the fields that differ from
        // the defaults are sent.
        Window& have = ctx->applied[entity];
        if (want->title != have.title) native.set_title(want->title);
        // The mode goes before the size, so a size for windowed mode reaches a window that has
        // already left full screen.
        if (want->mode != have.mode) native.set_mode(want->mode);
        if (want->mode == WindowMode::Windowed && want->physical != have.physical) native.set_physical_size(want->physical);
        if (want->scale_override != have.scale_override) native.set_scale_override(want->scale_override);
        if (!(want->cursor == have.cursor)) native.set_cursor(want->cursor);
        // No position means that the pointer is outside, so there is nowhere to move it.
        if (want->cursor_physical && want->cursor_physical != have.cursor_physical) native.set_cursor_physical(*want->cursor_physical);
        // From here on an unchanged description causes no calls to the window.
        have = *want;
        const CursorIcon* icon = w.get<CursorIcon>(entity);
        auto& shown = ctx->applied_icons[entity];
        // Nothing to do when the image equals the one recorded, or when there is neither an image
        // now nor one recorded.
        bool same = icon ? (shown && *shown == *icon) : !shown;
        if (!same) {
            if (!native.set_cursor_icon(icon)) log::warn("window: cursor image not usable");
            // Recorded even when the image was refused, so a bad image warns once and not on each
            // update.
            shown = icon ? std::optional<CursorIcon>(*icon) : std::nullopt;
        }
    }
}

void update_input_state(World& w) {
    auto* s = w.res_mut<InputState>();
    auto* c = w.res_mut_untracked<InputCursors>();
    if (!s || !c) return;
    // Must come before the reads below, or it would wipe the presses and motion they bring in.
    s->begin_frame();
    // Connections are read before button and axis changes and disconnections after them, because
    // changes for an unknown pad are ignored. A pad that connects and reports a press in the same
    // frame thus keeps that press.
    read_into<GamepadConnected>(w, c->pad_on, *s);
    read_into<KeyboardInput>(w, c->keys, *s);
    read_into<MouseButtonInput>(w, c->buttons, *s);
    read_into<MouseMotion>(w, c->motion, *s);
    read_into<MouseWheel>(w, c->wheel, *s);
    read_into<CursorMoved>(w, c->moved, *s);
    read_into<CursorLeft>(w, c->left, *s);
    read_into<GamepadButtonChanged>(w, c->pad_button, *s);
    read_into<GamepadAxisChanged>(w, c->pad_axis, *s);
    read_into<GamepadDisconnected>(w, c->pad_off, *s);
    // Last: a focus loss releases whatever was pressed before it.
    read_into<WindowFocused>(w, c->focus, *s);
}

void WindowPlugin::build(App& app) {
    World& w = app.world();
    // The message types and the exit switch are set up before anything can fail, so code that uses
    // them still finds them when no window opens.
    add_messages<KeyboardInput>(app);
    add_messages<MouseButtonInput>(app);
    add_messages<MouseMotion>(app);
    add_messages<MouseWheel>(app);
    add_messages<CursorMoved>(app);
    add_messages<CursorLeft>(app);
    add_messages<WindowFocused>(app);
    add_messages<WindowResized>(app);
    add_messages<WindowCloseRequested>(app);
    add_messages<GamepadConnected>(app);
    add_messages<GamepadDisconnected>(app);
    add_messages<GamepadButtonChanged>(app);
    add_messages<GamepadAxisChanged>(app);
    add_messages<AppExit>(app);
    w.insert_resource(ExitOnClose{exit_on_close});

    auto platform = Platform::init();
    if (!platform) {
        log::error("window: {}", platform.error().to_string());
        return;
    }
    auto native = platform->open_window(primary);
    if (!native) {
        log::error("window: {}", native.error().to_string());
        return;
    }
    Window desc = native->desc();
    // The system may grant another size than the one asked for, so the component starts from the
    // real size and factor.
    desc.physical = native->physical_size();
    desc.scale_factor = native->os_scale_factor();
    Entity e = w.spawn(desc, PrimaryWindow{});
    PlatformContext ctx{std::move(*platform), {}, {}, {}, e};
    ctx.windows.emplace(e, std::move(*native));
    // The record starts equal to the spawned component, so the first apply step sends only what
    // the program has changed since.
    ctx.applied.emplace(e, desc);
    w.insert_non_send_resource(std::move(ctx));

    app.configure_sets(First, sets({PlatformEvents}).after(labels::MessageUpdate));
    // Chained so that a close request pumped in this update can end the app in the same update.
    app.add_systems(First, group(system<&pump_platform_events>(),
                                 system<&exit_when_close_requested>("exit_on_close"))
                               .chain()
                               .in_set(PlatformEvents));
    // Runs at the end, so edits made by systems earlier in the update reach the window without
    // waiting for the next one.
    app.add_systems(Last, system<&apply_window_changes>());
}

void InputPlugin::build(App& app) {
    app.init_resource<InputState>();
    app.init_resource<InputCursors>();
    // Runs after the pump and before the main update, so a key pressed in this frame is seen by
    // the program in this frame.
    app.add_systems(PreUpdate, system<&update_input_state>().in_set(labels::InputSystem));
}

}  // namespace engine::platform
