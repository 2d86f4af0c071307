// The login state's flow in scripted frames: entry, the form's buttons and keys, the logon request
// and its validation, the remembered account, the dialog's answers, the roster step and the quit.
#include "quarnel_app/screens/login/flow.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/render/image.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/login/account.hpp"
#include "quarnel_app/screens/login/plugin.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/tests/screens/login/sent_requests.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::login {
namespace {

using char_select::ClientState;
using engine::platform::KeyCode;
using glue::dialog::GlueDialog;
using glue::dialog::GlueDialogAnswer;
using glue::dialog::GlueDialogKind;

// The login plug-in over the glue toolkit in a per-user folder of its own, started in Login.
struct LoginApp {
    // Must come first: env is initialised from this folder's path, and destruction in reverse
    // order keeps the folder until the app and the variable are done with it.
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env;
    engine::App app;
    engine::World& w = app.world();
    // Empty when the fixture is built without a network.
    std::optional<engine::Receiver<net::io::LoginRequest>> rx;
    // Holds the kits of the latest frame only, whereas exits below adds up over the whole test.
    std::vector<std::string> sounds;
    std::vector<uint8_t> exits;
    float now = 0;

    explicit LoginApp(std::string remembered = "", bool network = true)
        : env(std::vector<std::pair<std::string, std::string>>{{"QUARNEL_HOME", home.str()}}) {
        // Runs after env has been set up, so the name is written to the temporary folder, and
        // before the first frame, so that entering Login finds it.
        save_account(remembered);
        app.add_plugin(engine::HierarchyPlugin{}).add_plugin(glue::GluePlugin{});
        engine::install_node_hooks(w);
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.init_resource<engine::Assets<engine::Image>>();  // the login screen loads its art into it
        w.insert_resource(realm_select::Realms{});
        w.insert_resource(realmlist::Realmlist{});
        w.insert_resource(net::LoginAbandon{});
        if (network) {
            // Room for four requests, more than any test here sends.
            auto [tx, r] = engine::make_channel<net::io::LoginRequest>(4);
            rx = std::move(r);
            w.insert_resource(net::LoginSubmit{std::move(tx)});
        }
        // Sets the starting state before the plug-in is added; entering it then happens in the
        // frame at the end of this constructor.
        app.init_state(ClientState::Login);
        app.add_plugin(LoginPlugin{});
        // Runs in Last, so sounds and exits written during a frame are in the lists as soon as
        // frame() returns.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<sound::glue::GlueSound> s,
                                                                       engine::MessageReader<engine::AppExit> e) {
                            for (const auto* m : s.read()) sounds.push_back(m->kit);
                            for (const auto* m : e.read()) exits.push_back(m->code);
                        }));
        // Carries out the entry to Login, so a test starts with the form already filled from the
        // saved account and the clock at 0.1 s.
        frame();
    }
    LoginForm& form() { return *w.res_mut<LoginForm>(); }
    LoginIntent& intent() { return *w.res_mut<LoginIntent>(); }
    GlueDialog& dialog() { return *w.res_mut<GlueDialog>(); }
    // One frame, 0.1 s after the last, with these keys pressed in it.
    void frame(std::vector<KeyCode> keys = {}, float step = 0.1f) {
        auto& input = w.res_mut<engine::platform::InputState>()->keys;
        // Releasing and clearing before pressing makes a key count as newly pressed even if the
        // previous frame had it too. The realm list test depends on this when it gives the same
        // key twice in a row.
        input.release_all();
        input.clear();
        for (KeyCode k : keys) input.press(k);
        now += step;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now));
        // Has to happen before the update, since the collector appends during it.
        sounds.clear();
        app.update();
    }
    // Text editing and Tab are driven by key messages, whereas Enter and Escape are given to
    // frame() as pressed keys. The frame run here has no key pressed.
    void type(KeyCode code, std::optional<std::string> text = std::nullopt) {
        w.write(login_requests::key_press(code, std::move(text)));
        frame();
    }
    // Sets the texts directly instead of typing them, so the remember box keeps its state. Typing
    // into the account field would untick it.
    void fill(std::string account, std::string password) {
        form().account.set_text(account);
        form().password.set_text(password);
    }
    std::vector<net::io::LoginRequest> sent() { return login_requests::take_sent(rx); }
    // A button of the screen, clicked: pressed in one frame, released over it in the next.
    void click(LoginAction::Value action) {
        // Starts out unpressed and gets a frame like that, so the following press is a real
        // change.
        const engine::Entity b = w.spawn(LoginAction{action}, engine::Interaction::None);
        frame();
        *w.get_mut<engine::Interaction>(b) = engine::Interaction::Pressed;
        frame();
        *w.get_mut<engine::Interaction>(b) = engine::Interaction::Hovered;
        frame();
        // Removed so that a button left hovering can't take part in the frames that follow.
        w.despawn(b);
    }
    ClientState state() { return w.res<engine::State<ClientState>>()->current; }
};

