// The character-select input in scripted frames: row clicks and double clicks, the arrows, Enter
// and Escape, what each button opens or asks with its sound, the modal layers that silence the
// screen, the turning of the preview; and the screen with two rows against its golden picture.
//
// To take a new golden picture, run with QUARNEL_UPDATE_GOLDEN=1 (never under CI), look at
// libs/quarnel_app/tests/golden/char_select_two_rows_640x480.png and commit it.
#include "quarnel_app/screens/char_select/input.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/env.hpp"
#include "quarnel_app/tests/screens/char_select/select_shot.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"

namespace quarnel_app::char_select::input {
namespace {

using engine::Entity;
using engine::platform::KeyCode;
using screen::SelectAction;
using Tag = SelectAction::Tag;
namespace booth = portrait::glue_booth;

// Row i is "Hero<i>" with guid 100 + i and level 10 + i, so row 2 is guid 102 at level 12 and a
// test can tell the row from the guid alone. The selection is stored as given, unchecked, so a
// roster can start with an index past its end, as in roster_of(2, 5).
Roster roster_of(size_t count, std::optional<size_t> selected) {
    Roster r;
    for (size_t i = 0; i < count; ++i) {
        Character c;
        c.name = "Hero" + std::to_string(i);
        c.guid = 100 + i;
        c.level = uint8_t(10 + i);
        c.class_ = 1;
        r.characters.push_back(c);
    }
    r.selected = selected;
    return r;
}

// The two systems with every layer they read, in CharSelect, with character and realm channels.
struct InputApp {
    engine::App app;
    // A reference into app, so app has to be declared before it.
    engine::World& w = app.world();
    engine::Receiver<net::CharRequest> chars;
    engine::Receiver<net::RealmRequest> realm_requests;
    // The sound kits of the latest frame, in the order they were read; frame_at empties the list
    // before it updates.
    std::vector<std::string> sounds;
    // Time of the latest frame in seconds, from which frame() steps on by 0.1.
    double now = 0;

    // Makes both channels as arguments of the second constructor, which can then split each pair:
    // the sender goes into the world, where the systems find it, and the receiver stays here for
    // the test to read.
    explicit InputApp(Roster roster = roster_of(3, 0)) : InputApp(std::move(roster), engine::make_channel<net::CharRequest>(4),
                                                                  engine::make_channel<net::RealmRequest>(4)) {}
    InputApp(Roster roster, std::pair<engine::Sender<net::CharRequest>, engine::Receiver<net::CharRequest>> c,
             std::pair<engine::Sender<net::RealmRequest>, engine::Receiver<net::RealmRequest>> r)
        : chars(std::move(c.second)), realm_requests(std::move(r.second)) {
        w.insert_resource(net::CharPick{std::move(c.first)});
        w.insert_resource(net::RealmChoice{std::move(r.first)});
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(glue::dialog::GlueDialog{});
        w.insert_resource(std::move(roster));
        w.insert_resource(realm_select::Realms{});
        w.insert_resource(delete_dialog::DeleteDialog{});
        w.insert_resource(addons::AddonsPanel{});
        w.insert_resource(booth::GluePreview{});
        // Filled in from the start so that leaving for the login screen has something to remove;
        // with an empty intent the checks in the way-back test would pass without any work done.
        login::LoginIntent intent;
        intent.credentials = login::Credentials{"account", "secret"};
        intent.resubmit_at = 3.0f;
        w.insert_resource(intent);
        app.add_message<sound::glue::GlueSound>();
        app.init_state(ClientState::CharSelect);
        app.add_systems(engine::Update, engine::group(engine::system<&select_input>("t::select_input"),
                                                      engine::system<&rotate_model>("t::rotate_model"))
                                            .chain());
        // Runs in Last, after the systems in Update, so a sound is collected in the frame that
        // wrote it. The lambda keeps `this`, so an InputApp has to stay where it was built.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<sound::glue::GlueSound> s) {
                            for (const auto* m : s.read()) sounds.push_back(m->kit);
                        }));
    }
    Roster& roster() { return *w.res_mut<Roster>(); }
    // The state asked for, not the current one: a request made during an update is still pending
    // when that update returns.
    std::optional<ClientState> requested() { return w.res<engine::NextState<ClientState>>()->pending; }
    // One frame at `at` seconds on the frame clock with these keys pressed in it and these buttons clicked.
    void frame_at(double at, std::vector<KeyCode> keys = {}, std::vector<SelectAction> clicked = {}) {
        auto& input = w.res_mut<engine::platform::InputState>()->keys;
        // Lets go of the previous frame's keys and empties the record before pressing the new
        // ones, so nothing is carried over from one scripted frame to the next.
        input.release_all();
        input.clear();
        for (KeyCode k : keys) input.press(k);
        std::vector<Entity> spawned;
        for (const SelectAction& a : clicked) {
            // A click is a fresh entity with the action on it, listed in GlueClicks for this one
            // update. Two clicks on row 2 therefore come from two different entities, and a double
            // click has to be recognised by the row number, not by the entity.
            spawned.push_back(w.spawn(a));
            w.res_mut<glue::GlueClicks>()->entities.insert(spawned.back());
        }
        now = at;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(at));
        sounds.clear();
        app.update();
        // The list is emptied before the entities are despawned, so it holds no ids of dead
        // entities when the next frame starts.
        w.res_mut<glue::GlueClicks>()->entities.clear();
        for (Entity e : spawned) w.despawn(e);
    }
    void frame(std::vector<KeyCode> keys = {}, std::vector<SelectAction> clicked = {}) {
        frame_at(now + 0.1, std::move(keys), std::move(clicked));
    }
    void click(SelectAction a) { frame({}, {a}); }
    // Drains the channel: a second call returns just what was sent since the first, so tests that
    // look at the requests more than once keep the result.
    std::vector<net::CharRequest> sent() {
        std::vector<net::CharRequest> out;
        while (auto r = chars.try_recv()) out.push_back(std::move(*r));
        return out;
    }
};

