// The event pump and window against the windowing library's off-screen driver: synthetic events in,
// engine messages out.
#include "engine/platform/platform.hpp"

#include "engine/platform/key_layout.hpp"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

namespace engine::platform {
namespace {

// Starts the platform and opens one 320 by 200 window for each test, and builds synthetic events
// addressed to that window. Tests push events into the library's queue and read the resulting
// messages with poll_events().
class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto p = Platform::init();
        ASSERT_TRUE(p) << p.error().to_string();
        // Both members are optional because starting can fail; they are filled once the result is
        // known to be good.
        platform.emplace(std::move(*p));
        Window desc;
        desc.title = "test";
        desc.physical = {320, 200};
        desc.focused = false;
        auto w = platform->open_window(desc);
        ASSERT_TRUE(w) << w.error().to_string();
        window.emplace(std::move(*w));
        platform->poll_events();  // the window's own start-up events
    }
    void TearDown() override {
        // The window goes first, since it must not outlive the platform that opened it.
        window.reset();
        platform.reset();
    }

    // Pushes one key event, with the pressed state following from the type. The queue takes a
    // copy, so the local event may go out of scope.
    void push_key(Uint32 type, SDL_Scancode sc, SDL_Keycode sym, Uint16 mod, bool repeat = false) {
        SDL_Event e{};
        e.type = type;
        e.key.windowID = window->id();
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.scancode = sc;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
    }
    void push_text(const char* t) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = window->id();
        // The event holds a fixed-size buffer; the copy is cut to fit and stays null-terminated.
        SDL_strlcpy(e.text.text, t, sizeof e.text.text);
        SDL_PushEvent(&e);
    }

    std::optional<Platform> platform;
    std::optional<NativeWindow> window;
};

TEST_F(PlatformTest, WindowHasTheAskedSizeAndScale) {
    EXPECT_EQ(window->physical_size(), glm::uvec2(320, 200));
    EXPECT_FLOAT_EQ(window->scale_factor(), 1.0f);
    window->set_scale_override(2.0f);
    EXPECT_FLOAT_EQ(window->scale_factor(), 2.0f);
    // The pixel size is unchanged by the override: 320 by 200 divided by 2 gives 160 by 100.
    EXPECT_EQ(window->logical_size(), glm::vec2(160, 100));
    window->set_scale_override(-1.0f);  // not a scale: dropped
    EXPECT_FLOAT_EQ(window->scale_factor(), 1.0f);
    window->set_title("renamed");
    EXPECT_EQ(window->desc().title, "renamed");
}

TEST_F(PlatformTest, KeyPressCarriesItsTextAndReleaseKeepsTheLogicalKey) {
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT);
    push_text("A");
    push_key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, true);
    // On its own this release would map to "a", as no modifier is set any more. The platform has
    // to remember that the press gave "A", or a table of held logical keys would keep "A" down.
    push_key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_a, KMOD_NONE);  // shift let go first
    push_key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE);
    auto ev = platform->poll_events();
    // Five events give four messages, because the typed text is folded into the key press before
    // it.
    ASSERT_EQ(ev.size(), 4u);
    auto& down = std::get<KeyboardInput>(ev[0]);
    EXPECT_EQ(down.code, KeyCode::KeyA);
    EXPECT_TRUE(down.pressed);
    EXPECT_EQ(down.text, "A");
    EXPECT_EQ(down.logical, LogicalKey::character("A"));
    auto& rep = std::get<KeyboardInput>(ev[1]);
    EXPECT_TRUE(rep.repeat);
    // The repeat has no text event of its own and still reports the character of the first press.
    EXPECT_EQ(rep.logical, LogicalKey::character("A"));
    auto& up = std::get<KeyboardInput>(ev[2]);
    EXPECT_FALSE(up.pressed);
    EXPECT_EQ(up.logical, LogicalKey::character("A"));
    auto& enter = std::get<KeyboardInput>(ev[3]);
    EXPECT_EQ(enter.code, KeyCode::NumpadEnter);
    // The key code tells the keypad's Enter from the main one, while the logical key is the same
    // for both.
    EXPECT_TRUE(enter.logical.is(NamedKey::Enter));
}

TEST_F(PlatformTest, LayoutKeysComeFromTheRunningKeymap) {
    using K = LayoutKey::Kind;
    // One row of the table: a key code and the layout key expected for it, or nothing when the
    // code has no scan code.
    struct Case {
        KeyCode code;
        std::optional<LayoutKey> key;
    };
    // The off-screen driver keeps the library's default (US) keymap.
    const Case cases[] = {
        {KeyCode::KeyQ, LayoutKey{K::Character, U'q', 0}},
        {KeyCode::Digit1, LayoutKey{K::Character, U'1', 0}},
        {KeyCode::Semicolon, LayoutKey{K::Character, U';', 0}},
        {KeyCode::Backslash, LayoutKey{K::Character, U'\\', 0}},
        {KeyCode::Numpad5, LayoutKey{K::Keypad, 0, 0}},
        {KeyCode::NumpadComma, LayoutKey{K::Keypad, 0, 0}},
        {KeyCode::F5, LayoutKey{K::Function, 0, 5}},
        {KeyCode::F13, LayoutKey{K::Function, 0, 13}},
        {KeyCode::ShiftLeft, LayoutKey{K::Other, 0, 0}},
        {KeyCode::Unidentified, std::nullopt},  // no scan code
    };
    // Each row prints its key name on failure, as the loop would otherwise hide which one broke.
    for (const Case& c : cases) EXPECT_EQ(layout_key(c.code), c.key) << key_code_name(c.code);
    // Same order as in TearDown, which then finds both already empty and does nothing.
    window.reset();
    platform.reset();
    EXPECT_EQ(layout_key(KeyCode::KeyQ), std::nullopt);  // no window system, no layout
}

