// The glue string reader, the localisation body, the start-up load and the lookups with their
// fallbacks.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/observer.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/screens/glue_strings.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"
#include "tests/fixtures/installation/glue_strings_files.hpp"
#include "tests/fixtures/installation/installation.hpp"
#include "tests/fixtures/log_lines.hpp"
#include "tests/fixtures/memory_chain.hpp"

namespace quarnel_app::glue_strings {
namespace {

using quarnel_fixtures::log_lines_with;
using quarnel_fixtures::text_bytes;

// Keeps a missing key (nullopt) apart from a key stored with empty text (an optional holding ""),
// a difference the "empty text" row and the rejected rows depend on. The text is returned by
// value, so it does not refer into the map, which the caller may pass as a temporary.
std::optional<std::string> entry(const StringMap& map, std::string_view key) {
    const auto it = map.find(key);
    return it == map.end() ? std::nullopt : std::optional(it->second);
}

TEST(GlueStringsReader, TakesQuotedAssignmentsLineByLine) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> expected;  // the text entered for KEY, or none
    };
    // Raw literals hand the reader a backslash and a letter as two characters, while "\n" in an
    // ordinary literal is a real line feed. "\x9f" "en" is split because the hex escape would
    // otherwise take in the "e". In the U+FFFD row the byte ff gives one replacement (ef bf bd);
    // the backslash goes, and the lone lead byte c3 after it gives the second.
    const std::vector<Case> cases = {
        {"plain", "KEY = \"Okay\";", "Okay"},
        {"no blanks", "KEY=\"Okay\"", "Okay"},
        {"blanks around", "  \tKEY \t=   \"Okay\"  -- the caption", "Okay"},
        {"escaped quote", R"(KEY = "Say \"hi\"";)", "Say \"hi\""},
        {"line feed", R"(KEY = "a\nb")", "a\nb"},
        {"tab", R"(KEY = "a\tb")", "a\tb"},
        {"carriage return vanishes", R"(KEY = "a\rb")", "ab"},
        {"doubled backslash", R"(KEY = "a\\b")", "a\\b"},
        {"other escape gives its character", R"(KEY = "100\%")", "100%"},
        {"empty text", "KEY = \"\";", ""},
        {"concatenation keeps the first piece", R"(KEY = "first" .. "second";)", "first"},
        {"carriage return before the line feed", "KEY = \"Okay\"\r\n", "Okay"},
        {"non-ASCII text", "KEY = \"Schlie\xc3\x9f" "en\"", "Schlie\xc3\x9f" "en"},
        {"invalid UTF-8 reads as U+FFFD", "KEY = \"a\xff\\\xc3\"", "a\xef\xbf\xbd\xef\xbf\xbd"},
        {"equals inside the text", "KEY = \"a = b\"", "a = b"},
        {"later line wins", "KEY = \"one\"\nKEY = \"two\"", "two"},
        {"unclosed quote", "KEY = \"Okay", std::nullopt},
        {"backslash ends the line", "KEY = \"Okay\\", std::nullopt},
        {"quote alone", "KEY = \"", std::nullopt},
        {"single quotes", "KEY = 'Okay'", std::nullopt},
        {"long brackets", "KEY = [[Okay]]", std::nullopt},
        {"number", "KEY = 12", std::nullopt},
        {"another variable", "KEY = OTHER", std::nullopt},
        {"no equals sign", "KEY \"Okay\"", std::nullopt},
        {"nothing spans lines", "KEY = \"one\ntwo\"", std::nullopt},
    };
    // A rejected line must leave KEY out of the map altogether: entering it with empty text would
    // fail the rows that expect none.
    for (const Case& c : cases) EXPECT_EQ(entry(parse_glue_strings(c.text), "KEY"), c.expected) << c.name;
}

TEST(GlueStringsReader, SkipsLinesWhoseNameIsNoPlainKey) {
    // The first five lines each break the name rule in their own way: a blank inside the name,
    // comment dashes, a dot, a non-ASCII letter, no name at all. Lower-case letters, digits and
    // underscores are allowed, even a leading digit, so the last two lines are entered.
    const StringMap map = parse_glue_strings(
        "local HIDDEN = \"a\"\n"
        "-- COMMENTED = \"b\"\n"
        "Frame.FIELD = \"c\"\n"
        "N\xc3\x84ME = \"d\"\n"
        " = \"e\"\n"
        "Key_2 = \"f\"\n"
        "3D = \"g\"\n");
    // The whole map is compared, so a line entered under a shortened name, such as FIELD for
    // Frame.FIELD, fails too.
    EXPECT_EQ(map, (StringMap{{"Key_2", "f"}, {"3D", "g"}}));
}