// Row clicks at the given times: the selection that results and the logins sent.
TEST(SelectInput, ASecondClickOnTheSameRowWithinTheWindowEntersTheWorld) {
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, double>> clicks;  // (row, seconds)
        size_t selected;
        std::vector<uint64_t> logins;
    };
    // The first two cases bracket the window: 0.3 s still logs in, 0.4 s no longer does. Row 5 of
    // three is clicked twice within 0.1 s, yet the selection stays on 1 and nothing is sent. In
    // the triple click the second click sends guid 100, and the third, also 0.1 s after its
    // predecessor, must not send it again.
    const std::vector<Case> cases = {
        {"0.3 s apart", {{2, 1.0}, {2, 1.3}}, 2, {102}},
        {"0.4 s apart", {{2, 0.6}, {2, 1.0}}, 2, {}},
        {"0.5 s apart", {{2, 1.0}, {2, 1.5}}, 2, {}},
        {"another row between", {{1, 1.0}, {2, 1.2}}, 2, {}},
        {"a row past the list", {{1, 1.0}, {5, 1.1}, {5, 1.2}}, 1, {}},
        {"three quick clicks: one login", {{0, 1.0}, {0, 1.1}, {0, 1.2}}, 0, {100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts without a selection, so the selection checked at the end can come from the clicks
        // alone.
        InputApp a(roster_of(3, std::nullopt));
        for (auto [row, at] : c.clicks) a.frame_at(at, {}, {SelectAction::row_at(row)});
        EXPECT_EQ(a.roster().selected, c.selected);
        std::vector<uint64_t> logins;
        for (const net::CharRequest& r : a.sent()) {
            EXPECT_EQ(r.kind, net::CharRequest::Kind::Login);
            logins.push_back(r.guid);
        }
        // Compares the whole list, so an extra login fails as surely as a missing one.
        EXPECT_EQ(logins, c.logins);
    }
}

TEST(SelectInput, TheArrowsMoveTheSelectionAroundTheList) {
    struct Case {
        size_t count;
        std::optional<size_t> selected;
        std::vector<KeyCode> keys;
        std::optional<size_t> want;  // none: unchanged, and the revision not raised
    };
    // Down from row 2 of three wraps to 0, and Up from 0 wraps to 2. With both keys in one frame
    // Up wins: 1 goes to 0. A missing selection counts as row 0, so Down gives 1. Index 7 is past
    // the end and Up gives 2, as it does from row 0; stepping from 7 itself would give 6 mod 3 =
    // 0. With a single row the arrow lands where it started, which counts as no change.
    const std::vector<Case> cases = {
        {3, 2, {KeyCode::ArrowDown}, 0},
        {3, 0, {KeyCode::ArrowUp}, 2},
        {3, 1, {KeyCode::ArrowRight}, 2},
        {3, 1, {KeyCode::ArrowLeft}, 0},
        {3, 1, {KeyCode::ArrowDown, KeyCode::ArrowUp}, 0},
        {3, std::nullopt, {KeyCode::ArrowDown}, 1},
        {3, 7, {KeyCode::ArrowUp}, 2},
        {1, 0, {KeyCode::ArrowDown}, std::nullopt},
        {0, std::nullopt, {KeyCode::ArrowUp}, std::nullopt},
    };
    for (const Case& c : cases) {
        InputApp a(roster_of(c.count, c.selected));
        a.frame(c.keys);
        SCOPED_TRACE(::testing::Message() << c.count << " rows from " << c.selected.value_or(99));
        EXPECT_EQ(a.roster().selected, c.want ? c.want : c.selected);
        // A fresh roster has revision 0, and a move raises it by exactly one, even when two arrows
        // are pressed in the frame.
        EXPECT_EQ(a.roster().revision, c.want ? 1u : 0u);
    }
}

TEST(SelectInput, EnterSendsOneLoginAndOnlyForAValidRow) {
    InputApp a;
    a.frame({KeyCode::Enter});
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterSelectionEnterWorld"});
    // Nothing answers the first login here, so pending stays set and both other ways of entering,
    // the numpad key and the button, must do nothing.
    a.frame({KeyCode::NumpadEnter});
    a.click(SelectAction::of(Tag::EnterWorld));
    EXPECT_TRUE(a.sounds.empty()) << "a second request while one is pending is silent";
    const auto sent = a.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].guid, 100u);
    EXPECT_EQ(a.roster().pending, 100u);

    // An empty list, no selection, and a selection past the end. The loop variable is a copy,
    // which is why it can be moved into the app.
    for (Roster r : {roster_of(0, std::nullopt), roster_of(2, std::nullopt), roster_of(2, 5)}) {
        InputApp b(std::move(r));
        b.frame({KeyCode::Enter});
        b.click(SelectAction::of(Tag::EnterWorld));
        EXPECT_TRUE(b.sent().empty());
        EXPECT_TRUE(b.sounds.empty());
        EXPECT_FALSE(b.roster().pending);
    }
}

