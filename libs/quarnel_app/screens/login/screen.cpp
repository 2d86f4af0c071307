/*
 * Builds the login screen as a tree of interface nodes and keeps it in step with the form and the
 * realm list. materialize_screen loads the glue art, asks screen_step whether to wait, keep or
 * build, and on a build removes the old tree before spawn_screen makes a new one. The spawn
 * helpers share one Build and tag nodes with marker components; the refresh functions later find
 * their nodes by those markers alone, so both sides must agree on them. exit_login takes the tree
 * down again, and shot_due with debug_login_shot times a single screenshot through a memo that
 * outlives the frame.
 */
#include "quarnel_app/screens/login/screen.hpp"

#include <tuple>
#include <utility>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/render/plugin.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/game/portrait/glue_booth.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/interface/screenshot.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/data_names.hpp"

namespace quarnel_app::login::screen {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
namespace widgets = glue::widgets;
namespace edit_field = glue::edit_field;

constexpr engine::log::Target kLoginLog{"quarnel_app::login::screen"};

const std::string kTitleFont = "mpq://Fonts/FRIZQT__.ttf";
const std::string kFieldFont = "mpq://Fonts/ARIALN.ttf";

// Above the world's interface and the loading cover, below the glue dialog.
constexpr int32_t kScreenZ = 1100;
// The seconds a first build waits for the glue art.
constexpr double kArtWaitSecs = 1.0;
// Counted from the first Login frame stored in ShotMemo, not from program start.
constexpr double kShotDelaySecs = 8.0;

const glm::vec4 kRootBackground = widgets::srgb(0.05f, 0.06f, 0.08f);
const glm::vec4 kFieldText = widgets::srgb(0.8f, 0.8f, 0.8f);
const glm::vec4 kFieldBackground = widgets::srgb(0.09f, 0.09f, 0.09f);
const glm::vec4 kReadoutGrey = widgets::srgb(0.5f, 0.5f, 0.5f);
// White at 15 % opacity: the remember box's face when there is no check-box art.
constexpr glm::vec4 kPlainBox{1.0f, 1.0f, 1.0f, 0.15f};

// The values the version template takes, in order.
constexpr std::string_view kVersionValues[] = {"Version", "1.12.1", "5875", "Release", "Sep 19 2006"};

// Null unless exactly one primary window exists, so single() is reached only when it has one
// result. The pointer is borrowed from the query and is meant for use within the current frame.
const engine::platform::Window* primary_of(glue::PrimaryWindows& windows) {
    if (windows.count() != 1) return nullptr;
    return &std::get<0>(*windows.single());
}

// Everything spawn_screen's steps share.
struct Build {
    // References to spawn_screen's arguments, so a Build must not outlive that call. `strings` may
    // be null, in which case text_or gives the fallback wording; `s` turns reference units into
    // pixels.
    engine::Commands& commands;
    const glue::art::GlueArt& art;
    const glue_strings::GlueStrings* strings;
    float s;

