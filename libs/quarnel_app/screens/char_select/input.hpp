// The character-select screen's mouse and keyboard: clicks on its buttons and a few keys become a
// selection, the world entry, the delete confirmation, the addon list, the realm list, character
// creation or the way back to the login screen, each with its glue sound; pressed rotate buttons
// and drags over the preview turn the model.
#pragma once

#include <cstddef>
#include <optional>

#include "engine/core/time.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/login/intent.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"
#include "quarnel_app/game/sound/glue.hpp"

namespace quarnel_app::char_select::input {

// A second click on the same row sooner than this enters the world.
inline constexpr double kDoubleClickSeconds = 0.4;
// Turning speed of the rotate buttons, radians per second (a third of a turn).
inline constexpr float kRotateSpeed = 2.0943952f;

// The row the arrows move to: the previous one (wrapping to the last) when `previous`, else the next
// (wrapping to the first) when `next`; a missing selection counts as row 0. None when neither is
// pressed or the list has fewer than two rows.
[[nodiscard]] std::optional<size_t> stepped_row(std::optional<size_t> selected, size_t count, bool previous, bool next);

// The last row click, on the frame clock.
struct RowClick {
    size_t row = 0;
    double at = 0;
};
// Whether a click on `row` at `now` is the second of a double click after `last`.
[[nodiscard]] bool double_click(const std::optional<RowClick>& last, size_t row, double now);

// What select_input keeps for the whole run; not reset when the screen is left.
struct SelectMemo {
    std::optional<RowClick> last_click;
    bool realms_open = false;  // the realm list as this input left it last frame
};

struct SelectInputs {
    engine::Query<engine::Entity, const screen::SelectAction&> buttons;
    engine::Option<engine::Res<glue::GlueClicks>> clicks;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Option<engine::ResMut<net::CharPick>> pick;  // sending does not change the channel
    engine::Option<engine::Res<net::RealmChoice>> realm_choice;
    engine::Option<engine::Res<glue::dialog::GlueDialog>> glue_dialog;
    engine::Res<engine::FrameTime> clock;
    using bundle = engine::Bundle<decltype(buttons), decltype(clicks), decltype(input), decltype(pick),
                                  decltype(realm_choice), decltype(glue_dialog), engine::Res<engine::FrameTime>>;
};
struct SelectOutputs {
    engine::ResMut<Roster> roster;
    engine::Option<engine::ResMut<realm_select::Realms>> realms;
    engine::ResMut<delete_dialog::DeleteDialog> deletion;
    engine::ResMut<addons::AddonsPanel> addons;
    engine::ResMut<engine::NextState<ClientState>> next;
    engine::MessageWriter<sound::glue::GlueSound> sounds;
    engine::Option<engine::ResMut<login::LoginIntent>> intent;
    using bundle = engine::Bundle<decltype(roster), decltype(realms), decltype(deletion), decltype(addons),
                                  decltype(next), decltype(sounds), decltype(intent)>;
};

// Every frame in CharSelect, unless a modal layer (the delete confirmation, the addon list, the
// realm list or a glue dialog) is open: the screen's buttons, Enter, Escape and the arrows. The
// realm list, whose keys run earlier in the frame, still counts as open on the frame it closed.
void select_input(SelectInputs in, SelectOutputs out, engine::Local<SelectMemo> memo);

// Turns the preview while a rotate button or the preview layer is pressed; yaw is not wrapped.
void rotate_model(engine::Query<const screen::SelectAction&, const engine::Interaction&> buttons,
                  engine::Option<engine::Res<engine::platform::InputState>> input, engine::Res<engine::FrameTime> clock,
                  glue::PrimaryWindows windows,
                  engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview);

}  // namespace quarnel_app::char_select::input
