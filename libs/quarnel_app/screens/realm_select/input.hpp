// The realm-list dialog's input: row clicks (a double click confirms), OK, Cancel and the close
// button, the sort headers and the category tabs; Escape, Enter, the arrow keys and the wheel.
// Both systems run only while the dialog is open, clicks first.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_app/screens/realm_select/screen.hpp"
#include "quarnel_app/game/sound/glue.hpp"

namespace quarnel_app::bindings {
struct WheelNotches;
}

namespace quarnel_app::realm_select::input {

inline constexpr float kDoubleClickSeconds = 0.4f;
inline constexpr float kWheelPixelsPerNotch = 100.0f;
inline constexpr std::string_view kConfirmSound = "gsLoginChangeRealmOK";
inline constexpr std::string_view kCancelSound = "gsLoginChangeRealmCancel";

// The last row click: the realm's name and the clock's seconds at the click.
struct LastRealmClick {
    std::optional<std::pair<std::string, float>> click;
};

// The sounds a step asks for, in order.
using GlueSounds = std::vector<sound::glue::GlueSound>;

// Confirms the highlighted realm when a realm of the list carries exactly that name and is up:
// plays the confirm sound, closes the dialog, remembers the shown tab's category and enters the
// realm. Returns whether it did.
bool try_enter(Realms& realms, const net::RealmChoice* sender, GlueSounds& sounds);

// Closes the dialog and sends Cancel, with the cancel sound when asked.
void dismiss(Realms& realms, bool with_sound, const net::RealmChoice* sender, GlueSounds& sounds);

// A sort header: the first key flips its direction; another column moves to the front, keeping its
// direction, and the keys before its old place move back by one.
void sort_by(Realms& realms, SortColumn column);

// Another tab: shown with the chosen realm highlighted, the timer restarted and the scroll kept in
// its rows. The current tab does nothing.
void choose_tab(Realms& realms, size_t tab);

// Moves the highlight one row (wrapping) and scrolls it into view; nothing without rows.
void step_highlight(Realms& realms, bool up);

// Whole notches of the frame's wheel messages (positive: up), carrying fractions in `carry`; a
// carry of the other sign is dropped first.
[[nodiscard]] int64_t wheel_notches(std::span<const engine::platform::MouseWheel> wheels, bindings::WheelNotches& carry);

// The frame's clicked actions, in order, at clock `now`.
void act_on_clicks(Realms& realms, std::span<const RealmAction> clicked, float now, LastRealmClick& last,
                   const net::RealmChoice* sender, GlueSounds& sounds);

struct RealmKeys {
    bool escape = false, enter = false, up = false, down = false;
};
[[nodiscard]] RealmKeys realm_keys(const engine::platform::ButtonInput<engine::platform::KeyCode>& keys);

void act_on_keys(Realms& realms, RealmKeys keys, std::span<const engine::platform::MouseWheel> wheels,
                 bindings::WheelNotches& carry, const net::RealmChoice* sender, GlueSounds& sounds);

void clicks(engine::Option<engine::Res<glue::GlueClicks>> glue_clicks, engine::Query<engine::Entity, const RealmAction&> buttons,
            engine::Option<engine::Res<engine::FrameTime>> time, engine::Option<engine::Res<net::RealmChoice>> choice,
            engine::MessageWriter<sound::glue::GlueSound> sounds, engine::Local<LastRealmClick> last,
            engine::ResMut<Realms> realms);
void keys(engine::Option<engine::Res<engine::platform::InputState>> input,
          engine::MessageReader<engine::platform::MouseWheel> wheels, engine::Local<bindings::WheelNotches> carry,
          engine::Option<engine::Res<net::RealmChoice>> choice, engine::MessageWriter<sound::glue::GlueSound> sounds,
          engine::ResMut<Realms> realms);

}  // namespace quarnel_app::realm_select::input
