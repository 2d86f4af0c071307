// The creation screen's controller in scripted frames: the actions of clicked elements with their
// sounds and the preview, typing into the name box, Enter and Escape, the create request and its
// results, and the way back to character selection.
#include "quarnel_app/screens/char_create/input.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/core/channel.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/screens/char_create/plugin.hpp"
#include "quarnel_formats/characters/customization.hpp"
#include "quarnel_world/schedule.hpp"
#include "tests/fixtures/log_lines.hpp"

namespace quarnel_app::char_create {
namespace {

using char_select::ClientState;
using engine::platform::KeyCode;
namespace booth = portrait::glue_booth;

// Race 1 takes 1, 2, 4 and race 2 takes 3, 7; race 1 male has 3 skins, female 2 and no facial hair.
quarnel_formats::characters::customization::CharCreateCatalog create_catalog() {
    // Pairs are race, then class. Their order matters because class clicks carry a slot, not a
    // class id: slot 2 of race 1 is class 4, and slot 0 of race 2 is class 3.
    quarnel_formats::characters::customization::CharCreateCatalog c;
    c.combinations = {{1, 1}, {1, 2}, {1, 4}, {2, 3}, {2, 7}};
    // The key is race, then gender, and the five numbers are counts in the order of the look
    // array. A count of 3 allows the values 0 to 2, and a count of 0 leaves the value at 0.
    c.dial_ranges[{1, 0}] = {3, 2, 2, 1, 2};
    c.dial_ranges[{1, 1}] = {2, 4, 1, 3, 0};
    return c;
}

// The creation plug-in entered from character selection, with a request channel of `capacity`
// (none: no network) and the catalog above unless told otherwise.
struct CreateApp {
    engine::App app;
    // Bound to the app's own world, so `app` must stay declared above it. This reference and the
    // `this` held by the collecting system also mean a CreateApp has to stay where it was built.
    engine::World& w = app.world();
    // Empty when the app was built without a request channel; `sent()` then reports no requests.
    std::optional<engine::Receiver<net::CharRequest>> rx;
    std::vector<std::string> sounds;
    engine::Entity status = engine::Entity::PLACEHOLDER;
    float now = 0;

