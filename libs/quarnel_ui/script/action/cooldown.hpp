// The cooldown the game side stores with a spellbook slot, a form, an action slot or a pet-bar
// slot, and the one rule by which every cooldown getter of the interface answers from it.
#pragma once

#include <cstdint>
#include <optional>

struct lua_State;

namespace quarnel_ui::script::action {

// A cooldown on the script clock (the one GetTime reads).
struct Cooldown {
    int64_t start_ms = 0;
    uint32_t duration_ms = 0;
    bool enabled = false;
    bool operator==(const Cooldown&) const = default;
};

// What a cooldown getter answers: start and duration in seconds, and the enable value 0 or 1.
struct CooldownAnswer {
    double start = 0;
    double duration = 0;
    int enable = 1;
    bool operator==(const CooldownAnswer&) const = default;
};

// No cooldown, or an enabled one that has run out by `now` (seconds), answers 0, 0, 1. A cooldown
// that is not enabled keeps answering its start and duration with 0, also once it has run out, so
// a paused cooldown stays visible.
[[nodiscard]] inline CooldownAnswer cooldown_answer(const std::optional<Cooldown>& cooldown, double now) {
    if (!cooldown) return {};
    const double start = double(cooldown->start_ms) / 1000.0;
    const double duration = double(cooldown->duration_ms) / 1000.0;
    if (!cooldown->enabled) return {start, duration, 0};
    if (start + duration > now) return {start, duration, 1};
    return {};
}

// Pushes the answer's three values (two numbers and an integer); returns 3.
int push_cooldown(lua_State* L, const CooldownAnswer& answer);

}  // namespace quarnel_ui::script::action
