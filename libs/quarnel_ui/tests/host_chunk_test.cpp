// Running chunks and evaluating expressions on a bare host: the source preamble, chunk names,
// refused precompiled chunks, the forms of eval and the count of arity.
#include "quarnel_ui/script.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_ui/script/plain.hpp"

#include "host_fixture.hpp"

namespace {

using quarnel_ui::script::UiScript;

using quarnel_ui::script::testing::bare_host;

// The span points into the caller's storage and copies nothing, so the text must live until the
// call that reads it returns. A string literal or a named std::string does.
std::span<const uint8_t> bytes_of(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(HostChunk, PreambleIsPassedOverWithLineNumbersKept) {
    struct Case {
        std::string source;
        const char* error;  // nullptr: succeeds
    };
    const std::vector<Case> cases = {
        {"\xEF\xBB\xBF", nullptr},
        {"\xEF\xBB", "unexpected symbol"},
        {"#!/bin/lua no line feed", nullptr},
        {"# comment\nerror('boom')", "[string \"(chunk)\"]:2: boom"},
        {"\xEF\xBB\xBF# comment\nseen = 1", nullptr},
        {"\xEF\xBB\xBF seen = #'ab'", nullptr},
        {"seen = 1 # 2", "unexpected symbol"},
        {"error('at one')", "[string \"(chunk)\"]:1: at one"},
    };
    for (const Case& c : cases) {
        // A new host for each source keeps the globals of one case out of the next.
        UiScript host = bare_host();
        auto done = host.run(c.source);
        if (c.error == nullptr) {
            EXPECT_TRUE(done) << c.source << ": " << done.error().message;
        } else {
            ASSERT_FALSE(done) << c.source;
            EXPECT_NE(done.error().message.find(c.error), std::string::npos) << done.error().message;
        }
    }
}

TEST(HostChunk, NamedChunksAndTheStateSurviveErrors) {
    UiScript host = bare_host();
    // Lua takes a chunk name starting with @ as a file name and leaves the @ out of its messages,
    // which is why the error below begins with Interface.
    const std::string name = quarnel_ui::script::addon_chunk_name("Foo", "libs/Bar.lua");
    EXPECT_EQ(name, "@Interface\\AddOns\\Foo\\libs\\Bar.lua");
    // Forward slashes become backslashes, and backslashes already in the path stay as they are.
    EXPECT_EQ(quarnel_ui::script::addon_chunk_name("A", "a/b\\c.lua"), "@Interface\\AddOns\\A\\a\\b\\c.lua");
    // The first line has run by the time the second raises, so x stays 1 in the state and the next
    // chunk makes y = 1 + 1 = 2.
    auto failed = host.run_chunk_named(bytes_of("x = 1\nerror('late')"), name);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "Interface\\AddOns\\Foo\\libs\\Bar.lua:2: late");
    EXPECT_TRUE(host.run_chunk(bytes_of("y = x + 1")));
    EXPECT_EQ(host.eval_integer("y").value(), 2);
}

// Unverified bytecode could corrupt memory: every way in refuses it, as a script error.
TEST(HostChunk, PrecompiledChunksAreRefusedEverywhere) {
    UiScript host = bare_host();
    auto dumped = host.eval_string("string.dump(function() return 7 end)");
    ASSERT_TRUE(dumped);
    // A dumped function starts with the ESC byte. Without this check the refusals below could be
    // tested on something that is no binary chunk at all.
    ASSERT_EQ(dumped->front(), '\x1B');
    const std::string refusal = "attempt to load a binary chunk (mode is 't')";
    // Here the ESC byte comes fourth, behind the mark that the preamble step passes over, so the
    // refusal has to hold for what follows the mark as well.
    const std::string with_mark = "\xEF\xBB\xBF" + *dumped;
    for (const std::string& chunk : {*dumped, with_mark}) {
        auto ran = host.run_chunk(bytes_of(chunk));
        ASSERT_FALSE(ran);
        EXPECT_NE(ran.error().message.find(refusal), std::string::npos) << ran.error().message;
        auto named = host.run_chunk_named(bytes_of(chunk), "@x.lua");
        ASSERT_FALSE(named);
        EXPECT_NE(named.error().message.find(refusal), std::string::npos);
    }
    // eval and arity take expression text instead of chunk bytes, and must report the same
    // refusal, not a syntax error.
    auto evaluated = host.eval(*dumped);
    ASSERT_FALSE(evaluated);
    EXPECT_NE(evaluated.error().message.find(refusal), std::string::npos);
    auto counted = host.arity(*dumped);
    ASSERT_FALSE(counted);
    EXPECT_NE(counted.error().message.find(refusal), std::string::npos);
}

TEST(HostChunk, EvalFormsConvertOrFail) {
    UiScript host = bare_host();
    // The text may be a bare expression list, as here, or statements with their own return, as in
    // the next line. Statements that return nothing give an empty list.
    EXPECT_EQ(host.eval("'a', 3, 2.5").value(), (std::vector<std::string>{"a", "3", "2.5"}));
    EXPECT_EQ(host.eval("local x = 5 return x, 'b'").value(), (std::vector<std::string>{"5", "b"}));
    EXPECT_TRUE(host.eval("x = 1").value().empty());
    // One value that has no string form fails the whole call: the 1 in front of the table or the
    // nil is not handed back alone.
    EXPECT_FALSE(host.eval("1, {}"));
    EXPECT_FALSE(host.eval("1, nil"));
    // This form maps nil to nullopt, reads the first value alone and still fails on a boolean,
    // while eval_string below treats nil and no value as errors.
    EXPECT_EQ(host.eval_optional_string("nil").value(), std::nullopt);
    EXPECT_EQ(host.eval_optional_string("'v', 2").value(), "v");
    EXPECT_FALSE(host.eval_optional_string("true"));
    EXPECT_EQ(host.eval_string("10 / 4").value(), "2.5");
    EXPECT_FALSE(host.eval_string("nil"));
    EXPECT_FALSE(host.eval_string("x = 2"));
    EXPECT_EQ(host.eval_integer("2^53").value(), int64_t{9007199254740992});
    // The fraction is cut towards zero, so -7.9 gives -7 and not -8.
    EXPECT_EQ(host.eval_integer("-7.9").value(), -7);
    EXPECT_EQ(host.eval_integer("' 12 '").value(), 12);
    // 2^63 is one more than the largest int64_t and -2^64 lies below the smallest. 0/0 is not a
    // number, so no integer can stand for it.
    for (const char* bad : {"2^63", "-2^64", "0/0", "'twelve'", "nil"}) EXPECT_FALSE(host.eval_integer(bad)) << bad;
    auto syntax = host.eval("1 +");
    ASSERT_FALSE(syntax);
    EXPECT_NE(syntax.error().message.find("(quarnel eval)"), std::string::npos) << syntax.error().message;
}

TEST(HostChunk, ArityCountsTheValues) {
    UiScript host = bare_host();
    // The nil in the middle counts as a value, whereas eval would fail on it.
    EXPECT_EQ(host.arity("1, nil, 3").value(), 3u);
    EXPECT_EQ(host.arity("").value(), 0u);
    EXPECT_EQ(host.arity("(function() return 1, 2 end)()").value(), 2u);
    // The expression is really run to count its values, so an error raised on the way comes back
    // instead of a count.
    EXPECT_FALSE(host.arity("error('no')"));
}

TEST(HostChunk, PlainEvaluationRunsAChunkAndSharesOneBudgetAcrossResults) {
    using quarnel_ui::script::plain::PlainValue;
    UiScript host = bare_host();
    EXPECT_EQ(host.eval_plain("return nil, true, 'a', {2, 3}").value(),
              (std::vector<PlainValue>{PlainValue{}, true, "a", PlainValue::List{2.0, 3.0}}));
    // A chunk, not an expression: a bare name does not compile, and a call returns nothing.
    auto bare = host.eval_plain("DAMAGE_TEXT_FONT");
    ASSERT_FALSE(bare);
    EXPECT_TRUE(bare.error().starts_with("quarnel_ui/script.cpp:1:")) << bare.error();
    EXPECT_EQ(host.eval_plain("tostring(1)").value(), std::vector<PlainValue>{});
    // The 600 numbers use up the budget that the results share. The 5 after them is replaced by
    // the marker, but it keeps its place, so there are still two results.
    ASSERT_TRUE(host.run("big = {} for i = 1, 600 do big[i] = i end"));
    auto spent = host.eval_plain("return big, 5");
    ASSERT_TRUE(spent);
    ASSERT_EQ(spent->size(), 2u);
    EXPECT_EQ((*spent)[1], PlainValue("<truncated>"));
    auto failed = host.eval_plain("error('nope')");
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("nope"), std::string::npos);
}

}  // namespace
