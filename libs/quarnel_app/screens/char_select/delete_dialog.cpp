/*
 * Asks for a typed word before a character is deleted and reports the answer. open_for_selected
 * records the target and marks the dialog open; drive_delete_dialog then builds the tree, feeds
 * keys to the edit box, compares its text with the word and lets decide() turn clicks and keys
 * into an outcome. Accepting sends the delete request, and either outcome closes the dialog.
 * Closing changes state alone: the tree is removed by the next run, which finds the dialog closed
 * with a root still set. delete_result works apart from this and passes refusals to the glue
 * dialog.
 */
#include "quarnel_app/screens/char_select/delete_dialog.hpp"

#include <tuple>

#include "engine/core/log.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/screens/char_select/refresh.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/backdrop.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"

namespace quarnel_app::char_select::delete_dialog {

namespace {

using engine::Entity;
using engine::Node;
using engine::Val;
using engine::platform::KeyCode;
using glue::edit_field::GlueFieldPart;
namespace widgets = glue::widgets;

constexpr std::string_view kWordFallback = "DELETE";
// The placeholders stand for the name, the level and the class, in this order, which
// question_texts relies on. The colour code after the line break marks where the second line
// starts.
constexpr std::string_view kQuestionFallback = "Do you want to delete\n|cffffffff%s   Level %d   %s|r?";
constexpr std::string_view kInstructionFallback = "Type \"DELETE\" into the field to confirm.";
constexpr std::string_view kWhite = "|cffffffff";
constexpr std::string_view kOkaySound = "gsTitleOptionOK";
constexpr std::string_view kCancelSound = "gsTitleOptionExit";
// Above the character-select screen (1100), with the glue dialog.
constexpr int32_t kDialogZ = 1200;
// The length of one phase, shown or hidden, so a full blink takes about a second.
constexpr float kCaretBlinkSeconds = 0.5f;
constexpr uint8_t kDeleteInProgress = 0x38;
constexpr uint8_t kLockedForTransfer = 0x3B;

const glm::vec4 kPlainBacking = widgets::srgb(0.05f, 0.05f, 0.08f, 0.95f);
constexpr glm::vec4 kFieldShade{0.0f, 0.0f, 0.0f, 0.5f};

// Folds A to Z and nothing else. Other bytes, such as those of accented letters in UTF-8, have to
// match exactly.
bool ascii_iequal(char a, char b) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
}

// Replaces the first `token` of `text` with `with`; a text without it stays as it is.
std::string replace_first(std::string text, std::string_view token, std::string_view with) {
    // Replacing one occurrence per call is what lets question_texts fill two "%s" with different
    // values.
    const size_t at = text.find(token);
    if (at != std::string::npos) text.replace(at, token.size(), with);
    return text;
}

void despawn_tree(engine::Commands& commands, Entity root) {
    auto tree = commands.entity(root);
    engine::despawn_recursive(tree);
}

Entity under(engine::Commands& commands, Entity parent, Node node) {
    return commands.spawn(std::move(node), engine::ChildOf{parent}).id();
}

// A full-width row at `top` (or, when `bottom` is set, at that distance from the bottom) centring its children.
Node centred_bar(std::optional<float> top, std::optional<float> bottom, float s) {
    Node n = widgets::centred_row();
    if (top) n.top = Val::px(*top * s);
    if (bottom) n.bottom = Val::px(*bottom * s);
    return n;
}

void spawn_backing(engine::Commands& commands, Entity box, const glue::art::GlueArt& art, float s) {
    // Tile and edges are used as a pair; with either one missing, a plain box covers the whole
    // dialog instead.
    if (art.dialog_bg && art.dialog_edges) {
        commands.spawn(glue::backdrop::tiled_bg_node(*art.dialog_bg, 32, s, widgets::kFaceWhite),
                       widgets::inset_px(11 * s, 12 * s, 12 * s, 11 * s), engine::ChildOf{box});
        glue::backdrop::backdrop_border(commands, box, *art.dialog_edges, 32, widgets::kFaceWhite);
        return;
    }
    Node plain = widgets::absolute_node();
    plain.left = plain.top = Val::px(0);
    plain.width = plain.height = Val::percent(100);
    commands.spawn(plain, engine::BackgroundColor{kPlainBacking}, engine::ChildOf{box});
}

// The two art halves reach 10 past the field on both sides and meet in its middle: the left one
// spans -10 to 65, the right one 65 to 140, around a field 130 wide.
void spawn_field(engine::Commands& commands, Entity bar, const glue::art::GlueArt& art, const std::string& font, float s) {
    const Entity field = under(commands, bar, widgets::sized_node(130 * s, 32 * s));
    if (art.chat_input_left && art.chat_input_right) {
        Node left = widgets::absolute_node();
        left.left = Val::px(-10 * s);
        left.top = Val::px(0);
        left.width = Val::px(75 * s);
        left.height = Val::px(32 * s);
        commands.spawn(widgets::white_image(art.chat_input_left->image), left, engine::ChildOf{field});
        Node right = left;
        // The copy still has the left half's offset. It has to be cleared, or left, right and
        // width together would fix the node twice over.
        right.left = Val::automatic();
        right.right = Val::px(-10 * s);
        commands.spawn(widgets::white_image(art.chat_input_right->image), right, engine::ChildOf{field});
    } else {
        commands.entity(field).insert(engine::BackgroundColor{kFieldShade});
    }
    Node area = widgets::inset_px(0, 0, 0, 0);
    area.direction = engine::FlexDirection::Row;
    area.align = engine::AlignItems::Center;
    const Entity row = under(commands, field, area);
    auto text_part = [&](GlueFieldPart part) {
        widgets::outlined_text(commands, row, Node{}, std::tuple<>(), widgets::GlueTextSpec{"", widgets::kFaceWhite, 15, false},
                               font, s, TypedText{}, part);
    };
    // The row lays its children out in spawn order, so this order is the reading order: text
    // before the selection, selected text, caret, selected text, text after it. The parts start
    // empty, and paint_glue_field fills them by their tags.
    text_part(GlueFieldPart::Before);
    text_part(GlueFieldPart::SelectedBefore);
    glue::edit_field::caret_bar(commands, row, GlueFieldPart::Caret, 15, s, DeleteCaret{});
    text_part(GlueFieldPart::SelectedAfter);
    text_part(GlueFieldPart::After);
}

// Feeds every keyboard message of the frame to the field; Enter and Escape are read from the key state.
void feed_field(DeleteInputs& in, textinput::EditBoxState& edit, DeleteMemo& memo) {
    // A frame without key messages leaves the edit box alone and does not touch the clipboard.
    if (in.keys.is_empty()) return;
    // Input state, key names and clipboard are optional resources, and a missing one is passed on
    // as null.
    const textinput::KeyFeed feed =
        textinput::key_feed(in.input ? &(*in.input)->keys : nullptr, in.names ? &**in.names : nullptr,
                            in.clipboard ? &(*in.clipboard).edit() : nullptr, memo.no_clipboard);
    for (const engine::platform::KeyboardInput* key : in.keys.read())
        (void)textinput::feed_key(edit, *key, feed.mods, feed.names, feed.clipboard, textinput::CharFilter::printable());
}

// The timer restarts at zero and does not carry the excess, so a long frame flips the caret once.
// At 0.48 seconds a frame of 0.03 brings it to 0.51, which flips the caret; exactly 0.5 does not.
void blink_caret(textinput::EditBoxState& edit, float dt) {
    edit.blink_timer += dt;
    if (edit.blink_timer <= kCaretBlinkSeconds) return;
    edit.caret_shown = !edit.caret_shown;
    edit.blink_timer = 0;
}

// Okay is disabled exactly while the text does not match; unchanged buttons are not written.
void gate_okay(DeleteOutputs& out, bool matches) {
    // The flag is wrong exactly when it equals `matches`: with matching text, a true flag is
    // written to false and a false one is left alone. The Cancel button is passed over and stays
    // usable.
    for (auto [e, action, disabled] : out.buttons)
        if (action == DialogAction::Accept && disabled->v == matches) disabled.edit().v = !matches;
}

// Offers the delete to the network thread; a request it does not take is dropped.
void send_delete(DeleteInputs& in, const DeleteTarget& target) {
    engine::log::info("char select: deleting {}", target.name);
    // Using the sender does not alter the resource, so change detection is bypassed and nothing
    // that watches it is woken. If the resource is absent, nothing is sent.
    if (in.pick)
        (void)(*in.pick).bypass_change_detection().tx.try_send(net::CharRequest{net::CharRequest::Kind::Delete, target.guid, {}});
}

}  // namespace

