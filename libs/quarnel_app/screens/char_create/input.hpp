// The character-creation screen's controller: clicks, keys and typing turn into changes of the
// selection, sounds, the preview and the create request; pressed rotate buttons and drags over the
// model turn the preview; the server's create results end the screen or show their reason; and the
// name field is painted from the name box.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/screens/char_create/selection.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/interface/textinput/clipboard.hpp"

namespace quarnel_app::char_create {

// Turning speed of the rotate buttons, radians per second (120 degrees).
inline constexpr float kRotateSpeed = 2.0943952f;
// Turn per pixel of drag at a window 768 logical pixels high (0.6 degrees).
inline constexpr float kDragTurn = 0.010471976f;
inline constexpr float kDragReferenceHeight = 768.0f;

// What using one element asks of the frame besides the change of the selection.
struct ActionOutcome {
    std::string_view sound;  // the glue sound to play; empty: none
    bool accept = false, back = false;
    bool preview_dirty = false, reset_yaw = false;
};

// Applies one clicked action to the selection. The rotate and drag kinds do nothing here.
ActionOutcome apply_action(CreateSelection& selection, const Catalog* catalog, const CreateAction& action,
                           uint64_t& random_state);

// The turn of the preview in one frame for the pressed elements' kinds; `window_height` is the
// primary window's logical height, none without a window.
[[nodiscard]] float model_turn(CreateAction::Kind kind, float dt, float dx, std::optional<float> window_height);

// What create_input keeps for the whole run of the program.
struct CreateInputMemo {
    uint64_t random_state = 0;
    textinput::clipboard::HostClipboard no_clipboard;  // stands in when the host has none
};

using StatusLines = engine::Query<engine::Mut<engine::Text>, engine::With<StatusLine>>;

struct CreateInputs {
    engine::Query<engine::Entity, const CreateAction&> actions;
    engine::Option<engine::Res<glue::GlueClicks>> clicks;
    engine::MessageReader<engine::platform::KeyboardInput> keys;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Option<engine::Res<entities::CharCreate>> catalog;
    engine::Option<engine::ResMut<textinput::clipboard::HostClipboard>> clipboard;
    engine::Option<engine::Res<bindings::layout::LayoutNames>> names;
    engine::Res<engine::FrameTime> clock;
    engine::Option<engine::ResMut<net::CharPick>> pick;  // sending does not change the channel
    using bundle = engine::Bundle<decltype(actions), decltype(clicks), decltype(keys), decltype(input),
                                  decltype(catalog), decltype(clipboard), decltype(names), decltype(clock),
                                  decltype(pick)>;
};
struct CreateOutputs {
    engine::ResMut<CreateSelection> selection;
    engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview;
    engine::ResMut<engine::NextState<char_select::ClientState>> next;
    engine::MessageWriter<sound::glue::GlueSound> sounds;
    using bundle = engine::Bundle<decltype(selection), decltype(preview), decltype(next), decltype(sounds)>;
};

// One frame of the screen's input: caret blink, clicks, typing into the name box, Enter and Escape,
// the create request and the preview.
void create_input(CreateInputs in, CreateOutputs out, engine::Local<CreateInputMemo> memo);

// Turns the preview while a rotate button or the model area is pressed.
void rotate_model(engine::Query<const CreateAction&, const engine::Interaction&> elements,
                  engine::Option<engine::Res<engine::platform::InputState>> input, engine::Res<engine::FrameTime> clock,
                  engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                  engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview);

// The create results of the frame: clears pending, logs the result, and on success records the new
// name and returns to character selection; a failure shows its reason in the status line.
void create_result(engine::MessageReader<net::CharActionResultMessage> results,
                   engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                   engine::ResMut<CreateSelection> selection, engine::ResMut<char_select::Roster> roster,
                   engine::ResMut<engine::NextState<char_select::ClientState>> next, StatusLines status);

// The name field's parts carry a DynText of kind NameField besides their part.
using NameParts = engine::Query<const glue::edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                engine::Mut<engine::Visibility>, engine::With<DynText>>;
// Paints the name field from the name box, always focused.
void refresh_name_box(engine::Res<CreateSelection> selection, NameParts parts);

// Entering the screen: the selection is reset and the preview (when there is one) shows the race's
// scene and the bare look, turned to the starting yaw.
void reset_selection_on_entry(CreateSelection& selection, const Catalog* catalog,
                              portrait::glue_booth::GluePreview* preview);

}  // namespace quarnel_app::char_create