    explicit CreateApp(bool catalog = true, std::optional<size_t> capacity = 4) {
        app.add_plugin(quarnel_world::schedule::SchedulePlugin{});
        w.insert_resource(engine::platform::InputState{});
        w.insert_resource(engine::FrameTime{});
        w.insert_resource(glue::GlueClicks{});
        w.insert_resource(booth::GluePreview{});
        if (catalog) w.insert_resource(entities::CharCreate{create_catalog()});
        if (capacity) {
            // The sending end goes to the screen through CharPick and the receiving end stays
            // here, so a test can fill, drain or inspect the queue.
            auto [tx, r] = engine::make_channel<net::CharRequest>(*capacity);
            rx = std::move(r);
            w.insert_resource(net::CharPick{std::move(tx)});
        }
        // The app starts in character selection and runs one frame there, so that the later `go`
        // is a real state change and the creation screen's entry work runs.
        app.init_state(ClientState::CharSelect);
        app.add_plugin(CharCreatePlugin{});
        // Collecting in Last lets a sound written earlier in a frame be seen in that same frame.
        // `frame` empties the list before each update, so a test sees the sounds of the latest
        // frame only.
        app.add_systems(engine::Last, engine::system("collect", [this](engine::MessageReader<sound::glue::GlueSound> s) {
                            for (const auto* m : s.read()) sounds.push_back(m->kit);
                        }));
        // Starts empty but already coloured, so a test can tell that a failure message replaces
        // the text and keeps the colour.
        status = w.spawn(engine::Text::plain("", glm::vec4(1, 0.8f, 0, 1)), StatusLine{});
        frame();
        go(ClientState::CharCreate);
    }
    CreateSelection& sel() { return *w.res_mut<CreateSelection>(); }
    booth::GluePreview& preview() { return *w.res_mut<booth::GluePreview>(); }
    ClientState state() { return w.res<engine::State<ClientState>>()->current; }
    std::string status_text() {
        const auto& spans = w.get<engine::Text>(status)->spans;
        return spans.empty() ? "" : spans[0].text;
    }
    // The next state is set before the update, so one frame is enough here. When the screen itself
    // asks for a change during a frame, the tests need a further frame before the state has moved.
    void go(ClientState s) {
        w.res_mut<engine::NextState<ClientState>>()->set(s);
        frame();
    }
    // One frame, 0.1 s after the last, with these keys pressed in it.
    void frame(std::vector<KeyCode> keys = {}) {
        auto& input = w.res_mut<engine::platform::InputState>()->keys;
        // Releasing and clearing first makes a key given in two successive frames a fresh press
        // both times, which the repeated Enter tests rely on.
        input.release_all();
        input.clear();
        for (KeyCode k : keys) input.press(k);
        now += 0.1f;
        w.res_mut<engine::FrameTime>()->advance_to(engine::duration_from_secs(now));
        sounds.clear();
        app.update();
        // Cleared after the update so that a click lasts exactly one frame.
        w.res_mut<glue::GlueClicks>()->entities.clear();
    }
    // One frame in which an element with this action is clicked.
    void click(CreateAction action) {
        // The element carries nothing but its action. It is removed after the frame so that it
        // can't take part in later ones.
        const engine::Entity e = w.spawn(action);
        w.res_mut<glue::GlueClicks>()->entities.insert(e);
        frame();
        w.despawn(e);
    }
    // Only queues the key event and runs no frame, so several keys can arrive together in the next
    // one. The pressed keys in InputState are untouched.
    void type(KeyCode code, std::string text) {
        engine::platform::KeyboardInput key;
        key.code = code;
        key.pressed = true;
        key.text = std::move(text);
        w.write(key);
    }
    // Action 0 answers a create request and 1 a delete request. The message is handled within the
    // frame run here.
    void result(uint8_t action, uint8_t code) {
        w.write(net::CharActionResultMessage{{action, code}});
        frame();
    }
    std::vector<net::CharRequest> sent() {
        std::vector<net::CharRequest> out;
        // Reading drains the channel: a second call returns only what was sent since, and a full
        // channel has room again.
        if (!rx) return out;
        while (auto r = rx->try_recv()) out.push_back(std::move(*r));
        return out;
    }
};

TEST(CharCreateInput, EntryResetsTheSelectionAndPointsThePreview) {
    for (const bool catalog : {true, false}) {
        CreateApp a(catalog);
        EXPECT_EQ(a.state(), ClientState::CharCreate);
        EXPECT_EQ(std::tie(a.sel().race, a.sel().gender, a.sel().class_id), std::make_tuple(1, 0, 1));
        EXPECT_EQ(a.preview().scene, (booth::GlueScene{booth::RaceScene{1}}));
        EXPECT_EQ(a.preview().look, (booth::GlueLook{booth::CreateLook{1, 0, 1}}));
        EXPECT_FLOAT_EQ(a.preview().yaw, kStartYaw);
    }
}

TEST(CharCreateInput, RaceGenderAndClassClicksChangeOnlyWhatTheyShould) {
    CreateApp a;
    // Slot 2 of race 1's classes 1, 2, 4 gives class 4.
    a.click({CreateAction::Class, 2});
    EXPECT_EQ(a.sel().class_id, 4);
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationClass"});
    // Moved off the starting turn so that an unwanted reset by the next click would show.
    a.preview().yaw = 1.0f;
    // The race already chosen: the sound, nothing else.
    a.click({CreateAction::Race, 1});
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationClass"});
    EXPECT_EQ(a.sel().class_id, 4);
    EXPECT_FLOAT_EQ(a.preview().yaw, 1.0f);
    // A slot past the race's list: no sound, no change.
    a.click({CreateAction::Class, 3});
    EXPECT_TRUE(a.sounds.empty());
    EXPECT_EQ(a.sel().class_id, 4);
    // Another race: its first class and the starting turn.
    a.click({CreateAction::Race, 2});
    EXPECT_EQ(std::tie(a.sel().race, a.sel().class_id), std::make_tuple(2, 3));
    EXPECT_FLOAT_EQ(a.preview().yaw, kStartYaw);
    EXPECT_EQ(a.preview().scene, (booth::GlueScene{booth::RaceScene{2}}));
    // Back to race 1: the first class again, though 4 would be allowed there too.
    a.click({CreateAction::Race, 1});
    EXPECT_EQ(a.sel().class_id, 1);
    // The gender clamps the look: skin 2 of 3 drops to 1 of 2, facial hair 1 of 2 to 0 of 0.
    a.click({CreateAction::Dial, 0, -1});
    a.click({CreateAction::Dial, 4, 1});
    EXPECT_EQ(a.sel().look, (std::array<uint8_t, 5>{2, 0, 0, 0, 1}));
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationLook"});
    a.click({CreateAction::Gender, 1});
    // Race and class survive a change of gender; only the look is fitted to the new ranges.
    EXPECT_EQ(std::tie(a.sel().race, a.sel().gender, a.sel().class_id), std::make_tuple(1, 1, 1));
    EXPECT_EQ(a.sel().look, (std::array<uint8_t, 5>{1, 0, 0, 0, 0}));
    EXPECT_EQ(a.preview().look, (booth::GlueLook{booth::CreateLook{1, 1, 1, 1}}));
}

TEST(CharCreateInput, WithoutACatalogEveryRaceOffersTheNineClassesAndOneLook) {
    CreateApp a(false);
    a.click({CreateAction::Race, 6});
    // The ninth and last slot holds class 11, so the class ids have gaps and a slot can't be
    // turned into an id by adding one.
    a.click({CreateAction::Class, 8});
    EXPECT_EQ(a.sel().class_id, 11);
    // With a single value per dial a step wraps back to 0, and the random look can only be all
    // zeros too.
    a.click({CreateAction::Dial, 2, 1});
    a.click({CreateAction::Randomize});
    EXPECT_EQ(a.sel().look, (std::array<uint8_t, 5>{}));
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationLook"});
}

TEST(CharCreateInput, TheNameBoxTakesAsciiLettersOnly) {
    CreateApp a;
    for (const auto& [code, text] : std::vector<std::pair<KeyCode, std::string>>{
             {KeyCode::Digit1, "1"}, {KeyCode::Space, " "}, {KeyCode::Quote, "'"}, {KeyCode::KeyE, "é"},
             {KeyCode::KeyA, "A"}, {KeyCode::KeyR, "r"}, {KeyCode::Digit2, "2x"}})
        a.type(code, text);
    // All seven events are taken in this one frame. The filter works on characters, not whole
    // events: "2x" loses its digit and still gives the x.
    a.frame();
    EXPECT_EQ(a.sel().name_box.text, "Arx");
}

TEST(CharCreateInput, EnterSendsOneRequestUntilTheAnswerComes) {
    CreateApp a;
    // An empty name is not stopped on the client. It goes out like any other, and the refusal
    // comes from the server's answer.
    a.sel().name_box.set_text("");
    a.frame({KeyCode::Enter});
    EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationCreateChar"});
    // While an answer is pending, neither the keypad's Enter nor the Accept button sends anything;
    // the single request counted below covers both.
    a.frame({KeyCode::NumpadEnter});
    a.click({CreateAction::Accept});
    EXPECT_TRUE(a.sounds.empty());
    auto sent = a.sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].create.name, "");
    EXPECT_EQ(a.sel().pending, 1);
    // A delete result is not this screen's.
    a.result(1, 0x39);
    EXPECT_EQ(a.sel().pending, 1);
    EXPECT_EQ(a.status_text(), "");
    // A failure keeps the screen and shows its reason; Accept works again.
    a.result(0, 0x45);
    EXPECT_EQ(a.sel().pending, 0);
    EXPECT_EQ(a.status_text(), "Enter a name for your character");
    EXPECT_EQ(a.w.get<engine::Text>(a.status)->spans[0].colour, glm::vec4(1, 0.8f, 0, 1));
    EXPECT_EQ(a.state(), ClientState::CharCreate);
    // The first request was already drained above, so the count of 1 is this new one alone.
    a.click({CreateAction::Accept});
    EXPECT_EQ(a.sent().size(), 1u);
}

