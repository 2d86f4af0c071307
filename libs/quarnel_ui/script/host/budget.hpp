// The instruction budget and the entry watchdog. One count hook serves both: while the load budget
// is armed it counts into the shared counter against the budget; while it is disarmed, each
// outermost entry from the host into Lua arms the same hook against WATCHDOG_LIMIT for as long as
// that entry runs, so an endless loop in a handler ends as a script error instead of a hang.
#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace quarnel_ui::script::host {

// The message of an exhausted budget (or watchdog) after `total` counted instructions.
std::string budget_exhausted_message(uint64_t total);

// Resets the shared counter to 0 and arms the budget hook, replacing any earlier hook.
void set_instruction_budget(lua_State* L, uint64_t budget);
// Disarms the budget; the counter keeps its value. Inside a running entry the watchdog takes over.
void clear_instruction_budget(lua_State* L);
// The shared counter.
uint64_t instructions_used(lua_State* L);

// Held around every host operation that calls into Lua. Entries nest; only the outermost one arms
// and removes the watchdog, and only while the load budget is disarmed.
class LuaEntry {
public:
    explicit LuaEntry(lua_State* L);
    ~LuaEntry();
    LuaEntry(const LuaEntry&) = delete;
    LuaEntry& operator=(const LuaEntry&) = delete;

private:
    lua_State* L_;
};

}  // namespace quarnel_ui::script::host