    Entity spawn_under(Entity parent, Node node) { return commands.spawn(std::move(node), engine::ChildOf{parent}).id(); }
    // `size` stays in reference units, because outlined_text receives the scale separately;
    // multiplying it here would scale the text twice. The final false turns wrapping off.
    widgets::GlueTextSpec gold(const std::string& text, float size) const { return {text, widgets::kGlueGold, size, false}; }
};

// Each logo is optional and is skipped on its own, so a build without art still gives a usable
// screen.
void spawn_logos(Build& b, Entity canvas) {
    if (b.art.logo) {
        Node n = widgets::sized_node(256 * b.s, 128 * b.s);
        n.position = engine::PositionType::Absolute;
        n.left = Val::px(3 * b.s);
        n.top = Val::px(7 * b.s);
        b.commands.spawn(widgets::white_image(*b.art.logo), n, engine::ChildOf{canvas});
    }
    // Unlike the logo above, which is pinned to the top left, this one sits in a centred row so
    // that it stays in the middle at any canvas width.
    if (b.art.publisher_logo) {
        Node row = widgets::centred_row();
        row.bottom = Val::px(8 * b.s);
        const Entity r = b.spawn_under(canvas, row);
        b.commands.spawn(widgets::white_image(*b.art.publisher_logo), widgets::sized_node(100 * b.s, 100 * b.s), engine::ChildOf{r});
    }
}

void spawn_notice_and_version(Build& b, Entity canvas) {
    Node row = widgets::centred_row();
    row.bottom = Val::px(10 * b.s);
    const Entity r = b.spawn_under(canvas, row);
    const std::string notice = glue_strings::text_or(b.strings, disclaimer_key(), kDisclaimerFallback);
    widgets::outlined_text(b.commands, r, Node{}, std::tuple<>(), b.gold(notice, 12), kTitleFont, b.s);

    Node version = widgets::absolute_node();
    version.left = Val::px(0);
    version.bottom = Val::px(10 * b.s);
    // With the fallback template the result is "Version 1.12.1 (5875) (Release)", a line break,
    // then "Sep 19 2006".
    const std::string line = version_line(glue_strings::text_or(b.strings, "VERSION_TEMPLATE", "%s %s (%s) (%s)\n%s"));
    // Laid out with wrapping, so that the template's line break stays one.
    widgets::outlined_text(b.commands, canvas, version, std::tuple<>(), widgets::GlueTextSpec{line, widgets::kGlueGold, 12, true},
                           kTitleFont, b.s);
}

// Centres a caption in a band 64 units high whose lower edge is `bottom`. The band stretches from
// edge to edge, and its 16-unit left margin moves the middle 8 units to the right, matching the
// shift nudged_slot gives the fields and the Login button.
void spawn_label(Build& b, Entity canvas, float bottom, std::string_view key, std::string_view fallback) {
    Node n = widgets::absolute_node();
    n.left = n.right = Val::px(0);
    n.bottom = Val::px(bottom * b.s);
    // The band overlaps the field below it, and only the centred text has to clear it. For the
    // account, the band runs from 359 to 423 with its middle at 391, while the 37-unit field at
    // 345 ends at 382.
    n.height = Val::px(64 * b.s);
    n.margin.left = Val::px(16 * b.s);
    n.justify = engine::JustifyContent::Center;
    n.align = engine::AlignItems::Center;
    const Entity label = b.spawn_under(canvas, n);
    widgets::outlined_text(b.commands, label, Node{}, std::tuple<>(), b.gold(glue_strings::text_or(b.strings, key, fallback), 15),
                           kTitleFont, b.s);
}

// The plain node with a 16-unit left margin inside a centred row that buttons and fields sit in.
Entity nudged_slot(Build& b, Entity canvas, Node row) {
    const Entity r = b.spawn_under(canvas, std::move(row));
    Node slot;
    slot.margin.left = Val::px(16 * b.s);
    return b.spawn_under(r, slot);
}

// Spawns one edit box and ties it to the rest of the login code in two ways: `action` on the root
// says what a click means, and `marker` on the parts says which form field they paint.
template <class Marker>
void spawn_field(Build& b, Entity canvas, float bottom, LoginAction::Value action, Marker marker) {
    Node row = widgets::centred_row();
    row.bottom = Val::px(bottom * b.s);
    const Entity slot = nudged_slot(b, canvas, row);
    const edit_field::EditBox box =
        edit_field::spawn_glue_edit_box(b.commands, slot, b.art, kFieldFont, 160, 37,
                                        edit_field::FieldColours{widgets::kFaceWhite, kFieldBackground},
                                        edit_field::FieldInsets{15, 0, 0, 5}, b.s);
    // The root, not its text parts, is made the button, so the whole box area takes the click.
    // Interaction starts at None, as on the other clickable nodes built here.
    b.commands.entity(box.root).insert(LoginAction{action}).insert(engine::Button{}).insert(engine::Interaction::None);
    // The marker has to be on each part, since the AccountParts and PasswordParts queries look for
    // it beside GlueFieldPart; a part without it would not be repainted by refresh_boxes.
    for (Entity part : box.parts) b.commands.entity(part).insert(marker);
    edit_field::colour_text_parts(b.commands, box, kFieldText);
}

void spawn_buttons(Build& b, Entity canvas, bool realmlist_pinned) {
    Node login_row = widgets::centred_row();
    // Measured from the top, whereas the fields are measured from the bottom. At 768 units high
    // the password field spans 270 to 307 from the bottom, so its lower edge is 498 from the top
    // and the button starts 21 units beneath it.
    login_row.top = Val::px(519 * b.s);
    const Entity login_slot = nudged_slot(b, canvas, login_row);
    widgets::glue_button(b.commands, login_slot, b.art, kTitleFont, LoginAction{LoginAction::Login},
                         glue_strings::text_or(b.strings, "LOGIN", "Login"), 170, 45, 0, b.s);

    // Gives each right-hand button its own absolute node 5 units from the right edge, so the two
    // are placed independently: Quit covers 29 to 67 units from the bottom and Realmlist 147 to
    // 185.
    auto corner = [&](float bottom) {
        Node n = widgets::absolute_node();
        n.right = Val::px(5 * b.s);
        n.bottom = Val::px(bottom * b.s);
        return b.spawn_under(canvas, n);
    };
    widgets::glue_button(b.commands, corner(29), b.art, kTitleFont, LoginAction{LoginAction::Quit},
                         glue_strings::text_or(b.strings, "QUIT", "Quit"), 150, 38, 1, b.s);
    const Entity realmlist = widgets::glue_button(b.commands, corner(147), b.art, kTitleFont,
                                                  LoginAction{LoginAction::RealmList}, "Realmlist", 150, 38, 1, b.s);
    // Decided once per build from Realmlist::fixed; the refresh functions here do not touch it.
    if (realmlist_pinned) b.commands.entity(realmlist).insert(widgets::GlueDisabled{true});
}

// The text as markup that shows every byte of it: each "|" doubled, so an address is never read as
// a colour or line escape.
std::string literal_markup(std::string_view text) {
    std::string out;
    for (char c : text) {
        out += c;
        // "a|b" becomes "a||b"; text without a bar comes back unchanged.
        if (c == '|') out += '|';
    }
    return out;
}

void spawn_readout(Build& b, Entity canvas, const realmlist::Realmlist& realmlist) {
    Node n = widgets::absolute_node();
    n.right = Val::px(13 * b.s);
    n.top = Val::px(631 * b.s);
    // Doubled bars are needed only on this path, where the text is parsed as markup.
    // refresh_realmlist compares the parsed span with the raw address, so it must not use the
    // doubled form.
    const std::string shown = literal_markup(realmlist.address);
    // The read-out carries the same action as the Realmlist button, so a click on the address
    // means the same thing. The trailing RealmlistReadout is what refresh_realmlist searches for.
    widgets::outlined_text(b.commands, canvas, n,
                           std::tuple(LoginAction{LoginAction::RealmList}, engine::Button{}, engine::Interaction::None),
                           widgets::GlueTextSpec{shown, kReadoutGrey, 12, false}, kTitleFont, b.s, RealmlistReadout{});
}

void spawn_box_face(Build& b, Entity box, bool remember) {
    const engine::Visibility mark = remember ? engine::Visibility::Inherited : engine::Visibility::Hidden;
    if (!b.art.check) {
        b.commands.entity(box).insert(engine::BackgroundColor{kPlainBox});
        b.commands.spawn(engine::Text::plain("x", widgets::kGlueGold), widgets::glue_font(kTitleFont, 14, b.s),
                         engine::TextLayout{engine::Justify::Left, false}, Node{}, CheckMark{}, mark,
                         engine::ChildOf{box});
        // Without art the box gets no ArtSwap, so refresh_checkbox's SwapButtons query passes over
        // it and no highlight is needed.
        return;
    }
    const glue::art::CheckboxArt& check = *b.art.check;
    // ArtSwap also makes the box match the SwapButtons query, through which its highlight is
    // found.
    b.commands.entity(box).insert(widgets::white_image(check.up)).insert(widgets::ArtSwap{check.up, check.down});
    b.commands.spawn(widgets::white_image(check.check), widgets::cover_node(), CheckMark{}, mark, engine::ChildOf{box});
    // The overlay must be a direct child of the box, as refresh_checkbox looks only one level
    // down. It starts hidden, which agrees with the box's initial Interaction::None.
    if (check.highlight)
        b.commands.spawn(engine::MaterialNode<glue::add_material::AddUiMaterial>{*check.highlight}, widgets::cover_node(), CheckHilight{},
                         widgets::Hilight{}, engine::Visibility::Hidden, engine::ChildOf{box});
}

void spawn_remember(Build& b, Entity canvas, bool remember) {
    Node row = widgets::absolute_node();
    row.left = Val::px(17 * b.s);
    row.top = Val::px(653 * b.s);
    row.height = Val::px(20 * b.s);
    row.align = engine::AlignItems::Center;
    const Entity r = b.spawn_under(canvas, row);
    // Only the box is a button with the Remember action; the caption is a plain sibling in the
    // same row.
    const Entity box = b.commands
                           .spawn(widgets::sized_node(20 * b.s, 20 * b.s), LoginAction{LoginAction::Remember}, engine::Button{},
                                  engine::Interaction::None, engine::ChildOf{r})
                           .id();
    spawn_box_face(b, box, remember);

    Node label;
    label.margin.left = Val::px(4 * b.s);
    const std::string text = glue_strings::text_or(b.strings, "SAVE_ACCOUNT_NAME", "Remember Account Name");
    b.commands.spawn(engine::Text::plain(text, widgets::kGlueGold), widgets::glue_font(kTitleFont, 10, b.s),
                     engine::TextLayout{engine::Justify::Left, false},
                     engine::TextShadow{glm::vec2(b.s, b.s), widgets::kOutlineBlack}, label, engine::ChildOf{r});
}

}  // namespace

