// The key-binding store: key names, the bindings file reader, the binding sets, the registered
// commands and their rows, and the Lua functions over them.
#include "quarnel_ui/script/keybind/keybind.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/bindings_xml.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/addon_load/bindings.hpp"
#include "quarnel_ui/script/keybind/state.hpp"

#include "../../eval_host_fixture.hpp"

namespace {

namespace kb = quarnel_ui::script::keybind;
using quarnel_ui::bindings_xml::Binding;
using KeybindHost = quarnel_ui::script::testing::EvalHost;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Tests the key-binding store from C++ and through its Lua functions, checking that both see the
// same state. Keys map to command names, registered commands carry Lua bodies, and loading a set
// replaces the current keys, while saving one queues a request that can be taken once. The key and
// file-line helpers are tested without a host; the other tests use one host each, whose eval runs
// a chunk and returns its results joined by commas, or a text with "error: " when it fails. Steps
// within such a test build on earlier ones, so their order matters.
Binding command(std::string name, std::string body, std::optional<std::string> header = std::nullopt) {
    Binding b;
    b.name = std::move(name);
    b.body = std::move(body);
    b.header = std::move(header);
    return b;
}

TEST(KeybindKeys, NamesNormaliseOrAreRefused) {
    struct Case {
        const char* key;
        // Empty means the name is refused. That differs from an empty string, which is the
        // accepted form of the empty key.
        std::optional<std::string> canonical;
    };
    // Word aliases such as "slash" match in any case, but only without a modifier. Modifiers must
    // be upper case, so "shift-a" is refused while "SHIFT-a" becomes "SHIFT-A"; their order and
    // repeats are left alone. Names made of a prefix and a number are not range-checked, so F0 and
    // F13 pass, but the prefix alone does not.
    const Case cases[] = {
        {"slash", "/"},         {"Slash", "/"},           {"SLASH", "/"},          {"SHIFT-SLASH", std::nullopt},
        {"SHIFT-/", "SHIFT-/"}, {"plus", "="},            {"tilde", "`"},          {"shift-a", std::nullopt},
        {"Ctrl-A", std::nullopt}, {"space", std::nullopt}, {"f1", std::nullopt},   {"SHIFT-a", "SHIFT-A"},
        {"\xC3\xA9", "\xC3\xA9"}, {"F13", "F13"},          {"F0", "F0"},            {"NUMPAD12", "NUMPAD12"},
        {"BUTTON31", "BUTTON31"}, {"NUMPAD", std::nullopt}, {"BUTTON", std::nullopt}, {"FX", std::nullopt},
        {"NUMPADX", std::nullopt}, {"NUMPADPLUS", "NUMPADPLUS"}, {"NUMPADEQUALS", "NUMPADEQUALS"}, {"", ""},
        {"ALT-", "ALT-"},         {"SHIFT-SHIFT-a", "SHIFT-SHIFT-A"}, {"ALT-CTRL-X", "ALT-CTRL-X"},
        {"ESCAPE", "ESCAPE"},     {"AB", std::nullopt},    {"\xC3", std::nullopt},
        // One scalar value of any plane passes; overlong forms, surrogates and values past
        // U+10FFFF are no characters.
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, {"SHIFT-\xE2\x82\xAC", "SHIFT-\xE2\x82\xAC"},
        {"\xC0\xAF", std::nullopt}, {"\xE0\x80\xAF", std::nullopt}, {"\xF0\x80\x80\xAF", std::nullopt},
        {"\xED\xA0\x80", std::nullopt}, {"\xF4\x90\x80\x80", std::nullopt}, {"\xC3\xA9\xC3\xA9", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(kb::normalize_binding_key(c.key), c.canonical) << c.key;
}

TEST(KeybindKeys, BindingsFileLinesInOrder) {
    // The word bind matches in any case but must stand alone, so "binding" is ignored. Two spaces
    // after it give an empty key, and the rest of the line is the command. A lone carriage return
    // ends a line, which keeps the comment after "bind Y" out of its command. Trailing spaces stay
    // in the command, and the last line needs no line end.
    const std::string text =
        "BIND W MOVEFORWARD\r\n"
        "bind  ALL THE REST\n"
        "bind Y\r"
        "# bind X COMMENTED\n"
        "binding Z NOPE\n"
        "\n"
        "bind ESCAPE TOGGLEGAMEMENU  ";
    EXPECT_EQ(kb::parse_bindings_wtf(text),
              (Pairs{{"W", "MOVEFORWARD"}, {"", "ALL THE REST"}, {"Y", ""}, {"ESCAPE", "TOGGLEGAMEMENU  "}}));
    EXPECT_TRUE(kb::parse_bindings_wtf("").empty());
    // A later line replaces an earlier one for its key; a key alone unbinds it; bad keys drop out.
    EXPECT_EQ(kb::key_list({{"a", "ONE"}, {"B", "TWO"}, {"A", "THREE"}, {"B", ""}, {"space", "FOUR"}}),
              (Pairs{{"A", "THREE"}}));
}

TEST(KeybindSets, LoadFallsBackAndSaveQueuesItsSet) {
    KeybindHost h;
    auto& host = h.host;
    host.set_default_bindings({{"w", "MOVEFORWARD"}});
    EXPECT_EQ(host.binding_keys(), Pairs{});  // the defaults alone change nothing current
    EXPECT_EQ(host.default_bindings(), (Pairs{{"W", "MOVEFORWARD"}}));

    // The generation number tells whether the current keys were replaced: one load raises it by
    // exactly one, even when the load falls back to the defaults.
    const uint64_t before = host.keybinds_generation();
    host.load_binding_set(2);  // no character set, no account set: the defaults
    EXPECT_EQ(host.binding_keys(), (Pairs{{"W", "MOVEFORWARD"}}));
    EXPECT_EQ(host.current_binding_set(), 2u);
    EXPECT_EQ(host.keybinds_generation(), before + 1);

    host.seed_binding_set(1, Pairs{{"M", "TOGGLEWORLDMAP"}});
    host.load_binding_set(2);  // still no character set: the account set
    EXPECT_EQ(host.binding_keys(), (Pairs{{"M", "TOGGLEWORLDMAP"}}));
    host.load_binding_set(0);  // the defaults keep the set number
    EXPECT_EQ(host.binding_keys(), (Pairs{{"W", "MOVEFORWARD"}}));
    EXPECT_EQ(host.current_binding_set(), 2u);
    const uint64_t steady = host.keybinds_generation();
    // There is no set 3, so the call changes nothing and the generation stays put.
    host.load_binding_set(3);
    EXPECT_EQ(host.keybinds_generation(), steady);

    host.seed_binding_set(2, Pairs{{"B", "TOGGLEBACKPACK"}});
    EXPECT_EQ(h.eval("LoadBindings(2); return GetBindingAction('B'), GetCurrentBindingSet()"), "TOGGLEBACKPACK,2");
    // An unbound key gives an empty string, hence the leading comma. B belongs to the character
    // set only and is gone once the account set is loaded.
    EXPECT_EQ(h.eval("LoadBindings(1); return GetBindingAction('B'), GetBindingAction('M'), GetCurrentBindingSet()"),
              ",TOGGLEWORLDMAP,1");

    // Saving set 0 and loading set 5 are both ignored without an error: the set number stays 1 and
    // no request is queued.
    EXPECT_EQ(h.eval("SaveBindings(0); LoadBindings(5); return GetCurrentBindingSet()"), "1");
    EXPECT_TRUE(host.take_keybind_requests().empty());
    EXPECT_TRUE(host.character_bindings_exist());
    // The new key joins the current keys first, and the save then copies them into set 1.
    ASSERT_EQ(h.eval("SetBinding('K', 'TOGGLEQUESTLOG'); SaveBindings(1); return GetCurrentBindingSet()"), "1");
    EXPECT_FALSE(host.character_bindings_exist());  // saving the account set drops the character's
    EXPECT_EQ(host.take_keybind_requests(), (std::vector<uint32_t>{1}));
    EXPECT_TRUE(host.take_keybind_requests().empty());
    // With the character set dropped, loading set 2 falls back to the account set. Finding K there
    // proves that the save stored it.
    host.load_binding_set(2);
    EXPECT_EQ(host.binding_keys(), (Pairs{{"M", "TOGGLEWORLDMAP"}, {"K", "TOGGLEQUESTLOG"}}));

    EXPECT_EQ(h.eval("SaveBindings(2); return GetCurrentBindingSet()"), "2");
    EXPECT_EQ(host.take_keybind_requests(), (std::vector<uint32_t>{2}));
    // A negative number raises an error, unlike an unknown set number, which is ignored.
    EXPECT_NE(h.eval("LoadBindings(-1)").find("error: "), std::string::npos);
}

TEST(KeybindApi, SetBindingMovesTheKeyAndRefusesBadNames) {
    KeybindHost h;
    EXPECT_EQ(h.eval("return SetBinding('a', 'FIRST'), SetBinding('B', 'FIRST')"), "1,1");
    EXPECT_EQ(h.eval("return SetBinding('A', 'SECOND')"), "1");
    // Binding A again moves it behind B, so the list is ordered by the latest binding and not by
    // the first.
    EXPECT_EQ(h.host.binding_keys(), (Pairs{{"B", "FIRST"}, {"A", "SECOND"}}));
    EXPECT_EQ(h.eval("return GetBindingKey('first')"), "B");
    EXPECT_EQ(h.eval("return GetBindingAction('a'), GetBindingAction('slash')"), "SECOND,");

    const uint64_t before = h.host.keybinds_generation();
    // A refused key name gives nil instead of 1 and must not raise the generation, since no key
    // changed.
    EXPECT_EQ(h.eval("return tostring(SetBinding('shift-a', 'THIRD') == nil)"), "true");
    EXPECT_EQ(h.host.keybinds_generation(), before);
    EXPECT_EQ(h.eval("return SetBinding('SHIFT-a', 'THIRD'), GetBindingAction('SHIFT-A')"), "1,THIRD");
    // Leaving out the command and passing an empty one both unbind the key and still return 1.
    // SHIFT-A survives because a key with a modifier is separate from the plain key.
    EXPECT_EQ(h.eval("return SetBinding('A'), SetBinding('B', '')"), "1,1");
    EXPECT_EQ(h.host.binding_keys(), (Pairs{{"SHIFT-A", "THIRD"}}));
}

TEST(KeybindApi, RegisteredCommandsListInOrderWithTheirKeys) {
    KeybindHost h;
    auto& host = h.host;
    Binding hidden = command("SECRET", "x = 1", "MOVEMENT");
    hidden.hidden = true;
    Binding mac = command("MAC_ONLY", "x = 2");
    mac.platform = "mac";
    host.register_bindings({command("MOVEFORWARD", "x = 3", "MOVEMENT"), hidden, command("JUMP", "x = 4"), mac});
    // The loader's path for an addon: its first header-less command is headed by the addon's name.
    quarnel_ui::script::addon::register_addon_bindings(
        host, "Extra", {command("jump", "x = 5"), command("EXTRA_ONE", "x = 6"), command("EXTRA_TWO", "x = 7")});
    // EXTRA_ONE is already registered, so this second one adds neither a row nor a second movement
    // header.
    quarnel_ui::script::addon::register_addon_bindings(host, "Other", {command("EXTRA_ONE", "x = 8", "movement")});

    // Commands are matched without regard to case, so UP counts for MOVEFORWARD. The last two keys
    // name a command nobody registered, in two spellings.
    host.seed_binding_set(1, Pairs{{"W", "MOVEFORWARD"}, {"UP", "moveforward"}, {"SHIFT-W", "MOVEFORWARD"},
                                   {"Q", "SECRET"}, {"Z", "UNLISTED"}, {"X", "unlisted"}});
    host.load_binding_set(1);

    EXPECT_EQ(h.eval("return GetNumBindings()"), "6");
    // Headers take up rows of their own and count towards the 6. The addon's "jump" repeats JUMP
    // and adds no row, yet the addon's header still appears, ahead of EXTRA_ONE. The hidden
    // command is left out.
    const char* const rows[] = {"HEADER_MOVEMENT", "MOVEFORWARD,W,UP,SHIFT-W", "JUMP", "HEADER_Extra", "EXTRA_ONE",
                                "EXTRA_TWO"};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(h.eval("return GetBinding(" + std::to_string(i + 1) + ")"), rows[i]) << i + 1;
    // An index outside the rows returns no values at all, not nil. The fallback 99 keeps a failed
    // call from passing as zero results.
    EXPECT_EQ(host.arity("GetBinding(0)").value_or(99), 0u);
    EXPECT_EQ(host.arity("GetBinding(7)").value_or(99), 0u);
    EXPECT_EQ(host.arity("GetBinding(2^60)").value_or(99), 0u);  // any whole number is an index
    EXPECT_NE(h.eval("return GetBinding(1.5)").find("error: "), std::string::npos);
    EXPECT_NE(h.eval("return GetBinding(-1)").find("error: "), std::string::npos);
    // Only the first two keys are returned, though the row for the same command lists three.
    EXPECT_EQ(h.eval("return GetBindingKey('MoveForward')"), "W,UP");

    // Unlike the rows, the snapshot has no headers and includes the hidden command. Keys of an
    // unregistered command are gathered at the end under its first spelling.
    const std::vector<kb::SnapshotRow> snapshot = host.keybind_snapshot();
    const std::vector<kb::SnapshotRow> expected = {
        {"MOVEFORWARD", {"W", "UP", "SHIFT-W"}}, {"SECRET", {"Q"}}, {"JUMP", {}}, {"EXTRA_ONE", {}},
        {"EXTRA_TWO", {}},                       {"UNLISTED", {"Z", "X"}},
    };
    EXPECT_EQ(snapshot, expected);
}

TEST(KeybindApi, CommandsRunTheirBodies) {
    KeybindHost h;
    auto& host = h.host;
    Binding up = command("BOTH_WAYS", "seen = (seen or '') .. keystate");
    up.run_on_up = true;
    Binding hidden = command("QUIET", "seen = (seen or '') .. 'q'");
    hidden.hidden = true;
    host.register_bindings({command("PRESS", "seen = (seen or '') .. keystate .. tostring(GetNumBindings())"), up,
                            hidden, command("BROKEN", "error('no such thing')"),
                            command("NESTED", "RunBinding('press'); seen = seen .. tostring(keystate)")});

    // Each fallback is the opposite of the expected value, so a call that fails cannot pass as the
    // right answer.
    EXPECT_EQ(host.execute_binding("press", true).value_or(false), true);
    EXPECT_EQ(host.execute_binding("PRESS", false).value_or(true), false);  // no run on release
    EXPECT_EQ(host.execute_binding("BOTH_WAYS", false).value_or(false), true);
    EXPECT_EQ(host.execute_binding("UNKNOWN", true).value_or(true), false);
    // The press adds "down" and the row count 4, which leaves out the hidden command, and the
    // release adds "up". The variable keystate exists only while a body runs.
    EXPECT_EQ(h.eval("return seen, tostring(keystate)"), "down4up,nil");

    // PRESS does not run on release, so its call adds nothing, and neither does the unknown name.
    // A hidden command can still be run.
    EXPECT_EQ(h.eval("seen = nil; RunBinding('both_ways', 'UP'); RunBinding('press', 'Up'); RunBinding('quiet'); "
                     "RunBinding('unknown'); return seen"),
              "upq");
    // The inner run clears keystate when it ends and does not restore the outer value, so NESTED
    // reads nil after calling PRESS.
    EXPECT_EQ(h.eval("seen = nil; RunBinding('NESTED'); return seen"), "down4nil");
    EXPECT_EQ(h.eval("local ok, e = pcall(RunBinding, {}); return e"), "runtime error: Usage: RunBinding(\"COMMAND\")");
    EXPECT_EQ(h.eval("local ok, e = pcall(RunBinding); return e"), "runtime error: Usage: RunBinding(\"COMMAND\")");
    // A key state that is no text presses; so does any text but "up".
    EXPECT_EQ(h.eval("seen = nil; RunBinding('both_ways', {}); RunBinding('both_ways', 'upper'); return seen"),
              "downdown");

    auto broken = host.execute_binding("BROKEN", true);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message.find("no such thing"), std::string::npos) << broken.error().message;
    // The clean-up must happen on failure too, or a broken body would leave its key state behind
    // for later scripts.
    EXPECT_EQ(h.eval("return tostring(keystate)"), "nil");
    EXPECT_NE(h.eval("RunBinding('BROKEN')").find("no such thing"), std::string::npos);
}

}  // namespace
