// The host's construction: the install table against the order it must keep, the first failing
// step ending construction with its own error, and session numbers that leave no gaps.
#include "quarnel_ui/script.hpp"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>
#include <vector>

#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/host/state.hpp"
#include "quarnel_ui/script/model.hpp"

namespace {

using quarnel_ui::script::LuaError;
using quarnel_ui::script::Step;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::host::InstallStep;

TEST(HostInstall, TableKeepsTheInstallOrder) {
    // The whole list is compared in order, so adding, removing or moving an install step has to be
    // repeated here at the same place. The sandbox comes before the dialect and library steps,
    // which then build on what it has left.
    const std::vector<std::string> expected = {
        "handler_prof::install",
        "addon::install",
        "addon_message::install",
        "chat_send::install",
        "chat_types::install",
        "chat_misc::install",
        "channel::install",
        "chat_window::install",
        "client::install",
        "screenshot::install",
        "stdlib::sandbox",
        "lua50::install",
        "stdlib::install",
        "object::install",
        "frame_enum::install",
        "font::install",
        "unit::bindings::install",
        "party::install",
        "social::install",
        "guild::install",
        "petition::install",
        "binder::install",
        "summon::install",
        "bind_confirm::install",
        "instance::install",
        "gm_ticket::install",
        "duel::install",
        "follow::install",
        "camera_view::install",
        "input_verbs::install",
        "session::install",
        "pvp::install",
        "worn_display::install",
        "death::install",
        "aura::install",
        "cvars::install",
        "nameplate::install_verbs",
        "saved::install",
        "keybind::install",
        "sound::install",
        "ui_errors::install",
        "pointer::install",
        "action::install",
        "action_bar_toggles::install",
        "container::install",
        "cursor::install",
        "spellbook::install",
        "macros::install",
        "talent::install",
        "dialog_verbs::install",
        "battlefield_score::install",
        "battlefield_queue::install",
        "battlefield_positions::install",
        "tutorial::install",
        "worldmap_arrow::install",
        "shapeshift::install",
        "pet::install",
        "gossip::install",
        "merchant::install",
        "bank::install",
        "stable::install",
        "item_text::install",
        "mail::install",
        "auction::install",
        "trainer::install",
        "taxi::install",
        "trade::install",
        "inspect::install",
        "dressup::install",
        "tabard::install",
        "tradeskill::api::install",
        "craft::install",
        "reputation::install",
        "skills::install",
        "item_stats::install",
        "char_stats::install",
        "inventory_verbs::install",
        "weapon_enchant::install",
        "loot::install",
        "loot_roll::install",
        "quest::install",
        "quest_log::install",
        "messageframe::install",
        "scrollframe::install",
        "simplehtml::install",
        "slider::install",
        "colorselect::install",
        "minimap::install",
        "modelframe::install",
        "tooltip::verbs::install",
        "worldmap::install",
        "worldstate::install",
        "net_stats::install",
    };
    std::vector<std::string> names;
    for (const InstallStep& step : quarnel_ui::script::host::install_steps()) {
        names.emplace_back(step.name);
        // A null entry is reported by name without ending the loop, so the comparison of the order
        // below still runs.
        EXPECT_NE(step.install, nullptr) << step.name;
    }
    EXPECT_EQ(names, expected);
}

// The step functions below capture nothing, so they note their runs in this shared vector. It has
// to be cleared before a construction whose steps are to be checked.
std::vector<int> ran_steps;

TEST(HostInstall, FirstFailingStepEndsConstructionWithItsErrorAndNoSession) {
    const InstallStep steps[] = {
        {"first", [](lua_State* L) -> Step {
             ran_steps.push_back(1);
             // Every step sees the model already in place.
             EXPECT_TRUE(quarnel_ui::script::model::has_model(L));
             return {};
         }},
        {"second", [](lua_State*) -> Step {
             ran_steps.push_back(2);
             // This error must come back from the construction unchanged, and the third step must
             // not run after it.
             return std::unexpected(LuaError{"second step: no room"});
         }},
        {"third", [](lua_State*) -> Step {
             ran_steps.push_back(3);
             return {};
         }},
    };
    // This host gives the session number to count from. If it is n, the failed construction must
    // use up none, so the host built last gets n + 1.
    auto before = UiScript::create_with_steps({});
    ASSERT_TRUE(before);
    // Dropping earlier entries matters when the test is repeated in one process, because the
    // vector outlives the test body.
    ran_steps.clear();
    auto failed = UiScript::create_with_steps(steps);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "second step: no room");
    EXPECT_EQ(ran_steps, (std::vector<int>{1, 2}));
    // The span covers the first step alone, so this construction succeeds. It adds another 1 to
    // ran_steps, which is why the vector is compared before this line.
    auto after = UiScript::create_with_steps(std::span(steps, 1));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->session(), before->session() + 1);
}

