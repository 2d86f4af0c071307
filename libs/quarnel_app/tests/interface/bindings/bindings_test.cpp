// Key names and chords, the keyboard layout's names (the windowing system's, and the fr and de
// keymaps of xkb-data), the stored binding diffs round-tripped through a temporary folder, and the
// dispatch over scripted input frames, with a recording script host.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <fstream>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/platform.hpp"
#include "quarnel_app/game/bindings/dispatch.hpp"
#include "quarnel_app/interface/bindings/plugin.hpp"
#include "quarnel_app/session/bindings/store.hpp"
#include "quarnel_app/tests/game/quiet_script_host.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"

namespace quarnel_app::bindings {
namespace {

using chord::Chord;
using chord::KeyName;
using engine::platform::KeyCode;
using engine::platform::KeyboardInput;
using engine::platform::MouseButton;
using layout::LayoutName;

// A script host that records what it is asked and answers from its fields.
struct FakeHost final : quarnel_app_test::QuietScriptHost {
    // The first list is what the dispatch table is built from; the second is the base that stored
    // diffs are resolved against and computed from.
    std::vector<BindingPair> current, defaults;
    // The bindings as the interface now has them, one row per command, read when a set is saved.
    std::vector<BindingRow> snapshot;
    // Raising this makes the next rebuild_dispatch build its table again.
    uint64_t generation = 1;
    // Holds each command asked for with its half (true for key down), including those that turn
    // out unknown or failing.
    std::vector<std::pair<std::string, bool>> executed;
    std::vector<std::string> events;
    // Verbs waiting to be taken; execute_binding adds to them, and a test sets up what each
    // command adds through pushes.
    std::vector<VerbRecord> verbs;
    // Numbers of the sets the interface asked to save: 1 is the account's, 2 the character's.
    std::vector<int> requests;
    // What each set was seeded with; an empty optional means the set was announced without
    // bindings of its own.
    std::map<int, std::optional<std::vector<BindingPair>>> seeded;
    std::vector<int> loaded;
    // Verbs a command pushes when it runs, by (command, key down).
    std::map<std::pair<std::string, bool>, std::vector<VerbRecord>> pushes;
    // A failing command raises a script error after pushing its verbs; an unknown one returns
    // false before pushing anything.
    std::set<std::string> failing, unknown;