// A remembered name ticks the box and puts the focus on the password, the only field left to fill;
// without one the focus is on the account.
TEST(LoginFlow, EntryFocusesThePasswordOnlyWhenAnAccountIsRemembered) {
    for (const std::string name : {"", "hero"}) {
        LoginApp l(name);
        EXPECT_EQ(l.form().account.text, name);
        EXPECT_EQ(l.form().remember, !name.empty());
        EXPECT_EQ(l.form().password_focused, !name.empty());
        EXPECT_EQ(l.form().password.text, "");
        const auto* preview = l.w.res<portrait::glue_booth::GluePreview>();
        // The preview is checked only if the resource exists; this fixture doesn't guarantee it.
        if (preview) {
            EXPECT_TRUE(std::holds_alternative<portrait::glue_booth::MainMenu>(preview->scene));
        }
    }
}

TEST(LoginFlow, EnterValidatesTheFormBeforeAnyTraffic) {
    struct Case {
        const char* account;
        const char* password;
        GlueDialogKind kind;
        std::string text;
    };
    // The account is checked first, so with both fields empty the message is about the account.
    const std::vector<Case> cases = {
        {"", "pw", GlueDialogKind::Error, "Please enter your account name."},
        {"acc", "", GlueDialogKind::Error, "Please enter your password."},
        {"", "", GlueDialogKind::Error, "Please enter your account name."},
        {"acc", "pw", GlueDialogKind::Status, "Connecting"},
    };
    for (const Case& c : cases) {
        LoginApp l;
        l.fill(c.account, c.password);
        l.frame({KeyCode::Enter});
        EXPECT_EQ(l.dialog().kind, c.kind) << c.account << "/" << c.password;
        EXPECT_EQ(l.dialog().text, c.text);
        // The login kit plays on every accepted Enter, including one whose form turns out to be
        // incomplete.
        EXPECT_EQ(l.sounds, std::vector<std::string>{"gsLogin"});
        const auto sent = l.sent();
        const bool ok = c.kind == GlueDialogKind::Status;
        ASSERT_EQ(sent.size(), ok ? 1u : 0u);
        EXPECT_EQ(l.intent().pending, ok);
        if (!ok) continue;
        EXPECT_EQ(sent[0].account, "acc");
        EXPECT_EQ(sent[0].password, "pw");
        EXPECT_TRUE(l.intent().interactive);
        EXPECT_EQ(l.form().password.text, "");  // the password leaves the form
        // A second Enter while the attempt runs sends nothing more.
        l.dialog().kind.reset();
        // The status dialog has been closed by hand and the password is filled in again, so the
        // pending attempt alone is left to stop the second Enter.
        l.fill("acc", "pw");
        l.frame({KeyCode::Enter});
        EXPECT_TRUE(l.sent().empty());
        EXPECT_TRUE(l.sounds.empty());
    }
}

TEST(LoginFlow, TheRememberBoxAndTheAccountFileFollowEachOther) {
    // Enter stores the name when the box is ticked and erases the file when it is not.
    for (const bool remember : {true, false}) {
        // Starts with a different saved name, so both outcomes are visible: "old" must be replaced
        // by "acc" or erased.
        LoginApp l("old");
        l.form().remember = remember;
        l.fill("acc", "pw");
        l.frame({KeyCode::Enter});
        EXPECT_EQ(load_saved_account(), remember ? "acc" : "");
    }
    // Clicking the box: ticked plays the "off" kit, cleared the "on" kit and forgets the name.
    LoginApp l("hero");
    // A remembered account starts with the box ticked, so this first click clears it.
    l.click(LoginAction::Remember);
    EXPECT_FALSE(l.form().remember);
    EXPECT_EQ(load_saved_account(), "");
    l.click(LoginAction::Remember);
    EXPECT_TRUE(l.form().remember);
    save_account("hero");

    // Moving the caret keeps the box; editing the name unticks it and erases the file.
    LoginApp edit("hero");
    // The remembered name put the focus on the password; Tab brings it to the account, the field
    // whose editing affects the box.
    edit.type(KeyCode::Tab);
    ASSERT_FALSE(edit.form().password_focused);
    edit.type(KeyCode::ArrowLeft);
    EXPECT_TRUE(edit.form().remember);
    EXPECT_EQ(load_saved_account(), "hero");
    edit.type(KeyCode::KeyX, "x");
    EXPECT_FALSE(edit.form().remember);
    EXPECT_EQ(load_saved_account(), "");
}

