// Every cooldown the player's spells and items run: one flat list of records, each with its own,
// its category and its global-cooldown timer, all started at one instant.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/time.hpp"
#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_app::spell::cooldowns {

// Milliseconds as a duration (whole seconds plus nanoseconds).
engine::Duration from_ms(uint32_t ms);

struct Timer {
    engine::Instant start{};
    engine::Duration duration{};
    [[nodiscard]] engine::Duration remaining(engine::Instant now) const;
    [[nodiscard]] bool run_out(engine::Instant now) const { return remaining(now) == engine::Duration::zero(); }
};

struct Record {
    Timer own;
    Timer category_timer;
    Timer gcd;
    uint32_t spell = 0;
    uint32_t item = 0;
    uint32_t category = 0;
    uint32_t gcd_category = 0;
    bool category_flagged = false;
    bool on_hold = false;
};

struct Cooldowns {
    std::vector<Record> records;  // oldest first
    uint64_t revision = 0;
    uint64_t expiries = 0;

    // One cooldown entry of the server's initial spell list; the category's top bit is dropped.
    void seed_initial(const quarnel_protocol::messages::spells::SpellCooldown& entry, engine::Instant now);

private:
    // Prunes records that are not held and have run out, then appends `r` (nothing when `r` neither
    // runs nor is held).
    void add(Record r, engine::Instant now);
};

}  // namespace quarnel_app::spell::cooldowns