    std::vector<BindingPair> binding_keys() const override { return current; }
    std::vector<BindingPair> default_bindings() const override { return defaults; }
    // The order matters: the run is recorded first, so refused commands show up in executed too,
    // and the verbs are queued before the failure, as with a script that raises halfway through.
    std::expected<bool, std::string> execute_binding(std::string_view command, bool down) override {
        executed.emplace_back(std::string(command), down);
        if (unknown.contains(std::string(command))) return false;
        auto it = pushes.find({std::string(command), down});
        if (it != pushes.end()) verbs.insert(verbs.end(), it->second.begin(), it->second.end());
        if (failing.contains(std::string(command))) return std::unexpected(std::string("script failed"));
        return true;
    }
    std::vector<BindingRow> keybind_snapshot() const override { return snapshot; }
    uint64_t keybinds_generation() const override { return generation; }
    void load_binding_set(int set) override { loaded.push_back(set); }
    void seed_binding_set(int set, std::optional<std::vector<BindingPair>> pairs) override { seeded[set] = pairs; }
    // Taking empties the list, so a verb is delivered to one frame and no more.
    std::vector<VerbRecord> take_binding_input() override { return std::exchange(verbs, {}); }
    std::vector<int> take_keybind_requests() override { return std::exchange(requests, {}); }
    uint32_t take_screenshot_asks() override { return 0; }
    void fire_event(std::string_view name) override { events.emplace_back(name); }
};

// The flags come in the order alt, ctrl, shift, so key("F1", false, true, true) is CTRL-SHIFT-F1.
Chord key(std::string_view k, bool alt = false, bool ctrl = false, bool shift = false) {
    return Chord{KeyName::text(k), alt, ctrl, shift};
}
// The same for keys named by a single character instead of a word.
Chord ch(char32_t c, bool alt = false, bool ctrl = false, bool shift = false) {
    return Chord{KeyName::character(c), alt, ctrl, shift};
}

// Modifiers may come in any order and repeat, but must be upper case and be followed by a key.
// What remains after them is the key, so in "CTRL--" the last dash is the key itself, while "ALT-"
// has none and is refused.
TEST(ChordGrammar, ParsesTheBindingVocabularyAndRefusesTheRest) {
    struct Case {
        std::string_view text;
        std::optional<Chord> chord;
    };
    // Buttons run from 1 to 20 without leading zeros. The first five have names of their own; from
    // 6 on the stored number is one less than the written one, so BUTTON6 is Other 5 and BUTTON20
    // is Other 19.
    const Case cases[] = {
        {"A", ch(U'A')},
        {"CTRL--", ch(U'-', false, true)},
        {"SHIFT-CTRL-ALT-A", ch(U'A', true, true, true)},
        {"ALT-CTRL-SHIFT-A", ch(U'A', true, true, true)},
        {"ALT-ALT-A", ch(U'A', true)},
        {"CTRL-SHIFT-F1", key("F1", false, true, true)},
        {"ENTER", key("ENTER")},
        {"NUMPAD5", key("NUMPAD5")},
        {"NUMPADPLUS", key("NUMPADPLUS")},
        {"ESCAPE", key("ESCAPE")},
        {"BUTTON1", Chord{chord::MouseInput{MouseButton::Left, 0}}},
        {"BUTTON3", Chord{chord::MouseInput{MouseButton::Middle, 0}}},
        {"BUTTON4", Chord{chord::MouseInput{MouseButton::Forward, 0}}},
        {"BUTTON5", Chord{chord::MouseInput{MouseButton::Back, 0}}},
        {"SHIFT-BUTTON6", Chord{chord::MouseInput{MouseButton::Other, 5}, false, false, true}},
        {"BUTTON20", Chord{chord::MouseInput{MouseButton::Other, 19}}},
        {"MOUSEWHEELUP", Chord{chord::WheelUp{}}},
        {"ALT-MOUSEWHEELDOWN", Chord{chord::WheelDown{}, true}},
        {"\xC3\x9C", ch(U'\u00DC')},  // Ü
        {"\xC3\x9F", ch(U'\u00DF')},  // ß
        {"alt-A", std::nullopt},
        {"a", std::nullopt},
        {"ALT-", std::nullopt},
        {"", std::nullopt},
        {"CTRL", std::nullopt},
        {"SHIFT", std::nullopt},
        {"NUMPADENTER", std::nullopt},
        {"SCROLLLOCK", std::nullopt},
        {"F25", std::nullopt},
        {"BUTTON0", std::nullopt},
        {"BUTTON21", std::nullopt},
        {"BUTTON01", std::nullopt},
        {"AB", std::nullopt},
        {" ", std::nullopt},
        {"\x01", std::nullopt},
        {"\xC2\x85", std::nullopt},   // U+0085
        {"\xC2\xA0", std::nullopt},   // no-break space
        {"\xC3", std::nullopt},       // cut UTF-8
        {"\xC0\xA1", std::nullopt},   // overlong
    };
    // The quotes in the message keep the empty and the blank text visible when a row fails.
    for (const Case& c : cases) EXPECT_EQ(Chord::parse(c.text), c.chord) << "'" << c.text << "'";
}

// A key's token comes from one of three places: a fixed name that no layout changes, the layout's
// entry for the key, or the default character of its position when there is no entry. A key with
// none of these cannot be bound.
TEST(KeyTokens, FixedNamesPositionDefaultsAndLayoutEntries) {
    layout::LayoutNames names;
    EXPECT_EQ(chord::key_token(KeyCode::NumpadEnter, names), KeyName::text("ENTER"));
    EXPECT_EQ(chord::key_token(KeyCode::ArrowUp, names), KeyName::text("UP"));
    EXPECT_EQ(chord::key_token(KeyCode::KeyQ, names), KeyName::character(U'Q'));
    EXPECT_EQ(chord::key_token(KeyCode::ScrollLock, names), std::nullopt);
    EXPECT_EQ(chord::key_token(KeyCode::IntlBackslash, names), std::nullopt);
    // From here on entries override the defaults: KeyQ, which gave Q above, now gives A.
    names.entries[KeyCode::KeyQ] = LayoutName::of(U'a');
    names.entries[KeyCode::BracketLeft] = LayoutName::of(U'\u00FC');
    // An unnamed entry is not the same as a missing one: it takes the name away, with no return to
    // the position's default.
    names.entries[KeyCode::Quote] = LayoutName::unnamed();
    EXPECT_EQ(chord::key_token(KeyCode::KeyQ, names), KeyName::character(U'A'));          // ASCII upper-cased
    EXPECT_EQ(chord::key_token(KeyCode::BracketLeft, names), KeyName::character(U'\u00FC'));  // others keep case
    EXPECT_EQ(chord::key_token(KeyCode::Quote, names), std::nullopt);
}

// The first number is the virtual key, the second the character the layout reports. Letters and
// digits go by the virtual key whatever the character is, some keys keep their fixed names, and
// the rest take the character. Blanks, control characters, surrogates and private-use characters
// leave the key unnamed.
TEST(LayoutNames, WindowsRulesTurnTheLayoutsAnswerIntoANameOrNone) {
    struct Case {
        uint32_t vk, c;
        LayoutName name;
    };
    const Case cases[] = {
        {0x41, 'q', LayoutName::of(U'A')},  // letters and digits by their virtual key
        {0x31, '&', LayoutName::of(U'1')},
        {0x0D, 0, LayoutName::fixed()},     {0x20, ' ', LayoutName::fixed()},
        {0x61, '1', LayoutName::fixed()},   {0x70, 0, LayoutName::fixed()},
        {0x91, 0, LayoutName::fixed()},     {0xBA, ';', LayoutName::of(U';')},
        {0xBA, 0xFC, LayoutName::of(U'\u00FC')},
        {0xBA, 0x20, LayoutName::unnamed()}, {0xBA, 0x05, LayoutName::unnamed()},
        {0xBA, 0xA0, LayoutName::unnamed()}, {0xBA, 0x85, LayoutName::unnamed()},
        {0xBA, 0x90, LayoutName::unnamed()}, {0xBA, 0xD801, LayoutName::unnamed()},
        {0xBA, 0xF001, LayoutName::unnamed()}, {0xBA, 0x3000, LayoutName::unnamed()},
        {0xBA, 0x1005E, LayoutName::of(U'^')},  // only the low 16 bits count
    };
    for (const Case& c : cases) EXPECT_EQ(layout::windows_name(c.vk, c.c), c.name) << std::hex << c.vk << " " << c.c;
}

// Stands in for the system's layout. A key that is not listed and one listed with an empty answer
// look the same to the caller: no answer.
struct ScriptedLayout final : layout::KeyboardLayout {
    std::map<KeyCode, std::optional<layout::LayoutAnswer>> answers;
    std::optional<layout::LayoutAnswer> ask(KeyCode code) override {
        auto it = answers.find(code);
        return it == answers.end() ? std::nullopt : it->second;
    }
};

// One key goes through the whole life of an entry: stored, dropped because the new answer is a
// fixed name, stored again, and dropped because there is no answer. Dropping matters, since a
// stale entry would go on hiding the default character.
TEST(LayoutNames, RecordingStoresReplacesAndRemovesEntries) {
    layout::LayoutNames names;
    ScriptedLayout l;
    l.answers[KeyCode::Quote] = layout::LayoutAnswer{0xDE, 0xE4};
    EXPECT_TRUE(layout::record_key(names, &l, KeyCode::Quote));
    EXPECT_EQ(names.name(KeyCode::Quote), LayoutName::of(U'\u00E4'));
    l.answers[KeyCode::Quote] = layout::LayoutAnswer{0x64, '4'};  // now a numeric-pad key: fixed
    layout::record_key(names, &l, KeyCode::Quote);
    EXPECT_EQ(names.name(KeyCode::Quote), LayoutName::of(U'\''));  // default character again
    // Puts the entry back, so that the next step has something to remove.
    l.answers[KeyCode::Quote] = layout::LayoutAnswer{0xDE, 0xE4};
    layout::record_key(names, &l, KeyCode::Quote);
    l.answers[KeyCode::Quote] = std::nullopt;  // no scan code
    layout::record_key(names, &l, KeyCode::Quote);
    EXPECT_FALSE(names.entries.contains(KeyCode::Quote));
    // The layout answers with a no-break space, which is no usable name, so the key gets an
    // unnamed entry and no token.
    l.answers[KeyCode::IntlBackslash] = layout::LayoutAnswer{0xE2, 0xA0};
    layout::record_key(names, &l, KeyCode::IntlBackslash);
    EXPECT_EQ(chord::key_token(KeyCode::IntlBackslash, names), std::nullopt);
    EXPECT_FALSE(layout::record_key(names, &l, KeyCode::F5));  // not a position key
}

// The key code stands for a position and the token for what the layout prints there, so the key at
// the Q position is A on a French keyboard. The digit row goes by its digits, as under the Windows
// rules.
TEST(LayoutNames, FrenchAndGermanKeymapsFromXkbData) {
    struct Case {
        const char* layout;
        KeyCode code;
        std::optional<KeyName> token;
    };
    const Case cases[] = {
        {"fr", KeyCode::KeyQ, KeyName::character(U'A')},
        {"fr", KeyCode::KeyA, KeyName::character(U'Q')},
        {"fr", KeyCode::Semicolon, KeyName::character(U'M')},
        {"fr", KeyCode::Digit1, KeyName::character(U'1')},  // the digit row keeps its digits
        {"fr", KeyCode::Comma, KeyName::character(U';')},
        {"de", KeyCode::KeyZ, KeyName::character(U'Y')},
        {"de", KeyCode::KeyY, KeyName::character(U'Z')},
        {"de", KeyCode::Minus, KeyName::character(U'\u00DF')},
        {"de", KeyCode::BracketLeft, KeyName::character(U'\u00FC')},
        {"de", KeyCode::Backquote, KeyName::character(U'^')},  // a dead key names its character
        {"us", KeyCode::KeyQ, KeyName::character(U'Q')},
    };
    for (const Case& c : cases) {
        auto l = layout::xkb_layout(c.layout);
        // Fatal, because the layout is handed on just below and the remaining checks mean nothing
        // without it.
        ASSERT_TRUE(l) << c.layout;
        // Fresh names for each row, so an entry recorded for one layout cannot answer for the
        // next.
        layout::LayoutNames names;
        EXPECT_EQ(chord::key_token(KeyCode::KeyQ, names), KeyName::character(U'Q'));  // before any event
        layout::record_key(names, l.get(), c.code);
        EXPECT_EQ(chord::key_token(c.code, names), c.token) << c.layout << " " << engine::platform::key_code_name(c.code);
    }
}

// An app with the bindings plug-in, as the programs add it.
void add_bindings(engine::App& app) {
    app.add_plugin(BindingsPlugin{});
    // These apps get their input state by hand; the key events are written separately by each
    // test.
    app.world().insert_resource(engine::platform::InputState{});
}

// One frame of an app whose only keyboard event is a press of `code`; the token it leaves.
std::optional<KeyName> token_after_press(engine::App& app, KeyCode code) {
    // The third member says pressed and the last one says repeat. The update in between lets the
    // plug-in's systems read the event and record the name before the token is looked up.
    app.world().write(KeyboardInput{code, {}, true, {}, false});
    app.update();
    return chord::key_token(code, *app.world().res<layout::LayoutNames>());
}

TEST(LayoutNames, EachEventOfAKeyRefreshesItsNameFromTheLayoutInForce) {
    // Shared with the app's ActiveLayout, so the test can change the answers between frames as a
    // user switching layouts would.
    auto l = std::make_shared<ScriptedLayout>();
    engine::App app;
    app.world().insert_non_send_resource(layout::ActiveLayout{l});
    add_bindings(app);
    l->answers[KeyCode::KeyQ] = layout::LayoutAnswer{'A', 'a'};  // a French layout
    EXPECT_EQ(token_after_press(app, KeyCode::KeyQ), KeyName::character(U'A'));
    l->answers[KeyCode::KeyQ] = layout::LayoutAnswer{'Q', 'q'};  // switched to a US one
    EXPECT_EQ(token_after_press(app, KeyCode::KeyQ), KeyName::character(U'Q'));
}

TEST(LayoutNames, TheProgramsAskTheWindowingSystemNotAFixedKeymap) {
    // xkbcommon's own default names a French layout; the layout in force is the window system's,
    // the off-screen driver's US keymap here.
    struct DefaultLayout {
        std::optional<std::string> saved;
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // that getenv returned.
        DefaultLayout() {
            if (const char* v = std::getenv("XKB_DEFAULT_LAYOUT")) saved = v;
            setenv("XKB_DEFAULT_LAYOUT", "fr", 1);
        }
        // Restoring in a destructor also covers the early return of a failed ASSERT, so later
        // tests see the variable as it was, set or unset.
        ~DefaultLayout() {
            if (saved)
                setenv("XKB_DEFAULT_LAYOUT", saved->c_str(), 1);
            else
                unsetenv("XKB_DEFAULT_LAYOUT");
        }
    } french_default;
    // Made while the French default is in force, otherwise the test would prove nothing. It is
    // declared after french_default and so goes away before the variable is restored.
    auto platform = engine::platform::Platform::init();
    ASSERT_TRUE(platform) << platform.error().to_string();
    engine::App app;
    add_bindings(app);
    // With the French default these two would read A and M. Digit1 reads 1 under both layouts and
    // does not tell them apart.
    EXPECT_EQ(token_after_press(app, KeyCode::KeyQ), KeyName::character(U'Q'));
    EXPECT_EQ(token_after_press(app, KeyCode::Semicolon), KeyName::character(U';'));
    EXPECT_EQ(token_after_press(app, KeyCode::Digit1), KeyName::character(U'1'));
}

// The reader skips comments, blank lines and anything that does not start with the exact
// lower-case word "bind" and a command: "BIND X Y", a bare "bind" and "binder A B" all go.
// Commands and keys are upper-cased, and CRLF endings and extra blanks are dropped. "bind JUMP"
// stays as a row without keys, which means that the command has none.
TEST(BindingDiffs, ReadResolveAndCompute) {
    auto rows = store::from_diff("# header\r\n\r\n  bind moveforward w up  \r\nBIND X Y\nbind\nbinder A B\nbind JUMP");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (BindingRow{"MOVEFORWARD", {"W", "UP"}}));
    EXPECT_EQ(rows[1], (BindingRow{"JUMP", {}}));