bool DeleteDialog::open_for_selected(const Roster& roster) {
    // Without a selected character the dialog stays as it was and the caller gets false.
    const Character* c = roster.selected_character();
    if (!c) return false;
    open = true;
    // The details are copied, so the question and the request keep meaning this character even if
    // the roster or the selection changes while the dialog is open.
    target = DeleteTarget{c->name, c->guid, c->level, refresh::class_name(c->class_)};
    edit.set_text("");
    return true;
}

// Leaves `root` set on purpose: drive_delete_dialog needs it to remove the tree. The text is
// cleared so that a word typed for one character cannot confirm the next.
void DeleteDialog::close() {
    open = false;
    target.reset();
    edit.set_text("");
}

std::string confirm_word(const glue_strings::GlueStrings* strings) {
    return glue_strings::text_or(strings, "DELETE_CONFIRM_STRING", kWordFallback);
}

// Compares bytes and wants the full length: "delete" matches "DELETE", while "DELET" and "DELETE "
// with a trailing space do not.
bool confirm_matches(std::string_view typed, std::string_view word) {
    if (typed.size() != word.size()) return false;
    for (size_t i = 0; i < typed.size(); ++i)
        if (!ascii_iequal(typed[i], word[i])) return false;
    return true;
}

// Each call takes the first placeholder left, so the name has to be filled in before the class.
// For Anna, level 12, Mage, the fallback text gives the head "Do you want to delete" and the
// detail "Anna   Level 12   Mage?". Without a target the name and class are empty and the level is
// 0.
Question question_texts(std::string_view templ, const std::optional<DeleteTarget>& target) {
    std::string text = replace_first(std::string(templ), "%s", target ? std::string_view(target->name) : "");
    text = replace_first(std::move(text), "%d", std::to_string(target ? target->level : 0));
    text = replace_first(std::move(text), "%s", target ? target->class_name : "");
    const size_t white = text.find(kWhite);
    // A text without the white colour code is not split; it goes into the head whole and the
    // detail stays empty.
    if (white == std::string::npos) return {text, ""};
    // The code itself goes into neither part. The line break before it is dropped below, because
    // the two parts become separate lines anyway.
    Question q{text.substr(0, white), text.substr(white + kWhite.size())};
    while (!q.head.empty() && q.head.back() == '\n') q.head.pop_back();
    // After an erase the search goes on at the same index, since the rest of the text has moved up
    // to it.
    for (size_t at = q.detail.find("|r"); at != std::string::npos; at = q.detail.find("|r", at)) q.detail.erase(at, 2);
    return q;
}

