// The delete confirmation in scripted frames: the typed word that unlocks Okay, the question, the
// keys and buttons that close it, the delete request and a request the network does not take, the
// tree's rebuild on a new scale and its removal on leaving the list, the server's delete results,
// and the dialog over the select screen against its golden picture.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/char_delete_dialog_640x480.png and commit it.
#include "quarnel_app/screens/char_select/delete_dialog.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/screens/char_select/screen.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/tests/screens/char_select/select_shot.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::char_select::delete_dialog {

// Found by the test framework next to the type.
void PrintTo(const Question& q, std::ostream* os);
// Quotes both parts, so an empty detail shows up as "" in a failure message.
void PrintTo(const Question& q, std::ostream* os) { *os << '"' << q.head << "\" / \"" << q.detail << '"'; }

namespace {

using char_select::ClientState;
using engine::Entity;
using engine::platform::KeyCode;
using glue::edit_field::GlueFieldPart;

// The dialog's two systems over a primary window, on a two-character roster with the second
// selected, with a request channel of `capacity` (none: no network) and glue strings when given.
struct DialogApp {
    engine::App app;
    // Refers into app, so app has to be declared first.
    engine::World& w = app.world();
    // Holds the receiving end open for the life of the app; resetting it closes the channel while
    // the sender stays in the world.
    std::optional<engine::Receiver<net::CharRequest>> rx;
    std::vector<std::string> sounds;
    Entity window;
    double now = 0;