std::string disclaimer_key() { return quarnel_formats::data_names::stock_short() + "_DISCLAIMER"; }

// Copies the template piece by piece, putting one value in place of each marker. "%s-%s" gives
// "Version-1.12.1", and a template without markers is returned as it is.
std::string version_line(std::string_view template_text) {
    std::string out;
    size_t at = 0, next_value = 0;
    while (next_value < std::size(kVersionValues)) {
        const size_t hole = template_text.find("%s", at);
        if (hole == std::string_view::npos) break;
        out.append(template_text.substr(at, hole - at));
        out.append(kVersionValues[next_value++]);
        // Steps past the two marker characters in the template, so inserted values are never
        // searched. `at` cannot pass the template's end, which keeps the substr after the loop in
        // range.
        at = hole + 2;
    }
    out.append(template_text.substr(at));
    return out;
}

// Judged by button_up alone; the logos and the check-box art are tested separately where they are
// drawn.
bool panel_art_ready(const glue::art::GlueArt& art) { return art.button_up.has_value(); }

// Translates the root's record into the toolkit's BuiltScreen and leaves the decision to the
// shared glue::screen_step. No root becomes an empty optional, which stands for a screen not yet
// built.
ScreenStep screen_step(const std::optional<LoginUi>& root, bool art_ready, float scale, double elapsed_secs) {
    std::optional<glue::BuiltScreen> built;
    if (root) built = glue::BuiltScreen{root->scale, root->art_ready};
    return glue::screen_step(built, art_ready, scale, elapsed_secs, kArtWaitSecs);
}