TEST(LoginFlow, RememberClicksPlayTheirKitsInTheGameOrder) {
    LoginApp l;
    // One button serves both clicks. Since sounds covers a single frame, the kits are gathered
    // after each release.
    const engine::Entity b = l.w.spawn(LoginAction{LoginAction::Remember}, engine::Interaction::None);
    std::vector<std::string> heard;
    for (int i = 0; i < 2; ++i) {
        *l.w.get_mut<engine::Interaction>(b) = engine::Interaction::Pressed;
        l.frame();
        *l.w.get_mut<engine::Interaction>(b) = engine::Interaction::Hovered;
        l.frame();
        heard.insert(heard.end(), l.sounds.begin(), l.sounds.end());
    }
    // Nothing is remembered, so the first click ticks the box and plays the "Off" kit, and the
    // second clears it and plays "On". The names look swapped, but this order is the one expected.
    EXPECT_EQ(heard, (std::vector<std::string>{"igMainMenuOptionCheckBoxOff", "igMainMenuOptionCheckBoxOn"}));
}

TEST(LoginFlow, TabMovesTheFocusAndSelectsTheOtherField) {
    LoginApp l;
    l.fill("acc", "pw");
    l.type(KeyCode::Tab);
    EXPECT_TRUE(l.form().password_focused);
    // The selection covers both characters of "pw" but reads back as two asterisks, so selected
    // text can't reveal the password.
    EXPECT_EQ(l.form().password.selected_text(), "**") << "all of it, masked";
    EXPECT_FALSE(l.form().account.has_selection());
    l.type(KeyCode::KeyQ, "q");  // replaces the selection
    EXPECT_EQ(l.form().password.text, "q");
    // Puts the caret in the middle, so that the check below can tell selecting everything from
    // moving the caret to the end.
    l.form().account.move_caret_to(1, false);
    l.type(KeyCode::Tab);
    EXPECT_FALSE(l.form().password_focused);
    EXPECT_EQ(l.form().account.selected_text(), "acc");
    EXPECT_EQ(l.form().account.caret, 1u) << "selecting all of it leaves the caret where it was";
}

TEST(LoginFlow, EnterWhileAnErrorIsOpenOnlyAnswersTheDialog) {
    LoginApp l;
    l.fill("acc", "pw");
    l.dialog().open_error("Incorrect Password");
    // Lets the error be open for a full frame before Enter arrives.
    l.frame();
    l.frame({KeyCode::Enter});
    EXPECT_FALSE(l.dialog().kind);
    EXPECT_TRUE(l.sent().empty());
    EXPECT_FALSE(l.intent().pending);
    // A submission would have emptied the password, so its presence shows that the form never
    // acted on the key.
    EXPECT_EQ(l.form().password.text, "pw");
}

TEST(LoginFlow, QuitExitsFourTenthsOfASecondLaterAndOnlyOnce) {
    LoginApp l;
    l.frame({KeyCode::Escape});
    EXPECT_EQ(l.sounds, std::vector<std::string>{"gsTitleQuit"});
    // Escape arrives at about 0.2 s, which arms the quit for about 0.6 s. The second Escape at 0.4
    // s neither plays the kit nor moves that time, and the frame at 0.65 s is past it and exits
    // with code 0.
    const float armed = *l.w.res<QuitArm>()->quit_at;
    EXPECT_NEAR(armed, l.now + kQuitDelaySeconds, 1e-4);
    l.frame({KeyCode::Escape}, 0.2f);
    EXPECT_TRUE(l.sounds.empty());
    EXPECT_EQ(*l.w.res<QuitArm>()->quit_at, armed);
    EXPECT_TRUE(l.exits.empty());
    l.frame({}, 0.25f);
    EXPECT_EQ(l.exits, std::vector<uint8_t>{0});
}