    explicit DialogApp(std::optional<size_t> capacity = 4,
                       std::optional<glue_strings::GlueStrings> strings = std::nullopt) {
        app.add_plugin(engine::HierarchyPlugin{});
        engine::install_node_hooks(w);
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(glue::art::GlueArt{});
        w.insert_resource(glue::dialog::GlueDialog{});
        w.insert_resource(DeleteDialog{});
        w.insert_resource(select_shot::two_characters());
        if (strings) w.insert_resource(std::move(*strings));
        // With no capacity the CharPick resource is left out altogether, which is how the dialog
        // meets a missing network.
        if (capacity) {
            auto [tx, r] = engine::make_channel<net::CharRequest>(*capacity);
            rx = std::move(r);
            w.insert_resource(net::CharPick{std::move(tx)});
        }
        app.add_message<engine::platform::KeyboardInput>();
        app.add_message<sound::glue::GlueSound>();
        app.add_message<net::CharActionResultMessage>();
        app.add_message<net::DisconnectedMessage>();
        engine::platform::Window win;
        // A height of 768 gives a dialog scale of 1, the base that the rebuild test doubles.
        win.physical = {1024, 768};
        window = w.spawn(win, engine::platform::PrimaryWindow{});
        app.init_state(ClientState::CharSelect);
        // Chained, so the dialog is driven before the server's results are handled, and both run
        // only in the CharSelect state. Once that state is left, cleaning up falls to exit_select.
        app.add_systems(engine::Update, engine::group(engine::system<&drive_delete_dialog>("t::drive_delete_dialog"),
                                                      engine::system<&delete_result>("t::delete_result"))
                                            .chain()
                                            .run_if(engine::in_state(ClientState::CharSelect)));
        app.add_systems(engine::OnExit(ClientState::CharSelect), engine::system<&screen::exit_select>("t::exit_select"));
        // Runs in Last, after the Update systems, so a sound is collected in the frame that plays
        // it. The lambda captures this, so a DialogApp must stay where it was constructed.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<sound::glue::GlueSound> s) {
                            for (const auto* m : s.read()) sounds.push_back(m->kit);
                        }));
    }
    DeleteDialog& dialog() { return *w.res_mut<DeleteDialog>(); }
    glue::dialog::GlueDialog& glue_dialog() { return *w.res_mut<glue::dialog::GlueDialog>(); }
    // One frame, 0.1 s after the last, with these keys pressed in it.
    void frame(std::vector<KeyCode> keys = {}) {
        // Releases and clears the keys of the frame before, so that a key counts as newly pressed
        // only in the frame that names it.
        auto& input = w.res_mut<engine::platform::InputState>()->keys;
        input.release_all();
        input.clear();
        for (KeyCode k : keys) input.press(k);
        now += 0.1;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now));
        // Emptied before the update, so afterwards sounds holds just what this frame played.
        sounds.clear();
        app.update();
        // Cleared by hand after the update, or one click would be seen again in the next frame.
        w.res_mut<glue::GlueClicks>()->entities.clear();
    }
    // Opens the confirmation for the selected row and lets the tree build.
    void open() {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(dialog().open_for_selected(*w.res<Roster>()));
        frame();
    }
    void type(KeyCode code, std::string text) {
        engine::platform::KeyboardInput key;
        key.code = code;
        key.pressed = true;
        key.text = std::move(text);
        // Only queues the key press; the dialog sees it in the next frame(). Several calls before
        // one frame arrive together, in order.
        w.write(key);
    }
    std::optional<Entity> button(DialogAction a) {
        for (auto [e, action] : w.query<Entity, const DialogAction&>())
            if (action == a) return e;
        return std::nullopt;
    }
    void click(DialogAction a) {
        // The button must exist, so the dialog has to be open and its tree built by an earlier
        // frame.
        w.res_mut<glue::GlueClicks>()->entities.insert(*button(a));
        frame();
    }
    bool okay_disabled() { return w.get<glue::widgets::GlueDisabled>(*button(DialogAction::Accept))->v; }
    std::vector<Entity> roots() {
        std::vector<Entity> out;
        for (auto [e] : w.query<Entity, engine::With<DialogUi>>()) out.push_back(e);
        return out;
    }
    // The field as painted: its text parts in order.
    std::string field() {
        // The map sorts by part, so the pieces join in the order of the GlueFieldPart values,
        // whatever order the query yields them in.
        std::map<GlueFieldPart, std::string> parts;
        for (auto [p, t] : w.query<const GlueFieldPart&, const engine::Text&, engine::With<TypedText>>())
            parts[p] = t.spans.empty() ? "" : t.spans[0].text;
        std::string out;
        for (const auto& [p, text] : parts) out += text;
        return out;
    }
    std::vector<std::string> texts() {
        std::vector<std::string> out;
        // Outline copies are left out, since they are not texts of their own.
        for (auto [t] : w.query<const engine::Text&, engine::Without<glue::widgets::OutlineCopy>>())
            if (!t.spans.empty()) out.push_back(t.spans[0].text);
        return out;
    }
    bool shows(const std::string& text) {
        const auto all = texts();
        return std::find(all.begin(), all.end(), text) != all.end();
    }
    std::vector<net::CharRequest> sent() {
        std::vector<net::CharRequest> out;
        // Without a network there is no receiver to read, so the list is empty. Otherwise the
        // channel is drained, and a second call returns only requests sent since.
        if (!rx) return out;
        while (auto r = rx->try_recv()) out.push_back(std::move(*r));
        return out;
    }
};

glue_strings::GlueStrings strings_of(std::map<std::string, std::string> texts) {
    glue_strings::GlueStrings s;
    for (auto& [k, v] : texts) s.texts[k] = v;
    return s;
}

