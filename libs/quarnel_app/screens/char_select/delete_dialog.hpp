// The delete confirmation over the character list: the character it asks about, the typed
// confirmation word, the dialog's tree while it is shown, the operations that open and close it, the
// system that builds, runs and removes the tree and sends the delete request, and the system that
// shows the server's refusals.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/bindings/layout.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/interface/textinput/clipboard.hpp"
#include "quarnel_app/interface/textinput/edit_box.hpp"

namespace quarnel_app::char_select {
struct Roster;
}
namespace quarnel_app::glue::art {
struct GlueArt;
}
namespace quarnel_app::glue::dialog {
struct GlueDialog;
}
namespace quarnel_app::glue_strings {
struct GlueStrings;
}
namespace quarnel_app::char_select::delete_dialog {

struct DeleteTarget {
    std::string name;
    uint64_t guid = 0;
    uint8_t level = 0;
    std::string_view class_name;
};

// A resource; main thread only. While `open` is false the dialog has no tree.
struct DeleteDialog {
    textinput::EditBoxState edit;
    std::optional<DeleteTarget> target;
    std::optional<engine::Entity> root;
    float root_scale = 0;
    bool open = false;

    // Opens the confirmation for the roster's selected row, with an empty typed text. Without a valid
    // selection nothing changes and false is returned.
    bool open_for_selected(const Roster& roster);
    // Closed, with no target and an empty typed text; the tree goes on the next frame (or with the screen).
    void close();
};

// On the dialog's two buttons.
enum class DialogAction : uint8_t { Accept = 0, Cancel = 1 };
// The dialog's root.
struct DialogUi {};
// The text parts of the confirmation field, and its caret; both also carry their GlueFieldPart.
struct TypedText {};
struct DeleteCaret {};

// The result code of a delete the server carried out; every other code is a refusal or a progress note.
inline constexpr uint8_t kDeleteSuccess = 0x39;

// The word to type: the glue string DELETE_CONFIRM_STRING, else "DELETE".
[[nodiscard]] std::string confirm_word(const glue_strings::GlueStrings* strings);
// The typed text is the word: the same length and equal but for ASCII letter case; nothing is trimmed.
[[nodiscard]] bool confirm_matches(std::string_view typed, std::string_view word);

// The question split for its two lines: the text before the white colour escape (without trailing
// line feeds) and the text inside it (without colour ends).
struct Question {
    std::string head, detail;
    bool operator==(const Question&) const = default;
};
// The template's first "%s" takes the name, then the first "%d" the level, then the first "%s" the
// class; without a target the name and class are empty and the level 0.
[[nodiscard]] Question question_texts(std::string_view templ, const std::optional<DeleteTarget>& target);

// What the dialog does this frame with its inputs: Escape accepts when the word matches and an
// accept came in the same frame, and cancels otherwise.
enum class Decision : uint8_t { None, Accept, Cancel };
[[nodiscard]] Decision decide(bool matches, bool accept_clicked, bool cancel_clicked, bool enter, bool escape);

// The glue dialog's text for a delete result, none for the success code.
[[nodiscard]] std::optional<std::string> delete_result_text(const glue_strings::GlueStrings* strings, uint8_t code);

// Builds the dialog's tree at interface scale `scale` and answers its root; called only by
// drive_delete_dialog. `strings` may be null.
engine::Entity spawn_dialog(engine::Commands& commands, const glue::art::GlueArt& art, float scale, std::string_view head,
                            std::string_view detail, const std::string& font, const glue_strings::GlueStrings* strings);

struct DeleteInputs {
    engine::Res<glue::art::GlueArt> art;
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::MessageReader<engine::platform::KeyboardInput> keys;
    engine::Option<engine::ResMut<textinput::clipboard::HostClipboard>> clipboard;
    engine::Option<engine::Res<bindings::layout::LayoutNames>> names;
    engine::Option<engine::Res<glue::GlueClicks>> clicks;
    engine::Option<engine::ResMut<net::CharPick>> pick;  // sending does not change the channel
    glue::PrimaryWindows windows;
    engine::Res<engine::FrameTime> clock;
    using bundle = engine::Bundle<decltype(art), decltype(strings), decltype(input), decltype(keys), decltype(clipboard),
                                  decltype(names), decltype(clicks), decltype(pick), glue::PrimaryWindows,
                                  engine::Res<engine::FrameTime>>;
};
using FieldParts = engine::Query<const glue::edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                 engine::Mut<engine::Visibility>,
                                 engine::Or<engine::With<TypedText>, engine::With<DeleteCaret>>>;
struct DeleteOutputs {
    engine::Commands& commands;
    engine::Query<engine::Entity, const DialogAction&, engine::Mut<glue::widgets::GlueDisabled>> buttons;
    FieldParts parts;
    engine::MessageWriter<sound::glue::GlueSound> sounds;
    using bundle = engine::Bundle<engine::Commands&, decltype(buttons), FieldParts, decltype(sounds)>;
};
// What drive_delete_dialog keeps between frames.
struct DeleteMemo {
    textinput::clipboard::HostClipboard no_clipboard;  // stands in when the host has none
};

// Every frame in CharSelect: removes the tree of a closed dialog; builds (or, on a new scale,
// rebuilds) the tree of an open one, feeds it the frame's keys, blinks and paints the field, keeps
// Okay disabled until the word is typed, and closes on Okay, Enter, Cancel or Escape, sending the
// delete request on accepting.
void drive_delete_dialog(engine::ResMut<DeleteDialog> dialog, DeleteInputs in, DeleteOutputs out,
                         engine::Local<DeleteMemo> memo);

// The frame's delete results: every code but the success shows its text in the glue dialog.
void delete_result(engine::MessageReader<net::CharActionResultMessage> results,
                   engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                   engine::Option<engine::ResMut<glue::dialog::GlueDialog>> glue_dialog);

}  // namespace quarnel_app::char_select::delete_dialog
