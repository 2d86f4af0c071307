// The saved-variables writer: the file text of globals, byte for byte; the names and values it
// skips and the one warning naming them; and that what it writes reads back in a fresh interpreter.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "host_fixture.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/saved/saved.hpp"

namespace quarnel_ui::script {
namespace {

// Checks the file text the saved-variables writer gives for named globals, by running short Lua
// chunks in a bare host and comparing bytes and warnings. Most tests set globals, call
// saved_variables_bytes_for and then take_warnings; the size bound, number digits and name rule
// are tested by calling the saved functions directly. A test that needs a host builds its own, so
// globals and warnings from one cannot reach another. The registry tests at the end cover the
// names given to RegisterForSave, which saved_variables_bytes writes without a name list, and the
// set of held files.
UiScript saved_host() {
    UiScript host = testing::bare_host();
    EXPECT_TRUE(saved::install(host.lua()).has_value());
    return host;
}

// Pads the expected text of large whole numbers: past the 64-bit range the writer gives the
// shortest digits followed by zeros, so 1e300 is "1" and 300 zeros, not the double's exact
// expansion.
std::string zeros(size_t n) { return std::string(n, '0'); }

// Each row fixes one rule of the format. In strings the quote, backslash, newline and carriage
// return get a backslash form and NUL becomes \000, while a tab and byte 127 go out raw. Negative
// zero is written as 0. The literal -9007199254740993 comes out ending in 2 because a double
// cannot hold it and Lua has already rounded it.
TEST(SavedWriter, GoldenTexts) {
    // Keys are sorted with numbers first, ascending, then strings by unsigned bytes: "Z" comes
    // before "a", and "\x80" after "abc". Dropped values do not shift the rest, so the 7 in Odd
    // keeps index 6. A fractional, boolean, table or function key drops its pair, but 2.0 is whole
    // and is written as 2. A global that is nil gets a line, as N and After show, whereas a global
    // that is NaN gets none and is named in the warning.
    const struct {
        const char* setup;
        std::vector<std::string> names;
        std::string text;
        std::string skipped = {};  // the warning's list of skipped globals; empty when none was
    } cases[] = {
        {"Opts = {'a', x = 0.5, sub = {}}", {"Opts"}, "Opts = {\n\t[1] = \"a\",\n\t[\"sub\"] = {\n\t},\n\t[\"x\"] = 0.5,\n}\n"},
        {"E = {}", {"E"}, "E = {\n}\n"},
        {"N = nil", {"N"}, "N = nil\n"},
        {"T = {a = 1}; T.self = T", {"T"}, "T = {\n\t[\"a\"] = 1,\n}\n"},  // what a table drops goes unnamed
        {"local s = {1}; Twice = {p = s, q = s}", {"Twice"},
         "Twice = {\n\t[\"p\"] = {\n\t\t[1] = 1,\n\t},\n\t[\"q\"] = {\n\t\t[1] = 1,\n\t},\n}\n"},
        {"Keys = {b = 1, [10] = 2, a = 3, [-1] = 4}", {"Keys"},
         "Keys = {\n\t[-1] = 4,\n\t[10] = 2,\n\t[\"a\"] = 3,\n\t[\"b\"] = 1,\n}\n"},
        {"Bytes = {abc = 1, Z = 2, ab = 3, a = 4, ['\\128'] = 5}", {"Bytes"},
         "Bytes = {\n\t[\"Z\"] = 2,\n\t[\"a\"] = 4,\n\t[\"ab\"] = 3,\n\t[\"abc\"] = 1,\n\t[\"\x80\"] = 5,\n}\n"},
        {"Frac = {[1.5] = 'x', [2.0] = 'y', [true] = 1, [{}] = 2, [print] = 3}", {"Frac"}, "Frac = {\n\t[2] = \"y\",\n}\n"},
        {"Odd = {1/0, -1/0, 0/0, print, coroutine.create(function() end), 7}", {"Odd"}, "Odd = {\n\t[6] = 7,\n}\n"},
        {"Q = 'q\"b\\\\n\\nr\\rz\\0t\\tdel\\127'", {"Q"}, "Q = \"q\\\"b\\\\n\\nr\\rz\\000t\tdel\x7f\"\n"},
        {"A, B, C, D = -0, 1e300, true, false", {"A", "B", "C", "D"}, "A = 0\nB = 1" + zeros(300) + "\nC = true\nD = false\n"},
        {"F1, F2, F3, F4, F5 = 0.1, -2.25, 1.5e-7, 1e21, -9007199254740993", {"F1", "F2", "F3", "F4", "F5"},
         "F1 = 0.1\nF2 = -2.25\nF3 = 0.00000015\nF4 = 1" + zeros(21) + "\nF5 = -9007199254740992\n"},
        {"I = {[-2^63] = 'lo', [2^63] = 'hi', [2^64] = 'higher', [-2^64] = 'lower', [2^63 - 1024] = 'top'}", {"I"},
         // Beyond the signed 64-bit range a whole-number key is written as the bound it saturates to.
         // The pairs at one bound come in the traversal's order (see the test below).
         "I = {\n\t[-9223372036854775808] = \"lower\",\n\t[-9223372036854775808] = \"lo\",\n"
         "\t[9223372036854774784] = \"top\",\n\t[9223372036854775807] = \"higher\",\n\t[9223372036854775807] = \"hi\",\n}\n"},
        {"Nan, Tail = 0/0, {x = 0/0, y = {1/0}}", {"Nan", "Tail", "After"},
         "Tail = {\n\t[\"y\"] = {\n\t},\n}\nAfter = nil\n", "Nan"},
        {"", {}, ""},
    };
    for (const auto& c : cases) {
        UiScript host = saved_host();
        ASSERT_TRUE(host.run(c.setup).has_value()) << c.setup;
        EXPECT_EQ(host.saved_variables_bytes_for(c.names), c.text) << c.setup;
        // A row expects either no warning at all or exactly one, so a skipped value inside a table
        // that raised its own warning would fail the comparison.
        const std::vector<std::string> expected =
            c.skipped.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(saved::SKIPPED_WARNING) + c.skipped};
        EXPECT_EQ(host.take_warnings(), expected) << c.setup;
    }
}

TEST(SavedWriter, KeysSaturatingToOneBoundKeepTheTraversalOrder) {
    // Enough keys per bound that an unstable sort would reorder them.
    UiScript host = saved_host();
    // The order pairs gives for these keys is not specified, so it cannot be written into the
    // test. The chunk records it in Low and High instead, and leaves Sat unchanged afterwards so
    // that a later traversal sees the same order.
    ASSERT_TRUE(host.run("Sat = {} for i = 63, 80 do Sat[2^i] = 'p' .. i; Sat[-2^i] = 'n' .. i end\n"
                         "local low, high = {}, {}\n"
                         "for _, v in pairs(Sat) do local side = v:sub(1, 1) == 'n' and low or high; side[#side + 1] = v end\n"
                         "Low, High = table.concat(low, ' '), table.concat(high, ' ')")
                    .has_value());
    std::string expected = "Sat = {\n";
    // Appends one line per space-separated value, all under the same key text. At the last value
    // find returns npos, min turns that into the string's size, and the next start lies past the
    // end, which stops the loop.
    const auto add = [&](std::string_view key, std::string order) {
        for (size_t at = 0; at < order.size();) {
            const size_t end = std::min(order.find(' ', at), order.size());
            expected += fmt::format("\t[{}] = \"{}\",\n", key, order.substr(at, end - at));
            at = end + 1;
        }
    };
    // The low bound goes first because number keys ascend. If a lookup fails, "?" stands in and
    // the final comparison fails with readable text.
    add("-9223372036854775808", host.eval_string("Low").value_or("?"));
    add("9223372036854775807", host.eval_string("High").value_or("?"));
    EXPECT_EQ(host.saved_variables_bytes_for(std::vector<std::string>{"Sat"}), expected + "}\n");
}

TEST(SavedWriter, TheEightLineExample) {
    UiScript host = saved_host();
    ASSERT_TRUE(host.run("MySettings = {10, 20, label = 'a\"b', flags = {true}}").has_value());
    EXPECT_EQ(host.saved_variables_bytes_for(std::vector<std::string>{"MySettings"}),
              "MySettings = {\n"
              "\t[1] = 10,\n"
              "\t[2] = 20,\n"
              "\t[\"flags\"] = {\n"
              "\t\t[1] = true,\n"
              "\t},\n"
              "\t[\"label\"] = \"a\\\"b\",\n"
              "}\n");
    EXPECT_TRUE(host.take_warnings().empty());
}

TEST(SavedWriter, NestingBeyondDepthThirtyTwoIsLeftOutSilently) {
    UiScript host = saved_host();
    // Deep itself is table 1, and the loop hangs tables 2 to 33 below it, one per level. The leaf
    // sits in table 33, so it must vanish along with that table.
    ASSERT_TRUE(host.run("Deep = {}; local t = Deep; for i = 2, 33 do t.n = {}; t = t.n end; t.leaf = 1").has_value());
    const std::string text = host.saved_variables_bytes_for(std::vector<std::string>{"Deep"});
    size_t keys = 0;
    // Restarting one past each match is enough, as the pattern cannot overlap itself.
    for (size_t at = text.find("[\"n\"]"); at != std::string::npos; at = text.find("[\"n\"]", at + 1)) ++keys;
    EXPECT_EQ(keys, 31u);  // tables 2 to 32 hang from the key n; the 33rd is left out with its key
    EXPECT_EQ(text.find("leaf"), std::string::npos);
    // The key of table 2 is indented by one tab, so the key of table 32 has 31. That table appears
    // as an empty pair of braces, since its only entry was the table that is too deep.
    EXPECT_NE(text.find("\n" + std::string(31, '\t') + "[\"n\"] = {\n" + std::string(31, '\t') + "},\n"), std::string::npos);
    EXPECT_TRUE(host.take_warnings().empty());
}

TEST(SavedWriter, TheWarningNamesOnlyTheGlobalsSkippedWhole) {
    UiScript host = saved_host();
    // print is a function, which has no text form. As an entry of Many it is dropped in silence,
    // but as the whole value of Fn it costs the global its line and earns a warning.
    ASSERT_TRUE(host.run("Many = {} for i = 1, 70 do Many[i] = print end; Fn = print").has_value());
    EXPECT_EQ(host.saved_variables_bytes_for(std::vector<std::string>{"Many", "Fn"}), "Many = {\n}\n");
    EXPECT_EQ(host.take_warnings(), std::vector<std::string>{std::string(saved::SKIPPED_WARNING) + "Fn"});
}

TEST(SavedWriter, SharedTablesPastTheTextBoundSkipOnlyTheirGlobal) {
    // Thirty levels of two keys that share one child: four kilobytes of tables, 2^30 copies written.
    UiScript host = saved_host();
    ASSERT_TRUE(host.run("local t = {1} for i = 1, 30 do t = {a = t, b = t} end; Wide = t; Small = {1}; After = 2").has_value());
    // The oversized global stands between two small ones, to show that text already written stays
    // and that later names are still handled.
    const std::vector<std::string> names{"Small", "Wide", "After"};
    // file_text is called directly because it takes the bound as an argument. The skipped global
    // leaves none of its partial text behind, and After still fits.
    const saved::FileText file = saved::file_text(host.lua(), names, 64 * 1024);
    EXPECT_EQ(file.text, "Small = {\n\t[1] = 1,\n}\nAfter = 2\n");
    EXPECT_EQ(file.warning, std::string(saved::SKIPPED_WARNING) + "Wide (too large)");
    // The bound is the text's exact size: "Small = {1}" takes 22 bytes.
    const std::vector<std::string> small{"Small"};
    // The count is 10 bytes for the opening line, 10 for the entry with its tab and newline, and 2
    // for the closing brace and newline. A bound equal to the size passes; one byte less skips the
    // global.
    EXPECT_EQ(saved::file_text(host.lua(), small, 22).text, "Small = {\n\t[1] = 1,\n}\n");
    EXPECT_EQ(saved::file_text(host.lua(), small, 21).warning, std::string(saved::SKIPPED_WARNING) + "Small (too large)");
}

TEST(SavedWriter, SkippedGlobalsShareOneWarningInNameOrder) {
    UiScript host = saved_host();
    // The metatable's function runs only for names missing from the globals. Level 0 keeps the
    // chunk position out of the error, so the reason in the warning is exactly "no boom". For
    // Later it returns nothing, which reads as nil and is written as such.
    ASSERT_TRUE(host.run("Fn = print; Good = 1; Inf = 1/0\n"
                         "setmetatable(_G, {__index = function(_, k) if k == 'Boom' then error('no boom', 0) end end})")
                    .has_value());
    // The warning follows the order of this list rather than the alphabet. A value that cannot be
    // written is named alone, while a bad name or a failed lookup adds its reason in parentheses.
    // The empty name shows up as two spaces before its reason.
    const std::vector<std::string> names{"Fn", "5", "Good", "My Var", "end", "Boom", "", "Inf", "Later"};
    EXPECT_EQ(host.saved_variables_bytes_for(names), "Good = 1\nLater = nil\n");
    const std::vector<std::string> warnings = host.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "saved variables: not serializable, skipped: Fn, 5 (not a Lua name), My Var (not a Lua name), "
                           "end (not a Lua name), Boom (no boom),  (not a Lua name), Inf");
}

