// The macro functions through a real interpreter: the two lists and their index space, the raw
// argument rules of CreateMacro and EditMacro, the limits, the dirty mark and generation the game
// side polls, and the pick-up onto the cursor.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/payload.hpp"
#include "quarnel_ui/script/macros/macros.hpp"
#include "quarnel_ui/script/macros/state.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../reputation/sheet_fixture.hpp"

namespace {

using quarnel_ui::script::macros::MacroBinding;
using quarnel_ui::script::macros::MacroState;
using quarnel_ui::script::macros::MacroView;
using quarnel_ui::script::testing::PanelSheetHost;
namespace payload = quarnel_ui::script::cursor::payload;

// Every test builds its own host, so lists, generation and warnings start fresh. The icon list has
// two names: icon index 1 is Ability_Ambush, 2 is Spell_Fire_Fireball, and 3 is the first index
// past the list.
struct MacroHost : PanelSheetHost {
    MacroHost() { host.set_macro_icons({"Ability_Ambush", "Spell_Fire_Fireball"}); }
    // The exchange leaves an empty list in the model, so a second call returns only the warnings
    // raised since the first.
    std::vector<std::string> take_warnings() { return std::exchange(host.model_mut()->warnings, {}); }
    uint64_t generation() { return host.macros_generation(); }
    // A failed ASSERT returns from this helper only. The test that called it goes on, so later
    // expectations may fail as a consequence of the script error reported here.
    void run(const std::string& source) { ASSERT_TRUE(host.run(source)) << source; }
};

// The result has no icon and a false flag, which GetMacroInfo shows as nil in its second and
// fourth places.
MacroView macro(std::string name, std::string body = "") { return MacroView{std::move(name), std::move(body), {}, false}; }

// Appends whole pieces, so a multi-byte character is never split: sixteen copies of a two-byte
// character give 32 bytes but 16 characters. A count of zero gives the empty text.
std::string repeat(std::string_view piece, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += piece;
    return out;
}

TEST(Macros, CreateMacroReadsItsRawArguments) {
    MacroHost h;
    // The generation is compared with a reading taken first, so the test depends on the step of
    // one and not on the starting value.
    const uint64_t before = h.generation();
    // The second argument picks the icon by position and the fourth sets the flag. The fifth
    // chooses the list: nil means the account list, whose first index is 1.
    EXPECT_EQ(h.all("CreateMacro('  Heal me  ', 2, '/cast Heal', 1, nil)"), "1");
    EXPECT_EQ(h.all("GetMacroInfo(1)"), "Heal me,Spell_Fire_Fireball,/cast Heal,1");
    EXPECT_TRUE(h.host.take_macros_dirty());
    // Taking the mark clears it, so the second call must answer false although the macro is still
    // there.
    EXPECT_FALSE(h.host.take_macros_dirty());
    EXPECT_EQ(h.generation(), before + 1);
    struct Case {
        const char* create;
        std::string expected;  // GetMacroInfo of the new macro
    };
    const Case cases[] = {
        // the name is trimmed, then cut to 16 characters; a multi-byte character counts once
        {"' abcdefghijklmnopqrst', nil, nil", "abcdefghijklmnop,nil,,nil"},
        {"string.rep('\\195\\169', 17)", repeat("\xC3\xA9", 16) + ",nil,,nil"},
        // icon: 0, past the list and a fraction are none; a string is the texture itself
        {"'a', 0, 'x'", "a,nil,x,nil"},
        {"'b', 3, 'x'", "b,nil,x,nil"},
        {"'c', 'My_Icon', 'x'", "c,My_Icon,x,nil"},
        {"'d', 1.5, 'x', 0", "d,nil,x,nil"},
        // the flag: 0 is false, the text "0" is true, a table is true; a number is no body
        {"'e', 1, 'x', '0'", "e,Ability_Ambush,x,1"},
        {"'f', 1, 12, {}", "f,Ability_Ambush,,1"},
        // invalid UTF-8 is replaced first
        {"'g\\255', nil, 'b\\255'", "g\xEF\xBF\xBD,nil,b\xEF\xBF\xBD,nil"},
        // the body is cut to 255 characters and never trimmed
        {"'h', nil, ' ' .. string.rep('x', 299)", "h,nil, " + repeat("x", 254) + ",nil"},
    };
    // "Heal me" already holds index 1 and the loop counts up before use, so the first case expects
    // 2. The ten cases end at 11, below the limit of 18 account macros.
    int index = 1;
    for (const Case& c : cases) {
        ++index;
        EXPECT_EQ(h.all("CreateMacro(" + std::string(c.create) + ")"), std::to_string(index)) << c.create;
        EXPECT_EQ(h.all("GetMacroInfo(" + std::to_string(index) + ")"), c.expected) << c.create;
    }
    // Trimming, cutting, dropped icons and replaced bytes are all silent; a warning belongs to a
    // refused call.
    EXPECT_TRUE(h.take_warnings().empty());
}

TEST(Macros, CreateMacroRefusalsAreWarningsAndNil) {
    MacroHost h;
    // A name of blanks is empty once trimmed, and the number 42 is not converted to a text, so
    // both count as no name at all. Each call adds its own warning.
    EXPECT_EQ(h.all("CreateMacro('   ', 1, 'x'), CreateMacro(42, 1, 'x'), CreateMacro(nil)"), "nil,nil,nil");
    EXPECT_EQ(h.take_warnings(), std::vector<std::string>(3, "CreateMacro() failed, no name specified"));
    EXPECT_FALSE(h.host.take_macros_dirty());
    // the first character macro is 19 even while the account list is short
    EXPECT_EQ(h.all("CreateMacro('mine', nil, '', nil, 1)"), "19");
    // The character macro made above does not use up an account place, so these eighteen fill
    // indices 1 to 18 exactly.
    h.run("for i = 1, 18 do CreateMacro('m' .. i, nil, '') end");
    EXPECT_EQ(h.all("GetNumMacros()"), "18,1");
    EXPECT_EQ(h.all("CreateMacro('one too many', nil, '')"), "nil");
    EXPECT_EQ(h.take_warnings(), std::vector<std::string>{"CreateMacro() failed, already have 18 macros"});
    // A full account list does not block the character list. Its second macro gets 18 + 2 = 20,
    // and true selects that list just as 1 did.
    EXPECT_EQ(h.all("CreateMacro('still room', nil, '', nil, true)"), "20");
    EXPECT_EQ(h.all("GetMacroInfo(18)"), "m18,nil,,nil");
    EXPECT_EQ(h.all("GetMacroInfo(20)"), "still room,nil,,nil");
    // Index 21 would be the third character macro, and only two exist.
    EXPECT_EQ(h.all("GetMacroInfo(21)"), "nil");
    EXPECT_EQ(h.all("GetMacroInfo(37)"), "nil");
}

TEST(Macros, EditMacroChangesOnlyWhatIsGiven) {
    MacroHost h;
    h.run("CreateMacro('Pull', 1, '/cast Shoot', 1) CreateMacro('Char', nil, 'x', nil, 1)");
    // Creating the two macros set the mark. It is taken here so that the check after EditMacro(1)
    // can see only what the edit did.
    h.host.take_macros_dirty();
    const uint64_t before = h.generation();
    // An edit that names a macro but gives no new values still succeeds, sets the dirty mark and
    // advances the generation.
    EXPECT_EQ(h.all("EditMacro(1)"), "1");
    EXPECT_TRUE(h.host.take_macros_dirty());
    EXPECT_EQ(h.generation(), before + 1);
    // The cases run in order on one macro, and each starts from what the previous one left. The
    // name Pull2 from the third case therefore stays to the end, and the flag cleared by the fifth
    // is set again by the sixth.
    const std::pair<const char*, const char*> cases[] = {
        {"EditMacro(1, '', nil, nil)", "Pull,Ability_Ambush,/cast Shoot,1"},
        {"EditMacro(1, 7, nil, 8)", "Pull,Ability_Ambush,/cast Shoot,1"},  // numbers are not texts
        {"EditMacro(1, '  Pull2 ', 2)", "Pull2,Spell_Fire_Fireball,/cast Shoot,1"},
        {"EditMacro(1, nil, 'Own_Icon', '')", "Pull2,Own_Icon,,1"},  // an empty body replaces
        {"EditMacro(1, nil, true, nil, 0)", "Pull2,nil,,nil"},       // a boolean removes the icon
        {"EditMacro(1, nil, 1, nil, 'x')", "Pull2,Ability_Ambush,,1"},
        {"EditMacro(1, nil, 9)", "Pull2,nil,,1"},  // an index past the list removes it too
    };
    for (const auto& [source, expected] : cases) {
        EXPECT_EQ(h.all(source), "1") << source;
        EXPECT_EQ(h.all("GetMacroInfo(1)"), expected) << source;
    }
    // Index 19 reaches the first character macro although the account list holds only one. Its
    // icon, body and flag stay as they were.
    EXPECT_EQ(h.all("EditMacro(19, 'Renamed')"), "19");
    EXPECT_EQ(h.all("GetMacroInfo(19)"), "Renamed,nil,x,nil");
    h.host.take_macros_dirty();
    const uint64_t settled = h.generation();
    // With one macro in each list, 2 and 20 point at empty places. The text '1' is refused here,
    // although GetMacroInfo accepts it. None of these calls raises an error; they answer nil and
    // leave both the mark and the generation alone.
    for (const char* source : {"EditMacro(1.5, 'x')", "EditMacro('1', 'x')", "EditMacro(2, 'x')", "EditMacro(20, 'x')",
                               "EditMacro(0, 'x')", "EditMacro(-1, 'x')", "EditMacro()", "EditMacro(1e300, 'x')"})
        EXPECT_EQ(h.all(source), "nil") << source;
    EXPECT_FALSE(h.host.take_macros_dirty());
    EXPECT_EQ(h.generation(), settled);
}

TEST(Macros, DeleteRenumbersTheListAndNameSearchPrefersTheAccount) {
    MacroHost h;
    // The account list holds A, B and C at 1 to 3; the character list holds b and Z at 19 and 20.
    h.run("CreateMacro('A', nil, '') CreateMacro('B', nil, '') CreateMacro('C', nil, '') "
          "CreateMacro('b', nil, '', nil, 1) CreateMacro('Z', nil, '', nil, 1)");
    // The search ignores case and goes through the account list first, so 'b' finds B at 2 before
    // b at 19. A name that is not found gives 0, not nil.
    EXPECT_EQ(h.all("GetMacroIndexByName('b'), GetMacroIndexByName('z'), GetMacroIndexByName('Q')"), "2,20,0");
    h.host.take_macros_dirty();
    // Removing index 2 closes the gap: C moves from 3 to 2, and 3 becomes empty.
    EXPECT_EQ(h.all("DeleteMacro(2)"), "true");
    EXPECT_TRUE(h.host.take_macros_dirty());
    EXPECT_EQ(h.all("GetMacroInfo(2)"), "C,nil,,nil");
    EXPECT_EQ(h.all("GetMacroInfo(3)"), "nil");
    // With the account's B gone, the same name now reaches the character's b. Its index is still
    // 19, because a shorter account list does not shift the character indices.
    EXPECT_EQ(h.all("GetMacroIndexByName('B')"), "19");
    // Index 3 was valid before the deletion above and is now past the end. Calls that delete
    // nothing answer false and do not set the mark.
    EXPECT_EQ(h.all("DeleteMacro(3), DeleteMacro(0), DeleteMacro(21)"), "false,false,false");
    EXPECT_FALSE(h.host.take_macros_dirty());
    EXPECT_EQ(h.all("GetNumMacros()"), "2,2");
}

TEST(Macros, IndexArgumentsAreReadStrictly) {
    MacroHost h;
    h.run("CreateMacro('A', nil, 'x')");
    // Unlike EditMacro, these functions raise an error for an argument they cannot read as an
    // index. A readable index that names no macro is not an error and answers nil or false.
    const std::pair<const char*, const char*> cases[] = {
        {"GetMacroInfo(1.5)", "bad argument #1 (number has no integer representation)"},
        {"GetMacroInfo(-1)", "bad argument #1 (number out of range)"},
        {"GetMacroInfo()", "bad argument #1 (number expected, got nil)"},
        {"GetMacroInfo({})", "bad argument #1 (number expected, got table)"},
        {"DeleteMacro(0/0)", "bad argument #1 (number has no integer representation)"},
        {"PickupMacro('x')", "bad argument #1 (number expected, got string)"},
        {"GetMacroIconInfo(true)", "bad argument #1 (number expected, got boolean)"},
        {"GetMacroIndexByName()", "bad argument #1 (string expected, got nil)"},
        {"GetMacroIndexByName({})", "bad argument #1 (string expected, got table)"},
    };
    for (const auto& [source, expected] : cases)
        EXPECT_NE(h.all(source).find(expected), std::string::npos) << source << ": " << h.all(source);
    // A text that reads as a number is converted for these functions.
    EXPECT_EQ(h.all("GetMacroInfo('1')"), "A,nil,x,nil");
    // 4294967297 is 2^32 + 1. Cut to 32 bits it would be 1 and name the macro A, so the nil shows
    // that the large value is not wrapped.
    EXPECT_EQ(h.all("GetMacroInfo(4294967297)"), "nil");
    EXPECT_EQ(h.all("GetNumMacroIcons(), GetMacroIconInfo(0), GetMacroIconInfo(2), GetMacroIconInfo(3)"),
              "2,nil,Spell_Fire_Fireball,nil");
}

TEST(Macros, LongListsFromTheGameSideNeverReachTheOtherListsIndices) {
    MacroHost h;
    MacroState state;
    // Twenty macros go in here and "shared" follows as the 21st, but only the first 18 can be
    // addressed by index.
    for (int i = 1; i <= 20; ++i) state.account.push_back(macro("acc" + std::to_string(i)));
    state.character = {macro("chr1"), macro("shared")};
    state.account.push_back(macro("shared"));  // the 21st account macro has no index
    h.host.set_macros(state);
    EXPECT_EQ(h.all("GetNumMacros()"), "18,2");
    // Nth keeps just the name of each macro. Indices 18 and 19 are neighbours but belong to
    // different lists, so acc19 must not appear at 19.
    EXPECT_EQ(h.all("Nth(1, GetMacroInfo(18)), Nth(1, GetMacroInfo(19))"), "acc18,chr1");
    // The search skips account macros past the 18th. The account's own "shared" is therefore
    // passed over, and the character's is found at 18 + 2 = 20.
    EXPECT_EQ(h.all("GetMacroIndexByName('acc19'), GetMacroIndexByName('shared')"), "0,20");
    EXPECT_EQ(h.all("CreateMacro('new', nil, '')"), "nil");
    // The edit runs before the read in the same expression, so the second value already shows the
    // new name.
    EXPECT_EQ(h.all("EditMacro(19, 'edited'), Nth(1, GetMacroInfo(19))"), "19,edited");
    // Deleting the first character macro moves "shared" from 20 to 19.
    EXPECT_EQ(h.all("DeleteMacro(19), Nth(1, GetMacroInfo(19))"), "true,shared");
    const auto [account, character] = h.host.macros();
    EXPECT_EQ(account.size(), 21u);  // the game side's macros are kept, only unreachable
    EXPECT_EQ(character, std::vector<MacroView>{macro("shared")});
}

TEST(Macros, TheGameSidesListsClearTheDirtyMarkAndMoveTheGeneration) {
    MacroHost h;
    h.run("CreateMacro('A', nil, '')");
    // Read after CreateMacro, which also left the dirty mark set. The mark must be gone after
    // set_macros even though nobody took it.
    const uint64_t before = h.generation();
    MacroState state;
    state.account = {macro("Loaded", "/say hi")};
    h.host.set_macros(state);
    EXPECT_FALSE(h.host.take_macros_dirty());
    EXPECT_EQ(h.generation(), before + 1);
    EXPECT_EQ(h.all("GetMacroInfo(1)"), "Loaded,nil,/say hi,nil");
    h.host.set_macro_bindings({{1, MacroBinding{133, 1}}});
    EXPECT_EQ(h.host.model_mut()->macro_bindings->at(1), (MacroBinding{133, 1}));
}

TEST(Macros, PickupMacroNeedsAMacroAndAnEmptyCursor) {
    MacroHost h;
    h.run("CreateMacro('A', 2, '') CreateMacro('B', nil, '', nil, 1)");
    h.host.take_macros_dirty();
    // Drops the events queued so far, so that the count of two further down belongs to the pick-up
    // alone.
    h.host.model_mut()->queued_events.clear();
    // Only one account macro exists, so 3 is an empty place, and 0 is no index. The cursor must
    // stay empty after both.
    EXPECT_EQ(h.all("PickupMacro(3), PickupMacro(0)"), "false,false");
    EXPECT_FALSE(h.host.cursor_payload());
    EXPECT_EQ(h.all("PickupMacro(1)"), "true");
    EXPECT_EQ(h.host.cursor_payload(),
              (quarnel_ui::script::cursor::CursorPayload{payload::Macro{"Spell_Fire_Fireball", 1}}));
    EXPECT_EQ(h.host.model_mut()->queued_events.size(), 2u);  // CURSOR_UPDATE, ACTIONBAR_SHOWGRID
    EXPECT_EQ(h.all("PickupMacro(19)"), "false");  // the cursor is busy and keeps its macro
    EXPECT_EQ(std::get<payload::Macro>(*h.host.cursor_payload()).index, 1u);
    // Picking up a macro puts its icon and index on the cursor but changes no list, so there is
    // nothing to save.
    EXPECT_FALSE(h.host.take_macros_dirty());
    h.host.clear_cursor_payload();
    // The payload carries the shared index 19 and not the position 1 within the character list. A
    // macro without an icon gives an empty optional.
    EXPECT_EQ(h.all("PickupMacro(19)"), "true");
    EXPECT_EQ(h.host.cursor_payload(), (quarnel_ui::script::cursor::CursorPayload{payload::Macro{std::nullopt, 19}}));
}

}  // namespace