// Accepting needs matching text whether it comes from the button or from Enter, so a click on a
// disabled Okay has no effect here. When accept and cancel arrive in one frame, accept wins.
Decision decide(bool matches, bool accept_clicked, bool cancel_clicked, bool enter, bool escape) {
    const bool accept = matches && (accept_clicked || enter);
    // Escape cancels unless the same frame also holds a valid accept. With matching text Enter and
    // Escape together accept; without a match they cancel, while Enter alone does nothing.
    if (escape) return accept ? Decision::Accept : Decision::Cancel;
    if (accept) return Decision::Accept;
    return cancel_clicked ? Decision::Cancel : Decision::None;
}

// No value means success, with nothing to tell the player. Any code without a case of its own gets
// the general failure text.
std::optional<std::string> delete_result_text(const glue_strings::GlueStrings* strings, uint8_t code) {
    switch (code) {
        case kDeleteSuccess: return std::nullopt;
        case kDeleteInProgress: return glue_strings::text_or(strings, "CHAR_DELETE_IN_PROGRESS", "Deleting character");
        case kLockedForTransfer:
            return glue_strings::text_or(
                strings, "CHAR_DELETE_FAILED_LOCKED_FOR_TRANSFER",
                "Your character is currently locked as part of the paid character transfer process.");
        default: return glue_strings::text_or(strings, "CHAR_DELETE_FAILED", "Character deletion failed");
    }
}

