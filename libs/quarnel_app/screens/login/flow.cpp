/*
 * Turns the login screen's input into logon attempts and follows each attempt to its end.
 * login_input gathers clicks and keys, then submits or arms the quit, which drive_quit carries out
 * later. LoginIntent's pending flag marks a running attempt: submit_login refuses a second one,
 * and a cancelled realm list, an answered status dialog or the arriving character list clears the
 * flag. GlueDialog is shared by these systems, and its kind decides where typed keys go.
 */
#include "quarnel_app/screens/login/flow.hpp"

#include <fmt/format.h>

#include <optional>

#include "engine/core/log.hpp"
#include "quarnel_app/screens/login/account.hpp"
#include "quarnel_app/screens/login/policy.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::login {

using engine::platform::KeyCode;
using glue::dialog::GlueDialog;
using glue::dialog::GlueDialogKind;
using glue_strings::GlueStrings;

namespace {

constexpr std::string_view kRealmlistCaption = "Address of realm list server";
constexpr std::string_view kRealmlistSetting = "realmList";

void play(engine::MessageWriter<sound::glue::GlueSound>& sounds, std::string_view kit) {
    sounds.write(sound::glue::GlueSound{std::string(kit)});
}

// Goes by password_focused at the moment of the call, so a reference taken before the flag changes
// still names the old field.
textinput::EditBoxState& focused_field(LoginForm& form) { return form.password_focused ? form.password : form.account; }

// Collapses the selection onto the caret, which itself stays where it is.
void clear_selection(textinput::EditBoxState& field) { field.selection_start = field.selection_end = field.caret; }

// What one frame of login_input asks for.
struct Requests {
    bool login = false, quit = false;
};

// Fields take the focus on the press, while the buttons in act_on_clicks wait for a click.
void focus_on_press(LoginInputs& in, LoginOutputs& out) {
    for (auto [e, action, interaction] : in.pressed) {
        (void)e;
        if (interaction != engine::Interaction::Pressed) continue;
        if (action.v == LoginAction::Account) focus_field(out.form.edit(), false);
        if (action.v == LoginAction::Password) focus_field(out.form.edit(), true);
    }
}

void toggle_remember(LoginOutputs& out) {
    LoginForm& form = out.form.edit();
    form.remember = !form.remember;
    play(out.sounds, form.remember ? "igMainMenuOptionCheckBoxOff" : "igMainMenuOptionCheckBoxOn");
    // Unticking erases the stored name at once. Ticking stores nothing yet; submit_login writes
    // the name when a logon is sent.
    if (!form.remember) save_account("");
}

void open_realmlist_editor(LoginOutputs& out, const realmlist::Realmlist& address) {
    play(out.sounds, "gsLoginNewAccount");
    GlueDialog& d = out.dialog.edit();
    // An address fixed by the environment cannot be edited, so the player gets a message instead
    // of the editor.
    if (address.fixed)
        d.open_error(fmt::format("$QUARNEL_HOST is set for this session, so the realmlist is fixed at {}.", address.address));
    else
        d.open_realmlist(kRealmlistCaption, address.address);
}

void act_on_clicks(LoginInputs& in, LoginOutputs& out, const realmlist::Realmlist& address, Requests& asks) {
    if (!in.clicks || (*in.clicks)->entities.empty()) return;
    for (auto [e, action] : in.actions) {
        if (!(*in.clicks)->hit(e)) continue;
        switch (action.v) {
            // Login and quit are only noted here and run at the end of login_input, after the
            // frame's keys have reached the field. A character typed in the same frame as the
            // click is thus part of the password sent.
            case LoginAction::Login: asks.login = true; break;
            case LoginAction::Quit: asks.quit = true; break;
            case LoginAction::Remember: toggle_remember(out); break;
            case LoginAction::RealmList: open_realmlist_editor(out, address); break;
            default: break;
        }
    }
}

// Editing the account name away from the remembered one unticks the box and forgets the name.
void forget_edited_account(LoginForm& form) {
    // Once the box is unticked this returns at once, so the file is not read again for the keys
    // that follow.
    if (form.password_focused || !form.remember) return;
    const std::string saved = load_saved_account();
    // With "anna" stored, a caret move leaves the text equal and changes nothing, while deleting
    // the last letter gives "ann" and forgets the name. With nothing stored the box stays ticked,
    // so a first name can be typed.
    if (saved.empty() || saved == form.account.text) return;
    save_account("");
    form.remember = false;
}

void feed_keys(LoginInputs& in, LoginOutputs& out, std::optional<GlueDialogKind> open, LoginInputMemo& memo) {
    if (in.keys.is_empty()) return;
    // Input state, key names and clipboard may each be absent and are then handed on as null.
    const textinput::KeyFeed feed =
        textinput::key_feed(in.input ? &(*in.input)->keys : nullptr, in.names ? &**in.names : nullptr,
                            in.clipboard ? &(*in.clipboard).edit() : nullptr, memo.no_clipboard);
    const textinput::Mods& mods = feed.mods;
    const auto& names = feed.names;
    auto& clipboard = feed.clipboard;
    const auto filter = textinput::CharFilter::printable();
    for (const engine::platform::KeyboardInput* key : in.keys.read()) {
        // Releases are never a field's, and a Tab release does nothing.
        if (!key->pressed) continue;
        if (open == GlueDialogKind::RealmList) {
            (void)textinput::feed_key(out.dialog.edit().edit, *key, mods, names, clipboard, filter);
            continue;
        }
        // Under any other dialog the keys are read and dropped, so they do not turn up in the form
        // after it closes.
        if (open) continue;
        LoginForm& form = out.form.edit();
        const bool passed = textinput::feed_key(focused_field(form), *key, mods, names, clipboard, filter);
        // False is taken to mean that the field used the key, so its text may have changed. Only a
        // key the field passes on can be the Tab that switches fields.
        if (!passed) {
            forget_edited_account(form);
            continue;
        }
        if (key->code == KeyCode::Tab) focus_field(form, !form.password_focused);
    }
}

void read_frame_keys(LoginInputs& in, Requests& asks) {
    if (!in.input) return;
    const auto& keys = (*in.input)->keys;
    // Taken from the button states, not the message queue, so holding Enter down does not ask for
    // a login again each frame.
    if (keys.just_pressed(KeyCode::Enter) || keys.just_pressed(KeyCode::NumpadEnter)) asks.login = true;
    if (keys.just_pressed(KeyCode::Escape)) asks.quit = true;
}

void submit_login(LoginInputs& in, LoginOutputs& out, Attempt& attempt) {
    // One attempt at a time: Enter during a running logon does nothing, not even the sound.
    if (attempt.intent.get().pending) return;
    const GlueStrings* glue = in.strings ? &**in.strings : nullptr;
    play(out.sounds, "gsLogin");
    LoginForm& form = out.form.edit();
    GlueDialog& d = out.dialog.edit();
    const std::string account = form.account.text;
    if (account.empty()) {
        d.open_error(login_text(glue, "LOGIN_ENTER_NAME", "Please enter your account name."));
        return;
    }
    // A copy, because the field is emptied below before the password is sent.
    std::string password = form.password.text;
    if (password.empty()) {
        d.open_error(login_text(glue, "LOGIN_ENTER_PASSWORD", "Please enter your password."));
        return;
    }
    // An unticked box passes the empty name, which erases a stored one. Both empty-field checks
    // come first, so a refused submission leaves the file alone.
    save_account(form.remember ? std::string_view(account) : std::string_view());
    form.password.set_text("");
    // Dereferenced without a check: stage 0 must have a text.
    d.open_status(*stage_text(glue, 0));
    attempt.send(account, password, true);
}

void request_quit(LoginInputs& in, LoginOutputs& out, LoginInputMemo& memo) {
    // Only the first request arms the quit; pressing Escape again neither repeats the sound nor
    // pushes the deadline back.
    if (memo.quit_requested) return;
    memo.quit_requested = true;
    play(out.sounds, "gsTitleQuit");
    out.commands.insert_resource(QuitArm{in.clock->elapsed_secs() + kQuitDelaySeconds});
}

// The network side gives a logon up when its realm list is cancelled (the logon connection closes),
// so the attempt ends here too and the form can start the next one.
void end_cancelled_logon(Attempt& attempt) {
    // Skipped when no attempt is pending. Unlike the Status and Queued answers in answer_dialog,
    // this does not raise the abandon counter.
    if (!attempt.intent.get().pending) return;
    LoginIntent& i = attempt.intent.edit();
    i.pending = false;
    i.credentials.reset();
    i.resubmit_at.reset();
}

void close_login_dialog(GlueDialog& d) {
    d.set_text("");
    // The empty kind is what login_input reads as "no dialog", so the form takes clicks and keys
    // again.
    d.kind.reset();
}

// The realm-list editor's OK: a usable address is taken (and handed to the interface's setting when
// there is one); an unusable one leaves the editor open with the hint.
bool take_realmlist_edit(GlueDialog& d, realmlist::Realmlist& address, const ui_script::InstalledHost* script) {
    const auto usable = realmlist::normalize(d.edit.text);
    if (!usable) {
        d.set_text(kRealmlistHint);
        return false;
    }
    // Set before the interface is looked for, so the address holds for this session even when it
    // cannot be saved.
    address.set(*usable);
    UiScript* host = script ? &script->seam() : nullptr;
    if (!host) {
        engine::log::warn("login: realmlist -> {} for this session only — no UI VM to persist it", *usable);
        return true;
    }
    host->set_cvar_engine(kRealmlistSetting, *usable);
    // Reading the setting back shows whether the interface knows it. If not, the result is still
    // true, since the session already uses the address and the editor can close.
    if (host->cvar(kRealmlistSetting))
        engine::log::info("login: realmlist -> {}", *usable);
    else
        engine::log::warn("login: realmlist -> {} for this session, but the VM has not registered {} yet, so it was not saved",
                          *usable, kRealmlistSetting);
    return true;
}

}  // namespace

