// Every cooldown shown or checked anywhere: one record per spell or item with its own, category
// and global timers. Least form: the record list and the starts and clears the spell messages
// call; queries, holds, pruning and the traces come with the full cooldown module.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/items.hpp"

namespace quarnel_app::spell::mods {
class SpellModifiers;
}

namespace quarnel_app::spell::cooldowns {

using Instant = std::chrono::steady_clock::time_point;
using quarnel_formats::spells::SpellDisplay;

struct Record {
    Instant start;
    uint32_t own_ms = 0;
    uint32_t category_ms = 0;
    uint32_t gcd_ms = 0;
    uint32_t spell = 0;
    uint32_t item = 0;
    uint32_t category = 0;
    uint32_t gcd_category = 0;
    bool category_flagged = false;
    bool on_hold = false;
    bool operator==(const Record&) const = default;
};

struct Cooldowns {
    std::vector<Record> records;
    uint64_t revision = 0;

    // The spell's own cast went off; with modifiers the times come from them.
    void start_spell(uint32_t spell_id, const SpellDisplay& spell, uint32_t extra_category_ms, Instant now,
                     const mods::SpellModifiers* modifiers);
    // An item's spell went off; `entry` is the template's spell entry for the spell.
    void start_item(uint32_t item_entry, const quarnel_protocol::messages::items::ItemSpellEntry& entry,
                    const SpellDisplay* spell, Instant now);
    void clear_spell(uint32_t spell_id);
    void clear_gcd(uint32_t spell_id, Instant now);
    void clear() {
        if (records.empty()) return;
        records.clear();
        ++revision;
    }

private:
    void add(Record record);
};

}  // namespace quarnel_app::spell::cooldowns
