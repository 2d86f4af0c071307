// The owner of the host's Lua state: the allocator that caps the interpreter's memory, and the
// per-state record the instruction hook reaches through that allocator's user pointer (Lua 5.1 has
// no extra space per state, but every state keeps its allocator's user pointer).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct lua_State;

namespace quarnel_ui::script::host {

// The most memory one interface state may hold. An allocation past it fails as Lua's own
// "not enough memory" error instead of taking the process down.
inline constexpr size_t LUA_MEMORY_CAP = size_t{1} << 30;

// The count hook fires once per this many VM instructions, for the budget and the watchdog alike.
inline constexpr uint64_t HOOK_STEP = 1'000'000;

// While the load budget is off, every entry from the host into Lua runs under this many
// instructions at most, so that a handler that never returns cannot hang the program.
inline constexpr uint64_t WATCHDOG_LIMIT = 1'000'000'000;

// What the state carries beside itself; the allocator's user pointer points here.
struct StateBox {
    size_t bytes_in_use = 0;
    size_t memory_cap = LUA_MEMORY_CAP;

    // The load budget: armed by set_instruction_budget, counted in whole hook steps.
    std::shared_ptr<std::atomic<uint64_t>> instruction_count = std::make_shared<std::atomic<uint64_t>>(0);
    uint64_t budget = 0;
    bool budget_armed = false;

    // The watchdog of host entries while the budget is disarmed.
    uint64_t watchdog_count = 0;
    uint64_t watchdog_limit = WATCHDOG_LIMIT;
    int entry_depth = 0;

    // Lines queued by host slash commands for the game side, in order.
    std::vector<std::string> chat_input;
};

// Owns one Lua state (closed on destruction) and its box. Move-only; the box stays put in memory
// because the state points at it.
class LuaState {
public:
    // A fresh state with the capped allocator, or nullptr-state when Lua could not make one.
    LuaState();
    ~LuaState();
    LuaState(const LuaState&) = delete;
    LuaState& operator=(const LuaState&) = delete;

    lua_State* get() const { return L_; }
    StateBox& box() const { return *box_; }
    explicit operator bool() const { return L_ != nullptr; }

    // The box of any state made here (the main state or one of its threads).
    static StateBox& box_of(lua_State* L);

private:
    std::unique_ptr<StateBox> box_;
    lua_State* L_ = nullptr;
};

}  // namespace quarnel_ui::script::host
