// A whole host on its boot road: the full install table (with a fixed clock for `date`), a boot
// script of the project's own that uses the 5.0 dialect, the prelude and the error handler, a
// failing snippet and an endless loop under the load budget, then a refused precompiled chunk and a
// rebuilt host.
#include "quarnel_ui/script.hpp"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "quarnel_ui/script/diagnostics.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/stdlib.hpp"

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::host::InstallStep;
using Lines = std::vector<std::string>;

// 2001-09-09 01:46:40 UTC.
uint64_t fixed_clock() { return 1'000'000'000; }

std::vector<InstallStep> steps_with_fixed_clock() {
    const auto table = quarnel_ui::script::host::install_steps();
    std::vector<InstallStep> steps(table.begin(), table.end());
    auto prelude = std::find_if(steps.begin(), steps.end(), [](const InstallStep& s) { return s.name == "stdlib::install"; });
    EXPECT_NE(prelude, steps.end());
    prelude->install = [](lua_State* L) { return quarnel_ui::script::stdlib::install(L, fixed_clock); };
    return steps;
}

// A byte-order mark, a "#" first line, then the dialect at work. Its last line fails on purpose, so
// the error names line 14 of the file as written.
const std::string BOOT_SCRIPT = "\xEF\xBB\xBF#!/usr/bin/env quarnel-boot\n"
                                R"(local names = { "Frame", "Button" }
table.insert(names, "Slider")
boot = {}
boot.count = getn(names)
boot.bits = bit.band(255, 15) .. " " .. bit.lshift(1, 31) .. " " .. bit.rshift(-1, 1) .. " " .. bit.mod(-7, 3)
boot.greeting = format("%2$s, %1$s!", "world", "Hello")
boot.epoch = date("!%Y-%m-%d %H:%M:%S", 86400 * 366)
boot.today = date("%Y-%m-%d %H:%M:%S")
boot.stack = debugstack(1, 1, 0)
handled = {}
seterrorhandler(function(message) table.insert(handled, message) end)
boot.done = true
error("boot script ends here")
)";

TEST(HostBoot, BootScriptErrorsHandlerDiagnosticsAndBudget) {
    // Bytecode made by a plain state, for the refusal at the end.
    std::string dumped;
    {
        auto bare = UiScript::create_with_steps({});
        ASSERT_TRUE(bare);
        dumped = bare->eval_string("string.dump(function() boot.hacked = true end)").value();
    }
    const std::vector<InstallStep> steps = steps_with_fixed_clock();
    auto built = UiScript::create_with_steps(steps);
    ASSERT_TRUE(built) << built.error().message;
    UiScript& host = *built;

    auto boot = host.run(BOOT_SCRIPT);
    ASSERT_FALSE(boot);
    const std::string boot_error = "[string \"(chunk)\"]:14: boot script ends here";
    EXPECT_EQ(boot.error().message, boot_error);
    host.push_error(boot.error());
    EXPECT_EQ(host.eval("boot.count, boot.bits, boot.greeting, boot.epoch, boot.today, tostring(boot.done)").value(),
              (Lines{"3", "15 -2147483648 2147483647 -1", "Hello, world!", "1971-01-02 00:00:00",
                     "2001-09-09 01:46:40", "true"}));
    const std::string stack = host.eval_string("boot.stack").value();
    EXPECT_TRUE(stack.starts_with("[string \"(chunk)\"]:10: in main chunk\n")) << stack;

    host.set_instruction_budget(5'000'000);
    auto endless = host.run("while true do end");
    host.clear_instruction_budget();
    ASSERT_FALSE(endless);
    const std::string budget_error =
        "quarnel: instruction budget exhausted after 6000000 VM instructions \xE2\x80\x94 treating this as a "
        "non-terminating loop";
    EXPECT_EQ(endless.error().message, budget_error);
    EXPECT_EQ(host.instructions_used(), 6'000'000u);
    host.push_error(endless.error());
    host.report_script_error("Addon Broken: file Broken.lua failed to load");

    host.dispatch_script_errors_to_handler();
    EXPECT_EQ(host.eval("handled[1], handled[2], handled[3], table.getn(handled)").value(),
              (Lines{boot_error, budget_error, "Addon Broken: file Broken.lua failed to load", "3"}));
    EXPECT_EQ(host.take_errors(), (Lines{boot_error, budget_error}));
    EXPECT_TRUE(host.take_errors().empty());

    using Kind = quarnel_ui::script::diagnostics::DiagnosticKind;
    std::vector<std::tuple<Kind, std::string, uint64_t>> rows;
    for (const auto& row : host.diagnostics()) rows.emplace_back(row.kind, row.text, row.sequence);
    EXPECT_EQ(rows, (std::vector<std::tuple<Kind, std::string, uint64_t>>{
                        {Kind::ScriptError, boot_error, 1},
                        {Kind::ScriptError, budget_error, 2},
                        {Kind::LoadFailure, "Addon Broken: file Broken.lua failed to load", 3},
                    }));

    // A handler that fails is reported once and never fed its own failure.
    ASSERT_TRUE(host.run("seterrorhandler(function(m) error('handler broke', 0) end)"));
    host.push_error(quarnel_ui::script::LuaError{"late"});
    host.take_errors();
    host.dispatch_script_errors_to_handler();
    EXPECT_EQ(host.take_errors(), Lines{"error handler itself failed: handler broke"});

    // Precompiled chunks never load, whatever the way in.
    const std::span<const uint8_t> bytes{reinterpret_cast<const uint8_t*>(dumped.data()), dumped.size()};
    auto refused = host.run_chunk(bytes);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("attempt to load a binary chunk"), std::string::npos);
    lua_pushlstring(host.lua(), dumped.data(), dumped.size());
    lua_setglobal(host.lua(), "dumped");
    EXPECT_EQ(host.eval_string("local f, m = loadstring(dumped) return tostring(f) .. ': ' .. m").value(),
              "nil: attempt to load a binary chunk (mode is 't')");
    EXPECT_EQ(host.eval_optional_string("boot.hacked").value(), std::nullopt);

    // A rebuilt interface is the next session.
    auto rebuilt = UiScript::create_with_steps(steps);
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->session(), host.session() + 1);
}

}  // namespace
