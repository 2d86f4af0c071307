// Build, locale, realm and client functions: fixed answers, the stored facts, the request counts,
// FrameXML_Debug's level and RunScript, which runs its text as written.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/client/client.hpp"
#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/model.hpp"

#include "eval_host_fixture.hpp"

namespace {

namespace cvars = quarnel_ui::script::cvars;
namespace client = quarnel_ui::script::client;

using ClientHost = quarnel_ui::script::testing::EvalHost;

// Checks the functions that tell Lua about the client: constant answers, facts the game side
// stores in the host, counts of requests that scripts make, and the running of script text. Facts
// flow from the host's setters to the Lua getters, and requests flow back as counters that are
// emptied when taken. RunScript keeps failures away from its caller by recording them in the
// host's error list, so the tests drain that list between steps. The cases within a test share one
// host, so their order matters.
TEST(ClientFunctions, FixedAnswersAndEmptyFacts) {
    ClientHost h;
    // Before any fact is set, the realm and the bind location are empty strings, not nil, so
    // joining them with other text works. The brackets make the empty results visible. A true
    // answer is the number 1 and a false one is nil.
    const std::pair<const char*, const char*> cases[] = {
        {"return GetLocale()", "enUS"},
        {"return tostring(IsMacClient()), tostring(IsLinuxClient())", "nil,nil"},
        {"return type(IsWindowsClient()), IsWindowsClient()", "number,1"},
        {"return GetBuildInfo()", "1.12.1,5875,Sep 19 2006"},
        {"return tostring(SetLayoutMode ~= SetConsoleKey and SetEuropeanNumbers ~= GetDebugStats)", "true"},
        {"return '[' .. GetRealmName() .. '][' .. GetBindLocation() .. ']', GetFramerate()", "[][],0"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(h.eval(source), want) << source;
    for (const char* call : {"GetDebugStats()", "SetEuropeanNumbers(1)", "SetLayoutMode()", "SetConsoleKey('x')"})
        EXPECT_EQ(h.host.arity(call), 0u) << call;  // no values at all, not nil
}

TEST(ClientFunctions, FactsAndRequestCounts) {
    ClientHost h;
    // The variable is seeded empty, so the values reported below can only come from the calls that
    // follow.
    const std::vector<cvars::SeededCvar> seed = {{"realmName", "", "", false}};
    h.host.seed_cvars(seed);
    h.host.set_realm_name("Stormcrest");
    h.host.set_cvar_host("realmName", "other");  // the store moved it; the facade sets it again
    h.host.set_realm_name("Stormcrest");
    // Both writes of the same realm name are reported. The second can't be skipped as a repeat,
    // because the store held "other" by then. The write through set_cvar_host isn't in the list,
    // so only the realm setter's changes are reported here.
    EXPECT_EQ(h.host.take_cvar_changes(),
              (std::vector<std::pair<std::string, std::string>>{{"realmName", "Stormcrest"}, {"realmName", "Stormcrest"}}));
    h.host.set_bind_location("Goldshire");
    h.host.set_framerate(59.5);
    EXPECT_EQ(h.eval("return GetRealmName(), GetBindLocation(), GetFramerate()"), "Stormcrest,Goldshire,59.5");

    client::PlayerRecord record{"Arlen", std::pair<std::string, std::string>{"Human", "Human"}, std::nullopt, 0};
    h.host.set_player_record(record);
    h.host.set_player_record(client::PlayerRecord{});  // an empty name is dropped
    // The empty record came last, yet the full one is still there, so a blank record can't wipe a
    // known player.
    EXPECT_EQ(h.host.model_mut()->player_record, record);

    ASSERT_TRUE(h.host.run("RequestTimePlayed() RequestTimePlayed() RequestTimePlayed() OpeningCinematic()"));
    // Requests are counted, not merged into one flag: three calls give 3. Taking the count sets it
    // back to 0, and the cinematic has a counter of its own.
    EXPECT_EQ(h.host.take_played_time_asks(), 3u);
    EXPECT_EQ(h.host.take_played_time_asks(), 0u);
    EXPECT_EQ(h.host.take_opening_cinematic_asks(), 1u);
    EXPECT_EQ(h.host.take_opening_cinematic_asks(), 0u);
}

TEST(ClientFunctions, FrameXmlDebugLevel) {
    ClientHost h;
    // The cases run in order on one host. 2.9 sets level 2, and nil and false then still answer 2.
    // Text that isn't a number gives 0, as do true and NaN, and 1e300 stops at the 32-bit maximum.
    const std::pair<const char*, const char*> cases[] = {
        {"return FrameXML_Debug()", "0"},        {"return FrameXML_Debug(2.9)", "2"},
        {"return FrameXML_Debug(nil)", "2"},     {"return FrameXML_Debug(false)", "2"},
        {"return FrameXML_Debug(-1)", "-1"},     {"return FrameXML_Debug('abc')", "0"},
        {"return FrameXML_Debug('1')", "1"},     {"return FrameXML_Debug(true)", "0"},
        {"return FrameXML_Debug(1e300)", "2147483647"}, {"return FrameXML_Debug(0/0)", "0"},
    };
    for (const auto& [source, want] : cases) EXPECT_EQ(h.eval(source), want) << source;
    ASSERT_TRUE(h.host.run("FrameXML_Debug(-1)"));
    // Level -1 is kept as a number but doesn't switch debugging on, so testing the level for
    // non-zero would give the wrong answer here.
    EXPECT_FALSE(h.host.framexml_debug());
    ASSERT_TRUE(h.host.run("FrameXML_Debug(3)"));
    EXPECT_TRUE(h.host.framexml_debug());
}

TEST(ClientFunctions, RunScriptRecordsFailuresAndRefusesBytecode) {
    ClientHost h;
    // Clears whatever the host recorded while starting, so the later counts belong to this test.
    h.host.take_errors();
    // Only the first call has anything to run. Empty text, no argument, nil and a table are all
    // passed over without an error or a recorded failure.
    ASSERT_TRUE(h.host.run("RunScript('x = 1') RunScript('') RunScript() RunScript(nil) RunScript({})"));
    EXPECT_EQ(h.eval("return x"), "1");
    EXPECT_TRUE(h.host.take_errors().empty());

    // The outer chunk succeeds although the inner text raises, so a script that calls RunScript
    // carries on after a failure.
    ASSERT_TRUE(h.host.run("RunScript(\"error('boom')\")"));
    std::vector<std::string> errors = h.host.take_errors();
    ASSERT_EQ(errors.size(), 1u);
    // The script text serves as its own chunk name, so the recorded message shows which text
    // failed and on which line.
    EXPECT_NE(errors[0].find("[string \"error('boom')\"]:1: boom"), std::string::npos) << errors[0];

    ASSERT_TRUE(h.host.run("RunScript(42)"));  // compiles as no chunk: recorded, never raised
    EXPECT_EQ(h.host.take_errors().size(), 1u);

    // A precompiled chunk is refused before Lua sees it; nothing runs.
    ASSERT_TRUE(h.host.run("y = nil RunScript(string.dump(function() y = 1 end))"));
    // y was set to nil first, so nil here shows that the dumped function didn't run; it would have
    // left 1.
    EXPECT_EQ(h.eval("return tostring(y)"), "nil");
    EXPECT_EQ(h.host.take_errors().size(), 1u);

    // The text runs as written: a "#" line or a byte-order mark before it is a syntax error.
    for (const char* text : {"#!skip\\nz = 5", "\\239\\187\\191z = 5"}) {
        SCOPED_TRACE(text);
        // z is cleared for every text so that one case can't vouch for the next. The doubled
        // backslashes leave the escapes for Lua to decode, and 239, 187, 191 are the three bytes
        // of the UTF-8 mark. Lua's own file loader skips a first line that starts with "#", but
        // text passed to RunScript gets no such treatment.
        ASSERT_TRUE(h.host.run(std::string("z = nil RunScript('") + text + "')"));
        EXPECT_EQ(h.eval("return tostring(z)"), "nil");
        EXPECT_EQ(h.host.take_errors().size(), 1u);
    }
}

}  // namespace