// Okay is enabled exactly while the field holds the word, in any ASCII letter case and untrimmed;
// a glue string of another word takes its place, while the instruction keeps its English text.
TEST(DeleteDialog, OnlyTheTypedWordEnablesOkay) {
    struct Case {
        std::optional<std::string> word;  // DELETE_CONFIRM_STRING
        std::string typed;
        bool enabled;
    };
    // Letter case is ignored for ASCII only: in "löschen" the plain letters match "LÖSCHEN", but ö
    // and Ö stay different, so Okay remains disabled.
    const std::vector<Case> cases = {
        {std::nullopt, "delete", true},  {std::nullopt, "Delete", true},   {std::nullopt, "DELETE", true},
        {std::nullopt, "DELET", false},  {std::nullopt, "DELETED", false}, {std::nullopt, " DELETE", false},
        {std::nullopt, "DELETE ", false}, {std::nullopt, "", false},       {"ERASE", "erase", true},
        {"ERASE", "DELETE", false},      {"LÖSCHEN", "LÖSCHEN", true},     {"LÖSCHEN", "löschen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogApp a(4, c.word ? std::optional(strings_of({{"DELETE_CONFIRM_STRING", *c.word}})) : std::nullopt);
        a.open();
        // Checked in each case before any text is set, so a word that enables Okay is seen to
        // change it.
        EXPECT_TRUE(a.okay_disabled()) << "an empty field";
        // Sets the text directly, without key messages; the frame after it carries the change over
        // to the button.
        a.dialog().edit.set_text(c.typed);
        a.frame();
        EXPECT_EQ(a.okay_disabled(), !c.enabled);
        EXPECT_TRUE(a.shows("Type \"DELETE\" into the field to confirm."));
    }
}

TEST(DeleteDialog, TheQuestionNamesTheCharacterOnItsOwnLine) {
    // The 9 is the character's guid and the 60 its level; only the level appears in the question.
    const DeleteTarget brim{"Brim", 9, 60, "Mage"};
    struct Case {
        std::string_view templ;
        std::optional<DeleteTarget> target;
        Question want;
    };
    const std::string_view fallback = "Do you want to delete\n|cffffffff%s   Level %d   %s|r?";
    // The template splits at its line breaks, the values go in as name, level and class, and the
    // colour marks |cffffffff and |r are dropped. For Brim the second line "|cffffffff%s   Level
    // %d   %s|r?" becomes "Brim   Level 60   Mage?". Without a target the texts are empty and the
    // level is 0. A template without a break leaves the detail empty, and a doubled break adds no
    // blank line.
    const std::vector<Case> cases = {
        {fallback, brim, {"Do you want to delete", "Brim   Level 60   Mage?"}},
        {fallback, std::nullopt, {"Do you want to delete", "   Level 0   ?"}},
        {"Delete %s (%d)?", brim, {"Delete Brim (60)?", ""}},
        {"Really\n\n|cffffffff%s|r|r now", brim, {"Really", "Brim now"}},
    };
    for (const Case& c : cases) EXPECT_EQ(question_texts(c.templ, c.target), c.want) << c.templ;

    // Beyond the pure function, the same two texts have to reach the tree that is built for the
    // selected row.
    DialogApp a;
    a.open();
    EXPECT_TRUE(a.shows("Do you want to delete"));
    EXPECT_TRUE(a.shows("Brim   Level 60   Mage?"));
    for (const char* caption : {"Okay", "Cancel"}) EXPECT_TRUE(a.shows(caption)) << caption;
}

TEST(DeleteDialog, EscapeAcceptsOnlyWithAMatchingAcceptInTheSameFrame) {
    struct Case {
        bool matches, okay, cancel, enter, escape;
        Decision want;
    };
    // Okay or Enter accepts only if the word matches, and that is tested first: a match with Enter
    // and Escape together accepts. Without a match the same two keys cancel, because the accept
    // falls away and Escape is left. Enter or Okay alone without a match does nothing.
    const std::vector<Case> cases = {
        {false, false, false, false, false, Decision::None},  {true, false, false, true, false, Decision::Accept},
        {false, false, false, true, false, Decision::None},   {false, true, false, false, false, Decision::None},
        {true, true, false, false, false, Decision::Accept},  {true, false, true, false, false, Decision::Cancel},
        {true, true, true, false, false, Decision::Accept},   {false, false, false, false, true, Decision::Cancel},
        {true, false, false, false, true, Decision::Cancel},  {true, false, false, true, true, Decision::Accept},
        {false, false, false, true, true, Decision::Cancel},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decide(c.matches, c.okay, c.cancel, c.enter, c.escape), c.want)
            << c.matches << c.okay << c.cancel << c.enter << c.escape;
}

TEST(DeleteDialog, TypedKeysFillTheFieldButNotThoseOfAClosedDialog) {
    DialogApp a;
    // Sent while the dialog is closed. The driver has to use up such keys in that frame, or the x
    // would land in the field on opening.
    a.type(KeyCode::KeyX, "x");
    a.frame();
    a.open();
    EXPECT_EQ(a.dialog().edit.text, "") << "a key of a closed dialog is not typed later";
    for (const auto& [code, text] : std::vector<std::pair<KeyCode, std::string>>{
             {KeyCode::KeyD, "d"}, {KeyCode::KeyE, "E"}, {KeyCode::KeyL, "l"}, {KeyCode::KeyQ, "q"}})
        a.type(code, text);
    // Arrives in the same frame as the four letters and is applied after them: "dElq" loses its q
    // and leaves "dEl".
    a.type(KeyCode::Backspace, "");
    a.frame();
    EXPECT_EQ(a.dialog().edit.text, "dEl");
    // The edit state and the painted field are checked apart, since the second is copied from the
    // first when the tree is updated.
    EXPECT_EQ(a.field(), "dEl");
    a.type(KeyCode::KeyE, "e");
    a.type(KeyCode::KeyT, "t");
    a.type(KeyCode::KeyE, "e");
    a.frame();
    EXPECT_EQ(a.field(), "dElete");
    EXPECT_FALSE(a.okay_disabled());
}

// Each way of closing, with what it sends and plays; the closed dialog's tree goes a frame later.
TEST(DeleteDialog, OkayAndEnterDeleteWhileCancelAndEscapeOnlyClose) {
    enum Way { Enter, Escape, EnterAndEscape, ClickOkay, ClickCancel };
    struct Case {
        const char* what;
        std::string typed;
        Way way;
        bool sent, closed;
        std::vector<std::string> sounds;
    };
    // A refused accept is silent and leaves the dialog open. Each closing plays one sound, and
    // Enter with Escape gives the accept sound alone.
    const std::vector<Case> cases = {
        {"Enter", "delete", Enter, true, true, {"gsTitleOptionOK"}},
        {"Enter, no match", "delet", Enter, false, false, {}},
        {"Okay", "DELETE", ClickOkay, true, true, {"gsTitleOptionOK"}},
        {"the disabled Okay", "", ClickOkay, false, false, {}},
        {"Cancel", "delete", ClickCancel, false, true, {"gsTitleOptionExit"}},
        {"Escape", "delete", Escape, false, true, {"gsTitleOptionExit"}},
        {"Enter with Escape", "delete", EnterAndEscape, true, true, {"gsTitleOptionOK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogApp a;
        a.open();
        a.dialog().edit.set_text(c.typed);
        // Lets the Okay button follow the typed text before the key or click of the next frame.
        a.frame();
        switch (c.way) {
            case Enter: a.frame({KeyCode::Enter}); break;
            case Escape: a.frame({KeyCode::Escape}); break;
            // Uses the numpad key, so this case also covers the second Enter key.
            case EnterAndEscape: a.frame({KeyCode::NumpadEnter, KeyCode::Escape}); break;
            case ClickOkay: a.click(DialogAction::Accept); break;
            case ClickCancel: a.click(DialogAction::Cancel); break;
        }
        EXPECT_EQ(a.sounds, c.sounds);
        const auto sent = a.sent();
        // Has to be an ASSERT, since sent[0] is read below and must not be touched in an empty
        // list.
        ASSERT_EQ(sent.size(), c.sent ? 1u : 0u);
        if (c.sent) {
            EXPECT_EQ(sent[0].kind, net::CharRequest::Kind::Delete);
            // The guid of Brim, the selected second row of the roster.
            EXPECT_EQ(sent[0].guid, 9u);
        }
        EXPECT_EQ(a.dialog().open, !c.closed);
        EXPECT_FALSE(a.glue_dialog().kind.has_value()) << "no error after a taken request";
        if (!c.closed) continue;
        EXPECT_FALSE(a.dialog().target);
        EXPECT_EQ(a.dialog().edit.text, "");
        EXPECT_EQ(a.roots().size(), 1u) << "the tree stays until the next frame";
        a.frame();
        EXPECT_TRUE(a.roots().empty());
        EXPECT_FALSE(a.dialog().root);
    }
}

// A request the network thread does not take is dropped: the dialog closes as after any accept and
// nothing else is said; an accept without a character asks nothing either.
TEST(DeleteDialog, ARequestTheChannelDoesNotTakeIsDroppedWithoutAWord) {
    enum Channel { None, Full, Closed };
    for (const Channel channel : {None, Full, Closed}) {
        SCOPED_TRACE(int(channel));
        // A capacity of 1 lets the single request sent below fill the channel, so the dialog's own
        // request finds no room.
        DialogApp a(channel == None ? std::nullopt : std::optional<size_t>(1));
        if (channel == Full) {
            ASSERT_TRUE(a.w.res_mut<net::CharPick>()->tx.try_send(net::CharRequest{}).has_value());
        }
        // Dropping the receiver closes the channel, while the CharPick resource with its sender is
        // still there.
        if (channel == Closed) a.rx.reset();
        a.open();
        // Copied now, because closing the dialog clears the target.
        const std::string name = a.dialog().target->name;
        a.dialog().edit.set_text("delete");
        // Cleared right before the frame with Enter, so the comparison below sees that frame's
        // lines only. The deleting line is expected even though no request gets through, and no
        // second line may follow it.
        engine::log::clear_recent();
        a.frame({KeyCode::Enter});
        EXPECT_EQ(quarnel_fixtures::log_texts(), std::vector<std::string>{"char select: deleting " + name});
        EXPECT_FALSE(a.dialog().open);
        EXPECT_FALSE(a.dialog().target);
        EXPECT_EQ(a.dialog().edit.text, "");
        EXPECT_EQ(a.sounds, std::vector<std::string>{"gsTitleOptionOK"});
        EXPECT_FALSE(a.glue_dialog().kind.has_value());
    }
    DialogApp a;
    // Opened without open_for_selected, so the target stays empty. The accept still closes the
    // dialog and plays its sound, but there is no character to send a request for.
    a.dialog().open = true;
    a.frame();
    a.dialog().edit.set_text("delete");
    a.frame({KeyCode::Enter});
    EXPECT_FALSE(a.dialog().open);
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsTitleOptionOK"});
    EXPECT_TRUE(a.sent().empty());
    EXPECT_FALSE(a.glue_dialog().kind.has_value());
}

TEST(DeleteDialog, ANewScaleRebuildsTheTreeAndKeepsTheTypedText) {
    DialogApp a;
    a.open();
    a.dialog().edit.set_text("del");
    a.frame();
    // Kept as an entity rather than a count, because a rebuilt tree also has exactly one root.
    const Entity first = a.roots().at(0);
    EXPECT_FLOAT_EQ(a.dialog().root_scale, 1.0f);
    // Only the height changes: 1536 / 768 = 2, the new scale expected below.
    a.w.get_mut<engine::platform::Window>(a.window)->physical = {1024, 1536};
    a.frame();
    ASSERT_EQ(a.roots().size(), 1u);
    EXPECT_NE(a.roots()[0], first);
    EXPECT_FALSE(a.w.alive(first));
    EXPECT_FLOAT_EQ(a.dialog().root_scale, 2.0f);
    const Entity second = a.roots()[0];
    a.frame();
    EXPECT_EQ(a.roots(), std::vector<Entity>{second}) << "a steady window keeps the tree";
    // The typed text lives in the DeleteDialog resource, not in the tree, so the rebuilt field can
    // be painted from it.
    EXPECT_EQ(a.field(), "del");
}

TEST(DeleteDialog, LeavingTheListClosesTheDialogAndRemovesItsTree) {
    DialogApp a;
    a.open();
    a.dialog().edit.set_text("del");
    a.frame();
    ASSERT_EQ(a.roots().size(), 1u);
    // Only asks for the change; it is applied during the next frame, where leaving CharSelect runs
    // exit_select. The dialog's driver no longer runs in Login, so the tree must be gone by the
    // end of that same frame.
    a.w.res_mut<engine::NextState<ClientState>>()->set(ClientState::Login);
    a.frame();
    EXPECT_TRUE(a.roots().empty());
    // Looks for the field's text entities as well, so that removing the root alone and leaving its
    // children behind would fail.
    EXPECT_TRUE((a.w.query<Entity, engine::With<TypedText>>().count() == 0));
    EXPECT_FALSE(a.dialog().open);
    EXPECT_FALSE(a.dialog().root);
    EXPECT_EQ(a.dialog().edit.text, "");
}

// Every delete code but the success shows its text; create results are not the dialog's, and the
// last of several results stays showing.
TEST(DeleteDialog, TheServersDeleteResultsShowTheirTexts) {
    struct Case {
        std::vector<std::pair<uint8_t, uint8_t>> results;  // (action, code)
        bool with_strings;
        std::optional<std::string> want;
    };
    const std::string transfer = "Your character is currently locked as part of the paid character transfer process.";
    // Action 1 is a delete and 0 a create, so 0x3A shows a text only with action 1. 0x39 is the
    // success and shows nothing, and the unlisted 0x00 falls back to the general failure text. In
    // the last case 0x38 is replaced by 0x3B, and the 0x39 after it does not clear what is
    // showing.
    const std::vector<Case> cases = {
        {{{1, 0x38}}, false, "Deleting character"},
        {{{1, 0x3A}}, false, "Character deletion failed"},
        {{{1, 0x3B}}, false, transfer},
        {{{1, 0x00}}, false, "Character deletion failed"},
        {{{1, 0x39}}, false, std::nullopt},
        {{{0, 0x3A}}, false, std::nullopt},
        {{{1, 0x3A}}, true, "Nope"},
        {{{1, 0x38}, {1, 0x3B}, {1, 0x39}}, false, transfer},
    };
    for (const Case& c : cases) {
        DialogApp a(4, c.with_strings ? std::optional(strings_of({{"CHAR_DELETE_FAILED", "Nope"}})) : std::nullopt);
        // All results are written before the one frame, so they are handled in a single run and
        // their order decides which text is left.
        for (auto [action, code] : c.results) a.w.write(net::CharActionResultMessage{{action, code}});
        a.frame();
        const auto& d = a.glue_dialog();
        EXPECT_EQ(d.kind.has_value(), c.want.has_value()) << int(c.results[0].second);
        if (c.want) {
            // The kind is Error for each text shown, even for "Deleting character".
            EXPECT_EQ(d.kind, glue::dialog::GlueDialogKind::Error);
            EXPECT_EQ(d.text, *c.want);
        }
    }
}

// Passes itself to the base template, which provides the data_ and update_ used by the test below.
class DeleteDialogPicture : public quarnel_app::testing::golden::InstalledScene<DeleteDialogPicture> {
public:
    static constexpr const char* kFolder = "quarnel-char-delete-dialog";
};

TEST_F(DeleteDialogPicture, TheDialogOverTheSelectScreenMatchesItsGoldenPicture) {
    // "dele" is only part of the word, so the picture shows a filled field with Okay still
    // disabled.
    select_shot::match_select_picture(*data_, std::string("dele"), "char_delete_dialog_640x480.png", update_);
}

}  // namespace
}  // namespace quarnel_app::char_select::delete_dialog
