#include "quarnel_app/spell/cooldowns.hpp"

#include <algorithm>

namespace quarnel_app::spell::cooldowns {

engine::Duration from_ms(uint32_t ms) {
    return std::chrono::seconds(ms / 1000) + std::chrono::nanoseconds(uint64_t(ms % 1000) * 1'000'000);
}

engine::Duration Timer::remaining(engine::Instant now) const {
    const engine::Instant end = start + duration;
    return end > now ? end - now : engine::Duration::zero();
}

void Cooldowns::add(Record r, engine::Instant now) {
    const auto zero = engine::Duration::zero();
    if (r.own.duration == zero && r.category_timer.duration == zero && r.gcd.duration == zero && !r.on_hold) return;
    const auto gone = std::ranges::remove_if(records, [&](const Record& old) {
        return !old.on_hold && old.own.run_out(now) && old.category_timer.run_out(now) && old.gcd.run_out(now);
    });
    if (!gone.empty()) {
        records.erase(gone.begin(), gone.end());
        ++expiries;
    }
    records.push_back(r);
    ++revision;
}

void Cooldowns::seed_initial(const quarnel_protocol::messages::spells::SpellCooldown& entry, engine::Instant now) {
    Record r;
    r.own = {now, from_ms(entry.cooldown_ms)};
    r.category_timer = {now, from_ms(entry.category_cooldown_ms)};
    r.gcd = {now, engine::Duration::zero()};
    r.spell = entry.spell;
    r.item = entry.item;
    r.category = entry.category & 0x7FFFu;
    add(r, now);
}

}  // namespace quarnel_app::spell::cooldowns
