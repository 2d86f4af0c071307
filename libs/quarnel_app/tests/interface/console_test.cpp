// The developer console: lines against a world with the settings store and the built-in commands.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/app.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::console {
namespace {

using Lines = std::vector<std::string>;

// Each test constructs its own Console, so a setting changed in one test does not carry over to
// the next. The store has to be in the world for `cvars()` to work, because that accessor
// dereferences the lookup result without checking it.
struct Console {
    engine::App app;
    Console() {
        app.world().insert_resource(cvars::Cvars{});
        app.add_plugin(ConsolePlugin{});
    }
    Lines run(std::string_view line) { return execute(app.world(), line); }
    cvars::Cvars& cvars() { return *app.world().res_mut_untracked<cvars::Cvars>(); }
};

TEST(Console, LinesCommandsAndSettings) {
    Console c;
    struct Case {
        std::string_view line;
        Lines answer;
    };
    // The rows run in order against one world, so some depend on earlier ones: `farclip` reads
    // back the 400 set just before it, and `FarClip` reads the 500. An empty answer means the line
    // succeeded silently. `cvar_reset` without an argument answers with the usage text of
    // `cvar_default`.
    const Case cases[] = {
        {" \t\xE2\x80\x83 ", {"console: no command given (`help` lists the commands)"}},  // an em space too
        {"HELP SeT", {"set \xE2\x80\x94 Set the value of a CVar."}},
        {"help nope", {"console: no command named 'nope'"}},
        {"cvar_reset", {"usage: cvar_default <cvar>"}},
        {"set farclip", {"usage: set <cvar> <value>"}},
        {"set", {"usage: set <cvar> <value>"}},
        {"set farclip    400   ", {}},
        {"farclip", {"CVar \"farclip\" is \"400\""}},
        {"FARCLIP 500", {}},
        {"FarClip", {"CVar \"farclip\" is \"500\""}},
        {"set farclip lots", {"console: 'lots' is not a number, and farclip takes one"}},
        {"set nosuch 1", {"console: no CVar named 'nosuch'"}},
        {"cvar_default farclip", {}},
        {"cvar_reset nosuch", {"console: no CVar named 'nosuch'"}},
        {"frobnicate", {"console: 'frobnicate' is not a command or a CVar (`help` lists the commands)"}},
    };
    for (const Case& k : cases) EXPECT_EQ(c.run(k.line), k.answer) << k.line;
    // The reset row put the default back, and the rows after it must leave it alone.
    EXPECT_EQ(c.cvars().get("farclip"), c.cvars().default_of("farclip"));
    // The five built-in commands alone, in lower-cased name order, then the settings line.
    EXPECT_EQ(c.run("help"), (Lines{"cvar_default \xE2\x80\x94 Reset a CVar to its default.",
                                    "cvar_reset \xE2\x80\x94 Reset a CVar to its default.",
                                    "cvarlist \xE2\x80\x94 List the CVars, optionally matching a string.",
                                    "help \xE2\x80\x94 List the console commands, or describe one.",
                                    "set \xE2\x80\x94 Set the value of a CVar.",
                                    "\xE2\x80\xA6" "and every CVar by name: `<cvar>` prints it, `<cvar> <value>` sets it"}));
}

TEST(Console, ACommandWinsOverASettingOfTheSameName) {
    Console c;
    // Registered in mixed case but called in lower case, so lookup has to ignore case. The handler
    // receives the remainder trimmed at both ends: `farclip  9 ` arrives as `9`.
    console_command(c.app, "FarClip", "Shadows the setting.",
                    [](engine::World&, std::string_view rest) { return Lines{"command got '" + std::string(rest) + "'"}; });
    EXPECT_EQ(c.run("farclip  9 "), (Lines{"command got '9'"}));
    // An unchanged value shows that the line did not also reach the setting.
    EXPECT_EQ(c.cvars().get("farclip"), c.cvars().default_of("farclip"));
}

TEST(Console, CvarListFiltersSortsAndMarks) {
    Console c;
    c.run("set farclip 300");
    const Lines farclip = c.run("cvarlist FARCL");
    // This has to be an ASSERT: on an empty answer `back()` would be undefined and `size() - 1`
    // would wrap around.
    ASSERT_FALSE(farclip.empty());
    EXPECT_EQ(farclip.back(), fmt::format("{} CVar(s)", farclip.size() - 1));
    // Searches all lines because other names may match the filter too, and stops at the opening
    // quote so the default's value is not pinned.
    EXPECT_NE(std::find_if(farclip.begin(), farclip.end(),
                           [&](const std::string& l) { return l.starts_with("farclip = \"300\" (default \""); }),
              farclip.end());
    EXPECT_EQ(c.run("cvarlist zzzznothing"), (Lines{"0 CVar(s)"}));
    const Lines every = c.run("cvarlist");
    EXPECT_EQ(every.back(), fmt::format("{} CVar(s)", c.cvars().rows.size()));
    for (size_t i = 1; i + 1 < every.size(); ++i)
        EXPECT_LE(cvars::ascii_lower(every[i - 1].substr(0, every[i - 1].find(' '))),
                  cvars::ascii_lower(every[i].substr(0, every[i].find(' '))));
}

TEST(Console, ObserversPrintIntoTheAnswerBeforeTheOutcome) {
    Console c;
    c.app.add_observer("echo", [](engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<ConsoleEcho> echo) {
        echo.edit().print("changed " + ev.event().name + " to " + ev.event().value);
    });
    // `set` answers nothing on success, so the only line here is the observer's, printed while the
    // command was still running.
    EXPECT_EQ(c.run("set farclip 450"), (Lines{"changed farclip to 450"}));
    // With no console listening, a print goes to the log and nothing is kept.
    c.app.world().res_mut_untracked<ConsoleEcho>()->print("quiet");
    EXPECT_FALSE(c.app.world().res<ConsoleEcho>()->buffer.has_value());
}

// EXPECT_DEATH runs the block in a child process, so the abort does not end the test run. The two
// names differ only in case yet still clash, and the message quotes the second spelling.
TEST(ConsoleDeathTest, ACommandRegisteredTwiceStopsTheProgram) {
    EXPECT_DEATH(
        {
            engine::App app;
            console_command(app, "Frob", "x", [](engine::World&, std::string_view) { return Lines{}; });
            console_command(app, "fROB", "y", [](engine::World&, std::string_view) { return Lines{}; });
        },
        "console command \"fROB\" registered twice");
}

}  // namespace
}  // namespace quarnel_app::console