// The realm list's keys run ahead of the login screen's in the frame: the Escape that has just
// cancelled the list there, or the Enter that has just picked a realm, is the list's alone, and the
// form answers again from the next frame on.
TEST(LoginFlow, TheKeyThatJustClosedTheRealmListDoesNotActOnTheForm) {
    for (const auto& [key, name] : {std::pair{KeyCode::Escape, "Escape"}, std::pair{KeyCode::Enter, "Enter"},
                                    std::pair{KeyCode::NumpadEnter, "keypad Enter"}}) {
        SCOPED_TRACE(name);
        LoginApp l;
        l.fill("acc", "pw");
        // Held open for one frame so the login screen has seen it open. Closing it just before the
        // key frame stands in for the list handling that key earlier in the same frame.
        l.w.res_mut<realm_select::Realms>()->is_open = true;
        l.frame();
        l.w.res_mut<realm_select::Realms>()->is_open = false;
        l.frame({key});
        EXPECT_TRUE(l.sounds.empty());
        // The resource exists only once a quit is armed, so its absence shows that Escape was not
        // taken as one.
        EXPECT_FALSE(l.w.res<QuitArm>());
        EXPECT_TRUE(l.sent().empty());
        EXPECT_FALSE(l.dialog().kind);
        EXPECT_EQ(l.form().password.text, "pw");
        // The same key again, now with the list closed since the previous frame, so it reaches the
        // form.
        l.frame({key});
        EXPECT_EQ(l.sounds, std::vector<std::string>{key == KeyCode::Escape ? "gsTitleQuit" : "gsLogin"})
            << "the next frame's keys act";
    }
}

// A cancelled realm list has ended its logon on the network side; a confirmed realm carries it on.
TEST(LoginFlow, ACancelledRealmListEndsTheLogonThatOpenedIt) {
    for (const bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "a realm confirmed");
        LoginApp l;
        l.fill("acc", "pw");
        l.frame({KeyCode::Enter});
        ASSERT_TRUE(l.intent().pending);
        l.w.res_mut<realm_select::Realms>()->open();
        // The login flow needs a frame with the list open to notice afterwards that it has closed.
        l.frame();
        l.w.res_mut<realm_select::Realms>()->is_open = false;
        l.w.res_mut<realm_select::Realms>()->cancelled = cancelled;
        l.frame();
        EXPECT_EQ(l.intent().pending, !cancelled);
        EXPECT_EQ(l.intent().credentials.has_value(), !cancelled);
        // Still zero after a cancel: the network side has already ended this logon, so the flow
        // clears its own intent without asking for it to be abandoned.
        EXPECT_EQ(l.w.res<net::LoginAbandon>()->counter->load(), 0u);
        l.fill("acc", "pw");
        l.frame({KeyCode::Enter});
        // The channel is read here for the first time, so the first request is included: two after
        // a cancel, and one while the confirmed realm's logon is still pending.
        EXPECT_EQ(l.sent().size(), cancelled ? 2u : 1u) << "the form starts a new logon only after a cancel";
    }
}

TEST(LoginFlow, TheCharacterListMovesToSelectionOnlyFromLogin) {
    for (const ClientState from : {ClientState::Login, ClientState::CharSelect}) {
        LoginApp l;
        if (from != ClientState::Login) {
            // Goes through the queued transition, which the next frame applies, so the screen
            // leaves Login the regular way.
            l.w.res_mut<engine::NextState<ClientState>>()->set(from);
            l.frame();
        }
        l.intent().pending = true;
        // Left over from an attempt waiting to be sent again. The arrival of the list has to drop
        // it, or the client could log on a second time from the roster.
        l.intent().resubmit_at = 9.0f;
        l.dialog().open_status("Handshaking");
        l.w.write(net::CharListMessage{});
        l.frame();
        EXPECT_FALSE(l.intent().pending);
        EXPECT_TRUE(l.intent().at_roster);
        EXPECT_FALSE(l.intent().resubmit_at);
        EXPECT_FALSE(l.dialog().kind);
        // The first frame only requests the new state; this one applies it.
        l.frame();
        EXPECT_EQ(l.state(), ClientState::CharSelect);
        if (from == ClientState::CharSelect) {
            // A list that arrives when the client is already at character select must not request
            // the state again.
            EXPECT_FALSE(l.w.res<engine::NextState<ClientState>>()->pending);
        }
    }
}

