// The pre-game screens' one modal dialog: a status line with Cancel while the login runs, an error
// with Okay, the logon queue with Change Realm, and the realm-list address editor with Okay and
// Cancel. The screens open, retitle and close it through GlueDialog; drive_glue_dialog draws it
// with the glue widgets and turns its buttons and the Enter and Escape keys into one answer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/screens/login/queue.hpp"
#include "quarnel_app/game/sound/glue.hpp"
#include "quarnel_app/interface/textinput/edit_box.hpp"

namespace quarnel_app::glue::dialog {

enum class GlueDialogKind : uint8_t { Status = 0, Error = 1, Queued = 2, RealmList = 3 };

// The realm-list field's letter limit.
inline constexpr size_t kRealmListLetters = 64;

struct GlueDialog {
    textinput::EditBoxState edit;  // the realm-list field
    std::string text;              // the message
    std::optional<std::string> queue_realm;
    std::optional<engine::Entity> root;  // the spawned tree
    // The logon queue's samples; all zero when a queue dialog opens.
    login::queue::QueueEstimate queue;
    float spawned_scale = 0;
    bool dirty = false;  // text changed since the message node was last written
    std::optional<GlueDialogKind> kind, spawned_kind;

    // A new text marks the dialog dirty; the same text does nothing.
    void set_text(std::string_view message);
    void open_status(std::string_view message);
    void open_error(std::string_view message);
    void open_queued(std::optional<std::string> realm);
    // The address field holds `address`, wholly selected.
    void open_realmlist(std::string_view message, std::string_view address);
    // Closes the dialog and despawns its tree.
    void dismiss(engine::Commands& commands);
};

// primary: the first button or its key; secondary: the second button or its key.
struct GlueDialogAnswer {
    bool primary = false, secondary = false;
    GlueDialogKind kind = GlueDialogKind::Status;
    bool operator==(const GlueDialogAnswer&) const = default;
};

// On each dialog button: 0 the first, 1 the second.
struct GlueDialogAction {
    uint8_t v = 0;
};
struct DialogText {};
struct DialogEditText {};

// The dialog's scale: the logical window height over 768, at most 2.2; 1 without a window. A zero
// or non-finite scale factor counts as 1.
float dialog_scale(const engine::platform::Window* primary);

struct DialogInputs {
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    engine::Option<engine::Res<engine::platform::InputState>> input;
    engine::Res<GlueClicks> clicks;
    engine::Query<engine::Entity, const GlueDialogAction&> buttons;
    PrimaryWindows windows;
    using bundle = engine::Bundle<decltype(strings), decltype(input), engine::Res<GlueClicks>, decltype(buttons),
                                  PrimaryWindows>;
};
struct DialogOutputs {
    engine::Commands& commands;
    engine::Query<engine::Mut<engine::Text>, engine::With<DialogText>> messages;
    engine::MessageWriter<sound::glue::GlueSound> sounds;
    engine::MessageWriter<GlueDialogAnswer> answers;
    using bundle = engine::Bundle<engine::Commands&, decltype(messages), decltype(sounds), decltype(answers)>;
};

// Every frame its screen runs it: builds or rebuilds the tree for the open kind and scale, writes a
// changed message, and answers clicks and keys (keys not on the frame a dialog first shows).
void drive_glue_dialog(engine::ResMut<GlueDialog> dialog, engine::Res<art::GlueArt> art, DialogInputs in,
                       DialogOutputs out);

// While the realm-list dialog is open: paints its field from `edit`, focused.
void refresh_dialog_box(engine::Res<GlueDialog> dialog,
                        engine::Query<const edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                      engine::Mut<engine::Visibility>, engine::With<DialogEditText>>
                            parts);

}  // namespace quarnel_app::glue::dialog