void focus_field(LoginForm& form, bool password) {
    // The order matters: this clears the field being left, and after the flag changes the same
    // call names the field being entered.
    clear_selection(focused_field(form));
    form.password_focused = password;
    textinput::EditBoxState& field = focused_field(form);
    field.highlight_text(0, -1);
    // Shown with a fresh timer, so the caret is visible at once and stays for a whole blink
    // period.
    field.caret_shown = true;
    field.blink_timer = 0;
}

void enter_login(engine::ResMut<LoginForm> form,
                 engine::Option<engine::ResMut<portrait::glue_booth::GluePreview>> preview) {
    const std::string name = load_saved_account();
    const bool remembered = !name.empty();
    LoginForm& f = form.edit();
    f.remember = remembered;
    // A remembered name leaves only the password to type, so the focus starts there; otherwise it
    // starts on the account.
    f.password_focused = remembered;
    f.account.set_text(name);
    f.password.set_text("");
    // Comes after the texts are set, because it highlights what the field holds at that moment.
    focus_field(f, remembered);
    if (!preview) return;
    namespace booth = portrait::glue_booth;
    const booth::GluePreview& now = (*preview).get();
    const bool shown = std::holds_alternative<booth::NoLook>(now.look) &&
                       std::holds_alternative<booth::MainMenu>(now.scene) && now.yaw == 0;
    // The preview is compared through a read first and edited only when it shows something else.
    if (shown) return;
    booth::GluePreview& p = (*preview).edit();
    p.look = booth::NoLook{};
    p.scene = booth::MainMenu{};
    p.yaw = 0;
}

