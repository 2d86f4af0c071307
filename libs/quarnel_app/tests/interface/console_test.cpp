// The developer console: lines against a world with the settings store and the built-in commands.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/core/switches.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_world/switches.hpp"

namespace quarnel_app::console {
namespace {

using Lines = std::vector<std::string>;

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
    EXPECT_EQ(c.cvars().get("farclip"), c.cvars().default_of("farclip"));
    const Lines all = c.run("help");
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0], "cvar_default \xE2\x80\x94 Reset a CVar to its default.");
    EXPECT_EQ(all[5], "set \xE2\x80\x94 Set the value of a CVar.");
    EXPECT_TRUE(all[6].starts_with("\xE2\x80\xA6" "and every CVar by name"));
}

TEST(Console, EnvlistShowsEachSwitchWithItsValueDefaultAndHelp) {
    Console c;
    engine::env::ScopedEnv env{{"QUARNEL_FARCLIP", "400"}, {"QUARNEL_MSAA", "4\xff"}, {"QUARNEL_NOVSYNC", ""}};
    const auto line = [](const engine::env::Switch& s, std::string_view now) {
        return fmt::format("{} {} (default: {}) \xE2\x80\x94 {}", s.name(), now, s.default_text(), s.help());
    };
    EXPECT_EQ(c.run("envlist FarClip"), (Lines{line(engine::switches::farclip, "= \"400\""), "1 switch(es)"}));
    EXPECT_EQ(c.run("envlist quarnel_msaa"),
              (Lines{line(engine::switches::msaa, "present, not valid text"), "1 switch(es)"}));
    EXPECT_EQ(c.run("envlist novsync"), (Lines{line(quarnel_world::switches::novsync, "= \"\""), "1 switch(es)"}));
    EXPECT_EQ(c.run("envlist worldview_shot"),
              (Lines{line(quarnel_world::switches::worldview_shot, "unset"),
                     line(quarnel_world::switches::worldview_shot_at, "unset"), "2 switch(es)"}));
    EXPECT_EQ(c.run("envlist zzzznothing"), (Lines{"0 switch(es)"}));
    const Lines every = c.run("envlist");
    ASSERT_EQ(every.size(), quarnel_app::switches::every().size() + 1);
    EXPECT_EQ(every.front(), line(quarnel_app::switches::every().front(), "unset"));
    EXPECT_EQ(every.back(), fmt::format("{} switch(es)", quarnel_app::switches::every().size()));
}

TEST(Console, ACommandWinsOverASettingOfTheSameName) {
    Console c;
    console_command(c.app, "FarClip", "Shadows the setting.",
                    [](engine::World&, std::string_view rest) { return Lines{"command got '" + std::string(rest) + "'"}; });
    EXPECT_EQ(c.run("farclip  9 "), (Lines{"command got '9'"}));
    EXPECT_EQ(c.cvars().get("farclip"), c.cvars().default_of("farclip"));
}

TEST(Console, CvarListFiltersSortsAndMarks) {
    Console c;
    c.run("set farclip 300");
    const Lines farclip = c.run("cvarlist FARCL");
    ASSERT_FALSE(farclip.empty());
    EXPECT_EQ(farclip.back(), fmt::format("{} CVar(s)", farclip.size() - 1));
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
    EXPECT_EQ(c.run("set farclip 450"), (Lines{"changed farclip to 450"}));
    // With no console listening, a print goes to the log and nothing is kept.
    c.app.world().res_mut_untracked<ConsoleEcho>()->print("quiet");
    EXPECT_FALSE(c.app.world().res<ConsoleEcho>()->buffer.has_value());
}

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