TEST(CharCreateInput, ARequestTheChannelDoesNotTakeIsDroppedAndStaysPending) {
    // No network at all, and a channel already full.
    for (const std::optional<size_t> capacity : {std::optional<size_t>{}, std::optional<size_t>{1}}) {
        SCOPED_TRACE(capacity.has_value());
        CreateApp a(true, capacity);
        if (capacity) {
            // Takes the only place in the channel, so that the screen's own request finds it full.
            ASSERT_TRUE(a.w.res_mut<net::CharPick>()->tx.try_send(net::CharRequest{}).has_value());
        }
        a.sel().name_box.set_text("Tavi");
        // Emptied just before the key press, so the check below shows that dropping the request
        // logs nothing.
        engine::log::clear_recent();
        a.frame({KeyCode::Enter});
        EXPECT_TRUE(quarnel_fixtures::log_texts().empty());
        EXPECT_EQ(a.sel().pending, 1);
        EXPECT_EQ(a.status_text(), "");
        EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationCreateChar"});
        // Removes the filler request. The channel now has room, so a second Enter that sends
        // nothing is held back by the pending mark and not by a full channel.
        if (capacity) (void)a.sent();
        // Nothing more is sent until the screen is entered again; Back still works.
        a.frame({KeyCode::Enter});
        EXPECT_TRUE(a.sounds.empty());
        if (capacity) {
            EXPECT_TRUE(a.sent().empty());
        }
        EXPECT_EQ(a.sel().pending, 1);
        a.frame({KeyCode::Escape});
        a.frame();
        EXPECT_EQ(a.state(), ClientState::CharSelect);
        a.go(ClientState::CharCreate);
        // Entering the screen resets the pending mark, which is the way out after a request that
        // no answer will follow.
        EXPECT_EQ(a.sel().pending, 0);
    }
}