void login_input(LoginInputs in, LoginOutputs out, Attempt attempt, engine::Local<LoginInputMemo> memo) {
    // The realm list's keys run ahead of this input in the frame, so the Escape that has just
    // cancelled it or the Enter that has just picked a realm is still down here: the list counts as
    // open on the frame it closed.
    const bool realms_were_open = memo->realms_open;
    // Updated before any return, so the closing of the list is noticed exactly one frame after it
    // was last open.
    memo->realms_open = in.realms && (*in.realms)->is_open;
    if (realms_were_open && !memo->realms_open && in.realms && (*in.realms)->cancelled) end_cancelled_logon(attempt);
    if (memo->realms_open || realms_were_open) return;
    // Read once for the whole frame: if a click below opens the realm-list editor, this frame's
    // keys still go to the form and the editor gets its first ones in the next frame.
    const std::optional<GlueDialogKind> open = out.dialog.get().kind;
    Requests asks;
    if (!open) {
        focus_on_press(in, out);
        act_on_clicks(in, out, attempt.realmlist.get(), asks);
    }
    feed_keys(in, out, open, *memo);
    if (!open) read_frame_keys(in, asks);
    if (asks.login) submit_login(in, out, attempt);
    if (asks.quit) request_quit(in, out, *memo);
}