TEST_F(PlatformTest, MouseWindowAndCloseEvents) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.windowID = window->id();
    e.button.button = SDL_BUTTON_X1;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = window->id();
    e.wheel.preciseY = 1.5f;
    // A flipped wheel reports the opposite sign, so the 1.5 above must arrive as -1.5.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window->id();
    e.motion.x = 10;
    e.motion.y = 20;
    e.motion.xrel = 3;
    e.motion.yrel = -4;
    SDL_PushEvent(&e);
    // Pushed in this order, which the indices checked below rely on. The quit event that follows
    // must merge with the close request.
    for (Uint8 we : {Uint8(SDL_WINDOWEVENT_FOCUS_LOST), Uint8(SDL_WINDOWEVENT_LEAVE), Uint8(SDL_WINDOWEVENT_CLOSE)}) {
        e = {};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = window->id();
        e.window.event = we;
        SDL_PushEvent(&e);
    }
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);

    auto ev = platform->poll_events();
    // Seven events give seven messages, though not one for one: the mouse motion gives two, a
    // delta and then a position, while close and quit together give one.
    ASSERT_EQ(ev.size(), 7u);
    EXPECT_EQ(std::get<MouseButtonInput>(ev[0]).button, MouseButton::Back);
    auto wheel = std::get<MouseWheel>(ev[1]);
    EXPECT_EQ(wheel.unit, ScrollUnit::Line);
    EXPECT_FLOAT_EQ(wheel.y, -1.5f);
    EXPECT_EQ(std::get<MouseMotion>(ev[2]).delta, glm::vec2(3, -4));
    EXPECT_EQ(std::get<CursorMoved>(ev[3]).pos, glm::dvec2(10, 20));
    EXPECT_FALSE(std::get<WindowFocused>(ev[4]).focused);
    EXPECT_TRUE(std::holds_alternative<CursorLeft>(ev[5]));
    EXPECT_TRUE(std::holds_alternative<WindowCloseRequested>(ev[6])) << "quit after close is one request";
}

TEST_F(PlatformTest, CursorIconsAreChecked) {
    // A 4 by 4 image needs 4 * 4 * 4 = 64 bytes, so 10 bytes are refused.
    CursorIcon bad{4, 4, std::vector<uint8_t>(10), {0, 0}};
    EXPECT_FALSE(window->set_cursor_icon(&bad));
    // The byte count is right here, 1000 * 1 * 4 = 4000; it is the width above 256 that gets the
    // image refused.
    CursorIcon huge{1000, 1, std::vector<uint8_t>(4000), {0, 0}};
    EXPECT_FALSE(window->set_cursor_icon(&huge));
    CursorIcon ok{2, 2, std::vector<uint8_t>(16, 255), {5, 5}};  // hot spot clamped into the image
    (void)window->set_cursor_icon(&ok);                           // the off-screen driver may have no cursors
    // Going back to the system's arrow creates no image, so it succeeds even where the cursor
    // above could not be made.
    EXPECT_TRUE(window->set_cursor_icon(nullptr));
}

TEST_F(PlatformTest, ClipboardRoundTrip) {
    Clipboard clip(*platform);
    // The accented letter takes two bytes in UTF-8, so the round trip covers more than ASCII.
    ASSERT_TRUE(clip.set("héllo"));
    EXPECT_EQ(clip.get(), "héllo");
}

TEST_F(PlatformTest, VirtualGamepadReportsButtonsAndAxes) {
    // Returns a device index, which is what detaching needs later. The instance id used for
    // messages and lookups is a different number.
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    // The platform learns of the new device while polling, so this has to come before asking for
    // the list of pads.
    auto ev = platform->poll_events();
    std::vector<GamepadConnected> pads = platform->gamepads();
    if (pads.empty()) GTEST_SKIP() << "no game controller mapping for a virtual joystick";
    int32_t id = pads[0].id;
    SDL_Joystick* js = SDL_JoystickFromInstanceID(id);
    // The library finds a joystick by instance id only once it is open, so this also shows that
    // the platform opened it.
    ASSERT_NE(js, nullptr);
    SDL_JoystickSetVirtualButton(js, SDL_CONTROLLER_BUTTON_A, 1);
    // The library's stick y grows downwards, so full deflection of 32767 must come out as -1.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_LEFTY, 32767);
    // The library has triggers as axes only; a full pull is expected to show up as a button press
    // too.
    SDL_JoystickSetVirtualAxis(js, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    // Values set on a virtual joystick become events when the joysticks are updated.
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    ev = platform->poll_events();
    // The messages are searched instead of indexed, as their order and number are not part of this
    // check.
    bool south = false, lefty = false, rt2 = false;
    for (auto& x : ev) {
        if (auto* b = std::get_if<GamepadButtonChanged>(&x)) {
            EXPECT_EQ(b->id, id);
            if (b->button == GamepadButton::South && b->pressed) south = true;
            if (b->button == GamepadButton::RightTrigger2 && b->pressed) rt2 = true;
        }
        if (auto* a = std::get_if<GamepadAxisChanged>(&x); a && a->axis == GamepadAxis::LeftStickY) {
            EXPECT_FLOAT_EQ(a->value, -1.0f) << "stick y points up";
            lefty = true;
        }
    }
    EXPECT_TRUE(south);
    EXPECT_TRUE(lefty);
    EXPECT_TRUE(rt2);
    SDL_JoystickDetachVirtual(index);
    // The removal is also noticed while polling; until then the pad would still be listed.
    ev = platform->poll_events();
    EXPECT_TRUE(platform->gamepads().empty());
}

}  // namespace
}  // namespace engine::platform
