// The event sink: the debug form of every kind of plain value (the numbers' shortest forms, the
// exponent range, the special values, escaped texts, nested lists and maps) and the "bridge" trace
// line that an event becomes only while that channel is on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <sstream>
#include <string>

#include "engine/core/env.hpp"
#include "quarnel_app/tests/session/temp_dir.hpp"
#include "quarnel_app/tools/webbridge/sink.hpp"
#include "quarnel_assets/trace.hpp"

namespace quarnel_app::webbridge {
namespace {

using V = PlainValue;

// Each row pairs a value with the exact text expected for it, and the row's name is printed on a
// mismatch. The check does not stop at the first failure, so one run shows all the wrong rows.
TEST(BridgeDebugForm, EveryKindOfValueReadsAsItsVariantAndPayload) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        PlainValue value;
        // A plain C string is enough here because a NUL in the value is expected as a backslash
        // and a zero, so the wanted text itself never contains one.
        const char* want;
    };
    // Numbers stay plain from 1e-4 up to just below 1e16 and take exponent form outside that
    // range. 9999999999999998 is the last double before 1e16, since doubles are 2 apart there, so
    // the two rows pin the switch exactly. Negative zero needs its own row because -0.0 == 0.0
    // would hide a lost sign. The control character and NUL rows pass an explicit length; without
    // it the NUL text would end after "a".
    const Case cases[] = {
        {"null", V{}, "Null"},
        {"true", V(true), "Bool(true)"},
        {"false", V(false), "Bool(false)"},
        {"a whole number keeps its .0", V(2.0), "Num(2.0)"},
        {"zero", V(0.0), "Num(0.0)"},
        {"negative zero", V(-0.0), "Num(-0.0)"},
        {"a short fraction", V(0.1), "Num(0.1)"},
        {"the shortest exact digits", V(1.0 / 3.0), "Num(0.3333333333333333)"},
        {"negative", V(-2.5), "Num(-2.5)"},
        {"the lower edge stays plain", V(1e-4), "Num(0.0001)"},
        {"below the lower edge", V(1e-5), "Num(1e-5)"},
        {"a small fraction in exponent form", V(2.5e-7), "Num(2.5e-7)"},
        {"just below 1e16 stays plain", V(9999999999999998.0), "Num(9999999999999998.0)"},
        {"1e16 in exponent form", V(1e16), "Num(1e16)"},
        {"a large fraction in exponent form", V(-1.5e300), "Num(-1.5e300)"},
        {"the largest number", V(std::numeric_limits<double>::max()), "Num(1.7976931348623157e308)"},
        {"the smallest subnormal", V(std::numeric_limits<double>::denorm_min()), "Num(5e-324)"},
        {"an unsigned id", V(double(4294967295u)), "Num(4294967295.0)"},
        {"infinity", V(inf), "Num(inf)"},
        {"negative infinity", V(-inf), "Num(-inf)"},
        {"not a number", V(std::nan("")), "Num(NaN)"},
        {"text", V("inworld"), "Str(\"inworld\")"},
        {"escaped text", V("a\"b\\c\nd\te\r"), "Str(\"a\\\"b\\\\c\\nd\\te\\r\")"},
        {"control characters", V(std::string("x\x01y\x7f", 4)), "Str(\"x\\u{1}y\\u{7f}\")"},
        {"a NUL", V(std::string("a\0b", 3)), "Str(\"a\\0b\")"},
        {"non-ASCII text is kept", V("caf\xC3\xA9 \xE2\x80\x94"), "Str(\"caf\xC3\xA9 \xE2\x80\x94\")"},
        {"an empty list", V(V::List{}), "List([])"},
        {"a list", V(V::List{V(1.0), V("a"), V{}}), "List([Num(1.0), Str(\"a\"), Null])"},
        {"an empty map", V(V::Map{}), "Map([])"},
        {"the state announcement", V(V::Map{{"state", V("inworld")}, {"connected", V(true)}}),
         "Map([(\"state\", Str(\"inworld\")), (\"connected\", Bool(true))])"},
        {"a map key is escaped", V(V::Map{{"k\"ey", V(false)}}), "Map([(\"k\\\"ey\", Bool(false))])"},
        {"nested", V(V::Map{{"values", V(V::List{V(V::List{}), V(V::Map{{"x", V(1e20)}})})}}),
         "Map([(\"values\", List([List([]), Map([(\"x\", Num(1e20))])]))])"},
    };
    for (const Case& c : cases) EXPECT_EQ(sink::debug_form(c.value), c.want) << c.name;
}

