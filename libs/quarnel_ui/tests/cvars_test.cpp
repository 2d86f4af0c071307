// Console variables for scripts: the slot write with its latched rule, the script and engine write
// paths, the warning once per name, the read-only set, CVAR_UPDATE, the facade and the text helpers.
#include "quarnel_ui/script/cvars/cvars.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/types.hpp"

#include "eval_host_fixture.hpp"

namespace {

namespace cvars = quarnel_ui::script::cvars;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Gives each test three variables, written as name, value, default and latched flag. gxResolution
// is the latched one and realmList is made read-only.
struct CvarHost : quarnel_ui::script::testing::EvalHost {
    CvarHost() {
        const std::vector<cvars::SeededCvar> seed = {
            {"gxResolution", "1600x900", "1024x768", true},
            {"farclip", "350", "350", false},
            {"realmList", "logon.example", "", false},
        };
        host.seed_cvars(seed);
        host.set_cvar_read_only("realmList", true);
    }
    // Turns success into a fixed text, so a table of cases can compare good and bad calls the same
    // way.
    std::string error_of(const std::string& source) {
        auto ran = host.run(source);
        return ran ? std::string("no error") : ran.error().message;
    }
};

TEST(Cvars, NamesFoldAndChangesCarryTheSlotSpelling) {
    CvarHost h;
    EXPECT_EQ(h.eval("return GetCVar('GXRESOLUTION')"), "1600x900");
    ASSERT_TRUE(h.host.run("SetCVar('FARCLIP', '500') SetCVar('farclip', '500')"));
    // Two writes leave one change, because the second stores the value already there. The change
    // carries "farclip" as the slot was seeded, not the "FARCLIP" the script used.
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"farclip", "500"}}));
    EXPECT_EQ(h.host.cvar("FarClip"), "500");
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
}

TEST(Cvars, LatchedSlotStagesWritesUntilConfirmed) {
    CvarHost h;
    ASSERT_TRUE(h.host.run("SetCVar('gxResolution', '1920x1080')"));
    // A latched variable keeps reading its old value while the new one is staged, but the change
    // is queued for the game side at once.
    EXPECT_EQ(h.eval("return GetCVar('gxResolution')"), "1600x900");
    ASSERT_TRUE(h.host.run("SetCVar('gxResolution', '1920x1080')"));  // the same staged value
    // Staging the same value twice counts as a single change.
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"gxResolution", "1920x1080"}}));
    // Writing the value in force back clears the staged one, and that is a change.
    ASSERT_TRUE(h.host.run("SetCVar('gxResolution', '1600x900')"));
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"gxResolution", "1600x900"}}));
    ASSERT_TRUE(h.host.run("SetCVar('gxResolution', '1600x900')"));  // settled: nothing
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    // The game side confirms: the value changes, nothing is queued.
    ASSERT_TRUE(h.host.run("SetCVar('gxResolution', '800x600')"));
    // Drains the staged write so that the empty check below speaks only for the confirmation.
    h.host.take_cvar_changes();
    h.host.set_cvar_host("gxresolution", "800x600");
    EXPECT_EQ(h.host.cvar("gxResolution"), "800x600");
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    // Slots are keyed by the lower-case name, so a lookup in the map must use that form.
    // Confirming also clears the staged value.
    EXPECT_FALSE(h.host.model_mut()->cvar_state->slots.at("gxresolution").latched_value.has_value());
}

TEST(Cvars, UnknownNamesWarnOncePerFoldedName) {
    CvarHost h;
    // Drops warnings left from setup before counting starts.
    h.host.take_warnings();
    EXPECT_EQ(h.eval("return tostring(GetCVar('NoSuchVar'))"), "nil");
    // Three functions and two further spellings add no warning, since the name is folded before it
    // is remembered. The one message keeps the spelling that came first.
    ASSERT_TRUE(h.host.run("GetCVar('nosuchvar') GetCVarDefault('NOSUCHVAR') SetCVar('NOSUCHVAR', 1)"));
    h.host.set_cvar_host("NoSuchVar", "1");
    h.host.set_cvar_engine("Silent", "1");  // the engine path never warns
    EXPECT_EQ(h.host.take_warnings(),
              std::vector<std::string>{"unknown CVar 'NoSuchVar' (not host-registered) \xE2\x80\x94 ignored"});
    // A write to an unknown name queues no change either.
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
}