TEST(LoginFlow, CancellingTheStatusDialogAbandonsTheAttempt) {
    LoginApp l;
    l.fill("acc", "pw");
    l.frame({KeyCode::Enter});
    ASSERT_EQ(l.dialog().kind, GlueDialogKind::Status);
    // Written by hand in place of a click on the dialog's button; the kind tells the flow which
    // dialog was answered.
    l.w.write(GlueDialogAnswer{true, false, GlueDialogKind::Status});
    l.frame();
    // Abandoning is signalled by raising a shared counter by one. Unlike the cancelled realm list,
    // the network side doesn't know yet that this attempt is over.
    EXPECT_EQ(l.w.res<net::LoginAbandon>()->counter->load(), 1u);
    EXPECT_FALSE(l.intent().pending);
    EXPECT_FALSE(l.intent().credentials);
    EXPECT_FALSE(l.dialog().kind);
}

TEST(LoginFlow, TheRealmListEditorTakesOnlyUsableAddresses) {
    LoginApp l;
    l.click(LoginAction::RealmList);
    ASSERT_EQ(l.dialog().kind, GlueDialogKind::RealmList);
    // The current address is selected as a whole, so typing replaces it.
    EXPECT_EQ(l.dialog().edit.selected_text(), "localhost");
    // Blanks alone are no address: the editor stays open, its text turns into the hint and the
    // address in use remains as it was.
    l.dialog().edit.set_text("   ");
    l.w.write(GlueDialogAnswer{true, false, GlueDialogKind::RealmList});
    l.frame();
    EXPECT_EQ(l.dialog().kind, GlueDialogKind::RealmList);
    EXPECT_EQ(l.dialog().text, kRealmlistHint);
    EXPECT_EQ(l.w.res<realmlist::Realmlist>()->address, "localhost");
    l.dialog().edit.set_text("logon.test:3724");
    l.w.write(GlueDialogAnswer{true, false, GlueDialogKind::RealmList});
    l.frame();
    EXPECT_FALSE(l.dialog().kind);
    EXPECT_EQ(l.w.res<realmlist::Realmlist>()->address, "logon.test:3724");

    // A pinned address is named in an error instead.
    LoginApp pinned;
    *pinned.w.res_mut<realmlist::Realmlist>() = realmlist::Realmlist{"fixed.test", true};
    pinned.click(LoginAction::RealmList);
    EXPECT_EQ(pinned.dialog().kind, GlueDialogKind::Error);
    EXPECT_EQ(pinned.dialog().text, "$QUARNEL_HOST is set for this session, so the realmlist is fixed at fixed.test.");
}

TEST(LoginFlow, ARequestTheNetworkDoesNotTakeLeavesTheAttemptUnderItsStatus) {
    LoginApp l("", false);
    l.fill("acc", "pw");
    // Cleared after the fixture's first frame, so the check below covers only what the Enter frame
    // logs.
    engine::log::clear_recent();
    l.frame({KeyCode::Enter});
    EXPECT_TRUE(quarnel_fixtures::log_texts().empty());
    EXPECT_TRUE(l.intent().pending);
    // The form has given up its password, but the intent keeps the credentials although no request
    // could be sent.
    EXPECT_EQ(l.intent().credentials, (Credentials{"acc", "pw"}));
    EXPECT_EQ(l.dialog().kind, GlueDialogKind::Status);
    EXPECT_EQ(l.dialog().text, "Connecting");
}

TEST(LoginFlow, TheCaretBlinksInTheFocusedFieldOrTheEditor) {
    LoginApp l;
    // Compared against its earlier value, not a fixed one, so the test doesn't depend on where the
    // blink starts.
    const bool shown = l.form().account.caret_shown;
    l.frame({}, 0.3f);
    l.frame({}, 0.3f);  // 0.6 s: past the half-second period
    EXPECT_NE(l.form().account.caret_shown, shown);
    // From here on the editor owns the caret.
    l.dialog().open_realmlist("x", "a");
    // Gives the editor a frame to take over before the two states are recorded.
    l.frame();
    const bool editor = l.dialog().edit.caret_shown;
    const bool field = l.form().account.caret_shown;
    // Two steps of 0.3 s again pass one half-second period but not two; a whole second would flip
    // the caret twice and hide the change.
    l.frame({}, 0.3f);
    l.frame({}, 0.3f);
    EXPECT_NE(l.dialog().edit.caret_shown, editor);
    // The field's caret must stand still while the editor is open, so only one of them blinks at a
    // time.
    EXPECT_EQ(l.form().account.caret_shown, field);
}

}  // namespace
}  // namespace quarnel_app::login
