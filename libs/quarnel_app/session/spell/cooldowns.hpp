// Every cooldown the player (or the pet) is under: one flat list of records, each with its own,
// category and global timers, started locally when casts go off and adjusted by the server's
// cooldown messages. Every consumer asks the same question through `Cooldowns::info`.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_formats::spells {
struct SpellDisplay;
}
namespace quarnel_protocol::messages::spells {
struct SpellCooldown;
}
namespace quarnel_protocol::messages::pvp {
struct PetSpellCooldown;
}
namespace quarnel_protocol::messages::items {
struct ItemUseSpell;
}
namespace quarnel_app::spell::mods {
class SpellModifiers;
}

namespace quarnel_app::spell::cooldowns {

using quarnel_formats::spells::SpellDisplay;
using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;
using Duration = std::chrono::nanoseconds;

// Milliseconds to whole seconds plus nanoseconds, and back (saturating at the u32 maximum).
Duration from_ms(uint32_t ms);
uint32_t to_ms(Duration d);

// First attribute word: the cooldown is held while the spell is active.
inline constexpr uint32_t kHeldWhileActive = 0x02000000;
// First effect kinds that never show a cooldown (profession openers and their like).
inline constexpr uint32_t kEffectNoCooldownA = 47;
inline constexpr uint32_t kEffectNoCooldownB = 78;
// The server's item-cooldown message always means this long.
inline constexpr Duration kWireItemCooldown = std::chrono::seconds(30);

struct Timer {
    Instant start{};
    Duration duration{};

    [[nodiscard]] Duration remaining(Instant now) const;
    [[nodiscard]] bool ran_out(Instant now) const { return remaining(now) == Duration::zero(); }
    bool operator==(const Timer&) const = default;
};

struct Record {
    Timer own;
    Timer category_timer;
    Timer gcd;
    uint32_t spell = 0;
    uint32_t item = 0;  // item entry; 0 for plain spells
    uint32_t category = 0;
    uint32_t gcd_category = 0;
    bool category_flagged = false;  // the category timer counts for every query
    bool on_hold = false;           // not counting down until the server releases it
    bool operator==(const Record&) const = default;

    [[nodiscard]] bool finished(Instant now) const;
};

struct CooldownInfo {
    // What the interface's cooldown calls take: start on the interface clock in ms, duration, enabled.
    struct UiTriple {
        int64_t start_ms = 0;
        uint32_t duration_ms = 0;
        bool enabled = true;
        bool operator==(const UiTriple&) const = default;
    };

    Instant start{};
    uint32_t remaining_ms = 0;  // 0: not on cooldown
    uint32_t duration_ms = 0;
    bool enabled = true;
    bool operator==(const CooldownInfo&) const = default;

    // None when nothing remains; `ui_now_seconds` is the interface clock's present reading.
    [[nodiscard]] std::optional<UiTriple> ui_triple(Instant now, double ui_now_seconds) const;
};

class Cooldowns {
public:
    std::vector<Record> records;  // oldest first
    uint64_t revision = 0;        // advanced by every change the operations make (but `seed_pet`)
    uint64_t expiries = 0;        // advanced by every prune that removed something

    // A cast of the player's own spell went off; `extra_category_ms` is the ranged attack time for
    // ranged shots.
    void start_spell(uint32_t spell_id, const SpellDisplay& spell, uint32_t extra_category_ms, Instant now,
                     const mods::SpellModifiers* modifiers);
    // An item's spell went off: `entry` is the template's spell entry; `spell` its row when known.
    void start_item(uint32_t item_entry, const quarnel_protocol::messages::items::ItemUseSpell& entry,
                    const SpellDisplay* spell, Instant now);
    // The global cooldown of a cast being sent.
    void start_gcd(uint32_t spell_id, const SpellDisplay& spell, Instant now, const mods::SpellModifiers* modifiers);
    // One cooldown entry of the server's initial spell list.
    void seed_initial(const quarnel_protocol::messages::spells::SpellCooldown& entry, Instant now);
    // One cooldown entry of the pet-spells message; leaves `revision` alone.
    void seed_pet(const quarnel_protocol::messages::pvp::PetSpellCooldown& entry, const SpellDisplay* spell,
                  Instant now);
    // One (spell, ms) pair of the server's spell-cooldown message.
    void apply_wire_cooldown(uint32_t spell_id, uint32_t wire_ms, const SpellDisplay* spell, Instant now);
    // The server's item-cooldown message: always 30 seconds.
    void apply_wire_item_cooldown(uint32_t item_entry, uint32_t spell_id, Instant now);

    void clear_spell(uint32_t spell_id);
    void clear_gcd(uint32_t spell_id, Instant now);
    void prune(Instant now);
    // What a prune would remove exists.
    [[nodiscard]] bool sweep_pending(Instant now) const;
    [[nodiscard]] bool has_on_hold_record(uint32_t spell_id, uint32_t item_entry, uint32_t category) const;

    [[nodiscard]] CooldownInfo info(uint32_t spell_id, uint32_t item_entry, const SpellDisplay* spell,
                                    Instant now) const;
    [[nodiscard]] bool not_ready(uint32_t spell_id, uint32_t item_entry, const SpellDisplay* spell,
                                 Instant now) const {
        return info(spell_id, item_entry, spell, now).remaining_ms != 0;
    }

    // Empties the list, counting one change when it held anything: the server's cooldown wipe and
    // the end of a session.
    void wipe();

private:
    // The common tail of every start: nothing for an empty, unheld record; else prune, append, count.
    bool add(Record record, Instant now, bool count);
};

}  // namespace quarnel_app::spell::cooldowns