TEST(Cvars, SetCVarArgumentsAndErrors) {
    CvarHost h;
    // Both names must exist before the cases run, as an unknown name would be ignored with a
    // warning. The number 1.5 finds its slot through its text form "1.5".
    h.host.register_cvars(Pairs{{"1.5", "0"}, {"x", "1"}});
    struct Case {
        const char* source;
        const char* error;  // nullptr: no error
    };
    // A read-only error repeats the name as the caller spelled it. The last case hands Lua the
    // single byte 255, which is not valid UTF-8, and is refused as a bad argument.
    const Case cases[] = {
        {"SetCVar(1.5, 2)", nullptr},
        {"SetCVar('x')", nullptr},
        {"SetCVar()", "Usage: SetCVar(\"cvar\", value [, \"scriptCvar\")"},
        {"SetCVar({}, 1)", "Usage: SetCVar(\"cvar\", value [, \"scriptCvar\")"},
        {"SetCVar('realmList', 'x')", "\"realmList\" is read-only"},
        {"SetCVar('REALMLIST', 'x')", "\"REALMLIST\" is read-only"},
        {"RegisterCVar()", "Usage: RegisterCVar(\"cvar\" [, default])"},
        {"RegisterCVar(true)", "Usage: RegisterCVar(\"cvar\" [, default])"},
        {"GetCVar({})", "bad argument #1"},
        {"GetCVarDefault('\\255')", "bad argument #1"},
    };
    for (const Case& c : cases) {
        // The errors are searched for the expected text and not compared whole, so text around it
        // does not matter.
        const std::string got = h.error_of(c.source);
        if (c.error == nullptr)
            EXPECT_EQ(got, "no error") << c.source;
        else
            EXPECT_NE(got.find(c.error), std::string::npos) << c.source << " gave " << got;
    }
    // Only the two good calls leave changes. SetCVar('x') without a value writes "0", which
    // differs from the registered "1".
    EXPECT_EQ(h.host.take_cvar_changes(), (Pairs{{"1.5", "2"}, {"x", "0"}}));
    EXPECT_EQ(h.host.cvar("realmList"), "logon.example");
}

TEST(Cvars, ScriptCvarFiresCvarUpdateEvenWhenUnchanged) {
    CvarHost h;
    // The tap has to be on before the script runs for its events to be collected.
    h.host.set_event_tap(true);
    ASSERT_TRUE(h.host.run("SetCVar('farclip', '500', 'FARCLIP_VAR') SetCVar('farclip', '500', 'FARCLIP_VAR')"
                           " SetCVar('unknown', '1', 'X')"));
    const auto tapped = h.host.take_tapped_events();
    // The second write changes nothing and still fires, while the unknown variable fires nothing.
    // That gives two events from three calls.
    ASSERT_EQ(tapped.size(), 2u);
    for (const auto& [name, args] : tapped) {
        EXPECT_EQ(name, "CVAR_UPDATE");
        ASSERT_EQ(args.size(), 2u);
        // The first argument is the third one given to SetCVar, not the variable's own name; the
        // second is the value as text.
        EXPECT_EQ(args[0].value, quarnel_ui::script::types::ScriptValue("FARCLIP_VAR").value);
        EXPECT_EQ(args[1].value, quarnel_ui::script::types::ScriptValue("500").value);
    }
    // The change queue keeps its own rule, so the repeated write adds nothing to it.
    EXPECT_EQ(h.host.take_cvar_changes().size(), 1u);
}

