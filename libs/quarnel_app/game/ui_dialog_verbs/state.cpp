/*
 * Converts received millisecond times into clock instants and back, and applies server messages to
 * the instance countdown, the spirit healer and the battleground queue. Nothing is fired here: the
 * handlers leave events, message keys and flags in the state for another part to take up. The
 * current instant is always passed in, so a stored time and a later reading must use the same
 * clock.
 */
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"

#include <algorithm>
#include <limits>

namespace quarnel_app::ui_dialog_verbs {

namespace {

// Drops fractions of a millisecond and caps instead of wrapping: a plain cast of 4294967296 ms
// would give 0.
uint32_t clamp_ms(Clock::duration d) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    if (ms <= 0) return 0;
    return uint32_t(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

Instant after_ms(Instant now, uint32_t ms) {
    return now + std::chrono::seconds(ms / 1000) + std::chrono::milliseconds(ms % 1000);
}

uint32_t ms_until(Instant now, Instant at) { return at > now ? clamp_ms(at - now) : 0; }

uint32_t secs_until(Instant now, std::optional<Instant> at) {
    if (!at || *at <= now) return 0;
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(*at - now).count();
    // Truncated, not rounded: 1999 ms left reads 1, and the last 999 ms already read 0 although
    // the instant has not passed.
    return uint32_t(std::min<int64_t>(s, std::numeric_limits<uint32_t>::max()));
}

void InstanceBoot::apply(uint32_t time_ms, uint32_t reason, Instant now) {
    if (time_ms != 0) {
        boot_at = after_ms(now, time_ms);
        events.push_back("INSTANCE_BOOT_START");
        return;
    }
    // The stop event is queued even when no countdown was running.
    boot_at.reset();
    events.push_back("INSTANCE_BOOT_STOP");
    if (reason == 1) errors.push_back("ERR_RAID_GROUP_ONLY");
    else if (reason == 2) errors.push_back("ERR_RAID_GROUP_FULL");
}

bool AreaSpiritHealer::drop() {
    // The guide goes before the early return, so the result tells only whether a time was known,
    // not whether a guide was held.
    guide.reset();
    if (!resurrect_at) return false;
    resurrect_at.reset();
    in_range_pending = false;
    return true;
}

AreaSpiritHealer::Clicked AreaSpiritHealer::click_guide(std::optional<uint64_t> g) {
    // Must run before the new guide is stored, since drop() empties `guide`. Clicking the same
    // guide again also forgets its time.
    const bool dropped = drop();
    guide = g;
    return {guide, dropped};
}

void AreaSpiritHealer::on_time(uint64_t g, uint32_t time_ms, Instant now) {
    // An empty `guide` compares unequal to any id, so a time that arrives after drop() is ignored.
    if (guide != g || time_ms == 0) return;
    resurrect_at = after_ms(now, time_ms);
    in_range_pending = true;
}

void BattlefieldQueue::apply(const BattlefieldStatus& status, Instant now) {
    // `slots` has three entries; a higher number changes nothing, not even `changed`.
    if (status.queue_slot > 2) return;
    const uint32_t slot = status.queue_slot;
    const bool names_slot = active && active->first == slot;
    if (status.map != 0) {
        if (status.status == 1) tutorials.push_back(kTutorialQueued);
        else if (status.status == 2) tutorials.push_back(kTutorialConfirm);
        if (status.running_times) {
            const auto [close_ms, since_ms] = *status.running_times;
            active = std::pair{slot, status.map};
            expires_at = close_ms ? std::optional(after_ms(now, close_ms)) : std::nullopt;
            run_clock = since_ms ? std::optional(std::pair{now, Clock::duration(std::chrono::milliseconds(since_ms))})
                                 : std::nullopt;
            score_refresh = true;
        } else {
            // Any slot's status without the running pair stops both clocks; only the battle's own
            // slot forgets which battleground is active.
            run_clock.reset();
            expires_at.reset();
            if (names_slot) active.reset();
        }
        slots[slot] = std::pair{status, now};
    } else {
        // Clearing slot 1 while the active battle is in slot 0 leaves both clocks running.
        if (names_slot) {
            run_clock.reset();
            expires_at.reset();
        }
        slots[slot].reset();
    }
    changed = true;
}

uint32_t BattlefieldQueue::run_time_ms(Instant now) const {
    if (!run_clock) return 0;
    const auto [start, offset] = *run_clock;
    // An instant before the start counts as no time elapsed, so the result never falls below the
    // offset. With an offset of 60000 ms, a reading 5 s after the status gives 65000.
    const Clock::duration elapsed = now > start ? now - start : Clock::duration::zero();
    return clamp_ms(offset + elapsed);
}

uint32_t BattlefieldQueue::instance_expiration_ms(Instant now) const {
    return expires_at ? ms_until(now, *expires_at) : 0;
}

}  // namespace quarnel_app::ui_dialog_verbs
