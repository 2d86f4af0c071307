/*
 * Keeps one modal dialog in step with the GlueDialog resource. The open_ methods and dismiss
 * change the wanted kind and text; drive_glue_dialog compares these with spawned_kind,
 * spawned_scale and dirty, and then leaves the tree alone, rewrites its message or rebuilds it. In
 * the same pass it turns button clicks and keys into a GlueDialogAnswer, using the per-kind table
 * behind look_of. refresh_dialog_box separately paints the address field from the edit state, so
 * the text typed there outlives a rebuild of the tree.
 */
#include "quarnel_app/screens/glue/dialog.hpp"

#include <algorithm>
#include <cmath>

#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"

namespace quarnel_app::glue::dialog {

namespace {

using engine::Val;
using engine::platform::KeyCode;

constexpr std::string_view kTitleFont = "mpq://Fonts/FRIZQT__.ttf";
constexpr std::string_view kFieldFont = "mpq://Fonts/ARIALN.ttf";
constexpr std::string_view kAnswerSound = "gsTitleOptionOK";
// Above the loading cover (1000).
constexpr int32_t kDialogZ = 1200;
// Stands in for the framed face when the dialog art is not there.
const glm::vec4 kPlainPanel = widgets::srgb(0.05f, 0.05f, 0.08f, 0.95f);

struct Caption {
    std::string_view key, fallback;
};
// Each kind's look and the keys that answer it.
struct KindLook {
    // The first button gives the primary answer and the optional second one the secondary. There
    // is no flag for Enter on the second button, so that key can only give the primary answer.
    Caption first;
    std::optional<Caption> second;
    bool field;
    bool enter_primary, escape_primary, escape_secondary;
};
// Rows follow the numeric values of GlueDialogKind, so a new kind needs its row at the same
// position. The flags after the field flag are Enter for primary, Escape for primary and Escape
// for secondary: in the last row Enter means Okay and Escape means Cancel, while in the first
// Enter does nothing.
const KindLook& look_of(GlueDialogKind kind) {
    static const KindLook looks[] = {
        {{"CANCEL", "Cancel"}, std::nullopt, false, false, true, false},
        {{"OKAY", "Okay"}, std::nullopt, false, true, true, false},
        {{"CHANGE_REALM", "Change Realm"}, std::nullopt, false, false, true, false},
        {{"OKAY", "Okay"}, Caption{"CANCEL", "Cancel"}, true, true, false, true},
    };
    // A value past the table falls back to the last row instead of reading outside it.
    return looks[std::min<size_t>(size_t(kind), std::size(looks) - 1)];
}

void despawn_tree(engine::Commands& commands, engine::Entity root) {
    auto tree = commands.entity(root);
    engine::despawn_recursive(tree);
}

void spawn_panel_face(engine::Commands& commands, engine::Entity panel, const art::GlueArt& art, float k) {
    // Background and border are used together or not at all; if either is missing the panel gets
    // the plain colour.
    if (art.dialog_bg && art.dialog_edges) {
        commands.spawn(backdrop::tiled_bg_node(*art.dialog_bg, 32 * k, 1, widgets::kFaceWhite),
                       widgets::inset_px(11 * k, 12 * k, 12 * k, 11 * k),
                       engine::ChildOf{panel});
        // The edge goes in as a plain 32, without k, because fit_backdrop_borders applies the
        // window scale itself. Multiplying here would scale the border twice.
        backdrop::backdrop_border(commands, panel, *art.dialog_edges, 32, widgets::kFaceWhite);
        return;
    }
    // The right and bottom insets are released so that the explicit 100% size decides the extent.
    engine::Node plain = widgets::inset_px(0, 0, 0, 0);
    plain.right = plain.bottom = Val::automatic();
    plain.width = plain.height = Val::percent(100);
    commands.spawn(plain, engine::BackgroundColor{kPlainPanel}, engine::ChildOf{panel});
}

engine::Entity spawn_dialog(engine::Commands& commands, const GlueDialog& d, GlueDialogKind kind, const art::GlueArt& art,
                            const glue_strings::GlueStrings& strings, float k) {
    const KindLook& look = look_of(kind);
    engine::Node full;
    full.width = full.height = Val::percent(100);
    full.justify = engine::JustifyContent::Center;
    full.align = engine::AlignItems::Center;
    const engine::Entity root = commands.spawn(full, engine::GlobalZIndex{kDialogZ}).id();

    engine::Node column;
    column.direction = engine::FlexDirection::Column;
    // Lengths set here are multiplied by k, while the widget helpers take unscaled sizes with k as
    // a separate argument.
    column.width = Val::px(512 * k);
    column.padding = engine::UiRect{Val::px(0), Val::px(0), Val::px(16 * k), Val::px(16 * k)};
    column.row_gap = Val::px(13 * k);
    column.align = engine::AlignItems::Center;
    const engine::Entity panel = commands.spawn(column, engine::ChildOf{root}).id();
    spawn_panel_face(commands, panel, art, k);

    const std::string title_font(kTitleFont);
    engine::Node message;
    message.width = Val::px(440 * k);
    message.justify = engine::JustifyContent::Center;
    widgets::outlined_text_centered(commands, panel, message, std::tuple<>(),
                                    widgets::GlueTextSpec{d.text, widgets::kGlueGold, 18, true}, title_font, k,
                                    DialogText{});
    // The DialogEditText marker is what refresh_dialog_box queries for, and that system fills the
    // field in.
    if (look.field)
        edit_field::glue_edit_box(commands, panel, art, std::string(kFieldFont), std::tuple<>(), 300, 32,
                                  edit_field::FieldColours{widgets::srgb(0.8f, 0.8f, 0.8f), widgets::srgb(0.09f, 0.09f, 0.09f)},
                                  edit_field::FieldInsets{15, 0, 0, 5}, k, DialogEditText{});

    engine::Node row;
    row.column_gap = Val::px(13 * k);
    const engine::Entity buttons = commands.spawn(row, engine::ChildOf{panel}).id();
    // The action numbers 0 and 1 are how drive_glue_dialog tells the two buttons apart.
    widgets::glue_button(commands, buttons, art, title_font, GlueDialogAction{0},
                         strings.text(look.first.key, look.first.fallback), 200, 40, 2, k);
    if (look.second)
        widgets::glue_button(commands, buttons, art, title_font, GlueDialogAction{1},
                             strings.text(look.second->key, look.second->fallback), 200, 40, 2, k);
    return root;
}

}  // namespace

void GlueDialog::set_text(std::string_view message) {
    // Returning early leaves dirty as it was, so an earlier change that is still waiting to be
    // drawn is not lost.
    if (message == text) return;
    text = std::string(message);
    dirty = true;
}

void GlueDialog::open_status(std::string_view message) {
    // Only the wanted kind changes here. The next drive_glue_dialog pass sees that it differs from
    // spawned_kind and swaps the tree.
    kind = GlueDialogKind::Status;
    set_text(message);
}

void GlueDialog::open_error(std::string_view message) {
    kind = GlueDialogKind::Error;
    set_text(message);
}

void GlueDialog::open_queued(std::optional<std::string> realm) {
    kind = GlueDialogKind::Queued;
    queue_realm = std::move(realm);
    queue = {};
    set_text("");
}

void GlueDialog::open_realmlist(std::string_view message, std::string_view address) {
    kind = GlueDialogKind::RealmList;
    // The order matters: a fresh field with its letter limit first, then the address, then the
    // selection over the text just set.
    edit = textinput::field(kRealmListLetters, false);
    edit.set_text(address);
    edit.highlight_text(0, -1);
    set_text(message);
}

void GlueDialog::dismiss(engine::Commands& commands) {
    text.clear();
    dirty = false;
    kind.reset();
    if (root) despawn_tree(commands, *root);
    // Forgetting the root keeps drive_glue_dialog from despawning the same tree again. If a dialog
    // of the same kind opens before that system next runs, the empty root also forces a new tree
    // that does not count as shown.
    root.reset();
}

float dialog_scale(const engine::platform::Window* primary) {
    if (!primary) return 1;
    float s = primary->scale();
    if (!std::isfinite(s) || s <= 0) s = 1;
    // Only the top is capped: 600 logical pixels give 0.78125, and 1080 give about 1.41.
    return std::min(float(primary->physical.y) / s / 768.0f, 2.2f);
}

void drive_glue_dialog(engine::ResMut<GlueDialog> dialog, engine::Res<art::GlueArt> art, DialogInputs in,
                       DialogOutputs out) {
    static const glue_strings::GlueStrings kNoStrings;
    const glue_strings::GlueStrings& strings = in.strings ? **in.strings : kNoStrings;
    GlueDialog& d = dialog.edit();
    // Covers a kind that was cleared while its tree still stands, and forgets spawned_kind after a
    // dismiss.
    if (!d.kind) {
        if (d.root) despawn_tree(out.commands, *d.root);
        d.root.reset();
        d.spawned_kind.reset();
        return;
    }
    const GlueDialogKind kind = *d.kind;
    const engine::platform::Window* primary = nullptr;
    if (in.windows.count() == 1) primary = &std::get<0>(*in.windows.single());
    const float k = dialog_scale(primary);

    bool shown = false;
    // Exact comparison of the scales is enough, since the same window values compute the same k. A
    // resize that changes k rebuilds the tree, as sizes are fixed when it is spawned.
    if (d.root && d.spawned_kind == kind && d.spawned_scale == k) {
        if (d.dirty) {
            // Split as the builder splits it, so a changed message keeps its colours.
            engine::Text message;
            for (widgets::MarkupRun& r : widgets::markup_spans(d.text, widgets::kGlueGold, true))
                message.spans.push_back({std::move(r.text), r.colour});
            for (auto [text] : out.messages) text.set_if_neq(message);
            d.dirty = false;
        }
        shown = true;
    } else {
        // Only a new scale for the same kind keeps the dialog counted as shown.
        shown = d.root && d.spawned_kind == kind;
        if (d.root) despawn_tree(out.commands, *d.root);
        d.root = spawn_dialog(out.commands, d, kind, *art, strings, k);
        // A new tree starts with the caret visible and a full blink period ahead.
        d.edit.caret_shown = true;
        d.edit.blink_timer = 0;
        d.spawned_kind = kind;
        d.spawned_scale = k;
        // The tree was just built from the current text, so no message write is pending.
        d.dirty = false;
    }

    const KindLook& look = look_of(kind);
    bool enter = false, escape = false;
    // Without the shown test, the Enter press that led to an error dialog could also answer it in
    // the same frame.
    if (shown && in.input) {
        const auto& keys = (*in.input)->keys;
        enter = keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter);
        escape = keys.just_pressed(KeyCode::Escape);
    }
    bool first = false, second = false;
    for (auto [e, action] : in.buttons) {
        if (!in.clicks->hit(e)) continue;
        first = first || action.v == 0;
        second = second || action.v == 1;
    }
    // Escape on the queue dialog is its one button, Change Realm, so it counts as primary; on the
    // address editor it is Cancel and counts as secondary.
    const bool primary_answer = first || (enter && look.enter_primary) || (escape && look.escape_primary);
    const bool secondary_answer = second || (escape && look.escape_secondary);
    if (!primary_answer && !secondary_answer) return;
    out.sounds.write(sound::glue::GlueSound{std::string(kAnswerSound)});
    out.answers.write(GlueDialogAnswer{primary_answer, secondary_answer, kind});
    // An error closes itself once answered; the other kinds stay until dismiss is called or
    // another kind is opened. The answer uses the local copy of kind, because dismiss clears the
    // one in the dialog.
    if (kind == GlueDialogKind::Error) d.dismiss(out.commands);
}

void refresh_dialog_box(engine::Res<GlueDialog> dialog,
                        engine::Query<const edit_field::GlueFieldPart&, engine::Opt<engine::Mut<engine::Text>>,
                                      engine::Mut<engine::Visibility>, engine::With<DialogEditText>>
                            parts) {
    // A closed dialog has an empty kind, which also compares unequal, so nothing is painted then.
    if (dialog->kind != GlueDialogKind::RealmList) return;
    edit_field::paint_glue_field(dialog->edit, true, parts);
}

}  // namespace quarnel_app::glue::dialog