TEST(SavedWriter, AnEndlessLookupEndsAsASkippedName) {
    UiScript host = saved_host();
    // Kept exists, so reading it never enters the endless function; Spins is missing and does.
    ASSERT_TRUE(host.run("Kept = 1; setmetatable(_G, {__index = function() while true do end end})").has_value());
    // Set after the setup chunk, so that it bears on the lookups and not on the setup.
    host.set_instruction_budget(1);
    // Kept comes after the name that used up its budget and is still written, so exhaustion ends
    // one lookup and not the whole save.
    EXPECT_EQ(host.saved_variables_bytes_for(std::vector<std::string>{"Spins", "Kept"}), "Kept = 1\n");
    const std::vector<std::string> warnings = host.take_warnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("skipped: Spins ("), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("instruction budget exhausted"), std::string::npos) << warnings[0];
}

TEST(SavedWriter, NumbersAreTheirShortestDigitsWithoutExponent) {
    // Random finite doubles of every magnitude: the text has no exponent and reads back to the same
    // bits; a whole number in the signed 64-bit range is its exact digits, any other holds as many
    // significant digits as the shortest scientific form.
    std::mt19937_64 bits(74);
    // The generator has a fixed seed, so every run tests the same values and a failure can be
    // repeated.
    for (int i = 0; i < 20000; ++i) {
        const uint64_t pattern = bits();
        double value = 0;
        std::memcpy(&value, &pattern, sizeof value);
        if (!std::isfinite(value)) continue;
        const std::optional<std::string> text = saved::number_text(value);
        ASSERT_TRUE(text);
        ASSERT_EQ(text->find_first_of("eE"), std::string::npos) << *text;
        const double back = std::strtod(text->c_str(), nullptr);
        // Bits are compared so that a changed last digit cannot pass. Zero is exempt because
        // negative zero is written as 0 and loses its sign bit.
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value) == 0 || (value == 0 && back == 0), true) << *text;
        // The comparison with 2^63 is strict, which also keeps the cast to long long within range.
        if (std::trunc(value) == value && std::fabs(value) < 9223372036854775808.0) {
            ASSERT_EQ(*text, std::to_string(static_cast<long long>(value)));
            continue;
        }
        char shortest[64];
        const auto done = std::to_chars(shortest, shortest + sizeof shortest, value, std::chars_format::scientific);
        const std::string_view mantissa(shortest, size_t(std::find(shortest, done.ptr, 'e') - shortest));
        // Reduces a number's text to its significant digits by dropping the sign, the point and
        // the outer zeros. Both "0.00000015" and the mantissa "1.5" become "15", so plain and
        // scientific forms can be compared.
        const auto significant = [](std::string_view digits) {
            std::string kept;
            for (const char c : digits)
                if (c >= '0' && c <= '9') kept.push_back(c);
            const size_t first = kept.find_first_not_of('0');
            if (first == std::string::npos) return std::string("0");
            kept.erase(0, first);
            kept.erase(kept.find_last_not_of('0') + 1);
            return kept;
        };
        ASSERT_EQ(significant(*text), significant(mantissa)) << *text;
    }
}

