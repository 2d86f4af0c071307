#include "quarnel_ui/script/host/budget.hpp"

#include <fmt/format.h>

#include <lua.hpp>

#include "quarnel_ui/script/host/state.hpp"

namespace quarnel_ui::script::host {

namespace {

[[noreturn]] void raise_budget_exhausted(lua_State* L, uint64_t total) {
    const std::string message = budget_exhausted_message(total);
    lua_pushlstring(L, message.data(), message.size());
    lua_error(L);
    __builtin_unreachable();
}

// One hook for both guards. The counter stays above the limit once exhausted, so a script that
// catches the error and keeps looping is stopped again one step later.
void instruction_step_hook(lua_State* L, lua_Debug* ar) {
    (void)ar;
    StateBox& box = LuaState::box_of(L);
    if (box.budget_armed) {
        const uint64_t total = box.instruction_count->fetch_add(HOOK_STEP) + HOOK_STEP;
        if (total > box.budget) raise_budget_exhausted(L, total);
        return;
    }
    box.watchdog_count += HOOK_STEP;
    if (box.watchdog_count > box.watchdog_limit) raise_budget_exhausted(L, box.watchdog_count);
}

void install_step_hook(lua_State* L) { lua_sethook(L, instruction_step_hook, LUA_MASKCOUNT, int(HOOK_STEP)); }

void remove_step_hook(lua_State* L) { lua_sethook(L, nullptr, 0, 0); }

}  // namespace

std::string budget_exhausted_message(uint64_t total) {
    return fmt::format("quarnel: instruction budget exhausted after {} VM instructions \u2014 treating this as a "
                       "non-terminating loop",
                       total);
}

void set_instruction_budget(lua_State* L, uint64_t budget) {
    StateBox& box = LuaState::box_of(L);
    box.instruction_count->store(0);
    box.budget = budget;
    box.budget_armed = true;
    install_step_hook(L);
}

void clear_instruction_budget(lua_State* L) {
    StateBox& box = LuaState::box_of(L);
    box.budget_armed = false;
    if (box.entry_depth > 0) {
        // Cleared from inside a running entry: the rest of that entry runs under the watchdog.
        box.watchdog_count = 0;
        install_step_hook(L);
    } else {
        remove_step_hook(L);
    }
}

uint64_t instructions_used(lua_State* L) { return LuaState::box_of(L).instruction_count->load(); }

LuaEntry::LuaEntry(lua_State* L) : L_(L) {
    StateBox& box = LuaState::box_of(L_);
    if (box.entry_depth++ == 0 && !box.budget_armed) {
        box.watchdog_count = 0;
        install_step_hook(L_);
    }
}

LuaEntry::~LuaEntry() {
    StateBox& box = LuaState::box_of(L_);
    if (--box.entry_depth == 0 && !box.budget_armed) remove_step_hook(L_);
}

}  // namespace quarnel_ui::script::host