TEST(CharCreateInput, SuccessRecordsTheNameAndReturnsToTheList) {
    CreateApp a;
    a.sel().name_box.set_text("Tavi");
    a.frame({KeyCode::Enter});
    a.result(0, kCreateSuccess);
    EXPECT_EQ(a.sel().pending, 0);
    // The name is on the roster in the same frame as the answer, one frame before the list is back
    // on screen.
    EXPECT_EQ(a.w.res<char_select::Roster>()->created, std::optional<std::string>("Tavi"));
    EXPECT_EQ(a.status_text(), "");
    a.frame();
    EXPECT_EQ(a.state(), ClientState::CharSelect);
    // The next visit starts afresh.
    a.go(ClientState::CharCreate);
    EXPECT_EQ(a.sel().name_box.text, "");
}

TEST(CharCreateInput, BackAndEscapeReturnToTheListWithTheCancelSound) {
    for (const bool escape : {false, true}) {
        CreateApp a;
        if (escape)
            a.frame({KeyCode::Escape});
        else
            a.click({CreateAction::Back});
        EXPECT_EQ(a.sounds, std::vector<std::string>{"gsCharacterCreationCancel"});
        a.frame();
        EXPECT_EQ(a.state(), ClientState::CharSelect);
    }
}

TEST(CharCreateInput, PressedRotateButtonsAndDragsTurnThePreview) {
    CreateApp a;
    // Rotation follows the held state of the button, not a click, so these elements carry an
    // Interaction and never enter GlueClicks.
    const engine::Entity left = a.w.spawn(CreateAction{CreateAction::RotateLeft}, engine::Interaction::Pressed);
    const engine::Entity drag = a.w.spawn(CreateAction{CreateAction::ModelDrag}, engine::Interaction::None);
    a.frame();
    EXPECT_NEAR(a.preview().yaw, kStartYaw - kRotateSpeed * 0.1f, 1e-4f);
    *a.w.get_mut<engine::Interaction>(left) = engine::Interaction::None;
    *a.w.get_mut<engine::Interaction>(drag) = engine::Interaction::Pressed;
    // Read after the button's turn and with the button let go, so the difference below comes from
    // the drag alone.
    const float before = a.preview().yaw;
    // Only the sideways 5 turns the model; the 3 downwards has no effect.
    a.w.res_mut<engine::platform::InputState>()->motion.delta = {5, 3};
    a.frame();
    // No primary window: as if it were 768 pixels high.
    EXPECT_NEAR(a.preview().yaw, before + 5 * kDragTurn, 1e-4f);
}

TEST(CharCreateInput, TheNameFieldIsPaintedFromTheNameBox) {
    CreateApp a;
    const engine::Entity before = a.w.spawn(glue::edit_field::GlueFieldPart::Before, engine::Text::plain(""),
                                            engine::Visibility::Hidden, DynText{DynText::NameField});
    a.type(KeyCode::KeyL, "L");
    a.type(KeyCode::KeyI, "i");
    // One frame both takes the typed letters, in order, and paints them into the text.
    a.frame();
    const auto& spans = a.w.get<engine::Text>(before)->spans;
    ASSERT_FALSE(spans.empty());
    EXPECT_EQ(spans[0].text, "Li");
}

}  // namespace
}  // namespace quarnel_app::char_create
