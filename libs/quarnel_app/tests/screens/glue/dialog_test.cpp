// The glue dialog in scripted frames: building per kind and scale, the message, keys and clicks
// answering with one sound each, the error dialog closing itself and the realm-list field.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/schedule.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/ui/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/screens/glue/dialog.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"

namespace quarnel_app::glue::dialog {
namespace {

using engine::platform::KeyCode;
using K = GlueDialogKind;

// The glue plug-in over a primary window, the dialog driven and painted as a screen would, and
// the frame's answers and sounds collected at its end.
struct DialogApp {
    engine::App app;
    // A reference into app, so app has to be declared first and this object must not be moved.
    engine::World& w = app.world();
    engine::Entity window;
    std::vector<GlueDialogAnswer> answers;
    std::vector<std::string> sounds;

    // The default height of 768 gives a dialog scale of exactly 1.
    explicit DialogApp(uint32_t height = 768) {
        app.add_plugin(engine::HierarchyPlugin{}).add_plugin(GluePlugin{});
        engine::install_node_hooks(w);
        w.insert_resource(engine::platform::InputState{});
        engine::platform::Window win;
        win.physical = {1024, height};
        window = w.spawn(win, engine::platform::PrimaryWindow{});
        app.add_systems(engine::Update, engine::system<&drive_glue_dialog>("drive_glue_dialog"));
        // The fixed order lets the painter see the state the driver left in this same frame.
        app.add_systems(engine::Update, engine::system<&refresh_dialog_box>("refresh_dialog_box").after<&drive_glue_dialog>());
        // Runs in Last, after both dialog systems, so a message written in Update is collected in
        // the same frame. The lambda keeps a pointer to this object, another reason not to move
        // it.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<GlueDialogAnswer> a,
                                                                       engine::MessageReader<sound::glue::GlueSound> s) {
                            for (const auto* m : a.read()) answers.push_back(*m);
                            for (const auto* m : s.read()) sounds.push_back(m->kit);
                        }));
        // Runs once with no dialog open, so a test's first frame is not also the app's first.
        frame();
    }
    GlueDialog& dialog() { return *w.res_mut<GlueDialog>(); }
    // One frame with these keys pressed in it; answers and sounds are those of this frame.
    void frame(std::vector<KeyCode> keys = {}) {
        // Keys held from the last frame are released and their marks cleared before the new ones
        // go down. Without this, Enter in two successive frames would be one long press and not
        // two.
        auto& input = w.res_mut<engine::platform::InputState>()->keys;
        input.release_all();
        input.clear();
        for (KeyCode k : keys) input.press(k);
        // The collector only appends, so the lists are emptied before the update, not after it.
        answers.clear();
        sounds.clear();
        app.update();
    }
    // Action 0 is the primary button and 1 the secondary. The result is empty when the dialog
    // shows no such button.
    std::optional<engine::Entity> button(uint8_t action) {
        for (auto [e, a] : w.query<engine::Entity, const GlueDialogAction&>())
            if (a.v == action) return e;
        return std::nullopt;
    }
    // Presses the button in one frame and releases it over the button in the next.
    void click(uint8_t action, std::vector<KeyCode> release_keys = {}) {
        // The button must exist, so a frame has to run after opening and before clicking. The same
        // entity is used in both frames, so the dialog must not be rebuilt between them. Answers
        // from the press frame are cleared by the second frame, so the caller sees only those of
        // the release.
        const engine::Entity b = *button(action);
        *w.get_mut<engine::Interaction>(b) = engine::Interaction::Pressed;
        frame();
        *w.get_mut<engine::Interaction>(b) = engine::Interaction::Hovered;
        frame(std::move(release_keys));
    }
    std::vector<std::string> messages() {
        std::vector<std::string> out;
        // Reads the first span only, and at() throws if a label has none.
        for (auto [t] : w.query<const engine::Text&, engine::With<DialogText>>()) out.push_back(t.spans.at(0).text);
        return out;
    }
};

TEST(GlueDialog, ErrorIgnoresTheKeyThatOpenedItThenAnswersAndCloses) {
    DialogApp d;
    d.dialog().open_error("Bad password");
    // Enter is down in the very frame that builds the dialog, as when the key that submitted a
    // form also brings up its error.
    d.frame({KeyCode::Enter});
    EXPECT_TRUE(d.answers.empty());
    ASSERT_TRUE(d.dialog().root);
    // Copied out because closing the dialog clears its root, and the entity is needed afterwards
    // to check that it is gone.
    const engine::Entity root = *d.dialog().root;
    EXPECT_EQ(d.w.get<engine::GlobalZIndex>(root)->v, 1200);
    EXPECT_EQ(d.messages(), std::vector<std::string>{"Bad password"});
    EXPECT_FALSE(d.button(1)) << "one button";

    d.frame({KeyCode::Enter});
    // The fields are primary, secondary and kind.
    EXPECT_EQ(d.answers, (std::vector<GlueDialogAnswer>{{true, false, K::Error}}));
    EXPECT_EQ(d.sounds, std::vector<std::string>{"gsTitleOptionOK"});
    EXPECT_FALSE(d.dialog().kind);
    EXPECT_FALSE(d.w.alive(root));
    // With the dialog gone, a further Enter has nothing to answer.
    d.frame({KeyCode::Enter});
    EXPECT_TRUE(d.answers.empty());
}