TEST(SavedWriter, NamesAreLuaNamesOnly) {
    // Reserved words are refused only as whole words, so "ends" passes though "end" does not.
    // Letters are ASCII only: the two bytes of an accented letter are refused.
    const struct {
        const char* name;
        bool ok;
    } cases[] = {{"x", true},   {"_", true},        {"_G", true},     {"Ab_9", true}, {"ends", true},  {"", false},
                 {"9a", false}, {"a.b", false},     {"a b", false},   {"nil", false}, {"while", false}, {"\xc3\xa9", false},
                 {"a-b", false}, {"a\nb", false}};
    for (const auto& c : cases) EXPECT_EQ(saved::is_lua_name(c.name), c.ok) << c.name;
}

TEST(SavedWriter, WrittenTextReadsBackInAFreshInterpreter) {
    UiScript first = saved_host();
    // All holds each of the 256 byte values and is used as both a value and a key, so escaping is
    // tested in both places. The link back to Nest forms a cycle, and the key 0.5 is fractional;
    // both must be missing after the reload.
    ASSERT_TRUE(first.run("local bytes = {} for i = 0, 255 do bytes[#bytes + 1] = string.char(i) end\n"
                          "All = table.concat(bytes)\n"
                          "Nest = {list = {1, 2.5, -3, 'x'}, [2^63] = 'big', [2^62] = 'fits', [-2^70] = 'small', [0.5] = 'gone',\n"
                          "        deep = {deeper = {deepest = {flag = false}}}, [All] = All, tiny = 5e-324, huge = 1.7976931348623157e308}\n"
                          "Nest.list.back = Nest\n")
                    .has_value());
    const std::vector<std::string> names{"All", "Nest"};
    const std::string text = first.saved_variables_bytes_for(names);

    UiScript second = saved_host();
    ASSERT_TRUE(second.run(text).has_value()) << text;
    // Writing the reloaded globals must give the same bytes, so repeated saves and loads do not
    // drift.
    EXPECT_EQ(second.saved_variables_bytes_for(names), text);
    const struct {
        const char* check;
    } checks[] = {{"All == (function() local b = {} for i = 0, 255 do b[#b + 1] = string.char(i) end return table.concat(b) end)()"},
                  // Saturated keys read back as the bounds: 2^63 - 1 rounds to 2^63 as a double.
                  {"Nest[2^63] == 'big' and Nest[-2^63] == 'small' and Nest[-2^70] == nil and Nest[0.5] == nil and Nest[2^62] == 'fits'"},
                  {"Nest.list[2] == 2.5 and Nest.list[3] == -3 and Nest.list.back == nil"},
                  {"Nest.deep.deeper.deepest.flag == false and Nest[All] == All"},
                  {"Nest.tiny == 5e-324 and Nest.huge == 1.7976931348623157e308"}};
    for (const auto& c : checks) EXPECT_EQ(second.eval_string(std::string("tostring(") + c.check + ")").value_or("?"), "true") << c.check;
}

