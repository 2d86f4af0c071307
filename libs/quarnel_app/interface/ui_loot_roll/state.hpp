// The group loot rolls the server has opened and not yet settled, the outcomes still to be written
// to the chat frame, and the rolls whose frames are to close. Roll ids are the client's own, handed
// out from a counter that lives for the whole run, so an interface never sees an id twice.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_loot_roll {

using quarnel_protocol::messages::loot::LootAllPassed;
using quarnel_protocol::messages::loot::LootRoll;
using quarnel_protocol::messages::loot::LootRollWon;
using quarnel_protocol::messages::loot::LootStartRoll;

// Roll types as the server and RollOnLoot take them.
inline constexpr uint8_t kRollPass = 0, kRollNeed = 1, kRollGreed = 2;

// A frame waits this long for its item's record before it opens without one.
inline constexpr uint32_t kTemplateHoldMs = 2000;

// A chat line waiting for an item record or a player's name is tried once per frame, in at most
// this many frames.
inline constexpr uint16_t kLineAttempts = 120;

struct ActiveRoll {
    uint64_t loot_guid = 0;
    uint32_t slot = 0;
    uint32_t id = 0;
    uint32_t item = 0;
    uint32_t random_property = 0;
    uint32_t total_ms = 0;
    uint32_t remaining_ms = 0;
    uint32_t held_ms = 0;  // time the frame has waited to open
    bool opened = false;
    bool operator==(const ActiveRoll&) const = default;
};

// A roll outcome to be written as a loot line once its item record and names are known.
struct PendingLine {
    enum class Kind : uint8_t { Announce = 0, Won = 1, AllPassed = 2 };
    // Announce and Won carry a roll record (Won's is the winner's); AllPassed its own.
    std::variant<LootRoll, LootAllPassed> record;
    Kind kind = Kind::Announce;
    uint16_t attempts = 0;

    [[nodiscard]] uint32_t item() const;
    [[nodiscard]] uint32_t random_property() const;
};

struct LootRolls {
    std::vector<ActiveRoll> active;
    std::vector<PendingLine> pending;
    std::vector<uint32_t> ended;  // roll ids whose frames are to close
    uint32_t next_id = 0;         // the last id given; never reset

    // A new roll, unless one on the same loot and slot is open already (false: ignored).
    bool start(const LootStartRoll& roll);
    void announce(const LootRoll& roll);
    void won(const LootRollWon& roll);
    void all_passed(const LootAllPassed& roll);
    [[nodiscard]] const ActiveRoll* find(uint32_t id) const;
    // Removes the open roll with that id and queues its frame's closing; false when there is none.
    bool close(uint32_t id);
    // One frame's time: every countdown runs down, every unopened frame's hold grows.
    void advance(uint32_t delta_ms);
    // The session ended: rolls, lines and closings go; the id counter stays.
    void end_session();

private:
    void settle(uint64_t loot_guid, uint32_t slot);
};

}  // namespace quarnel_app::ui_loot_roll