void spawn_screen(engine::Commands& commands, const portrait::PortraitImages* portraits, const glue::art::GlueArt& art,
                  const glue_strings::GlueStrings* strings, const LoginForm& form, const realmlist::Realmlist& realmlist,
                  const engine::platform::Window* primary) {
    // The text engine reads both fonts from the mounted archives by the paths the text nodes name.
    const engine::Handle<engine::Image>* scene = portraits ? portraits->image("glue") : nullptr;
    // Must come from the same function and window as the scale in materialize_screen. This value
    // is stored in LoginUi and compared on later frames, so a different calculation would look
    // like a scale change and cause repeated rebuilds.
    const float s = glue::dialog::dialog_scale(primary);

    Node full;
    full.width = full.height = Val::percent(100);
    const Entity root = commands
                            .spawn(LoginUi{s, panel_art_ready(art)}, engine::GlobalZIndex{kScreenZ}, full,
                                   engine::BackgroundColor{kRootBackground})
                            .id();
    // The scene fills the whole window; the widgets sit on the canvas, which the toolkit narrows
    // to a centred band on very wide windows.
    if (scene) commands.spawn(widgets::white_image(*scene), widgets::cover_node(), engine::ChildOf{root});
    // Spawned after the scene so that the widgets are drawn over it. The four zero offsets stretch
    // the canvas across the root.
    Node canvas_node = widgets::absolute_node();
    canvas_node.left = canvas_node.right = canvas_node.top = canvas_node.bottom = Val::px(0);
    const Entity canvas =
        commands.spawn(canvas_node, glue::GlueCanvas{}, engine::FocusPolicy::Pass, engine::ChildOf{root}).id();

    // Each helper adds its own nodes straight to the canvas at fixed offsets, so a widget can be
    // moved without shifting the others.
    Build b{commands, art, strings, s};
    spawn_logos(b, canvas);
    spawn_notice_and_version(b, canvas);
    spawn_label(b, canvas, 359, "ACCOUNT_NAME", "Account Name");
    spawn_field(b, canvas, 345, LoginAction::Account, AccountText{});
    spawn_label(b, canvas, 284, "PASSWORD", "Account Password");
    spawn_field(b, canvas, 270, LoginAction::Password, PasswordText{});
    spawn_buttons(b, canvas, realmlist.fixed);
    spawn_readout(b, canvas, realmlist);
    spawn_remember(b, canvas, form.remember);
}

