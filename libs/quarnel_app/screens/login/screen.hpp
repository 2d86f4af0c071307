// The login screen: the tree of interface nodes shown while the client is at Login (the login
// scene behind the logos, the legal notice, the version line, the account and password fields, the
// Login, Quit and Realmlist buttons, the realm-list read-out and the remember box), built when the
// glue art is ready (or after the program's first second without it), rebuilt when the interface
// scale changes or the art arrives late, kept in step with LoginForm and Realmlist every frame, and
// removed when Login is left. Also the screenshot instrument of the login screen.
//
// What a click or a key does is the login input's; this file only tags the nodes it acts on with
// LoginAction. Lengths are reference units of a window 768 units high times the interface scale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/assets.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/mut.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/node.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/add_material.hpp"
#include "quarnel_app/screens/glue/edit_field.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/screens/login/form.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"

namespace quarnel_assets {
struct WorldAssets;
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
namespace quarnel_app::portrait {
struct PortraitImages;
}
namespace quarnel_app::portrait::glue_booth {
struct GluePreview;
}

namespace quarnel_app::login::screen {

// On the screen's root; exactly one root exists while the screen is shown.
struct LoginUi {
    float scale = 1;         // the interface scale the screen was built with
    bool art_ready = false;  // the panel-button art was loaded when the screen was built
};

// Every part (text pieces and caret) of the account field, beside its GlueFieldPart.
struct AccountText {};
// Every part of the password field, beside its GlueFieldPart.
struct PasswordText {};
// The text node of the realm-list read-out (not its outline copies).
struct RealmlistReadout {};
// The remember box's check mark: an image, or the text "x" without the check-box art.
struct CheckMark {};
// The remember box's highlight overlay, beside the toolkit's Hilight.
struct CheckHilight {};

// The glue string key of the legal notice and its fallback.
[[nodiscard]] std::string disclaimer_key();
inline constexpr std::string_view kDisclaimerFallback = "Copyright 2004-2006 the rights holder. All rights reserved.";

// The version line from the VERSION_TEMPLATE text: each "%s", from the left, takes the next of
// "Version", "1.12.1", "5875", "Release" and "Sep 19 2006"; values past the last "%s" are dropped
// and "%s" past the last value stay as they are.
[[nodiscard]] std::string version_line(std::string_view template_text);

// Whether the glue art holds the panel-button art the buttons are drawn with.
[[nodiscard]] bool panel_art_ready(const glue::art::GlueArt& art);

// What materialize_screen does this frame with the root it found (none: no screen yet).
using ScreenStep = glue::ScreenStep;
[[nodiscard]] ScreenStep screen_step(const std::optional<LoginUi>& root, bool art_ready, float scale,
                                     double elapsed_secs);

// Builds the whole screen: the root filling the window, the "glue" scene image when it exists, and
// the canvas holding every widget. `primary` gives the interface scale (1 without a window).
void spawn_screen(engine::Commands& commands, const portrait::PortraitImages* portraits, const glue::art::GlueArt& art,
                  const glue_strings::GlueStrings* strings, const LoginForm& form, const realmlist::Realmlist& realmlist,
                  const engine::platform::Window* primary);

// The art the screen loads and draws with.
struct ScreenArt {
    engine::ResMut<glue::art::GlueArt> art;
    engine::Option<engine::ResMut<quarnel_assets::WorldAssets>> world_assets;
    engine::ResMut<engine::Assets<engine::Image>> images;
    engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>> overlays;
    engine::Option<engine::Res<portrait::PortraitImages>> portraits;
    using bundle = engine::Bundle<engine::ResMut<glue::art::GlueArt>, engine::Option<engine::ResMut<quarnel_assets::WorldAssets>>,
                                  engine::ResMut<engine::Assets<engine::Image>>,
                                  engine::ResMut<engine::Assets<glue::add_material::AddUiMaterial>>,
                                  engine::Option<engine::Res<portrait::PortraitImages>>>;
};
// What the screen shows of the login model.
struct ScreenModel {
    engine::Option<engine::Res<glue_strings::GlueStrings>> strings;
    engine::Res<LoginForm> form;
    engine::Res<realmlist::Realmlist> realmlist;
    using bundle = engine::Bundle<engine::Option<engine::Res<glue_strings::GlueStrings>>, engine::Res<LoginForm>,
                                  engine::Res<realmlist::Realmlist>>;
};

// Every frame in Login: loads the glue art once the game data is there, then builds the screen,
// or despawns and rebuilds it when the scale changed or the art arrived after a build without it.
void materialize_screen(engine::Commands commands, engine::Query<engine::Entity, const LoginUi&> roots, ScreenArt art,
                        ScreenModel model, glue::PrimaryWindows windows, engine::Res<engine::FrameTime> clock);

using FieldParts = engine::Query<const glue::edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                 engine::Mut<engine::Visibility>>;
using AccountParts = engine::Query<const glue::edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                   engine::Mut<engine::Visibility>, engine::With<AccountText>, engine::Without<PasswordText>>;
using PasswordParts = engine::Query<const glue::edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                    engine::Mut<engine::Visibility>, engine::With<PasswordText>, engine::Without<AccountText>>;

// Paints both fields from the form: the account as typed, the password as one "*" per character;
// the focused one shows its caret while the blink does.
void refresh_boxes(engine::Res<LoginForm> form, AccountParts account, PasswordParts password);

using CheckMarks = engine::Query<engine::Mut<engine::Visibility>, engine::With<CheckMark>, engine::Without<CheckHilight>>;
using CheckHilights = engine::Query<engine::Mut<engine::Visibility>, engine::With<CheckHilight>, engine::Without<CheckMark>>;
using SwapButtons = engine::Query<const engine::Interaction&, const engine::Children&, engine::With<glue::widgets::ArtSwap>>;

// The check mark follows `remember`; a box's highlight shows while the pointer hovers or presses it.
void refresh_checkbox(engine::Res<LoginForm> form, CheckMarks marks, SwapButtons boxes, CheckHilights hilights);

// The read-out follows the realm-list address.
void refresh_realmlist(engine::Res<realmlist::Realmlist> realmlist,
                       engine::Query<engine::Mut<engine::Text>, engine::With<RealmlistReadout>> readouts);

// On leaving Login: the screen goes, the login scene stops rendering and an open dialog closes.
void exit_login(engine::Commands commands, engine::Query<engine::Entity, engine::With<LoginUi>> roots,
                engine::ResMut<portrait::glue_booth::GluePreview> preview, engine::ResMut<glue::dialog::GlueDialog> dialog);

// The screenshot instrument's memory: when the first Login frame was seen, and whether it is over.
struct ShotMemo {
    std::optional<double> start;
    bool done = false;
};
// For a Login frame while the instrument waits (not done): the path to shoot to in this frame, if
// any, updating the memo. `out` is QUARNEL_LOGIN_SHOT_OUT when it is set.
[[nodiscard]] std::optional<std::string> shot_due(ShotMemo& memo, double now, const std::optional<std::string>& out);

// With QUARNEL_LOGIN_SHOT_OUT set: one screenshot of the window, 8 seconds after the first Login
// frame, written to that path.
void debug_login_shot(engine::Local<ShotMemo> memo, engine::Commands commands,
                      engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                      engine::Res<engine::FrameTime> clock);

}  // namespace quarnel_app::login::screen