TEST(GlueStringsReader, ReadsTheLocalizeBodyUpToTheEndInTheFirstColumn) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<std::string> body;
    };
    // In the first row the opening line is indented and carries a comment. The body starts on the
    // line after it, "\tend" does not close it, the unindented C line belongs to it, and "end  "
    // with trailing blanks closes it, so A and D stay out. An empty body gives "", which differs
    // from the nullopt of a body that never opens or never closes.
    const std::vector<Case> cases = {
        {"indented end stays in the body",
         "A = \"outside\"\n  function Localize() -- start\n\tB = \"in\"\n\tend\nC = \"in\"\nend  \nD = \"after\"\n",
         "\tB = \"in\"\n\tend\nC = \"in\"\n"},
        {"carriage returns", "function Localize()\r\nB = \"in\"\r\nend\r\n", "B = \"in\"\n"},
        {"empty body", "function Localize()\nend", ""},
        {"never closed", "function Localize()\nB = \"in\"\n  end\n", std::nullopt},
        {"never opened", "B = \"in\"\nend\n", std::nullopt},
        {"another function does not open it", "function LocalizeFrames()\nB = \"x\"\nend\n", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(localize_body(c.text), c.body) << c.name;
}

TEST(GlueStrings, TextIsTheStoredTextEvenEmptyElseTheFallback) {
    // BLANK is stored with no characters, so the choice of the fallback has to rest on whether the
    // key is present, not on whether its text is empty.
    const GlueStrings strings{{{"OKAY", "Fine"}, {"BLANK", ""}}};
    EXPECT_EQ(strings.text("OKAY", "Okay"), "Fine");
    EXPECT_EQ(strings.text("BLANK", "Blank"), "");
    EXPECT_EQ(strings.text("CANCEL", "Cancel"), "Cancel");
    EXPECT_EQ(strings.text("okay", "Okay"), "Okay");  // keys are exact
}

// Runs load_glue_strings once in a world of its own and returns the table by value, since the
// world ends with the function. A null chain leaves the WorldAssets resource out. The checks are
// EXPECT because a fatal ASSERT returns without a value, which a non-void function does not allow.
GlueStrings run_load(quarnel_fixtures::MemoryChain* chain) {
    engine::World w;
    if (chain) w.insert_resource(quarnel_assets::WorldAssets(chain->shared()));
    const auto id = w.register_system("load", &load_glue_strings);
    EXPECT_TRUE(w.run_system(id));
    const auto* strings = w.res<GlueStrings>();
    EXPECT_TRUE(strings);
    // After a failed check an empty table is returned, so the caller's comparisons still run and
    // no null pointer is followed.
    return strings ? *strings : GlueStrings{};
}

TEST(GlueStringsLoad, OverridesFromTheLocalizeBodyWinAndBrokenInputReadsAsReplacement) {
    quarnel_fixtures::MemoryChain chain;
    chain.archive("interface.MPQ",
                  {{std::string(kGlueStringsPath), text_bytes("OKAY = \"Okay\"\nCANCEL = \"Can\xff" "cel\"\nQUIT = \"Quit\"\n")},
                   {std::string(kGlueLocalizationPath),
                    text_bytes("OUTSIDE = \"no\"\nfunction Localize()\n\tOKAY = \"D'accord\"\n\tNEW = \"new\"\nend\n"
                               "QUIT = \"no\"\n")}});
    // Drops the lines kept from earlier loads; otherwise the exact counts below would include
    // them.
    engine::log::clear_recent();
    const GlueStrings strings = run_load(&chain);
    // OKAY is replaced and NEW is added from inside the body. QUIT keeps its first text because
    // its second assignment stands after the closing "end", and OUTSIDE is absent because it
    // stands before the opening line.
    EXPECT_EQ(strings.texts, (StringMap{{"OKAY", "D'accord"},
                                        {"CANCEL", "Can\xef\xbf\xbd" "cel"},
                                        {"QUIT", "Quit"},
                                        {"NEW", "new"}}));
    // The entries are counted before the overrides are merged: OKAY, CANCEL and QUIT make 3,
    // though the final table holds 4. The overrides count OKAY and NEW, both the replaced and the
    // added key.
    EXPECT_EQ(log_lines_with("glue strings: 3 entries"), 1u);
    EXPECT_EQ(log_lines_with("glue strings: 2 locale overrides"), 1u);
}

TEST(GlueStringsLoad, MissingFilesLeaveWhatWasReadOrNothing) {
    {
        // Only the glue strings: the texts stand unpatched.
        quarnel_fixtures::MemoryChain chain;
        chain.archive("interface.MPQ", {{std::string(kGlueStringsPath), text_bytes("OKAY = \"Okay\"\n")}});
        engine::log::clear_recent();
        EXPECT_EQ(run_load(&chain).texts, (StringMap{{"OKAY", "Okay"}}));
        EXPECT_EQ(log_lines_with("glue localization unavailable ("), 1u);
        EXPECT_EQ(log_lines_with("— unpatched glue strings"), 1u);
        EXPECT_EQ(log_lines_with("locale overrides"), 0u);
    }
    {
        // A localisation file without its closing line adds nothing; the overrides still count zero.
        quarnel_fixtures::MemoryChain chain;
        chain.archive("interface.MPQ", {{std::string(kGlueStringsPath), text_bytes("OKAY = \"Okay\"\n")},
                                        {std::string(kGlueLocalizationPath),
                                         text_bytes("function Localize()\nOKAY = \"no\"\n")}});
        engine::log::clear_recent();
        EXPECT_EQ(run_load(&chain).texts, (StringMap{{"OKAY", "Okay"}}));
        // The file was found and read, so the count is logged even though no body came out of it;
        // the "unavailable" line belongs to a file that could not be read.
        EXPECT_EQ(log_lines_with("glue strings: 0 locale overrides"), 1u);
    }
    {
        // Neither file: an empty table and the warning naming the missing path.
        quarnel_fixtures::MemoryChain chain;
        // An unrelated file keeps the archive from being empty, so the load fails on the path and
        // not on the chain.
        chain.archive("interface.MPQ", {{"Interface\\Other.lua", text_bytes("OKAY = \"x\"")}});
        engine::log::clear_recent();
        EXPECT_TRUE(run_load(&chain).texts.empty());
        // All three pieces must stand in the same line, which separate searches could not show.
        // Each match adds 1, as a bool counts as 0 or 1.
        size_t warned = 0;
        for (const auto& line : engine::log::recent())
            warned += line.find("glue strings unavailable (") != std::string::npos &&
                      line.find("GlueStrings.lua") != std::string::npos &&
                      line.find(") — built-in captions only") != std::string::npos;
        EXPECT_EQ(warned, 1u);
    }
    // Without game data the table exists and is empty.
    EXPECT_TRUE(run_load(nullptr).texts.empty());
}

TEST(GlueStringsLoad, ReadsTheFixtureInstallation) {
    namespace inst = quarnel_fixtures::installation;
    quarnel_app_test::TempDir folder;
    ASSERT_TRUE(inst::write_installation(folder.path()));
    auto chain = quarnel_formats::chain::Chain::open(folder.path());
    // Must be fatal, as the chain is dereferenced right below.
    ASSERT_TRUE(chain) << chain.error().to_string();
    const GlueStrings strings = read_glue_strings(&*chain);
    // The fallback "?" differs from the expected texts, so a key that was not read cannot pass by
    // way of its fallback.
    EXPECT_EQ(strings.text("OKAY", "?"), "Okay");
    EXPECT_EQ(strings.text("CANCEL", "?"), "Cancel");
    EXPECT_EQ(strings.text("QUEUE_LINE", "?"), "Position in queue: %d\nEstimated time: %d min");
    EXPECT_EQ(strings.text(inst::kLocalizedKey, "?"), inst::kLocalizedText);
    // Here the fallback is the expected result: the key is assigned outside the localisation body
    // and must not reach the table.
    EXPECT_EQ(strings.text(inst::kOutsideBodyKey, "fallback"), "fallback");
}

}  // namespace
}  // namespace quarnel_app::glue_strings