void materialize_screen(engine::Commands commands, engine::Query<engine::Entity, const LoginUi&> roots, ScreenArt art,
                        ScreenModel model, glue::PrimaryWindows windows, engine::Res<engine::FrameTime> clock) {
    // Reads through get() first and takes the edit() handles only while loading is still due, so
    // an already loaded art set is not touched each frame.
    if (art.world_assets && !art.art.get().loaded)
        art.art.edit().ensure_loaded((*art.world_assets).edit(), art.images.edit(), art.overlays.edit());
    // Read after the load attempt, so art that arrives in this frame already counts for this
    // frame's decision.
    const glue::art::GlueArt& glue_art = art.art.get();
    const bool ready = panel_art_ready(glue_art);
    const engine::platform::Window* primary = primary_of(windows);
    const float s = glue::dialog::dialog_scale(primary);

    // Copies the first root's record; with no root it stays empty and screen_step sees a first
    // build.
    std::optional<LoginUi> found;
    for (auto [e, ui] : roots) {
        found = ui;
        break;
    }
    const ScreenStep step = screen_step(found, ready, s, clock->elapsed_secs_f64());
    if (step == ScreenStep::Wait || step == ScreenStep::Keep) return;
    // Removes each root found, not just the one examined, which restores the rule of a single root
    // before the new one is spawned. On a first build the loop does nothing.
    for (auto [e, ui] : roots) {
        auto tree = commands.entity(e);
        engine::despawn_recursive(tree);
    }
    // Both resources are optional. Null is a valid argument to spawn_screen: it then leaves out
    // the scene image or uses the fallback texts.
    const portrait::PortraitImages* portraits = art.portraits ? &(*art.portraits).get() : nullptr;
    const glue_strings::GlueStrings* strings = model.strings ? &(*model.strings).get() : nullptr;
    spawn_screen(commands, portraits, glue_art, strings, model.form.get(), model.realmlist.get(), primary);
}

// Focus is a single flag, so exactly one of the two fields is painted as focused: the account
// whenever the password is not.
void refresh_boxes(engine::Res<LoginForm> form, AccountParts account, PasswordParts password) {
    const LoginForm& f = form.get();
    // The password field's state is masked, so what it paints is one "*" per character.
    edit_field::paint_glue_field(f.account, !f.password_focused, account);
    edit_field::paint_glue_field(f.password, f.password_focused, password);
}