TEST(GlueDialog, KeysAnswerPerKind) {
    struct Case {
        K kind;
        KeyCode key;
        // The expected flags of the answer. Both false means that the key gives no answer at all.
        bool primary, secondary;
    };
    // Status and Queued take Escape as primary and ignore the Enter keys listed here. Error
    // accepts either kind of key as primary. Only RealmList has a secondary answer, on Escape.
    const std::vector<Case> cases = {
        {K::Status, KeyCode::Escape, true, false},   {K::Status, KeyCode::Enter, false, false},
        {K::Error, KeyCode::Escape, true, false},    {K::Error, KeyCode::NumpadEnter, true, false},
        {K::Queued, KeyCode::Escape, true, false},   {K::Queued, KeyCode::NumpadEnter, false, false},
        {K::RealmList, KeyCode::Enter, true, false}, {K::RealmList, KeyCode::NumpadEnter, true, false},
        {K::RealmList, KeyCode::Escape, false, true}, {K::RealmList, KeyCode::KeyA, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "kind " << int(c.kind) << " key " << int(c.key));
        DialogApp d;
        switch (c.kind) {
            case K::Status: d.dialog().open_status("Connecting"); break;
            case K::Error: d.dialog().open_error("Oops"); break;
            case K::Queued: d.dialog().open_queued("Realm"); break;
            case K::RealmList: d.dialog().open_realmlist("Realm list", "logon.example"); break;
        }
        // The dialog needs one frame without keys first, because a key in its opening frame is
        // ignored.
        d.frame();
        d.frame({c.key});
        const bool answered = c.primary || c.secondary;
        // An assert, since the first answer is read below.
        ASSERT_EQ(d.answers.size(), answered ? 1u : 0u);
        // Also covers the silent case: a key that gives no answer makes no sound.
        EXPECT_EQ(d.sounds.size(), d.answers.size());
        if (!answered) continue;
        EXPECT_EQ(d.answers[0], (GlueDialogAnswer{c.primary, c.secondary, c.kind}));
        EXPECT_EQ(d.dialog().kind.has_value(), c.kind != K::Error) << "only an error closes itself";
    }
}

TEST(GlueDialog, ClicksAnswerAndBothFlagsCanBeSetAtOnce) {
    DialogApp d;
    d.dialog().open_realmlist("Realm list", "logon.example");
    d.frame();
    const engine::Entity root = *d.dialog().root;
    // The secondary button is released in the same frame as Enter goes down. The two merge into
    // one answer with both flags, and so into one sound.
    d.click(1, {KeyCode::Enter});
    EXPECT_EQ(d.answers, (std::vector<GlueDialogAnswer>{{true, true, K::RealmList}}));
    EXPECT_EQ(d.sounds.size(), 1u);
    // The dialog is still open after its first answer, so it can be clicked again. This answer
    // carries no flag over from the one before.
    d.click(0);
    EXPECT_EQ(d.answers, (std::vector<GlueDialogAnswer>{{true, false, K::RealmList}}));
    EXPECT_EQ(*d.dialog().root, root) << "the screen closes it";
}

TEST(GlueDialog, MessageChangesWithoutRebuildingAndQueueStartsEmpty) {
    DialogApp d;
    d.dialog().open_status("Connecting");
    d.frame();
    const engine::Entity root = *d.dialog().root;
    d.dialog().set_text("Connecting");
    // Setting the text it already has does not mark the dialog as changed.
    EXPECT_FALSE(d.dialog().dirty);
    // The colour codes must not reach the label: after the next frame its first span is the bare
    // word, with no empty span before it.
    d.dialog().set_text("|cffff0000Handshaking|r");
    EXPECT_TRUE(d.dialog().dirty);
    d.frame();
    EXPECT_EQ(*d.dialog().root, root);
    EXPECT_EQ(d.messages(), std::vector<std::string>{"Handshaking"}) << "split as the builder splits it";
    EXPECT_FALSE(d.dialog().dirty);

    // Gives the estimate a sample first, so that the comparison with a default one below proves
    // that opening resets it.
    d.dialog().queue.sample(7, 5);
    d.dialog().open_queued(std::string("Realm"));
    EXPECT_EQ(d.dialog().text, "");
    EXPECT_EQ(d.dialog().queue, login::queue::QueueEstimate{});
    EXPECT_EQ(d.dialog().queue_realm, std::optional<std::string>("Realm"));
    d.frame();
    // The status dialog was never closed, so opening another kind has to replace its nodes.
    EXPECT_NE(*d.dialog().root, root) << "a new kind is a new dialog";
    EXPECT_EQ(d.messages(), std::vector<std::string>{""});
}