TEST(SavedRegistry, RegisterForSaveKeepsFirstRegistrationsOnce) {
    UiScript host = saved_host();
    EXPECT_TRUE(host.saved_variable_names().empty());
    // The number 5 is stored as the text "5". Repeats are dropped, but case counts, so "Opts" and
    // "opts" are two names.
    ASSERT_TRUE(host.run("RegisterForSave('Opts'); RegisterForSave(5); RegisterForSave('Opts'); RegisterForSave('opts')").has_value());
    EXPECT_EQ(host.saved_variable_names(), (std::vector<std::string>{"Opts", "5", "opts"}));
    // The refused arguments are none, nil, a table and a string whose single byte 255 is not valid
    // UTF-8. Each raises an error and leaves the list as it was.
    for (const char* bad : {"RegisterForSave()", "RegisterForSave(nil)", "RegisterForSave({})", "RegisterForSave('\\255')"}) {
        EXPECT_FALSE(host.run(bad).has_value()) << bad;
    }
    EXPECT_EQ(host.saved_variable_names().size(), 3u);

    ASSERT_TRUE(host.run("Opts = {on = true}; opts = 2").has_value());
    // Registration accepts "5" although it is no Lua name; it is refused only here, when the file
    // text is made.
    EXPECT_EQ(host.saved_variables_bytes(), "Opts = {\n\t[\"on\"] = true,\n}\nopts = 2\n");
    EXPECT_EQ(host.take_warnings(), (std::vector<std::string>{"saved variables: not serializable, skipped: 5 (not a Lua name)"}));
}

