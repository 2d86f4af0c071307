/*
 * Each open roll lives in the active list from start() until a vote, a win or a general pass
 * removes it, and its id then goes to the ended list so that its frame can be closed. The server
 * names a roll by loot GUID and slot, the interface by the local id, hence two ways to look one
 * up. Outcomes are queued as pending lines whether or not their roll is still open.
 */
#include "quarnel_app/interface/ui_loot_roll/state.hpp"

#include <algorithm>
#include <limits>

namespace quarnel_app::ui_loot_roll {

uint32_t PendingLine::item() const {
    // Works for each record type the variant can hold, as long as it has an entry field.
    return std::visit([](const auto& r) { return r.entry; }, record);
}

uint32_t PendingLine::random_property() const {
    return std::visit([](const auto& r) { return r.random_property; }, record);
}

bool LootRolls::start(const LootStartRoll& roll) {
    const bool open = std::ranges::any_of(
        active, [&](const ActiveRoll& a) { return a.loot_guid == roll.looted && a.slot == roll.slot; });
    if (open) return false;
    // The counter moves only for accepted rolls, and end_session leaves it alone, so ids do not
    // start over with a new session.
    ++next_id;
    active.push_back(ActiveRoll{.loot_guid = roll.looted,
                                .slot = roll.slot,
                                .id = next_id,
                                .item = roll.entry,
                                .random_property = roll.random_property,
                                .total_ms = roll.countdown_ms,
                                .remaining_ms = roll.countdown_ms});
    return true;
}

void LootRolls::announce(const LootRoll& roll) { pending.push_back(PendingLine{roll, PendingLine::Kind::Announce}); }

void LootRolls::won(const LootRollWon& roll) {
    // The win is stored as a LootRoll, the same type an announcement uses, so only the kind tells
    // the two apart.
    pending.push_back(PendingLine{LootRoll(roll), PendingLine::Kind::Won});
    settle(roll.looted, roll.slot);
}

void LootRolls::all_passed(const LootAllPassed& roll) {
    pending.push_back(PendingLine{roll, PendingLine::Kind::AllPassed});
    settle(roll.looted, roll.slot);
}

void LootRolls::settle(uint64_t loot_guid, uint32_t slot) {
    const auto it =
        std::ranges::find_if(active, [&](const ActiveRoll& a) { return a.loot_guid == loot_guid && a.slot == slot; });
    // Normal after the player's own vote: close() has already removed the roll, and the id must
    // not be queued twice.
    if (it == active.end()) return;
    ended.push_back(it->id);
    active.erase(it);
}

// The pointer refers into the active list, so it must not be used after a roll is added or
// removed.
const ActiveRoll* LootRolls::find(uint32_t id) const {
    const auto it = std::ranges::find(active, id, &ActiveRoll::id);
    return it == active.end() ? nullptr : &*it;
}

bool LootRolls::close(uint32_t id) {
    const auto it = std::ranges::find(active, id, &ActiveRoll::id);
    if (it == active.end()) return false;
    ended.push_back(id);
    active.erase(it);
    return true;
}

void LootRolls::advance(uint32_t delta_ms) {
    constexpr uint32_t kMax = std::numeric_limits<uint32_t>::max();
    for (ActiveRoll& r : active) {
        // Stops at zero instead of wrapping: 10 ms left minus 16 gives 0. A roll at zero stays in
        // the list.
        r.remaining_ms = r.remaining_ms > delta_ms ? r.remaining_ms - delta_ms : 0;
        // Only time spent waiting to open is counted. The room left is compared before adding, so
        // the sum stops at the maximum rather than wrapping.
        if (!r.opened) r.held_ms = kMax - r.held_ms > delta_ms ? r.held_ms + delta_ms : kMax;
    }
}

void LootRolls::end_session() {
    active.clear();
    pending.clear();
    ended.clear();
}

}  // namespace quarnel_app::ui_loot_roll