TEST(GlueDialog, AResizeRebuildsAtTheNewScaleAndKeysStillCount) {
    DialogApp d(1536);
    d.dialog().open_status("Connecting");
    d.frame();
    // 1536 / 768 = 2.
    EXPECT_FLOAT_EQ(d.dialog().spawned_scale, 2);
    const engine::Entity root = *d.dialog().root;
    d.w.get_mut<engine::platform::Window>(d.window)->physical.y = 2000;  // 1689.6 and above: capped
    // The rebuild and the key fall in one frame. A rebuilt dialog does not count as newly opened,
    // so Escape is answered and not ignored.
    d.frame({KeyCode::Escape});
    EXPECT_FLOAT_EQ(d.dialog().spawned_scale, 2.2f);
    EXPECT_NE(*d.dialog().root, root);
    EXPECT_FALSE(d.w.alive(root));
    EXPECT_EQ(d.answers.size(), 1u);
}

TEST(GlueDialog, DialogScaleFollowsTheLogicalHeight) {
    engine::platform::Window win;
    win.physical = {1000, 1536};
    win.scale_override = 2.0f;
    // The logical height is 1536 / 2 = 768, which gives 1.
    EXPECT_FLOAT_EQ(dialog_scale(&win), 1);
    win.scale_override = 0.0f;
    // A scale factor of zero counts as 1, so the full 1536 applies and no division by zero occurs.
    EXPECT_FLOAT_EQ(dialog_scale(&win), 2);
    win.physical.y = 1690;
    win.scale_override = 1.0f;
    // 1690 / 768 is just over 2.2, so this is the first whole height at which the cap takes hold.
    EXPECT_FLOAT_EQ(dialog_scale(&win), 2.2f);
    // Without a window there is no height to follow, and the scale is 1.
    EXPECT_FLOAT_EQ(dialog_scale(nullptr), 1);
}

TEST(GlueDialog, CaptionsComeFromTheGlueStringsWithFallbacks) {
    for (const bool strings : {false, true}) {
        DialogApp d;
        // Only CANCEL gets a string, so the other caption has to fall back in both passes.
        if (strings) d.w.res_mut<glue_strings::GlueStrings>()->texts["CANCEL"] = "Abbrechen";
        d.dialog().open_realmlist("Realm list", "logon.example");
        d.frame();
        std::vector<std::string> captions;
        for (auto [t] : d.w.query<const engine::Text&, engine::With<widgets::GlueCaption>>()) captions.push_back(t.spans[0].text);
        // The order of a query's results is not part of the test. Sorting puts either cancel
        // caption before Okay.
        std::sort(captions.begin(), captions.end());
        EXPECT_EQ(captions, (std::vector<std::string>{strings ? "Abbrechen" : "Cancel", "Okay"}));
    }
}

TEST(GlueDialog, TheRealmListFieldShowsTheWholeAddressSelected) {
    DialogApp d;
    d.dialog().open_realmlist("Realm list", "logon.example");
    d.frame();
    d.frame();  // the field's nodes exist from the first frame's end; painted in the next
    // A part that carries no Text, or that was never spawned, keeps the marker and so differs from
    // one with empty text.
    std::vector<std::string> parts(5, "<none>");
    bool caret_shown = false;
    for (auto [part, text, vis] :
         d.w.query<const edit_field::GlueFieldPart&, engine::Opt<const engine::Text>, const engine::Visibility&,
                   engine::With<DialogEditText>>()) {
        // The text is optional in the query because one part has none, and requiring it would drop
        // that part along with its visibility.
        if (text) parts[size_t(part)] = text->spans[0].text;
        if (part == edit_field::GlueFieldPart::Caret) caret_shown = vis == engine::Visibility::Inherited;
    }
    // The whole address sits in one part, with the other text parts empty. The third slot keeps
    // its marker, as that part has no Text.
    EXPECT_EQ(parts, (std::vector<std::string>{"", "logon.example", "<none>", "", ""}));
    EXPECT_TRUE(caret_shown);
    // The field's own record has to agree with the visibility of the caret node.
    EXPECT_TRUE(d.dialog().edit.caret_shown);
}

}  // namespace
}  // namespace quarnel_app::glue::dialog