TEST(Cvars, RegisterSeedAndSavedBase) {
    CvarHost h;
    // Both names fold to one entry and the later pair wins, so the saved value is "7". It waits
    // here until the variable is registered.
    h.host.set_cvar_saved_base(Pairs{{"MYVAR", "6"}, {"myvar", "7"}});
    ASSERT_TRUE(h.host.run("RegisterCVar('MyVar', '5') RegisterCVar('MYVAR', '9') RegisterCVar('Plain')"));
    // The saved "7" becomes the value while "5" from the first registration stays the default. The
    // second registration with '9' has no effect, and 'Plain' without a default gets "0".
    EXPECT_EQ(h.eval("return GetCVar('myvar'), GetCVarDefault('myvar'), GetCVar('plain'), GetCVarDefault('plain')"),
              "7,5,0,0");
    // A repeated registration is not listed again, and the first spelling is kept.
    EXPECT_EQ(h.host.take_cvar_registrations(), (Pairs{{"MyVar", "5"}, {"Plain", "0"}}));
    EXPECT_TRUE(h.host.take_cvar_changes().empty());
    // register_cvars on an existing slot changes only its default.
    h.host.register_cvars(Pairs{{"myvar", "8"}});
    EXPECT_EQ(h.eval("return GetCVar('MyVar'), GetCVarDefault('MyVar')"), "7,8");
    // A seed replaces the slot whole, staged latched value included.
    ASSERT_TRUE(h.host.run("SetCVar('gxResolution', '1920x1080')"));
    // The second entry meets a slot with a staged value, and the seed must not leave that value
    // behind.
    const std::vector<cvars::SeededCvar> seed = {{"MyVar", "1", "2", true}, {"GXRESOLUTION", "640x480", "640x480", true}};
    h.host.seed_cvars(seed);
    EXPECT_EQ(h.eval("return GetCVar('myvar'), GetCVarDefault('myvar'), GetCVar('gxresolution')"), "1,2,640x480");
    const auto& slot = h.host.model_mut()->cvar_state->slots.at("gxresolution");
    // The key stays folded, while the slot's own spelling becomes that of the new seed.
    EXPECT_EQ(slot.name, "GXRESOLUTION");
    EXPECT_FALSE(slot.latched_value.has_value());
    EXPECT_EQ(h.host.cvars_snapshot().size(), 5u);  // three seeded, two registered
}

TEST(CvarText, SstrToIntAndFormatF) {
    // Parsing takes an optional minus and then digits, stopping at the first other character, so a
    // plus or a leading space gives 0. Large numbers wrap to 32 bits: 4294967297 is 2^32 + 1 and
    // gives 1.
    const std::pair<const char*, int32_t> ints[] = {
        {"12abc", 12}, {"-7", -7}, {"+5", 0}, {" 5", 0}, {"-", 0}, {"", 0}, {"-12x", -12}, {"x12", 0},
        {"4294967297", 1}, {"2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& [text, want] : ints) EXPECT_EQ(cvars::sstr_to_int(text), want) << text;
    // Six decimals, then a cut at 15 characters: 123456789.500000 has 16 and loses its last zero,
    // and 1e300 keeps only its first 15 digits. The cut shortens without rounding, while the sixth
    // decimal is rounded, as 0.0000015 shows.
    const std::pair<double, const char*> texts[] = {
        {0.3, "0.300000"},
        {-0.0, "-0.000000"},
        {123456789.5, "123456789.50000"},
        {1e300, "100000000000000"},
        {1.0 / 3, "0.333333"},
        {0.0000015, "0.000002"},
        {std::nan(""), "NaN"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
    };
    for (const auto& [x, want] : texts) EXPECT_EQ(cvars::format_f(x), want) << x;
    // The argument selects a fixed text, and a larger number gives a smaller value among these
    // three.
    EXPECT_EQ(cvars::small_cull_text(0), "0.070000");
    EXPECT_EQ(cvars::small_cull_text(1), "0.040000");
    EXPECT_EQ(cvars::small_cull_text(7), "0.010000");
}

}  // namespace
