// The fake session a harness host is seated with, and the login the harness drives after an
// addon loaded: which of the errors raised meanwhile are the addon's own.
#include <gtest/gtest.h>

#include "quarnel_app/tests/tools/addon_harness/corpus_writer.hpp"
#include "quarnel_app/tools/addon_harness/harness.hpp"
#include "quarnel_app/tools/addon_harness/seat.hpp"
#include "quarnel_app/tests/interface/ui_talent/talent_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/toc.hpp"

namespace addon_harness_seat_test {
namespace {

namespace harness = quarnel_app::addon_harness;
using addon_corpus::CorpusDir;
using harness::Texts;
using quarnel_ui::script::UiScript;

// Fills a new host with a made-up player session, questions it through Lua and compares the
// answers as text. seat_with takes the game data as arguments, so those tests do not depend on an
// installation; the login tests use seat_a_session, because the data does not matter to them. They
// then load small addons, drive the login events and check which recorded errors are returned for
// the addon under test. The last two tables check the decisions behind that filter directly.
UiScript fresh_host() {
    auto host = UiScript::create();
    EXPECT_TRUE(host.has_value());
    return std::move(*host);
}

// Every value the expression list yields, each through tostring, joined by blanks.
std::string answers(UiScript& host, const std::string& expressions) {
    // eval_string hands back one string, so the expressions become arguments of a function that
    // joins them. It counts with arg.n because that includes nil values, even at the end:
    // UnitName('player') yields a name and a nil and reads "Harness nil".
    const auto value = host.eval_string("(function(...) local o = {} for i = 1, arg.n do "
                                        "o[i] = tostring(arg[i]) end return table.concat(o, ' ') end)(" +
                                        expressions + ")");
    // A Lua error becomes part of the answer, so a failing case shows its message beside the
    // expected text.
    return value ? *value : "error: " + value.error().message;
}

// The fixed values, whatever installation the process finds (seat_installation_test.cpp reads one).
TEST(HarnessSeat, SeatsTheFixedSession) {
    UiScript host = fresh_host();
    // No strings, no talents and no auction classes are given, so what answers below is what the
    // seating sets by itself.
    harness::seat_with(host, {std::nullopt, std::nullopt, {}});
    // The quest log has three entries but two quests, because the zone header Elwynn Forest is an
    // entry as well. Inventory slot 2 and bag slot 2 are left empty and must answer nil, not an
    // item.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"GetMoney()", "12345678"},
        {"UnitName('player')", "Harness nil"},
        {"UnitLevel('player')", "60"},
        {"UnitRace('player')", "Human Human"},
        {"UnitClass('player')", "Warrior WARRIOR"},
        {"UnitFactionGroup('player')", "Alliance Alliance"},  // no localised name: the group again
        {"UnitHealth('player'), UnitHealthMax('player'), UnitMana('player'), UnitManaMax('player')", "100 100 100 100"},
        {"UnitIsPlayer('player') and 'yes' or 'no', UnitIsDead('player') and 'yes' or 'no'", "yes no"},
        {"UnitName('target'), UnitLevel('target'), UnitHealth('target'), UnitMana('target')", "Target Dummy 60 80 50"},
        {"GetRealmName(), GetBindLocation()", "Harness Stormwind City"},
        {"GetCVar('UnitNamePlayer'), GetCVar('gxResolution')", "1 1600x900"},
        {"GetScreenResolutions()", "1024x768"},
        {"GetNumQuestLogEntries()", "3 2"},
        {"GetQuestLogTitle(1)", "Elwynn Forest 0 nil 1 nil nil"},
        {"GetQuestLogTitle(3)", "Kobold Candles 8 nil nil nil 1"},
        {"GetInventoryItemLink('player', 1)", "|cff1eff00|Hitem:12640:0:0:0|h[Lionheart Helm]|h|r"},
        {"GetInventoryItemLink('player', 16)", "|cff1eff00|Hitem:871:0:0:0|h[Flurry Axe]|h|r"},
        {"GetInventoryItemLink('player', 2)", "nil"},
        {"GetContainerNumSlots(0)", "16"},
        {"GetContainerItemLink(0, 5)", "|cffffffff|Hitem:2589:0:0:0|h[Linen Cloth]|h|r"},
        {"GetContainerItemLink(0, 2)", "nil"},
        {"GetNumSpellTabs()", "2"},
        {"GetSpellTabInfo(2)", "Arms Interface\\Icons\\Ability_Rogue_Eviscerate 2 2"},
        {"GetSpellName(2, 'spell')", "Heroic Strike Rank 1"},
        {"GetActionTexture(1)", "Interface\\Icons\\Ability_SteelMelee"},
        {"IsActionInRange(1)", "nil"},
    };
    for (const auto& [expression, expected] : cases) EXPECT_EQ(answers(host, expression), expected) << expression;
}

TEST(HarnessSeat, SeatsTheGivenGameData) {
    UiScript host = fresh_host();
    // Assigns first and raises second, so the test can tell that what ran before the error is
    // kept.
    const std::optional<std::string> strings = "HARNESS_STRING = 'from the strings' error('the strings broke')";
    const std::optional<harness::TalentSnapshot> no_talents;
    const std::vector<quarnel_ui::script::auction::AuctionCategory> classes = {{"Weapon", {}, 2, false},
                                                                               {"Armor", {}, 4, false}};
    harness::seat_with(host, {strings, no_talents, classes});
    // The rest of the seating ran after the strings' error, which stays out of the host's errors.
    EXPECT_EQ(answers(host, "HARNESS_STRING, GetMoney()"), "from the strings 12345678");
    EXPECT_TRUE(host.errors().empty());
    EXPECT_EQ(answers(host, "GetAuctionItemClasses()"), "Weapon Armor");
}

TEST(HarnessSeat, SeatsTalentPagesOfAHumanWarriorWithTheHostsStrings) {
    namespace tables = quarnel_app::ui_talent::talent_tables;
    UiScript host = fresh_host();
    const std::optional<std::string> strings = "HARNESS_TALENTS = 'strings ran first'";
    const std::optional<harness::TalentSnapshot> talents =
        harness::TalentSnapshot{tables::catalog(), tables::spells().catalog};
    harness::seat_with(host, {strings, talents, {}});
    // Of the mage, warrior and goblin trees only the warrior's Arms applies.
    EXPECT_EQ(answers(host, "GetNumTalentTabs(), (GetTalentTabInfo(1)), GetNumTalents(1)"), "1 Arms 1");
    // The extra parentheses cut a call to its first value, here the talent's name; without them
    // all its other values would join the answer.
    EXPECT_EQ(answers(host, "(GetTalentInfo(1, 1))"), "Deflection");
    // The points depend on the talent data: without any, the same question answers 0 0, as the
    // installation test shows.
    EXPECT_EQ(answers(host, "UnitCharacterPoints('player')"), "51 0");
}

TEST(HarnessSeat, StringGlobalsAreStringsOnly) {
    UiScript host = fresh_host();
    // The metatable answers 'meta' for every unset global, so a lookup that honoured it would find
    // a string for Missing.
    ASSERT_TRUE(host.run("S = 'text' N = 12 T = {} E = '' setmetatable(_G, {__index = function() return 'meta' end})"));
    // An empty string is a value, not an absence. The number 12 is refused although Lua converts
    // numbers to strings readily. The key with quotes and a call to error is looked up as a plain
    // name and must not run as code.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"S", "text"}, {"E", ""},          {"N", std::nullopt},        {"T", std::nullopt},
        {"Missing", std::nullopt},          {"S\"..error('x')..\"", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [key, value] : cases) EXPECT_EQ(harness::string_global(host, key), value) << key;
}

// A frame that notes the login events and the frames that follow them.
constexpr const char* LOGIN_WATCH = R"(
SEEN = ''
local f = CreateFrame('Frame')
for _, e in ipairs({'ADDON_LOADED', 'VARIABLES_LOADED', 'PLAYER_LOGIN', 'PLAYER_ENTERING_WORLD'}) do f:RegisterEvent(e) end
f:SetScript('OnEvent', function() SEEN = SEEN .. event .. (arg1 and (':' .. arg1) or '') .. ';' end)
f:SetScript('OnUpdate', function() SEEN = SEEN .. string.format('%.1f', arg1) .. ';' end)
)";