// The real table in its order: the sandbox has taken io, os and debug, the dialect and the prelude
// have put their functions in place.
TEST(HostInstall, FullTableBuildsASandboxedDialectHost) {
    auto host = UiScript::create();
    ASSERT_TRUE(host) << host.error().message;
    // type() gives a string even for a missing global, so absent libraries show up as "nil"
    // instead of making eval fail. seterrorhandler and debugstack must be there although the debug
    // table is gone.
    EXPECT_EQ(host->eval("type(io), type(os), type(debug), type(getn), type(bit), type(seterrorhandler), "
                         "type(debugstack), type(loadstring)")
                  .value(),
              (std::vector<std::string>{"nil", "nil", "nil", "function", "table", "function", "function",
                                        "function"}));
}

// The interface state has every library of 5.1 but debug before the sandbox takes its share.
TEST(HostInstall, BareStateOpensEveryLibraryButDebug) {
    // An empty table also leaves out the sandbox step, so io, os and package can still be seen
    // here.
    auto host = UiScript::create_with_steps({});
    ASSERT_TRUE(host);
    auto kinds = host->eval("type(string), type(table), type(math), type(io), type(os), type(package), "
                            "type(debug), type(coroutine)");
    ASSERT_TRUE(kinds);
    EXPECT_EQ(*kinds, (std::vector<std::string>{"table", "table", "table", "table", "table", "table", "nil",
                                                "table"}));
}

// Memory is capped (1 GiB; lowered here to keep the test small): a script that keeps allocating
// fails with Lua's own error and the state stays usable.
TEST(HostInstall, MemoryCapEndsRunawayAllocationAsAScriptError) {
    auto host = UiScript::create_with_steps({});
    ASSERT_TRUE(host);
    // This is a reference to the state's own record, not a copy, so the new cap below applies to
    // the running state.
    auto& box = quarnel_ui::script::host::LuaState::box_of(host->lua());
    EXPECT_EQ(box.memory_cap, size_t{1} << 30);
    // The cap is set 32 MiB, or 33,554,432 bytes, above what is already in use. A fixed figure
    // would leave more or less room depending on how much the opened libraries take.
    box.memory_cap = box.bytes_in_use + (size_t{32} << 20);
    // s is 2^20 bytes long, and the number appended to it makes each string different, so Lua
    // cannot share them. The table keeps them all reachable, which leaves nothing to collect:
    // about thirty fit under the cap, far fewer than the 2000 the loop asks for.
    auto grown = host->run("local s = string.rep('x', 2^20) local t = {} for i = 1, 2000 do t[i] = s .. i end");
    ASSERT_FALSE(grown);
    EXPECT_NE(grown.error().message.find("not enough memory"), std::string::npos) << grown.error().message;
    // Once the failed chunk has ended, its locals s and t can no longer be reached and their
    // memory can be collected, so a small chunk has room to run.
    EXPECT_TRUE(host->run("after = 1"));
}

}  // namespace
