// The keyboard walk: the order of keyboard-enabled frames, who takes a key or a character, the
// swallowing of keys by a frame that listens for releases only, the focused edit box inside and
// outside the order, the frame-only walk, and handler errors.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script/input.hpp"
#include "quarnel_ui/script/keyboard/keyboard.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/widget.hpp"
#include "pointer_fixture.hpp"

namespace quarnel_ui::script {
namespace {

using testing::PointerHost;

// What the edit box layer was offered, by the walk ("walk") and by the host's route ("route").
std::vector<std::string>& box_log() {
    static std::vector<std::string> log;
    return log;
}

bool walk_box_key(lua_State*, std::string_view key) {
    box_log().push_back("walk " + std::string(key));
    return key == "TAKEN";
}

bool walk_box_char(lua_State*, std::string_view text) {
    box_log().push_back("walk char " + std::string(text));
    return false;
}

// A host whose routes are the keyboard walk with a logging edit box layer behind it.
struct KeyHost : PointerHost {
    KeyHost() {
        box_log().clear();
        installed = std::exchange(keyboard::editbox_input(), keyboard::EditboxInput{&walk_box_key, &walk_box_char});
        input::Routes routes;
        keyboard::fill_routes(routes);
        routes.editbox_key_input = [](UiScript&, std::string_view key) {
            box_log().push_back("route " + std::string(key));
            return true;
        };
        routes.editbox_char_input = [](UiScript&, std::string_view text) {
            box_log().push_back("route char " + std::string(text));
            return true;
        };
        host.set_input_routes(std::move(routes));
    }
    ~KeyHost() { keyboard::editbox_input() = installed; }
    keyboard::EditboxInput installed;

    // Focuses the edit box of that name directly.
    void focus(const char* name) {
        auto m = model();
        m->focus = m->arena.lookup(name);
    }
};

// `keys(name, handler...)`: a shown, keyboard-enabled frame logging those handlers.
constexpr std::string_view key_prelude = R"(
function keys(name, ...)
    local f = CreateFrame("Frame", name)
    f:EnableKeyboard(true)
    logs(f, unpack(arg))
    return f
end
)";

TEST(KeyboardWalk, TheOrderIsStrataThenLevelThenTheLowerSequence) {
    struct Case {
        const char* setup;
        const char* taker;
    };
    const std::vector<Case> cases{
        {"", "A"},
        {"B:SetFrameStrata('DIALOG')", "B"},
        {"B:SetFrameLevel(A:GetFrameLevel() + 2)", "B"},
        {"A:Hide()", "B"},
        {"A:EnableKeyboard(false)", "B"},
    };
    for (const Case& c : cases) {
        KeyHost h;
        h.setup(std::string(key_prelude) + "keys('A', 'OnKeyDown') keys('B', 'OnKeyDown') " + c.setup);
        EXPECT_TRUE(h.host.key_input("ESCAPE"));
        EXPECT_EQ(h.take_log(), std::string(c.taker) + " OnKeyDown ESCAPE;") << c.setup;
    }
}

TEST(KeyboardWalk, KeysAndCharactersGoToTheirOwnHandlers) {
    KeyHost h;
    h.setup(std::string(key_prelude) + R"(
        keys("Up", "OnKeyUp"):SetFrameStrata("HIGH")
        keys("Down", "OnKeyDown", "OnKeyUp")
        keys("Chars", "OnChar")
    )");
    EXPECT_TRUE(h.host.key_input("A"));
    EXPECT_EQ(h.take_log(), "") << "a frame listening for releases only swallows the press";
    EXPECT_TRUE(h.host.char_input("a"));
    EXPECT_EQ(h.take_log(), "Chars OnChar a;") << "frames without OnChar are passed over";
    EXPECT_EQ(h.all("Up:EnableKeyboard(false)"), "");
    EXPECT_TRUE(h.host.key_input("A"));
    EXPECT_EQ(h.take_log(), "Down OnKeyDown A;") << "no OnKeyUp is ever fired";
    EXPECT_TRUE(box_log().empty());
}

TEST(KeyboardWalk, NothingKeyboardEnabledLeavesTheKeyToTheEditBoxRoute) {
    KeyHost h;
    h.setup(std::string(key_prelude) + "CreateFrame('Frame', 'Quiet')");
    EXPECT_FALSE(keyboard::key_input(h.L(), "A"));
    EXPECT_TRUE(h.host.key_input("A"));
    EXPECT_EQ(box_log(), std::vector<std::string>{"route A"});
}

TEST(KeyboardWalk, TheFocusedEditBoxTakesItsTurnInTheOrder) {
    struct Case {
        const char* setup;
        const char* key;
        const char* log;
        std::vector<std::string> box;
    };
    const std::vector<Case> cases{
        // A frame above the box takes the key first.
        {"Over:SetFrameStrata('FULLSCREEN')", "X", "Over OnKeyDown X;", {}},
        // The box below nothing: it takes what it handles …
        {"", "TAKEN", "", {"walk TAKEN"}},
        // … and passes the rest on down the order.
        {"", "X", "Over OnKeyDown X;", {"walk X"}},
        // Not keyboard-enabled: not in the order, reached through the route only.
        {"Box:EnableKeyboard(false)", "X", "Over OnKeyDown X;", {}},
        // Offered twice when nothing after it takes the key.
        {"Over:EnableKeyboard(false)", "X", "", {"walk X", "route X"}},
    };
    for (const Case& c : cases) {
        KeyHost h;
        h.setup(std::string(key_prelude) + R"(
            local box = CreateFrame("EditBox", "Box")
            box:EnableKeyboard(true)
            box:SetFrameStrata("DIALOG")
            keys("Over", "OnKeyDown")
        )" + c.setup);
        h.focus("Box");
        EXPECT_TRUE(h.host.key_input(c.key)) << c.setup;
        EXPECT_EQ(h.take_log(), c.log) << c.setup << " " << c.key;
        EXPECT_EQ(box_log(), c.box) << c.setup << " " << c.key;
    }
}

TEST(KeyboardWalk, AnEditBoxWithoutFocusTakesNoKeysAndTheFrameOnlyWalkStopsAtTheFocus) {
    KeyHost h;
    h.setup(std::string(key_prelude) + R"(
        local box = CreateFrame("EditBox", "Box")
        box:EnableKeyboard(true)
        box:SetFrameStrata("DIALOG")
        logs(box, "OnKeyDown")
        keys("Over", "OnKeyDown")
    )");
    EXPECT_TRUE(keyboard::frame_key_input(h.L(), "X"));
    EXPECT_EQ(h.take_log(), "Over OnKeyDown X;") << "the unfocused box is skipped";
    h.focus("Box");
    EXPECT_FALSE(h.host.frame_key_input("X"));
    EXPECT_EQ(h.take_log(), "");
    EXPECT_TRUE(box_log().empty()) << "the frame-only walk never offers the box the key";
}

TEST(KeyboardWalk, AFailingKeyHandlerIsRecordedAndTheKeyStillTaken) {
    KeyHost h;
    h.setup(std::string(key_prelude) + R"(
        keys("Broken"):SetScript("OnKeyDown", function() error("no keys today") end)
    )");
    (void)h.host.take_errors();
    EXPECT_TRUE(h.host.key_input("A"));
    const std::vector<std::string> errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no keys today"), std::string::npos);
    EXPECT_TRUE(box_log().empty());
}

}  // namespace
}  // namespace quarnel_ui::script