// Back and Escape leave for the login screen: the login in flight and the kept credentials go, and
// the server is told; that wins over an Enter of the same frame.
TEST(SelectInput, TheWayBackForgetsTheLoginAndTellsTheServer) {
    for (const bool by_key : {true, false}) {
        InputApp a;
        a.roster().pending = 101;
        // Leaving clears pending, and pending is what holds back a second login. An Enter handled
        // after the Escape would thus be free to send one, so the single Leave expected below also
        // shows that Enter was dropped.
        if (by_key) a.frame({KeyCode::Escape, KeyCode::Enter});
        else a.click(SelectAction::of(Tag::Back));
        EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterSelectionExit"});
        EXPECT_EQ(a.requested(), ClientState::Login);
        EXPECT_FALSE(a.roster().pending);
        const auto& intent = *a.w.res<login::LoginIntent>();
        EXPECT_FALSE(intent.credentials);
        EXPECT_FALSE(intent.resubmit_at);
        const auto sent = a.sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].kind, net::CharRequest::Kind::Leave);
    }
}

TEST(SelectInput, EachButtonOpensOrAsksWithItsSound) {
    // The AddOns case must look at an empty home, not at that of whoever runs the test. The folder
    // is declared before the variable that points to it, so it is destroyed after it.
    quarnel_app_test::TempDir home;
    engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
    struct Case {
        Tag tag;
        std::optional<size_t> selected;
        std::string sound;
        // Runs after the click on the same app. An ASSERT that fails in here leaves just the
        // lambda; the loop goes on with the next case.
        std::function<void(InputApp&)> check;
    };
    // Delete without a selection still plays its sound but opens no dialog. Row 1 of roster_of
    // gives the dialog Hero1, guid 101 and level 11, and class 1 is shown by its name.
    const std::vector<Case> cases = {
        {Tag::Delete, 1, "gsCharacterSelectionDelCharacter",
         [](InputApp& a) {
             const auto& d = *a.w.res<delete_dialog::DeleteDialog>();
             EXPECT_TRUE(d.open);
             ASSERT_TRUE(d.target);
             EXPECT_EQ(d.target->name, "Hero1");
             EXPECT_EQ(d.target->guid, 101u);
             EXPECT_EQ(d.target->level, 11);
             EXPECT_EQ(d.target->class_name, "Warrior");
         }},
        {Tag::Delete, std::nullopt, "gsCharacterSelectionDelCharacter",
         [](InputApp& a) { EXPECT_FALSE(a.w.res<delete_dialog::DeleteDialog>()->open); }},
        {Tag::CreateNew, 0, "gsCharacterSelectionCreateNew",
         [](InputApp& a) { EXPECT_EQ(a.requested(), ClientState::CharCreate); }},
        {Tag::ChangeRealm, 0, "gsLoginChangeRealmOK",
         [](InputApp& a) {
             EXPECT_TRUE(a.w.res<realm_select::Realms>()->is_open);
             EXPECT_FALSE(a.roster().pending);
             EXPECT_TRUE(a.realm_requests.try_recv().has_value()) << "a fresh list is asked for";
         }},
        {Tag::AddOns, 0, "gsCharacterSelectionCreateNew",
         [](InputApp& a) {
             const auto& p = *a.w.res<addons::AddonsPanel>();
             EXPECT_TRUE(p.open);
             EXPECT_EQ(p.characters, (std::vector<std::string>{"Hero0", "Hero1", "Hero2"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.tag));
        InputApp a(roster_of(3, c.selected));
        // A login is in flight before the click, so the ChangeRealm check can see it dropped.
        a.roster().pending = 100;
        a.click(SelectAction::of(c.tag));
        EXPECT_EQ(a.sounds, std::vector<std::string>{c.sound});
        c.check(a);
        // These buttons send no character request; changing realm goes through the realm channel
        // instead.
        EXPECT_TRUE(a.sent().empty());
    }
}

// While a layer is open over the screen, its keys and clicks do nothing here.
TEST(SelectInput, AnOpenLayerSilencesTheScreen) {
    const std::vector<std::pair<const char*, std::function<void(engine::World&)>>> layers = {
        {"delete confirmation", [](engine::World& w) { w.res_mut<delete_dialog::DeleteDialog>()->open = true; }},
        {"addon list", [](engine::World& w) { w.res_mut<addons::AddonsPanel>()->open = true; }},
        {"realm list", [](engine::World& w) { w.res_mut<realm_select::Realms>()->is_open = true; }},
        {"glue dialog", [](engine::World& w) { w.res_mut<glue::dialog::GlueDialog>()->open_error("Character deletion failed"); }},
    };
    for (const auto& [what, open] : layers) {
        SCOPED_TRACE(what);
        InputApp a;
        open(a.w);
        // Escape gets a frame of its own: it wins over Enter, so pressed together they would not
        // show that Enter is silenced too.
        a.frame({KeyCode::Escape});
        a.frame({KeyCode::Enter, KeyCode::ArrowDown});
        a.click(SelectAction::of(Tag::Back));
        a.click(SelectAction::row_at(2));
        EXPECT_FALSE(a.requested());
        EXPECT_TRUE(a.sounds.empty());
        EXPECT_TRUE(a.sent().empty());
        EXPECT_EQ(a.roster().selected, 0u);
    }
}

// The realm list's keys run ahead of the screen's in the frame: the Enter or Escape that has just
// closed the list there is the list's alone, and the screen answers again from the next frame on.
TEST(SelectInput, TheKeyThatJustClosedTheRealmListDoesNotActOnTheScreen) {
    // With Change Realm the list opens during the click's own frame and no further frame sees it
    // open, so that frame already has to count. The other way sets the flag from outside and needs
    // a frame for the screen to notice it.
    const std::vector<std::pair<const char*, std::function<void(InputApp&)>>> openings = {
        {"Change Realm", [](InputApp& a) { a.click(SelectAction::of(Tag::ChangeRealm)); }},
        {"the realm policy", [](InputApp& a) {
             a.w.res_mut<realm_select::Realms>()->is_open = true;
             a.frame();
         }},
    };
    for (const auto& [how, open] : openings) {
        for (const auto& [key, key_name] : {std::pair{KeyCode::Escape, "Escape"}, std::pair{KeyCode::Enter, "Enter"}}) {
            SCOPED_TRACE(fmt::format("opened by {}, closed with {}", how, key_name));
            InputApp a;
            open(a);
            ASSERT_TRUE(a.w.res<realm_select::Realms>()->is_open);
            // Plays the part of the list's own key handling, which InputApp does not install. When
            // the key's frame runs, the flag is already down, so looking at it alone would let the
            // key through; the screen has to remember that the list was open the frame before.
            a.w.res_mut<realm_select::Realms>()->is_open = false;
            a.frame({key});
            EXPECT_FALSE(a.requested());
            EXPECT_TRUE(a.sounds.empty());
            EXPECT_TRUE(a.sent().empty());
            EXPECT_FALSE(a.roster().pending);
            a.frame({KeyCode::Escape});
            EXPECT_EQ(a.requested(), ClientState::Login) << "the next frame's keys act";
        }
    }
}

TEST(RotateModel, TheButtonsTurnAtAFixedSpeedAndTheDragByTheWindowHeight) {
    // A rotate button held for one second, at 10 and at 60 frames per second.
    for (const auto& [tag, sign] : {std::pair{Tag::RotateLeft, -1.0f}, std::pair{Tag::RotateRight, 1.0f}}) {
        for (const int fps : {10, 60}) {
            InputApp a;
            // Held as an interaction state on a lasting entity, not as a click, because the button
            // turns the model for as long as it is down.
            const Entity held = a.w.spawn(SelectAction::of(tag), engine::Interaction::Pressed);
            a.frame_at(1.0);
            // The frame that moved the clock to 1.0 may have turned the model already, so the yaw
            // is zeroed and the loop measures exactly the second from 1.0 to 2.0. The same result
            // at 10 and 60 frames shows that the turn follows elapsed time, not the number of
            // frames.
            a.w.res_mut<booth::GluePreview>()->yaw = 0;
            for (int i = 1; i <= fps; ++i) a.frame_at(1.0 + double(i) / fps);
            EXPECT_NEAR(a.w.res<booth::GluePreview>()->yaw, sign * 2.0943952f, 1e-4) << fps << " fps";
            a.w.despawn(held);
        }
    }
    struct Case {
        std::optional<uint32_t> height;  // none: no window
        engine::Interaction state;
        float want;
    };
    // The same 100 pixels turn the model half as far in a window twice as high: 1.0471976 at 768,
    // 0.5235988 at 1536. Without a window the result equals that for 768. Hovering without
    // pressing turns nothing.
    const std::vector<Case> cases = {
        {768, engine::Interaction::Pressed, 1.0471976f},
        {1536, engine::Interaction::Pressed, 0.5235988f},
        {std::nullopt, engine::Interaction::Pressed, 1.0471976f},
        {768, engine::Interaction::Hovered, 0.0f},
    };
    for (const Case& c : cases) {
        InputApp a;
        if (c.height) {
            engine::platform::Window win;
            win.physical = {1024, *c.height};
            a.w.spawn(win, engine::platform::PrimaryWindow{});
        }
        a.w.spawn(SelectAction::of(Tag::ModelDrag), c.state);
        a.frame();
        // Read after one frame has run, so writes from the setup are not mistaken for writes by
        // the idle frame that follows.
        const auto written = a.w.res_changed_tick<booth::GluePreview>();
        a.frame();
        EXPECT_EQ(a.w.res_changed_tick<booth::GluePreview>(), written) << "no motion, no write";
        // Set directly on the input, since frame_at resets the keys but leaves the mouse motion
        // alone.
        a.w.res_mut<engine::platform::InputState>()->motion.delta.x = 100;
        a.frame();
        EXPECT_NEAR(a.w.res<booth::GluePreview>()->yaw, c.want, 1e-5) << c.height.value_or(0);
    }
}

// The fixture is its own base's template argument, through which the base can reach kFolder; data_
// and update_ are inherited from there.
class SelectScreenPicture : public quarnel_app::testing::golden::InstalledScene<SelectScreenPicture> {
public:
    static constexpr const char* kFolder = "quarnel-char-select-screen";
};

TEST_F(SelectScreenPicture, TwoRowsOverTheGlueArtMatchTheGoldenPicture) {
    select_shot::match_select_picture(*data_, std::nullopt, "char_select_two_rows_640x480.png", update_);
}

// A client run earlier in the process found an add-on in its home and the answer was kept; the
// picture still shows no AddOns button, as this run's installation holds none.
TEST_F(SelectScreenPicture, AnAddOnFoundByAnEarlierRunLeavesNoButton) {
    {
        quarnel_app_test::TempDir home;
        quarnel_app_test::spit(home.path() / "AddOns" / "Meter" / "Meter.toc", "## Interface: 11200\n");
        engine::env::ScopedEnv env({{"QUARNEL_HOME", home.str()}});
        // Forgets what earlier tests in the process found, so that the question below looks at
        // this home and its answer, yes, is the one kept. The block then ends, and the folder is
        // gone before the picture is taken.
        addons::reset_any_installed_for_tests();
        ASSERT_TRUE(addons::AddonsPanel::any_installed());
    }
    // Compared with the same golden picture as the test before, so the remembered add-on must make
    // no visible difference.
    select_shot::match_select_picture(*data_, std::nullopt, "char_select_two_rows_640x480.png", update_);
}

}  // namespace
}  // namespace quarnel_app::char_select::input