// The trace file's lines (its "#" header left out) after emitting one event and one frame under the
// given environment; "<no file>" when none was opened.
std::string trace_after_emit(const quarnel_app_test::TempDir& dir, std::initializer_list<std::pair<std::string_view, std::string_view>> env) {
    const std::filesystem::path path = dir.path() / "trace.txt";
    // The callers use one directory for several runs, so a file left by an earlier run would be
    // read as the output of this one.
    std::filesystem::remove(path);
    {
        engine::env::ScopedEnv scoped(env);
        // The reset comes after the environment is set and before the first emit, so trace state
        // from an earlier run does not carry over into this one.
        quarnel_assets::trace::reset_for_tests();
        sink::imp::emit_event("state", V(V::Map{{"state", V("inworld")}, {"connected", V(true)}}));
        sink::imp::emit_frame(V(V::Map{{"seq", V(1.0)}}));
        quarnel_assets::trace::reset_for_tests();
    }
    quarnel_assets::trace::reset_for_tests();
    if (!std::filesystem::exists(path)) return "<no file>";
    std::istringstream text(quarnel_app_test::slurp(path));
    std::string lines;
    // getline strips the newline and the loop puts it back, so each kept line ends in exactly one,
    // which the callers' suffix checks count on.
    for (std::string line; std::getline(text, line);)
        if (!line.starts_with("#")) lines += line + "\n";
    return lines;
}

TEST(BridgeSink, AnEventIsOneBridgeTraceLineOnlyWhileThatChannelIsOn) {
    quarnel_app_test::TempDir dir;
    // The environment lists below hold string views into this string, so it has to outlive them
    // and cannot be a temporary.
    const std::string file = (dir.path() / "trace.txt").string();
    // Only the end of the line is compared, from the space before the channel name, because what
    // follows "t=" is not fixed here.
    const std::string want = " bridge state Map([(\"state\", Str(\"inworld\")), (\"connected\", Bool(true))])\n";

    const std::string all = trace_after_emit(dir, {{"QUARNEL_MOVE_TRACE", file}});
    // This has to be fatal: on an empty text, find and size() - 1 would both give npos and the
    // one-line check below would pass.
    ASSERT_TRUE(all.starts_with("t=")) << all;
    EXPECT_TRUE(all.ends_with(want)) << all;
    EXPECT_EQ(all.find('\n'), all.size() - 1) << "one line; the frame is dropped: " << all;

    const std::string listed = trace_after_emit(dir, {{"QUARNEL_MOVE_TRACE", file}, {"QUARNEL_MOVE_TRACE_TAGS", "bridge"}});
    EXPECT_TRUE(listed.ends_with(want)) << listed;

    struct Quiet {
        const char* name;
        std::initializer_list<std::pair<std::string_view, std::string_view>> env;
    };
    // The tag is matched with its case, so "Bridge" does not switch on "bridge".
    const Quiet quiet[] = {
        {"another tag listed", {{"QUARNEL_MOVE_TRACE", file}, {"QUARNEL_MOVE_TRACE_TAGS", "vpl"}}},
        {"the tag in another case", {{"QUARNEL_MOVE_TRACE", file}, {"QUARNEL_MOVE_TRACE_TAGS", "Bridge"}}},
        {"no trace file", {}},
    };
    for (const Quiet& q : quiet) {
        const std::string text = trace_after_emit(dir, q.env);
        // A quiet run may leave no file or one holding just header lines, which the helper turns
        // into an empty text; both count as silence.
        EXPECT_TRUE(text == "<no file>" || text.empty()) << q.name << ": " << text;
    }
}

}  // namespace
}  // namespace quarnel_app::webbridge