// The root fills the window just to centre the 512 by 256 box, and everything else hangs under
// that box. Removing the root therefore removes the whole dialog. The edit box's content is not
// passed in: the field starts blank and is painted from the dialog state.
Entity spawn_dialog(engine::Commands& commands, const glue::art::GlueArt& art, float s, std::string_view head,
                    std::string_view detail, const std::string& font, const glue_strings::GlueStrings* strings) {
    Node full;
    full.width = full.height = Val::percent(100);
    full.justify = engine::JustifyContent::Center;
    full.align = engine::AlignItems::Center;
    const Entity root = commands.spawn(full, engine::GlobalZIndex{kDialogZ}, DialogUi{}).id();
    const Entity box = under(commands, root, widgets::sized_node(512 * s, 256 * s));
    spawn_backing(commands, box, art, s);
    if (art.dialog_alert) {
        Node icon = widgets::absolute_node();
        icon.left = Val::px(12 * s);
        icon.top = Val::px(86 * s);
        icon.width = icon.height = Val::px(64 * s);
        commands.spawn(widgets::white_image(*art.dialog_alert), icon, engine::ChildOf{box});
    }
    // Each line gets a full-width bar of its own, so texts of different lengths are centred
    // independently.
    auto line = [&](float top, std::string_view text, glm::vec4 colour, float size) {
        widgets::outlined_text(commands, under(commands, box, centred_bar(top, std::nullopt, s)), Node{}, std::tuple<>(),
                               widgets::GlueTextSpec{text, colour, size, false}, font, s);
    };
    line(16, head, widgets::kGlueGold, 18);
    line(40, detail, widgets::kFaceWhite, 18);
    line(83, glue_strings::text_or(strings, "CONFIRM_CHAR_DELETE_INSTRUCTIONS", kInstructionFallback), widgets::kGlueGold,
         12);
    spawn_field(commands, under(commands, box, centred_bar(102, std::nullopt, s)), art, font, s);
    // This bar is measured from the bottom edge: its buttons are 40 high and end 16 above it, so
    // they start at 200, well below the field, which spans 102 to 134.
    Node buttons = centred_bar(std::nullopt, 16, s);
    buttons.column_gap = Val::px(13 * s);
    const Entity bar = under(commands, box, buttons);
    // Disabled until the first frame that compares the typed text with the word.
    const Entity okay = widgets::glue_button(commands, bar, art, font, DialogAction::Accept,
                                             glue_strings::text_or(strings, "OKAY", "Okay"), 200, 40, 2, s);
    commands.entity(okay).insert(widgets::GlueDisabled{true});
    widgets::glue_button(commands, bar, art, font, DialogAction::Cancel, glue_strings::text_or(strings, "CANCEL", "Cancel"),
                         200, 40, 2, s);
    return root;
}