void tick_login_caret(engine::Res<engine::FrameTime> clock, engine::ResMut<LoginForm> form,
                      engine::ResMut<GlueDialog> dialog) {
    const float dt = clock->delta_secs();
    auto blink = [dt](textinput::EditBoxState& field) {
        field.blink_timer += dt;
        // The timer restarts from zero, so the overshoot is dropped and a long frame flips the
        // caret once at most.
        if (field.blink_timer <= kCaretBlinkSeconds) return;
        field.caret_shown = !field.caret_shown;
        field.blink_timer = 0;
    };
    if (dt <= 0) return;
    // Follows the routing of feed_keys, so the caret blinks in the box that takes the keys. Under
    // other dialogs the form's field goes on blinking.
    if (dialog.get().kind == GlueDialogKind::RealmList)
        blink(dialog.edit().edit);
    else
        blink(focused_field(form.edit()));
}

void answer_dialog(engine::MessageReader<glue::dialog::GlueDialogAnswer> answers, engine::Commands& commands,
                   engine::ResMut<GlueDialog> dialog, engine::Option<engine::Res<net::LoginAbandon>> abandon,
                   engine::ResMut<LoginIntent> intent, engine::ResMut<realmlist::Realmlist> realmlist,
                   engine::Option<engine::Res<ui_script::InstalledHost>> script) {
    for (const glue::dialog::GlueDialogAnswer* a : answers.read()) {
        switch (a->kind) {
            case GlueDialogKind::RealmList: {
                if (!a->primary && !a->secondary) break;
                GlueDialog& d = dialog.edit();
                // Leaves the switch, not the loop: the editor stays open with its hint and later
                // answers are still handled. The secondary answer skips this line and closes the
                // editor with the address unchanged.
                if (a->primary && !take_realmlist_edit(d, realmlist.edit(), script ? &**script : nullptr)) break;
                d.dismiss(commands);
                break;
            }
            case GlueDialogKind::Error: break;
            case GlueDialogKind::Status:
            case GlueDialogKind::Queued: {
                // Goes up by one for each answer to these dialogs. Without the resource the
                // attempt still ends on this side.
                if (abandon) (*abandon)->counter->fetch_add(1);
                LoginIntent& i = intent.edit();
                i.pending = false;
                i.credentials.reset();
                i.resubmit_at.reset();
                dialog.edit().dismiss(commands);
                break;
            }
        }
    }
}

void to_select_on_roster(engine::MessageReader<net::CharListMessage> lists, engine::ResMut<LoginIntent> intent,
                         engine::ResMut<GlueDialog> dialog,
                         engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                         engine::Option<engine::ResMut<engine::NextState<char_select::ClientState>>> next) {
    if (lists.is_empty()) return;
    // Several lists in one frame count as one arrival, and none is left to trigger this again in
    // the next frame.
    lists.mark_all_read();
    LoginIntent& i = intent.edit();
    i.pending = false;
    i.at_roster = true;
    i.resubmit_at.reset();
    const auto kind = dialog.get().kind;
    // Only the dialogs that report progress are closed; an error message or the realm-list editor
    // stays up.
    if (kind == GlueDialogKind::Status || kind == GlueDialogKind::Queued) close_login_dialog(dialog.edit());
    // A list that arrives in any other client state does not pull the player back to character
    // selection.
    if (state && next && (*state)->current == char_select::ClientState::Login)
        (*next)->set(char_select::ClientState::CharSelect);
}

void drive_quit(engine::Option<engine::Res<QuitArm>> arm, engine::Res<engine::FrameTime> clock,
                engine::MessageWriter<engine::AppExit> exit) {
    // Without an arm, or with an arm that holds no time, nothing happens. The arm is not removed
    // here, so the exit is written again in each frame this system still runs after the deadline.
    if (!arm || !(*arm)->quit_at || clock->elapsed_secs() < *(*arm)->quit_at) return;
    exit.write(engine::AppExit::success());
}

}  // namespace quarnel_app::login