TEST(HarnessSeat, SessionStartFiresTheLoginThenTenFrames) {
    UiScript host = fresh_host();
    harness::seat_a_session(host);
    // The watcher is installed after the seating, so it notes only what the session start fires.
    ASSERT_TRUE(host.run(LOGIN_WATCH));
    EXPECT_TRUE(harness::drive_session_start(host, "Foo", {"foo"}).empty());
    // ADDON_LOADED carries the addon's name in arg1 and the other three events carry nothing.
    // Events and frame updates write to the same string, so it also proves that the ten updates of
    // 0.1 seconds come after the login.
    std::string expected = "ADDON_LOADED:Foo;VARIABLES_LOADED;PLAYER_LOGIN;PLAYER_ENTERING_WORLD;";
    for (int i = 0; i < 10; ++i) expected += "0.1;";
    EXPECT_EQ(answers(host, "SEEN"), expected);
}

TEST(HarnessSeat, SessionStartKeepsOnlyTheAddonsOwnNewErrors) {
    CorpusDir dir;
    // The two addons fail at different events of the same login: Foo at its own ADDON_LOADED, Bar
    // at PLAYER_LOGIN.
    dir.add("Foo", {{"Foo.lua", R"(
local f = CreateFrame('Frame')
f:RegisterEvent('ADDON_LOADED')
f:SetScript('OnEvent', function() if arg1 == 'Foo' then error('foo at load') end end)
)"}});
    dir.add("Bar", {{"Bar.lua", R"(
local f = CreateFrame('Frame')
f:RegisterEvent('PLAYER_LOGIN')
f:SetScript('OnEvent', function() error('bar at login') end)
)"}});
    UiScript host = fresh_host();
    harness::seat_a_session(host);
    for (const char* name : {"Bar", "Foo"}) {
        const auto load = harness::load_addon_files(host, dir.root(), name,
                                                    quarnel_ui::toc::Toc::parse(std::string(name) + ".lua\n"));
        // Loading must be clean, so that the errors counted later can only come from the event
        // handlers.
        ASSERT_TRUE(load.errors.empty()) << name;
    }
    // An error already recorded is not the session start's.
    host.push_error({"Interface\\AddOns\\Foo\\Foo.lua:1: before the login"});
    // The error just pushed names Foo's own file, so its path would let it pass; only its place
    // before the start can keep it out.
    ASSERT_EQ(host.errors().size(), 1u);
    const size_t before = host.errors().size();

    const Texts kept = harness::drive_session_start(host, "Foo", {"bar", "foo"});
    // The host keeps both new errors. Only the returned list is filtered, which leaves Foo's.
    ASSERT_EQ(host.errors().size(), before + 2);  // Foo's and Bar's
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_NE(kept[0].find("Interface\\AddOns\\Foo\\Foo.lua"), std::string::npos) << kept[0];
    EXPECT_NE(kept[0].find("foo at load"), std::string::npos) << kept[0];
}

TEST(HarnessSeat, ErrorsOfAnotherAddonAreDropped) {
    struct Case {
        const char* what;
        std::string error;
        bool dropped;
    };
    // The names are in lower case. "oo" is the tail of "foo" and matches the path
    // "interface/addons/foo/core.lua" in names_file_of, so the case with that path shows that the
    // addon's own name takes precedence.
    const harness::NameSet corpus = {"bar", "foo", "oo"};
    // The first line decides if it names a file of the addon itself (kept) or of another corpus
    // addon (dropped). Otherwise the later lines are read in order, and whichever comes first
    // settles it: the own file keeps the error, a LoadAddOn call drops it. If nothing decides, the
    // error is kept, so a doubtful one still shows.
    const std::vector<Case> cases = {
        {"the addon's own file", "Interface\\AddOns\\Foo\\Foo.lua:3: boom", false},
        {"another addon's file", "Interface\\AddOns\\Bar\\Bar.lua:3: boom", true},
        {"another addon's file, forward slashes", "Interface/AddOns/BAR/core.lua:3: boom", true},
        {"own and another's: the own name wins", "Interface\\AddOns\\Bar\\x.lua: Interface\\AddOns\\Foo\\y.lua", false},
        {"a file of an addon outside the corpus", "Interface\\AddOns\\Baz\\Baz.lua:3: boom", false},
        {"the first line decides, carriage return and all", "Interface\\AddOns\\Bar\\b.lua:1: x\r\nInterface\\AddOns\\Foo\\f.lua:2",
         true},
        {"a load of another addon before the own file",
         "[string \"x\"]:1: boom\nstack traceback:\n[C]: in function 'LoadAddOn'\nInterface\\AddOns\\Foo\\Foo.lua:9: in main chunk",
         true},
        {"the own file before a load", "[string \"x\"]:1: boom\nInterface/AddOns/foo/core.lua:2: in function <x>\n[C]: in function 'LoadAddOn'",
         false},
        {"a later line naming another addon decides nothing", "boom\nInterface\\AddOns\\Bar\\b.lua:1: in main chunk", false},
        {"nothing decides", "[string \"x\"]:1: boom\nstack traceback:\n[C]: ?", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(harness::raised_inside_another_addons_own_file(c.error, "Foo", corpus), c.dropped) << c.what;
}

TEST(HarnessSeat, NamesFileOfTable) {
    struct Case {
        const char* text;
        const char* name;
        bool holds;
    };
    // The name must be followed by a separator, so "fo" fails in "foo\core.lua" and a path ending
    // in "foo" fails too. With backslashes it must also begin a path segment or the text, which
    // rules out "oo". With forward slashes only the end of the segment is compared, and there "oo"
    // holds.
    const std::vector<Case> cases = {
        {"interface\\addons\\foo\\core.lua", "foo", true},
        {"foo\\core.lua", "foo", true},
        {"interface\\addons\\foo\\core.lua", "fo", false},
        {"interface\\addons\\foo\\core.lua", "oo", false},
        {"interface/addons/foo/core.lua", "foo", true},
        {"interface/addons/foo/core.lua", "oo", true},
        {"interface\\addons\\foo", "foo", false},
        {"Interface\\AddOns\\Foo\\core.lua", "foo", false},  // case-sensitive: callers lower first
        {"", "foo", false},
    };
    for (const Case& c : cases) EXPECT_EQ(harness::names_file_of(c.text, c.name), c.holds) << c.text << " / " << c.name;
}

}  // namespace
}  // namespace addon_harness_seat_test