// The order within a frame matters: remove or build the tree, feed the keys, paint, compare, then
// decide. The state lives in DeleteDialog, so the tree can be thrown away and rebuilt at no loss.
void drive_delete_dialog(engine::ResMut<DeleteDialog> dialog, DeleteInputs in, DeleteOutputs out,
                         engine::Local<DeleteMemo> memo) {
    const glue_strings::GlueStrings* strings = in.strings ? &**in.strings : nullptr;
    const std::string word = confirm_word(strings);
    if (!dialog.get().open) {
        // The first run after a close comes through here and removes the tree. Resetting the root
        // keeps later runs from removing it twice.
        if (dialog.get().root) {
            despawn_tree(out.commands, *dialog.get().root);
            dialog.edit().root.reset();
        }
        // Keys typed while the dialog is closed are never fed to it later.
        in.keys.mark_all_read();
        return;
    }
    // Write access is taken from here on; the closed path reads through get(), so an idle dialog
    // is not marked as changed on every run.
    DeleteDialog& d = dialog.edit();
    // A window is used just when there is exactly one; otherwise the scale is worked out from
    // null.
    const engine::platform::Window* primary = in.windows.count() == 1 ? &std::get<0>(*in.windows.single()) : nullptr;
    const float s = glue::dialog::dialog_scale(primary);
    // Sizes are fixed when the tree is built, so a new scale needs a new tree. The typed text is
    // kept in the edit state and appears again in the new field.
    if (d.root && d.root_scale != s) {
        despawn_tree(out.commands, *d.root);
        d.root.reset();
    }
    if (!d.root) {
        // The question is put together when the tree is built and not on each frame, which
        // suffices because the target stays the same while the dialog is open.
        const Question q = question_texts(glue_strings::text_or(strings, "CONFIRM_CHAR_DELETE", kQuestionFallback), d.target);
        d.root = spawn_dialog(out.commands, *in.art, s, q.head, q.detail, std::string(screen::kSelectFont), strings);
        d.root_scale = s;
    }

    feed_field(in, d.edit, *memo);
    blink_caret(d.edit, in.clock->delta_secs());
    glue::edit_field::paint_glue_field(d.edit, true, out.parts);

    // Compared after the keys are fed, so the last letter and Enter can arrive in the same frame
    // and still confirm.
    const bool matches = confirm_matches(d.edit.text, word);
    gate_okay(out, matches);
    bool accept_clicked = false, cancel_clicked = false;
    if (in.clicks) {
        // The disabled flag is not consulted here, because decide() checks the match itself.
        // Several hits in one frame are gathered, and decide() settles which one counts.
        for (auto [e, action, disabled] : out.buttons) {
            if (!(*in.clicks)->hit(e)) continue;
            accept_clicked = accept_clicked || action == DialogAction::Accept;
            cancel_clicked = cancel_clicked || action == DialogAction::Cancel;
        }
    }
    bool enter = false, escape = false;
    if (in.input) {
        const auto& keys = (*in.input)->keys;
        enter = keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter);
        escape = keys.just_pressed(KeyCode::Escape);
    }
    // No decision leaves the dialog open. Both other outcomes play their own sound and fall
    // through to the close below, so one confirmation sends one request.
    switch (decide(matches, accept_clicked, cancel_clicked, enter, escape)) {
        case Decision::None: return;
        case Decision::Accept:
            if (d.target) send_delete(in, *d.target);
            out.sounds.write(sound::glue::GlueSound{std::string(kOkaySound)});
            break;
        case Decision::Cancel: out.sounds.write(sound::glue::GlueSound{std::string(kCancelSound)}); break;
    }
    // The tree goes on the next frame.
    d.close();
}

// The dialog has already closed when an answer arrives, so refusals are shown in the separate glue
// dialog. If that resource is absent, the refusal is still logged.
void delete_result(engine::MessageReader<net::CharActionResultMessage> results,
                   engine::Option<engine::Res<glue_strings::GlueStrings>> strings,
                   engine::Option<engine::ResMut<glue::dialog::GlueDialog>> glue_dialog) {
    const glue_strings::GlueStrings* glue = strings ? &**strings : nullptr;
    for (const net::CharActionResultMessage* m : results.read()) {
        // Action 1 is a delete; create results belong to the creation screen.
        if (m->result.action != 1) continue;
        const uint8_t code = m->result.result;
        const std::optional<std::string> text = delete_result_text(glue, code);
        // A success shows nothing: the character leaves with the list the network thread fetches next.
        if (!text) continue;
        engine::log::info("char select: delete refused (code 0x{:02x}) — {}", code, *text);
        if (glue_dialog) (*glue_dialog)->open_error(*text);
    }
}

}  // namespace quarnel_app::char_select::delete_dialog