TEST(SavedRegistry, TheFullHostStartsWithNothingRegistered) {
    auto host = UiScript::create();
    ASSERT_TRUE(host.has_value());
    EXPECT_TRUE(host->saved_variable_names().empty());
    ASSERT_TRUE(host->run("RegisterForSave('ShownTips')").has_value());
    EXPECT_EQ(host->saved_variable_names(), (std::vector<std::string>{"ShownTips"}));
}

TEST(SavedRegistry, HeldFilesComparePathsAndOnlyGrow) {
    UiScript host = saved_host();
    EXPECT_FALSE(host.saved_file_held("WTF/Account/saved-variables.lua"));
    host.hold_saved_file("WTF/Account/saved-variables.lua");
    host.hold_saved_file("WTF//Account/saved-variables.lua");
    host.hold_saved_file("WTF/Account/Other.lua");
    EXPECT_TRUE(host.saved_file_held("WTF/Account/saved-variables.lua"));
    EXPECT_TRUE(host.saved_file_held("WTF/Account//saved-variables.lua"));
    EXPECT_FALSE(host.saved_file_held("WTF/Account/SAVED-VARIABLES.lua"));
    // Three holds leave two entries, because a doubled slash names the same path. Letter case does
    // make a different path.
    EXPECT_EQ(host.model_mut()->held_saved_files.size(), 2u);
}

}  // namespace
}  // namespace quarnel_ui::script
