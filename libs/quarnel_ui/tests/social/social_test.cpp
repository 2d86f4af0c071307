// The friends, ignore and who functions through a full host: the readers over a stored snapshot, the
// selections, the name and position verbs with their blank and odd arguments, the who sort with its
// event, and the looking-for-group slot words and comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/social/social.hpp"
#include "quarnel_ui/script/social/state.hpp"
#include "quarnel_ui/script/who_sort/who_sort.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {
namespace {

using social::FriendInfo;
using social::SocialRequest;
using social::SocialState;
using social::WhoInfo;
using Requests = std::vector<SocialRequest>;

// Builds the snapshot most tests here load. The second friend is offline, with an empty area and
// no status, so the readers have to tell an empty text from a missing row. Selections count from
// 1, so selected_friend = 2 means Brisa.
SocialState two_friends_one_ignore() {
    SocialState state;
    state.friends = {
        FriendInfo{.name = "Aldren", .level = 60, .class_name = "Mage", .area = "Ironhold", .connected = true,
                   .status = "<Away>"},
        FriendInfo{.name = "Brisa", .level = 12, .class_name = "Rogue", .area = "", .connected = false},
    };
    state.ignores = {"Corvin"};
    state.who = {WhoInfo{.name = "Dara", .guild = "Iron Wake", .level = 40, .race = "Human", .class_name = "Priest",
                         .zone = "Moorfen"}};
    // The total is larger than the one row stored, so a reader that mixed up the row count and the
    // total would show: GetNumWhoResults must answer 1,57.
    state.who_total = 57;
    state.selected_friend = 2;
    return state;
}

// Reads the same functions twice on one host, first before any snapshot is set and then after one,
// and finally with arguments that do not convert to a number.
TEST(SocialApi, ReadersAnswerFromTheSnapshotOrTheirDefaults) {
    SheetHost t;
    // A missing row still gives its full six nils, so scripts can unpack it without a check.
    // GetLookingForGroup ends in an empty comment, not a nil, hence the trailing comma.
    const AnswerCase empty[] = {
        {"GetNumFriends()", "0"},    {"GetNumIgnores()", "0"},     {"GetSelectedFriend()", "0"},
        {"GetSelectedIgnore()", "0"}, {"GetNumWhoResults()", "0,0"},
        {"GetFriendInfo(1)", "nil,nil,nil,nil,nil,nil"},           {"GetIgnoreName(1)", "nil"},
        {"GetWhoInfo(1)", "nil,nil,nil,nil,nil,nil"},              {"GetLookingForGroup()", "nil,nil,nil,"},
    };
    for (const AnswerCase& c : empty) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    t.host.set_social(two_friends_one_ignore());
    // Positions run from 1 to the list's size, and 0, negatives and anything past the end read as
    // a missing row. The text '2' converts to a position. The connected flag reads as 1 or nil,
    // and Brisa's empty area and status stay empty texts.
    const AnswerCase shown[] = {
        {"GetNumFriends()", "2"},
        {"GetFriendInfo(1)", "Aldren,60,Mage,Ironhold,1,<Away>"},
        {"GetFriendInfo('2')", "Brisa,12,Rogue,,nil,"},
        {"GetFriendInfo(0)", "nil,nil,nil,nil,nil,nil"},
        {"GetFriendInfo(3)", "nil,nil,nil,nil,nil,nil"},
        {"GetSelectedFriend()", "2"},
        {"GetNumIgnores()", "1"},
        {"GetIgnoreName(1)", "Corvin"},
        {"GetIgnoreName(2)", "nil"},
        {"GetIgnoreName(-1)", "nil"},
        {"GetNumWhoResults()", "1,57"},
        {"GetWhoInfo(1)", "Dara,Iron Wake,40,Human,Priest,Moorfen"},
        {"GetWhoInfo(2)", "nil,nil,nil,nil,nil,nil"},
    };
    for (const AnswerCase& c : shown) EXPECT_EQ(t.answer(c.call), c.want) << c.call;

    // An argument that is not a number raises, while a number out of range only gives nils. A
    // missing argument is reported here as nil, not as "no value" as the name verbs report it.
    const AnswerCase errors[] = {
        {"GetFriendInfo('first')", "error: runtime error: bad argument #1 (number expected, got string)"},
        {"GetWhoInfo({})", "error: runtime error: bad argument #1 (number expected, got table)"},
        {"GetIgnoreName()", "error: runtime error: bad argument #1 (number expected, got nil)"},
    };
    for (const AnswerCase& c : errors) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    // Neither a read nor a failed call may leave a request for the game side.
    EXPECT_TRUE(t.host.take_social_requests().empty());
}

// A selection is stored at once, so scripts read it back without waiting for a snapshot, and it is
// also queued as a request.
TEST(SocialApi, SelectionsAreBoundedByTheirListAndQueuedEitherWay) {
    SheetHost t;
    t.host.set_social(two_friends_one_ignore());
    // With two friends stored, 3 is out of range and becomes 0 both in the state and in the
    // request. Selecting 0 is the ordinary way to clear a selection.
    ASSERT_EQ(t.eval("SetSelectedFriend(1) SetSelectedFriend(3) SetSelectedIgnore(1) SetSelectedIgnore(0)"), "");
    EXPECT_EQ(t.answer("GetSelectedFriend()"), "0");  // the out-of-range 3 stored as none
    EXPECT_EQ(t.answer("GetSelectedIgnore()"), "0");
    // Four calls give four requests in call order, with the bounded values. Taking them also
    // empties the queue, so later checks see only what was queued since.
    EXPECT_EQ(t.host.take_social_requests(),
              (Requests{{SocialRequest::SelectFriend{1}}, {SocialRequest::SelectFriend{0}},
                        {SocialRequest::SelectIgnore{1}}, {SocialRequest::SelectIgnore{0}}}));
    ASSERT_EQ(t.eval("SetSelectedFriend(2)"), "");
    EXPECT_EQ(t.answer("GetSelectedFriend()"), "2");
    // The table raises before anything is stored, so the selection of 2 made just above must
    // survive.
    EXPECT_NE(t.answer("SetSelectedFriend({})").find("bad argument #1"), std::string::npos);
    EXPECT_EQ(t.answer("GetSelectedFriend()"), "2");

    // The next snapshot carries the game side's own selection.
    SocialState next = two_friends_one_ignore();
    // The stored selection is 2 at this point, so reading 1 afterwards shows that the snapshot
    // replaced the script's choice.
    next.selected_friend = 1;
    t.host.set_social(next);
    EXPECT_EQ(t.answer("GetSelectedFriend()"), "1");
}

// Covers the verbs that take a name. Blankness only decides whether a request is queued; the text
// itself is passed on as written, spaces included.
TEST(SocialApi, NameVerbsSkipBlankNamesAndQueueOthersUntrimmed) {
    SheetHost t;
    // The doubled backslashes leave the escapes for Lua to decode. Bytes 194 and 160 are a
    // no-break space in UTF-8, which counts as blank like a tab or a newline. The number 42 is
    // taken as its text, and ShowFriends ignores its argument.
    ASSERT_EQ(t.eval("AddFriend('  ') AddIgnore('') DelIgnore('\\t\\194\\160') AddOrDelIgnore('\\n') "
                     "AddFriend(' Aldren') AddIgnore('Brisa') DelIgnore('Corvin ') AddOrDelIgnore(42) ShowFriends(1)"),
              "");
    EXPECT_EQ(t.host.take_social_requests(),
              (Requests{{SocialRequest::AddFriend{" Aldren"}}, {SocialRequest::AddIgnore{"Brisa"}},
                        {SocialRequest::DelIgnore{"Corvin "}}, {SocialRequest::ToggleIgnore{"42"}},
                        {SocialRequest::ShowFriends{}}}));
    // Unlike a blank name, which is skipped silently, a value that is neither text nor a number
    // raises, and so does text that is not valid UTF-8. None of these calls may queue a request.
    const AnswerCase errors[] = {
        {"AddFriend()", "error: runtime error: bad argument #1 (string expected, got no value)"},
        {"AddIgnore(true)", "error: runtime error: bad argument #1 (string expected, got boolean)"},
        {"AddOrDelIgnore({})", "error: runtime error: bad argument #1 (string expected, got table)"},
        {"DelIgnore('Al\\255')", "error: runtime error: bad argument #1 (invalid UTF-8 text)"},
        {"SendWho({})", "error: runtime error: bad argument #1 (string expected, got table)"},
    };
    for (const AnswerCase& c : errors) EXPECT_EQ(t.answer(c.call), c.want) << c.call;
    EXPECT_TRUE(t.host.take_social_requests().empty());
}

// The argument's Lua type picks the request: a number is a position, a string is a name, and other
// types do nothing.
TEST(SocialApi, RemoveFriendTakesANameOrAPosition) {
    struct RemoveCase {
        const char* call;
        Requests want;
    };
    // Positions are truncated before they are tested, so 2.9 asks for row 2 while 0.5 becomes 0
    // and is dropped, as NaN is. A missing argument, nil, a boolean or a table is ignored without
    // an error, where AddFriend would raise.
    const RemoveCase cases[] = {
        {"RemoveFriend(2.9)", {{SocialRequest::RemoveFriendAt{2}}}},
        {"RemoveFriend(1)", {{SocialRequest::RemoveFriendAt{1}}}},
        {"RemoveFriend(0.5)", {}},
        {"RemoveFriend(0)", {}},
        {"RemoveFriend(-3)", {}},
        {"RemoveFriend(0/0)", {}},
        {"RemoveFriend(true)", {}},
        {"RemoveFriend(nil)", {}},
        {"RemoveFriend()", {}},
        {"RemoveFriend({})", {}},
        {"RemoveFriend('Aldren')", {{SocialRequest::RemoveFriend{"Aldren"}}}},
        {"RemoveFriend('2')", {{SocialRequest::RemoveFriend{"2"}}}},  // a string is a name
        {"RemoveFriend(' ')", {}},
        // Past the 32-bit range the position is held at its top, never wrapped onto the first rows.
        {"RemoveFriend(4294967297)", {{SocialRequest::RemoveFriendAt{4294967295u}}}},
        {"RemoveFriend(1e300)", {{SocialRequest::RemoveFriendAt{4294967295u}}}},
    };
    for (const RemoveCase& c : cases) {
        // A fresh host for each case keeps requests from carrying over. No snapshot is set, so
        // position 2 is queued with no friends stored: the call does not check a position against
        // the list.
        SheetHost t;
        ASSERT_EQ(t.eval(c.call), "") << c.call;
        EXPECT_EQ(t.host.take_social_requests(), c.want) << c.call;
    }
    SheetHost t;
    // A string that is not valid UTF-8 is the one argument here that raises instead of being
    // ignored.
    EXPECT_EQ(t.answer("RemoveFriend('Al\\255')"), "error: runtime error: bad argument #1 (invalid UTF-8 text)");
    EXPECT_TRUE(t.host.take_social_requests().empty());
}

TEST(SocialApi, WhoQueriesAndTheWhoToUiFlag) {
    SheetHost t;
    // A missing argument and nil both send an empty query, and 12 is sent as its text. The query
    // is passed on unparsed.
    ASSERT_EQ(t.eval("SendWho() SendWho(nil) SendWho('n-Dara 40-60') SendWho(12)"), "");
    EXPECT_EQ(t.host.take_social_requests(),
              (Requests{{SocialRequest::SendWho{""}}, {SocialRequest::SendWho{""}},
                        {SocialRequest::SendWho{"n-Dara 40-60"}}, {SocialRequest::SendWho{"12"}}}));
    // A number is false only when it equals 0, so 0.25 is true and must not be truncated first.
    // Strings and tables are true whatever they hold, the text '0' included.
    const AnswerCase flags[] = {
        {"SetWhoToUI()", "false"},   {"SetWhoToUI(nil)", "false"}, {"SetWhoToUI(false)", "false"},
        {"SetWhoToUI(true)", "true"}, {"SetWhoToUI(0)", "false"},  {"SetWhoToUI(0.25)", "true"},
        {"SetWhoToUI('0')", "true"}, {"SetWhoToUI({})", "true"},
    };
    for (const AnswerCase& c : flags) {
        ASSERT_EQ(t.eval(c.call), "") << c.call;
        const Requests got = t.host.take_social_requests();
        ASSERT_EQ(got.size(), 1u) << c.call;
        // The request is a variant, so its kind is checked before the flag is read; another kind
        // gives a null pointer and stops the test.
        const auto* flag = std::get_if<SocialRequest::SetWhoToUi>(&got[0].kind);
        ASSERT_NE(flag, nullptr) << c.call;
        EXPECT_EQ(flag->to_ui ? "true" : "false", std::string(c.want)) << c.call;
    }
}

// Who rows named by their names, in stored order.
std::string who_names(SheetHost& t) {
    // GetNumWhoResults returns the row count and the total, and n keeps only the first. Looping to
    // the total would run past the stored rows.
    return t.eval("local n = GetNumWhoResults() local s = {} "
                  "for i = 1, n do s[i] = (GetWhoInfo(i)) end return table.concat(s, ' ')");
}

// Follows SortWho through everything it does in one call: the key moves to the front of the chain,
// the rows are sorted again, a request is queued, and the event fires before the call returns.
TEST(SocialApi, SortWhoPromotesResortsQueuesAndAnnouncesAtOnce) {
    SheetHost t;
    SocialState state;
    state.who = {
        WhoInfo{.name = "bram", .guild = "", .level = 30, .race = "Dwarf", .class_name = "Mage", .zone = "Moorfen"},
        WhoInfo{.name = "Anya", .guild = "Wake", .level = 50, .race = "Human", .class_name = "", .zone = ""},
        WhoInfo{.name = "cole", .guild = "ash", .level = 30, .race = "", .class_name = "Mage", .zone = "Ashvale"},
    };
    t.host.set_social(state);
    // The handler reads the rows again: SortWho has let go of the model before it fires.
    ASSERT_TRUE(t.host.run("__seen = {} local f = CreateFrame('Frame') f:RegisterEvent('WHO_LIST_UPDATE') "
                           "f:SetScript('OnEvent', function() table.insert(__seen, event .. ':' .. "
                           "tostring(arg1) .. ':' .. (GetWhoInfo(1))) end)"));

    // The steps share one chain, so each result depends on the calls before it. The second 'level'
    // reverses only that key: Anya's 50 comes first, but cole and bram, tied at 30, stay in
    // ascending zone order, Ashvale before Moorfen. An empty zone sorts last when ascending, while
    // an empty guild sorts first.
    const AnswerCase steps[] = {
        {"SortWho('LEVEL')", "cole bram Anya"},  // level, its ties by zone
        {"SortWho('level')", "Anya cole bram"},  // the same key again reverses it
        {"SortWho('zone')", "cole bram Anya"},   // the empty zone last
        {"SortWho('zone')", "Anya bram cole"},   // and first when descending
        {"SortWho('guild')", "bram cole Anya"},  // no guild first; "ash" before "Wake" without case
        {"SortWho('nonsense')", "Anya bram cole"},  // names the name key
    };
    for (const AnswerCase& c : steps) {
        ASSERT_EQ(t.eval(c.call), "") << c.call;
        EXPECT_EQ(who_names(t), c.want) << c.call;
    }
    // Each entry holds the event, its nil argument and the first row as the handler read it. These
    // names match the first name of each step above, so the rows were already sorted when the
    // event fired.
    EXPECT_EQ(t.eval("return table.concat(__seen, ';')"),
              "WHO_LIST_UPDATE:nil:cole;WHO_LIST_UPDATE:nil:Anya;WHO_LIST_UPDATE:nil:cole;"
              "WHO_LIST_UPDATE:nil:Anya;WHO_LIST_UPDATE:nil:bram;WHO_LIST_UPDATE:nil:Anya");
    const Requests got = t.host.take_social_requests();
    ASSERT_EQ(got.size(), 6u);
    // The request carries the word as the script wrote it, neither lowercased nor replaced by the
    // key it was taken for.
    EXPECT_EQ(got[0], (SocialRequest{SocialRequest::SortWho{"LEVEL"}}));
    EXPECT_EQ(got[5], (SocialRequest{SocialRequest::SortWho{"nonsense"}}));

    // A missing argument or a table raises before anything else happens: no request is queued, and
    // the handler's list stays at six entries.
    EXPECT_EQ(t.answer("SortWho()"), "error: runtime error: Usgae: SortWho(\"type\")");
    EXPECT_EQ(t.answer("SortWho({})"), "error: runtime error: Usgae: SortWho(\"type\")");
    EXPECT_TRUE(t.host.take_social_requests().empty());
    EXPECT_EQ(t.eval("return #__seen"), "6");

    // A new snapshot brings the game side's own chain back.
    t.host.set_social(state);
    ASSERT_EQ(t.eval("SortWho(5)"), "");  // a number is its text; "5" names the name key
    // The last sort before the snapshot already had the name key first and ascending. Had that
    // chain been kept, naming the same key again would have reversed it to cole bram Anya.
    EXPECT_EQ(who_names(t), "Anya bram cole");
}

// Tests the chain by itself, without a host: how keys are promoted, how words map to keys, and how
// rows compare.
TEST(WhoSortChain, PromotionMovesOneKeyFirstAndKeepsTheOthersInOrder) {
    using who_sort::WhoSortKey;
    using who_sort::WhoSortPair;
    who_sort::WhoSortChain chain;
    chain.promote("Race");
    // The flag beside each key is true when it sorts in descending order. Promoting Race lifts it
    // to the front, and the other six keep their relative order behind it, all still ascending.
    EXPECT_EQ(chain.pairs(), (std::array<WhoSortPair, 7>{{{WhoSortKey::Race, false},
                                                          {WhoSortKey::Zone, false},
                                                          {WhoSortKey::Level, false},
                                                          {WhoSortKey::Class, false},
                                                          {WhoSortKey::Group, false},
                                                          {WhoSortKey::Name, false},
                                                          {WhoSortKey::Guild, false}}}));
    // Race is already first, so naming it again flips it to descending instead of moving it.
    // Promoting level then pushes it to second place.
    chain.promote("race");
    chain.promote("level");
    EXPECT_EQ(chain.pairs()[0], (WhoSortPair{WhoSortKey::Level, false}));
    EXPECT_EQ(chain.pairs()[1], (WhoSortPair{WhoSortKey::Race, true}));  // its direction travels with it

    // The whole word has to match apart from letter case. Spaces are not trimmed, so "guild " is
    // unknown and, like the empty word, falls back to the name key.
    EXPECT_EQ(who_sort::from_sort_type("GUILD"), WhoSortKey::Guild);
    EXPECT_EQ(who_sort::from_sort_type("guild "), WhoSortKey::Name);
    EXPECT_EQ(who_sort::from_sort_type(""), WhoSortKey::Name);

    // The group key first decides nothing: the order the keys after it give stays.
    const std::vector<WhoInfo> rows{
        WhoInfo{.name = "b", .level = 2, .zone = "Z"},
        WhoInfo{.name = "a", .level = 2, .zone = "Z"},
        WhoInfo{.name = "c", .level = 1, .zone = "Z"},
    };
    // The zones are all equal, so level puts "c" first, and the two rows of level 2 are then
    // settled by name, "a" before "b". A group key that decided anything would make this order
    // differ from the plain chain's.
    who_sort::WhoSortChain by_group;
    by_group.promote("group");
    std::vector<WhoInfo> sorted = rows;
    by_group.sort(sorted);
    std::vector<WhoInfo> plain = rows;
    who_sort::WhoSortChain{}.sort(plain);
    EXPECT_EQ(sorted, plain);
    EXPECT_EQ(sorted[0].name, "c");
    EXPECT_EQ(sorted[1].name, "a");
    // Texts differing only in letter case are equal under a key: the stored order keeps.
    const WhoInfo upper{.name = "Bo"};
    const WhoInfo lower{.name = "bo"};
    EXPECT_EQ(who_sort::WhoSortChain{}.compare(upper, lower), std::weak_ordering::equivalent);
    // Bytes past ASCII compare unfolded and after every letter; a prefix comes first.
    EXPECT_TRUE(who_sort::WhoSortChain{}.compare(WhoInfo{.name = "Zed"}, WhoInfo{.name = "\xC3\x89mile"}) < 0);
    EXPECT_TRUE(who_sort::WhoSortChain{}.compare(WhoInfo{.name = "Ann"}, WhoInfo{.name = "anna"}) < 0);
}

// Each slot is a type and an entry packed into 32 bits, with the type in the top byte. A request
// is queued only when the packed slots or the comment change.
TEST(SocialApi, LookingForGroupPacksSlotsAndQueuesOnlyChanges) {
    SheetHost t;
    ASSERT_EQ(t.eval("SetLookingForGroup(1, 5, 2, 7)"), "");
    // Type 1 with entry 5 packs to 1 * 2^24 + 5 = 16777221, and type 2 with entry 7 to 2 * 2^24 +
    // 7 = 33554439. The slot that was not given is 0.
    EXPECT_EQ(t.host.take_social_requests(),
              (Requests{{SocialRequest::SetLookingForGroup{"", {16777221u, 33554439u, 0u}}}}));
    ASSERT_EQ(t.eval("SetLookingForGroup(1, 5, 2, 7)"), "");
    EXPECT_TRUE(t.host.take_social_requests().empty());

    struct SlotCase {
        const char* call;
        social::LfgSlots want;
    };
    // The cases share one host, so each must differ from the slots the one before it left, or no
    // request would be queued; keep that in mind when adding or moving one. Texts convert as
    // numbers do: ' 2.9 ' and '4' pack to 2 * 2^24 + 4 = 33554436. A type of 0 leaves only its own
    // slot empty, so the third is still filled, and 1e20 sets every bit of the entry.
    const SlotCase cases[] = {
        {"SetLookingForGroup(6, 1, 1, 1)", {0, 0, 0}},              // an invalid first type empties all three
        {"SetLookingForGroup(1, 1, -1, 1, 3, 3)", {16777217u, 0, 0}},  // and a later one the rest
        {"SetLookingForGroup(' 2.9 ', '4', 0, nil, 5.5, 1e20)", {33554436u, 0, 0x05000000u | 0xFFFFFFFFu}},
        {"SetLookingForGroup(0, -1)", {0xFFFFFFFFu, 0, 0}},   // the entry modulo 2^32, OR'd over the type
        {"SetLookingForGroup(-0.5, 'x', 'nan')", {0, 0, 0}},  // -0.5 truncates to type 0; "nan" is no type
        {"SetLookingForGroup(3, 2^32 + 9)", {0x03000009u, 0, 0}},
        {"SetLookingForGroup('0x10', 1)", {0, 0, 0}},  // decimal only
    };
    for (const SlotCase& c : cases) {
        ASSERT_EQ(t.eval(c.call), "") << c.call;
        const Requests got = t.host.take_social_requests();
        ASSERT_EQ(got.size(), 1u) << c.call;
        const auto* lfg = std::get_if<SocialRequest::SetLookingForGroup>(&got[0].kind);
        ASSERT_NE(lfg, nullptr) << c.call;
        EXPECT_EQ(lfg->slots, c.want) << c.call;
    }
}

// Only the seventh argument matters in these cases, since the nil types leave all three slots
// empty.
TEST(SocialApi, LookingForGroupCommentIsCutToWholeCharacters) {
    SheetHost t;
    struct CommentCase {
        const char* call;
        std::string want;
    };
    // The limit is 127 bytes, not characters. Numbers are written out in full, without an
    // exponent. An invalid byte becomes the replacement character here, where the name verbs would
    // raise an error.
    const CommentCase cases[] = {
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, string.rep('a', 200))", std::string(127, 'a')},
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, string.rep('\\195\\169', 100))",
         [] {
             // The character takes two bytes, so 63 of them fill 126. A 64th would need 128, and
             // cutting at 127 would split it.
             std::string s;
             for (int i = 0; i < 63; ++i) s += "\xC3\xA9";
             return s;
         }()},
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, 2.5)", "2.5"},
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, 1e15)", "1000000000000000"},
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, 1e-7)", "0.0000001"},
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, 1e25)", "10000000000000000000000000"},
        {"SetLookingForGroup(nil, nil, nil, nil, nil, nil, 'ok\\255')", "ok\xEF\xBF\xBD"},
    };
    for (const CommentCase& c : cases) {
        ASSERT_EQ(t.eval(c.call), "") << c.call;
        // The comment can be read back at once, in its cut and repaired form, and the request must
        // carry that same text. The three values before it stay nil.
        EXPECT_EQ(t.answer("GetLookingForGroup()"), "nil,nil,nil," + c.want) << c.call;
        EXPECT_EQ(t.host.take_social_requests(),
                  (Requests{{SocialRequest::SetLookingForGroup{c.want, {0, 0, 0}}}}))
            << c.call;
    }
    // No seventh argument, or one that is no text, leaves the comment as it was and queues nothing.
    ASSERT_EQ(t.eval("SetLookingForGroup() SetLookingForGroup(nil, nil, nil, nil, nil, nil, {})"), "");
    EXPECT_TRUE(t.host.take_social_requests().empty());
    // Slots and comment travel together; a snapshot leaves both alone.
    ASSERT_EQ(t.eval("SetLookingForGroup(1, 2, nil, nil, nil, nil, 'tank')"), "");
    // One request carries both parts; the slot is 1 * 2^24 + 2 = 16777218.
    EXPECT_EQ(t.host.take_social_requests(),
              (Requests{{SocialRequest::SetLookingForGroup{"tank", {16777218u, 0, 0}}}}));
    t.host.set_social(two_friends_one_ignore());
    EXPECT_EQ(t.answer("GetLookingForGroup()"), "nil,nil,nil,tank");
    // Repeating the same slots without a comment queues nothing, which shows that the snapshot
    // left the packed slots in place. Had it cleared them, this call would have been a change.
    ASSERT_EQ(t.eval("SetLookingForGroup(1, 2)"), "");
    EXPECT_TRUE(t.host.take_social_requests().empty());
}

}  // namespace
}  // namespace quarnel_ui::script::testing