void refresh_checkbox(engine::Res<LoginForm> form, CheckMarks marks, SwapButtons boxes, CheckHilights hilights) {
    const engine::Visibility mark = form->remember ? engine::Visibility::Inherited : engine::Visibility::Hidden;
    // set_if_neq writes only on a real change, so an idle screen does not mark its nodes as
    // changed every frame.
    for (auto [visibility] : marks) visibility.set_if_neq(mark);
    for (auto [interaction, children] : boxes) {
        const engine::Visibility lit =
            interaction == engine::Interaction::None ? engine::Visibility::Hidden : engine::Visibility::Inherited;
        // The query covers any button with ArtSwap, not just the remember box. Children without
        // CheckHilight give no result from get() and are left alone.
        for (Entity child : children)
            if (auto hilight = hilights.get(child)) std::get<0>(*hilight).set_if_neq(lit);
    }
}

void refresh_realmlist(engine::Res<realmlist::Realmlist> realmlist,
                       engine::Query<engine::Mut<engine::Text>, engine::With<RealmlistReadout>> readouts) {
    const std::string& address = realmlist->address;
    for (auto [text] : readouts) {
        const engine::Text& now = text.get();
        // Skips the write when the node already shows exactly this address in one span, so the
        // text is not replaced every frame.
        if (now.spans.size() == 1 && now.spans[0].text == address) continue;
        // Carries over the colour currently shown, so a changed address does not reset it; the
        // grey is used only when there is no span to read it from.
        const glm::vec4 colour = now.spans.empty() ? kReadoutGrey : now.spans[0].colour;
        text.set(engine::Text::plain(address, colour));
    }
}

void exit_login(engine::Commands commands, engine::Query<engine::Entity, engine::With<LoginUi>> roots,
                engine::ResMut<portrait::glue_booth::GluePreview> preview, engine::ResMut<glue::dialog::GlueDialog> dialog) {
    for (auto [e] : roots) {
        auto tree = commands.entity(e);
        engine::despawn_recursive(tree);
    }
    const portrait::glue_booth::GluePreview& p = preview.get();
    // Checks before calling edit(), so the preview is written only if a look or a scene is still
    // set. Clearing both leaves the booth with nothing to show for Login.
    if (!std::holds_alternative<portrait::glue_booth::NoLook>(p.look) || !std::holds_alternative<std::monostate>(p.scene)) {
        portrait::glue_booth::GluePreview& cleared = preview.edit();
        cleared.look = portrait::glue_booth::NoLook{};
        cleared.scene = std::monostate{};
    }
    // Either sign is enough: a dialog kind that is set, or a dialog root that exists.
    if (dialog.get().kind || dialog.get().root) dialog.edit().dismiss(commands);
}

// Does not test `done` itself; the caller must stop calling once it is set. With a path and a
// first call at 3.5 s, a call at 11.4 s gives nothing (7.9 s passed) and one at 11.5 s gives the
// path. Without a path the memo is finished on the first call.
std::optional<std::string> shot_due(ShotMemo& memo, double now, const std::optional<std::string>& out) {
    if (!out) {
        memo.done = true;
        return std::nullopt;
    }
    // Set once and never moved. Since the memo persists, time spent away from Login after the
    // first frame also counts towards the delay.
    if (!memo.start) memo.start = now;
    if (now - *memo.start < kShotDelaySecs) return std::nullopt;
    memo.done = true;
    return out;
}

void debug_login_shot(engine::Local<ShotMemo> memo, engine::Commands commands,
                      engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                      engine::Res<engine::FrameTime> clock) {
    // The finished case comes first, so later frames cost one test. The state resource may be
    // absent and is dereferenced only after that check.
    if (memo->done || !state || (*state)->current != char_select::ClientState::Login) return;
    const std::optional<std::string> path =
        shot_due(*memo, clock->elapsed_secs_f64(), quarnel_app::switches::login_shot_out.var());
    if (!path) return;
    engine::log::info(kLoginLog, "login: shot instrument writing {}", *path);
    // The memo is already marked done at this point, so the capture is requested at most once per
    // run of this system's memo.
    screenshot::capture_primary_to(commands, *path, kLoginLog, "login");
}

}  // namespace quarnel_app::login::screen
