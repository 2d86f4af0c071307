#include "quarnel_app/char_select/screen.hpp"

#include <variant>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/glue/dialog.hpp"
#include "quarnel_app/loading_screen.hpp"
#include "quarnel_app/net/messages.hpp"
#include "quarnel_app/portrait/glue_booth.hpp"

namespace quarnel_app::char_select::screen {

namespace {

// The preview shows nothing until a screen asks for a character again; written only when it showed one.
void clear_select_preview(engine::ResMut<portrait::glue_booth::GluePreview>& preview) {
    const portrait::glue_booth::GluePreview& p = preview.get();
    if (std::holds_alternative<portrait::glue_booth::NoLook>(p.look) && std::holds_alternative<std::monostate>(p.scene)) return;
    portrait::glue_booth::GluePreview& cleared = preview.edit();
    cleared.look = portrait::glue_booth::NoLook{};
    cleared.scene = std::monostate{};
}

}  // namespace

void enter_select(engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview) {
    if (preview && (*preview).get().yaw != 0.0f) (*preview).edit().yaw = 0.0f;
}

void hide_under_world_cover(engine::Option<engine::Res<loading_screen::LoadingScreen>> cover,
                            engine::Query<engine::Mut<engine::Visibility>, engine::With<CharSelectUi>> roots) {
    const bool covered = cover && (*cover)->up;
    const engine::Visibility wanted = covered ? engine::Visibility::Hidden : engine::Visibility::Inherited;
    for (auto [visibility] : roots) visibility.set_if_neq(wanted);
}

void exit_select(engine::Commands commands, engine::Query<engine::Entity, engine::With<CharSelectUi>> roots,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview,
                 engine::Option<engine::ResMut<glue::dialog::GlueDialog>> dialog,
                 engine::MessageReader<net::DisconnectedMessage> disconnects) {
    for (auto [e] : roots) {
        auto tree = commands.entity(e);
        engine::despawn_recursive(tree);
    }
    if (preview) clear_select_preview(*preview);
    bool lost_connection = false;
    while (const net::DisconnectedMessage* m = disconnects.next()) lost_connection = lost_connection || m->show_dialog;
    if (!dialog) return;
    const glue::dialog::GlueDialog& d = (*dialog).get();
    // The lost connection's error was opened in the frame that asked for the login screen, which
    // shows it: dismissing it here would hide why the client went back.
    if (lost_connection && d.kind == glue::dialog::GlueDialogKind::Error) return;
    if (d.kind || d.root) (*dialog).edit().dismiss(commands);
}

}  // namespace quarnel_app::char_select::screen
