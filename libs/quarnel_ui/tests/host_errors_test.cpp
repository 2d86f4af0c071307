// Script errors and warnings in the model, their delivery to the interface's error handler, the one
// form of a host function's error under pcall, and host slash commands feeding the chat input queue.
#include "quarnel_ui/script.hpp"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <tuple>
#include <vector>

#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/model.hpp"

#include "host_fixture.hpp"

namespace {

using quarnel_ui::script::LuaError;
using quarnel_ui::script::UiScript;
using Lines = std::vector<std::string>;

using quarnel_ui::script::testing::bare_host;

// Stores the global `name` as the interface's error handler, as seterrorhandler does.
void use_handler(UiScript& host, const char* name) {
    lua_getglobal(host.lua(), name);
    // lua_setfield pops the value that lua_getglobal pushed, so the stack ends as it began. A
    // global that does not exist would store nil, which removes the registry entry.
    lua_setfield(host.lua(), LUA_REGISTRYINDEX, "__quarnel_errorhandler");
}

// The list is returned by value and the borrow of the model ends with this statement, so a test
// can call the host again while it holds the copy.
Lines handler_queue(UiScript& host) { return quarnel_ui::script::model::borrow(host.lua())->handler_errors; }

TEST(HostErrors, PushAndReportFeedTheirLists) {
    UiScript host = bare_host();
    // push_error feeds both the error list and the handler queue. report_script_error below
    // reaches the queue and the log but not errors(), which therefore holds two entries against
    // three in the queue.
    host.push_error(LuaError{"a.lua:1: boom"});
    host.push_error(LuaError{"a.lua:1: boom"});
    host.report_script_error("Addon Foo: file bar.lua failed");
    EXPECT_EQ(host.errors(), (Lines{"a.lua:1: boom", "a.lua:1: boom"}));
    EXPECT_EQ(handler_queue(host), (Lines{"a.lua:1: boom", "a.lua:1: boom", "Addon Foo: file bar.lua failed"}));
    EXPECT_EQ(host.take_errors(), (Lines{"a.lua:1: boom", "a.lua:1: boom"}));
    EXPECT_TRUE(host.take_errors().empty());
    // record_warning fills the warning list and the log. The report after it raises the log's
    // repeat count to 2, while the warning list still holds one entry.
    quarnel_ui::script::model::borrow_mut(host.lua())->record_warning("careful");
    host.report_warning("careful");  // the log only: it folds into the entry above
    using Kind = quarnel_ui::script::diagnostics::DiagnosticKind;
    std::vector<std::tuple<Kind, std::string, uint32_t>> rows;
    // Just the kind, text and repeat count are compared. The two equal booms appear as one row
    // with a count of 2, although errors() lists them separately.
    for (const auto& row : host.diagnostics()) rows.emplace_back(row.kind, row.text, row.repeats);
    EXPECT_EQ(rows, (std::vector<std::tuple<Kind, std::string, uint32_t>>{
                        {Kind::ScriptError, "a.lua:1: boom", 2},
                        {Kind::LoadFailure, "Addon Foo: file bar.lua failed", 1},
                        {Kind::Warning, "careful", 2},
                    }));
    EXPECT_EQ(host.warnings(), Lines{"careful"});
    EXPECT_EQ(host.take_warnings(), Lines{"careful"});
    EXPECT_TRUE(host.warnings().empty());
}

TEST(HostErrors, HandlerGetsEachMessageOldestFirst) {
    UiScript host = bare_host();
    // The handler is a plain Lua function that appends to a table, so the order of the calls can
    // be read back from seen.
    ASSERT_TRUE(host.run("seen = {} function keep(m) table.insert(seen, m) end"));
    use_handler(host, "keep");
    // The two entries come in by different calls but share one queue, and the order in which they
    // were queued is the order of delivery.
    host.push_error(LuaError{"one"});
    host.report_script_error("two");
    host.dispatch_script_errors_to_handler();
    EXPECT_EQ(host.eval("seen[1], seen[2], #seen").value(), (Lines{"one", "two", "2"}));
    EXPECT_TRUE(handler_queue(host).empty());
    host.dispatch_script_errors_to_handler();  // nothing queued: no call
    EXPECT_EQ(host.eval_integer("#seen").value(), 2);
}

TEST(HostErrors, FailingHandlerLeavesOneEntryAndDropsTheRest) {
    UiScript host = bare_host();
    // Level 0 keeps Lua from putting a position in front of the message, so the text can be
    // compared whole further down.
    ASSERT_TRUE(host.run("calls = 0 function broken(m) calls = calls + 1 error('handler down: ' .. m, 0) end"));
    use_handler(host, "broken");
    // These reports do not enter the error list, so the handler's own failure is the one entry
    // found there afterwards. The call for m1 fails, m2 and m3 are dropped with the queue, and
    // calls stays at 1.
    for (const char* message : {"m1", "m2", "m3"}) host.report_script_error(message);
    host.dispatch_script_errors_to_handler();
    EXPECT_EQ(host.take_errors(), Lines{"error handler itself failed: handler down: m1"});
    EXPECT_TRUE(handler_queue(host).empty());
    EXPECT_EQ(host.eval_integer("calls").value(), 1);
    host.dispatch_script_errors_to_handler();  // its own failure is never fed back
    EXPECT_EQ(host.eval_integer("calls").value(), 1);
}

TEST(HostErrors, WithoutAHandlerMessagesAreDropped) {
    UiScript host = bare_host();
    // A stored value that cannot be called counts as no handler: the dispatch empties the queue
    // without raising anything, and the error list keeps its copy of the message.
    ASSERT_TRUE(host.run("not_a_function = 5"));
    use_handler(host, "not_a_function");
    host.push_error(LuaError{"lost"});
    host.dispatch_script_errors_to_handler();
    EXPECT_TRUE(handler_queue(host).empty());
    EXPECT_EQ(host.errors(), Lines{"lost"});
}

TEST(HostSlash, CommandQueuesItsFirstWordAndTheRest) {
    UiScript host = bare_host();
    const std::vector<std::string> words = {"/a", "/b"};
    ASSERT_TRUE(host.register_host_slash_command("HOSTCMD", words));  // no SlashCmdList yet: nothing
    EXPECT_EQ(host.eval_optional_string("SLASH_HOSTCMD1").value(), std::nullopt);

    ASSERT_TRUE(host.run("SlashCmdList = {}"));
    ASSERT_TRUE(host.register_host_slash_command("HOSTCMD", words));
    // An empty word list still succeeds, but it defines no SLASH_NONE1.
    ASSERT_TRUE(host.register_host_slash_command("NONE", {}));
    // eval fails on a nil value, so the missing global is passed through tostring and read as the
    // text "nil".
    EXPECT_EQ(host.eval("SLASH_HOSTCMD1, SLASH_HOSTCMD2, tostring(SLASH_NONE1)").value(),
              (Lines{"/a", "/b", "nil"}));
    // The queued line is the first registered word, a space and the argument. A nil argument
    // becomes empty text, which leaves "/a " with its trailing space, and the number 12 becomes
    // "12".
    ASSERT_TRUE(host.run("SlashCmdList.HOSTCMD('x') SlashCmdList.HOSTCMD(nil) SlashCmdList.HOSTCMD(12)"));
    // Typed lines join the same queue, so this one comes out after the three that the slash
    // handler has already put there.
    host.push_chat_input("/say hi");
    EXPECT_EQ(host.take_chat_input(), (Lines{"/a x", "/a ", "/a 12", "/say hi"}));
    EXPECT_TRUE(host.take_chat_input().empty());
    // A table has no text form, so the handler raises an error where nil and numbers were
    // accepted.
    EXPECT_FALSE(host.run("SlashCmdList.HOSTCMD({})"));
}

// A host error caught with pcall has one form whichever module raised it.
TEST(HostErrors, EveryModuleRaisesThroughTheRuntimeErrorForm) {
    // The functions called below are put in place by the install steps, so a bare host would not
    // do here.
    auto made = UiScript::create();
    ASSERT_TRUE(made.has_value()) << made.error().message;
    UiScript& host = *made;
    ASSERT_TRUE(host.run("Tip = CreateFrame('GameTooltip', 'Tip')").has_value());
    struct Case {
        const char* call;
        const char* error;
    };
    // Each call text is a function followed by its arguments, ready to stand inside pcall's
    // parentheses. A method gets its object as the first argument: in "Tip.SetSpell, Tip" the
    // object is argument 1, so the missing number is reported as argument 2. 4294967296 is 2^32,
    // one past what 32 unsigned bits can hold.
    const std::vector<Case> cases{
        {"UnitExists, 'foo'", "runtime error: Unknown unit name: foo"},
        {"UnitBuff, 'foo', 1", "runtime error: Unknown unit name: foo"},
        {"UnitDebuff, 'player'", "runtime error: bad argument #2 (number expected, got nil)"},
        {"GetPlayerBuffTexture", "runtime error: Usage: GetPlayerBuffTexture(buffIndex)"},
        {"GetItemInfo", "runtime error: Usage: GetItemInfo(itemID|\"itemlink\")"},
        {"SortAuctionItems, 'x', 'y'", "runtime error: Usage: SortAuctionItems(\"type\", \"sort\")"},
        {"SetTradeMoney", "runtime error: Usage: SetTradeMoney(amount)"},
        {"PickupPlayerMoney", "runtime error: Usage: PickupPlayerMoney(amount)"},
        {"GetTalentInfo, {}", "runtime error: bad argument #1 (number expected, got table)"},
        {"Tip.SetSpell, Tip", "runtime error: bad argument #2 (number expected, got nil)"},
        {"GetTradeSkillItemLink, {}", "runtime error: Usage: GetTradeSkillItemLink(index)"},
        {"GetItemQualityColor", "runtime error: bad argument #1 (number expected, got nil)"},
        {"GetItemQualityColor, 'blue'", "runtime error: bad argument #1 (number expected, got string)"},
        {"GetBinding, -1", "runtime error: bad argument #1 (number out of range)"},
        {"GetBinding, 1.5", "runtime error: bad argument #1 (number has no integer representation)"},
        {"LoadBindings, 4294967296", "runtime error: bad argument #1 (number out of range)"},
        {"SaveBindings, {}", "runtime error: bad argument #1 (number expected, got table)"},
    };
    for (const Case& c : cases) {
        // tostring turns the boolean and the error value into text that eval can return.
        const auto got = host.eval(std::string("local ok, e = pcall(") + c.call + "); return tostring(ok), tostring(e)");
        // A failure of eval itself would mean that the text did not compile or that an error got
        // past pcall, which is a different fault from a wrong message.
        ASSERT_TRUE(got.has_value()) << c.call << ": " << got.error().message;
        ASSERT_EQ(got->size(), 2u) << c.call;
        EXPECT_EQ((*got)[0], "false") << c.call;
        EXPECT_EQ((*got)[1], c.error) << c.call;
    }
}

}  // namespace