    // Two commands have two keys each, so that the checks can show both a command losing all its
    // old keys and one losing a single key to another.
    const std::vector<BindingPair> defaults = {{"W", "MOVEFORWARD"}, {"UP", "MOVEFORWARD"}, {"S", "MOVEBACKWARD"},
                                               {"SPACE", "JUMP"}, {"A", "STRAFELEFT"}, {"Q", "STRAFELEFT"}};
    // The row takes A from STRAFELEFT, which keeps Q; MOVEFORWARD's old keys go.
    EXPECT_EQ(store::resolve({{"moveforward", {"A"}}}, defaults),
              (std::vector<BindingPair>{{"S", "MOVEBACKWARD"}, {"SPACE", "JUMP"}, {"Q", "STRAFELEFT"}, {"A", "moveforward"}}));
    // Two rows for one command apply in turn; the second wins.
    EXPECT_EQ(store::resolve({{"JUMP", {"J"}}, {"JUMP", {"K"}}}, {{"SPACE", "JUMP"}}),
              (std::vector<BindingPair>{{"K", "JUMP"}}));

    const std::string header = std::string(store::kHeader) + "\n";
    // Equal to the defaults key for key, so the diff is the header alone.
    const std::vector<BindingRow> same = {{"MOVEFORWARD", {"W", "UP"}}, {"MOVEBACKWARD", {"S"}}, {"JUMP", {"SPACE"}},
                                          {"STRAFELEFT", {"A", "Q"}}};
    EXPECT_EQ(store::to_diff(same, defaults), header);
    // Unchanged commands are left out, and so is OTHERNEW, which has no keys and no default to
    // clear. MOVEBACKWARD is missing from these rows though the defaults give it a key, so it is
    // written last, without keys.
    const std::vector<BindingRow> changed = {{"MOVEFORWARD", {"UP", "W"}},  // reordered: a change
                                             {"JUMP", {"SPACE"}},
                                             {"STRAFELEFT", {"A", "Q"}},
                                             {"NEWCOMMAND", {"N"}},
                                             {"OTHERNEW", {}}};
    EXPECT_EQ(store::to_diff(changed, defaults), header + "bind MOVEFORWARD UP W\nbind NEWCOMMAND N\nbind MOVEBACKWARD\n");
}

// Follows one home folder through first start, saving and switching sets. The steps build on each
// other's files, so their order cannot be changed.
TEST(BindingDiffs, SeedSaveAndDeleteThroughTheHomeFolder) {
    quarnel_app_test::TempDir home;
    FakeHost host;
    host.defaults = {{"W", "MOVEFORWARD"}, {"SPACE", "JUMP"}};
    store::BindingFiles files;
    // Nothing is stored yet: set 1 gets the defaults, set 2 is announced as empty, and only set 1
    // is loaded.
    store::seed_bindings_for_vm(host, home.path(), "Realm One", "Ann", files);
    ASSERT_TRUE(files.account && files.character);
    // The blank in the realm's name becomes an underscore in the file name.
    EXPECT_EQ(files.character->filename(), "Realm_One-Ann.txt");
    EXPECT_EQ(host.seeded[1], (std::optional<std::vector<BindingPair>>(host.defaults)));
    EXPECT_EQ(host.seeded[2], std::nullopt);
    EXPECT_EQ(host.loaded, (std::vector<int>{1}));

    // Save the character set, then reseed: set 2 is loaded from its diff.
    host.snapshot = {{"MOVEFORWARD", {"UP"}}, {"JUMP", {"SPACE"}}};
    // The set to save comes with a 0, which must be taken from the queue without producing a file.
    host.requests = {2, 0};
    store::save_requested_sets(host, files);
    EXPECT_EQ(quarnel_app_test::slurp(*files.character), std::string(store::kHeader) + "\nbind MOVEFORWARD UP\n");
    EXPECT_FALSE(std::filesystem::exists(*files.account));  // set 0 writes nothing
    // A second host plays the next start, so nothing it holds can be left over from the first
    // seeding.
    FakeHost again;
    again.defaults = host.defaults;
    store::seed_bindings_for_vm(again, home.path(), "Realm One", "Ann", files);
    // The character's set is loaded after the account's because its file now exists.
    EXPECT_EQ(again.loaded, (std::vector<int>{1, 2}));
    // The stored row moves MOVEFORWARD from W to UP: W disappears, SPACE stays from the defaults,
    // and the new pair goes to the end.
    EXPECT_EQ(again.seeded[2], (std::optional<std::vector<BindingPair>>({{"SPACE", "JUMP"}, {"UP", "MOVEFORWARD"}})));

    // Choosing the account set ends the character-specific one, even when the account text cannot
    // be written.
    std::filesystem::create_directories(*files.account);  // a folder where the file would go
    host.requests = {1};
    store::save_requested_sets(host, files);
    // The character's file must go although the account's could not be written, or the next start
    // would load set 2 again.
    EXPECT_FALSE(std::filesystem::exists(*files.character));
    EXPECT_TRUE(std::filesystem::is_directory(*files.account));
    // Clears the way, so that the next save can create an ordinary file there.
    std::filesystem::remove_all(*files.account);
    // A saved account set ends the character-specific one.
    host.requests = {2, 1};
    // Set 2 writes the character's file and set 1 then deletes it, so the file's absence below is
    // a deletion and not merely a file that was never made.
    store::save_requested_sets(host, files);
    EXPECT_TRUE(std::filesystem::is_regular_file(*files.account));
    EXPECT_FALSE(std::filesystem::exists(*files.character));

    // Unreadable (not UTF-8) and missing files read as none.
    std::ofstream(*files.character) << "bind A \xff\n";
    // One byte that cannot occur in UTF-8 voids the whole file, not just its line. The stream
    // above was a temporary, so the text is already on disk.
    EXPECT_EQ(store::read_diff(*files.character), std::nullopt);
    EXPECT_EQ(store::read_diff(home.path() / "nope.txt"), std::nullopt);
    // An empty path stands for a set that has no file at all and reads as none as well.
    EXPECT_EQ(store::read_diff(std::nullopt), std::nullopt);
}

// Runs `body` in a child process; true when it exited with 0.
template <class F>
bool in_child(F body) {
    const pid_t pid = fork();
    // The body reports through its return value, because a failed EXPECT in the child would not be
    // counted by the parent. _exit leaves without running exit handlers or the destructors of
    // objects made before the fork, such as the test's temporary folder, which the parent still
    // needs.
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal counts as a failure, just like one with a non-zero code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Two child processes share nothing but the folder, so the second can learn of the changed key
// only from the file.
TEST(BindingDiffs, SetSavedByOneProcessIsReadBackByTheNext) {
    quarnel_app_test::TempDir home;
    const std::vector<BindingPair> defaults = {{"W", "MOVEFORWARD"}, {"SPACE", "JUMP"}};
    // The first run: the interface saves the account set through the plug-in's system.
    EXPECT_TRUE(in_child([&] {
        engine::App app;
        app.add_plugin(BindingsPlugin{});
        auto host = std::make_shared<FakeHost>();
        host->defaults = defaults;
        // The plug-in's systems find the host through this resource; the 1 is the number of the
        // interface instance.
        app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
        app.world().insert_resource(engine::platform::InputState{});
        // Without a realm and a character only the account's set is in play. The paths go into the
        // plug-in's own resource, where its saving system looks them up.
        store::seed_bindings_for_vm(*host, home.path(), std::nullopt, std::nullopt,
                                    *app.world().res_mut<store::BindingFiles>());
        // JUMP moves from SPACE to J while MOVEFORWARD keeps its default, so the file needs to
        // carry the one change.
        host->snapshot = {{"MOVEFORWARD", {"W"}}, {"JUMP", {"J"}}};
        host->requests = {1};
        // The save happens inside this update, through the plug-in and not by a direct call as in
        // the test above.
        app.update();
        return std::filesystem::exists(home.path() / "bindings" / "account.txt");
    }));
    // The next run seeds set 1 from it.
    EXPECT_TRUE(in_child([&] {
        FakeHost host;
        host.defaults = defaults;
        store::BindingFiles files;
        store::seed_bindings_for_vm(host, home.path(), std::nullopt, std::nullopt, files);
        // W comes from the defaults and J from the file; SPACE must be gone.
        return host.seeded[1] == std::optional<std::vector<BindingPair>>({{"W", "MOVEFORWARD"}, {"J", "JUMP"}});
    }));
}

// One dispatch frame over scripted input.
struct Bench {
    // A shortcut to the object that owner keeps alive.
    FakeHost* host;
    // Kept so that a test can install the same host again under another instance number.
    std::shared_ptr<FakeHost> owner;
    quarnel_app::ui_script::InstalledHost slot{nullptr, 0};
    BindingsState state;
    BindingDispatch dispatch;
    SeenInstance seen;
    WheelNotches wheel;
    engine::platform::InputState input;
    layout::LayoutNames names;
    UiKeyboardCapture capture;

    // The bindings have to be in the host before rebuild_dispatch reads them. That first build
    // also fires UPDATE_BINDINGS, so each bench starts with one event recorded.
    explicit Bench(std::vector<BindingPair> bindings) {
        auto h = std::make_shared<FakeHost>();
        host = h.get();
        owner = h;
        host->current = std::move(bindings);
        slot = quarnel_app::ui_script::InstalledHost(h, 1);
        rebuild_dispatch(dispatch, &slot);
    }
    // Mirrors a real frame: the key state is brought up to date first, the events are dispatched
    // against it, and begin_frame then prepares the state for the next one. Dispatching before
    // apply would make a key just pressed look released to the sweep.
    void frame(std::vector<KeyboardInput> keys, FrameInput in = {}) {
        for (const auto& k : keys) input.apply(k);
        in.keys = std::move(keys);
        in.input = &input;
        in.names = &names;
        in.capture = &capture;
        dispatch_frame(state, dispatch, &slot, seen, wheel, in);
        input.begin_frame();
    }
    static KeyboardInput down(KeyCode c) { return KeyboardInput{c, {}, true, {}, false}; }
    // Differs from down() only in the last member, which marks a key held down and repeating.
    static KeyboardInput repeat(KeyCode c) { return KeyboardInput{c, {}, true, {}, true}; }
    static KeyboardInput up(KeyCode c) { return KeyboardInput{c, {}, false, {}, false}; }
    // Hands over the runs and clears them, so each check sees only what happened since the
    // previous one.
    std::vector<std::pair<std::string, bool>> take() { return std::exchange(host->executed, {}); }
};
using Runs = std::vector<std::pair<std::string, bool>>;

TEST(BindingDispatch, HeldKeysRunTheirHalvesOnceAndStaleOnesAreSwept) {
    Bench b({{"W", "MOVEFORWARD"}, {"ENTER", "OPENCHAT"}});
    EXPECT_EQ(b.host->events, (std::vector<std::string>{"UPDATE_BINDINGS"}));
    // In the checks below record 7 starts MoveForward and record 8 ends it; the key-down half
    // pushes the one and the key-up half the other.
    b.host->pushes[{"MOVEFORWARD", true}] = {{7, 0}};
    b.host->pushes[{"MOVEFORWARD", false}] = {{8, 0}};
    b.frame({Bench::down(KeyCode::KeyW)});
    EXPECT_EQ(b.take(), (Runs{{"MOVEFORWARD", true}}));
    EXPECT_TRUE(b.state.pressed(Input::MoveForward));
    EXPECT_TRUE(b.state.just_pressed(Input::MoveForward));  // the verb counts in the frame that pushed it
    // Repeats neither run the command again nor count as a new press, while the hold itself goes
    // on.
    b.frame({Bench::repeat(KeyCode::KeyW), Bench::repeat(KeyCode::KeyW)});
    EXPECT_EQ(b.take(), Runs{});
    EXPECT_FALSE(b.state.just_pressed(Input::MoveForward));
    b.frame({Bench::up(KeyCode::KeyW)});
    EXPECT_EQ(b.take(), (Runs{{"MOVEFORWARD", false}}));
    EXPECT_FALSE(b.state.pressed(Input::MoveForward));
    // A missed release: the key is no longer down, so the next frame's sweep ends it.
    b.frame({Bench::down(KeyCode::KeyW)});
    // Clears the key in the state without an event, as when the release went to another window.
    b.input.keys.reset(KeyCode::KeyW);
    b.frame({});
    // Two frames are taken together: the down half comes from the press, the up half from the
    // sweep of the empty frame.
    EXPECT_EQ(b.take(), (Runs{{"MOVEFORWARD", true}, {"MOVEFORWARD", false}}));
    // The numeric pad's Enter fires ENTER and either Enter key releases it.
    b.frame({Bench::down(KeyCode::NumpadEnter)});
    b.frame({Bench::up(KeyCode::Enter)});
    EXPECT_EQ(b.take(), (Runs{{"OPENCHAT", true}, {"OPENCHAT", false}}));
}

TEST(BindingDispatch, OneModifierFallbackAndUnpressableChords) {
    Bench b({{"A", "STRAFELEFT"}, {"CTRL", "BROKEN"}, {"SHIFT-X", "SHIFTED"}});
    EXPECT_EQ(b.dispatch.table.size(), 2u);  // CTRL is logged and skipped
    // A chord without a binding of its own is tried again with one modifier dropped. SHIFT-A and
    // ALT-A therefore reach A, while ALT-SHIFT-A would need two dropped and finds nothing.
    EXPECT_EQ(b.dispatch.resolve(ch(U'A', false, false, true)), "STRAFELEFT");
    EXPECT_EQ(b.dispatch.resolve(ch(U'A', true)), "STRAFELEFT");
    EXPECT_EQ(b.dispatch.resolve(ch(U'A', true, false, true)), std::nullopt);
    EXPECT_EQ(b.dispatch.resolve(ch(U'X', false, true, true)), "SHIFTED");  // ctrl dropped, shift kept
    // Modifiers are dropped but not added: plain X does not reach SHIFT-X.
    EXPECT_EQ(b.dispatch.resolve(ch(U'X')), std::nullopt);
    // A new generation rebuilds and fires the event again; the same one does not.
    rebuild_dispatch(b.dispatch, &b.slot);
    b.host->generation = 2;
    rebuild_dispatch(b.dispatch, &b.slot);
    // One event from the bench's constructor and one for generation 2; the rebuild with the
    // unchanged generation fired none.
    EXPECT_EQ(b.host->events.size(), 2u);
}

// Whole notches run the command and the rest is carried over: 2.5 runs two and keeps 0.5, the next
// 0.5 makes one full notch, and another 0.5 only waits.
TEST(BindingDispatch, WheelNotchesKeepTheirFraction) {
    Bench b({{"MOUSEWHEELUP", "CAMERAZOOMIN"}, {"MOUSEWHEELDOWN", "CAMERAZOOMOUT"}});
    // The movement is set for a single frame and cleared again. Only the key-down halves are
    // counted, for either direction.
    auto wheel = [&](float y) {
        b.input.scroll.delta.y = y;
        b.frame({});
        b.input.scroll.delta.y = 0;
        size_t n = 0;
        for (auto& [c, down] : b.take()) n += down ? 1 : 0;
        return n;
    };
    EXPECT_EQ(wheel(2.5f), 2u);
    EXPECT_EQ(wheel(0.5f), 1u);
    EXPECT_EQ(wheel(0.5f), 0u);
    // With the old 0.5 added in, the sum would be -0.7 and no notch would run.
    EXPECT_EQ(wheel(-1.2f), 1u);  // reversed: the kept half is dropped
    // The expected value repeats the float subtraction, so an exact comparison holds where a
    // literal -0.2 would not.
    EXPECT_EQ(b.wheel.fraction, -1.2f - -1.0f);
    b.input.scroll.unit = engine::platform::ScrollUnit::Pixel;
    // In pixel units 100 make a notch: -300 gives three, and the -0.2 kept from before is too
    // little for a fourth.
    EXPECT_EQ(wheel(-300), 3u);
    // An infinite movement must count as none, since its notches could not be run through.
    EXPECT_EQ(wheel(std::numeric_limits<float>::infinity()), 0u);
    // A wheel notch has no release, so nothing may stay behind as held.
    EXPECT_TRUE(b.state.presses.empty());
}

// While an edit box has the focus it keeps all keys, or all but the arrows when arrows_pass is
// set. Without one, only the keys listed as consumed are kept from the bindings.
TEST(BindingDispatch, EditBoxCaptureArrowsAndConsumedKeys) {
    Bench b({{"A", "STRAFELEFT"}, {"UP", "MOVEFORWARD"}});
    b.capture.edit_box_focused = true;
    b.frame({Bench::down(KeyCode::KeyA), Bench::down(KeyCode::ArrowUp)});
    EXPECT_EQ(b.take(), Runs{});
    b.frame({Bench::up(KeyCode::KeyA), Bench::up(KeyCode::ArrowUp)});
    b.capture.arrows_pass = true;
    b.frame({Bench::down(KeyCode::KeyA), Bench::down(KeyCode::ArrowUp)});
    EXPECT_EQ(b.take(), (Runs{{"MOVEFORWARD", true}}));
    // A key that went down under the edit box does not fire when the focus moves away while held.
    b.capture = {};
    // The event is a repeat and not a fresh press, so the letter must not start strafing in the
    // middle of being typed.
    b.frame({Bench::repeat(KeyCode::KeyA)});
    EXPECT_EQ(b.take(), Runs{});
    b.frame({Bench::up(KeyCode::KeyA), Bench::up(KeyCode::ArrowUp)});
    // Discards the release of UP, so that the last check sees only the consumed key.
    b.take();
    // Without an edit box, a key the interface took this frame does not fire.
    b.capture.consumed = {KeyCode::KeyA};
    b.frame({Bench::down(KeyCode::KeyA)});
    EXPECT_EQ(b.take(), Runs{});
}

TEST(BindingDispatch, VerbsFocusLossLoadingAndSharedHolds) {
    Bench b({{"W", "MOVEFORWARD"}, {"UP", "MOVEFORWARD2"}, {"SPACE", "JUMP"}});
    b.host->pushes[{"MOVEFORWARD", true}] = {{7, 0}};
    b.host->pushes[{"MOVEFORWARD2", true}] = {{7, 0}};
    b.host->pushes[{"MOVEFORWARD", false}] = {{8, 0}};
    // A record's second number carries the bits of a float. The two amounts for the same zoom
    // input add up within the frame, 2.5 + 1.0 = 3.5.
    b.host->pushes[{"JUMP", true}] = {{0, 0}, {5, std::bit_cast<uint32_t>(2.5f)}, {5, std::bit_cast<uint32_t>(1.0f)}};
    b.frame({Bench::down(KeyCode::KeyW), Bench::down(KeyCode::ArrowUp)});
    // Two keys start the same input, but it is held once, which is why a single end is enough to
    // stop it below.
    EXPECT_EQ(std::count(b.state.inputs_held.begin(), b.state.inputs_held.end(), Input::MoveForward), 1);
    b.frame({Bench::up(KeyCode::KeyW)});  // the first end ends the hold though UP is still down
    EXPECT_FALSE(b.state.pressed(Input::MoveForward));
    b.frame({Bench::down(KeyCode::Space)});
    EXPECT_TRUE(b.state.fired(Input::Jump));
    EXPECT_FLOAT_EQ(b.state.amount(Input::CameraZoomIn), 3.5f);
    // One-shot inputs last for the frame that pushed them, so an empty frame clears the jump.
    b.frame({});
    EXPECT_FALSE(b.state.fired(Input::Jump));
    // Set directly to have a movement and both mouse-steering inputs held without scripting their
    // buttons.
    b.state.inputs_held = {Input::MoveForward, Input::TurnOrAction, Input::CameraOrSelectOrMove};
    FrameInput lost;
    lost.focus_lost = true;
    b.frame({}, lost);
    // Losing the focus ends the movement but leaves the two mouse holds, so steering continues;
    // loading, below, ends those too.
    EXPECT_EQ(b.state.inputs_held, (std::vector<Input>{Input::TurnOrAction, Input::CameraOrSelectOrMove}));
    EXPECT_TRUE(b.state.steering());
    FrameInput loading;
    loading.loading = true;
    b.frame({}, loading);
    EXPECT_TRUE(b.state.inputs_held.empty());
    // A new interface instance starts from nothing, without key-up halves.
    b.frame({Bench::down(KeyCode::KeyW)});
    b.take();
    // The same host under a new instance number: the number alone makes the dispatch drop its
    // state. W is still down, yet its key-up half must not run in an interface that never saw the
    // press.
    b.slot = quarnel_app::ui_script::InstalledHost(b.owner, 2);
    b.frame({});
    EXPECT_TRUE(b.state.presses.empty());
    EXPECT_EQ(b.take(), Runs{});
}

// Presses made by code instead of a key. They stay latched by command name until released, and the
// factor scales the amount the command pushes, 1.0 * 0.5 = 0.5.
TEST(BindingDispatch, SyntheticPressesScaleAndRelease) {
    Bench b({});
    b.host->pushes[{"CAMERAZOOMIN", true}] = {{5, std::bit_cast<uint32_t>(1.0f)}};
    b.host->unknown = {"NOSUCH"};
    EXPECT_TRUE(synth_press(b.state, *b.host, "CAMERAZOOMIN", 0.5f));
    EXPECT_FLOAT_EQ(b.state.amount(Input::CameraZoomIn), 0.5f);
    EXPECT_TRUE(synth_press(b.state, *b.host, "CAMERAZOOMIN", 0.5f));  // already held: nothing more
    EXPECT_EQ(b.take().size(), 1u);
    // An unknown command gives false and is not latched, so it is missing from the releases at the
    // end.
    EXPECT_FALSE(synth_press(b.state, *b.host, "NOSUCH", 1));
    EXPECT_TRUE(b.state.synth_latched("CAMERAZOOMIN"));
    EXPECT_TRUE(synth_press(b.state, *b.host, "OTHER", 1));
    b.take();
    synth_release_all(b.state, *b.host);
    // The last one pressed is released first.
    EXPECT_EQ(b.take(), (Runs{{"OTHER", false}, {"CAMERAZOOMIN", false}}));
}

TEST(BindingsPlugin, APressedChordReachesItsCommandInAHeadlessApp) {
    engine::App app;
    app.add_plugin(BindingsPlugin{});
    auto host = std::make_shared<FakeHost>();
    host->current = {{"CTRL-W", "MOVEFORWARD"}};
    app.world().insert_non_send_resource(quarnel_app::ui_script::InstalledHost(host, 1));
    engine::platform::InputState input;
    // The plug-in reads both the key state and the events, so both are scripted here and must
    // agree, as Bench::frame sees to in the tests above.
    input.keys.press(KeyCode::ControlLeft);
    input.keys.press(KeyCode::KeyW);
    app.world().insert_resource(std::move(input));
    app.world().write(KeyboardInput{KeyCode::ControlLeft, {}, true, {}, false});
    app.world().write(KeyboardInput{KeyCode::KeyW, {}, true, {}, false});
    app.update();
    // Only the full chord runs: ControlLeft alone has no binding, and W picks up the modifier held
    // with it.
    EXPECT_EQ(host->executed, (Runs{{"MOVEFORWARD", true}}));
    EXPECT_EQ(host->events, (std::vector<std::string>{"UPDATE_BINDINGS"}));
}

}  // namespace
}  // namespace quarnel_app::bindings
