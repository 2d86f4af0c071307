// The player's tutorial flag bank as the game side keeps it, and what waits to be shown or told.
// Two copies of the bank: `shown` marks the tutorials already shown, scheduled or done in this
// session; `flagged` the ones the server has (or is being told to have) flagged, which is the bank
// the interface reads. Bit n of a bank is bit n % 8 (lowest first) of byte n / 8. Until the server's
// bank arrives both are absent and nothing is shown or flagged.
//
// The tutorial feature inserts the resource and takes the triggers; writers leave it alone while it
// is absent.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/time.hpp"

namespace quarnel_app::tutorial {

struct ItemReceived {
    uint32_t item = 0;
    uint8_t bag_slot = 0;    // 255: the player's own inventory
    uint32_t item_slot = 0;  // all bits set: the item joined a stack
    bool operator==(const ItemReceived&) const = default;
};

// A request for the server: a tutorial flagged, every tutorial cleared (marked done) or reset.
struct ServerRequest {
    enum class Kind : uint8_t { Flag = 0, Clear = 1, Reset = 2 };
    Kind kind = Kind::Flag;
    uint32_t tutorial = 0;  // of a flag
    bool operator==(const ServerRequest&) const = default;
};

struct Scheduled {
    uint32_t tutorial = 0;
    engine::Duration due{};  // on the real clock since start-up
    bool operator==(const Scheduled&) const = default;
};

// Whether the bank holds bit n and the bit is set.
[[nodiscard]] bool bank_bit(const std::optional<std::vector<uint8_t>>& bank, uint32_t n);

struct Tutorials {
    std::vector<Scheduled> scheduled;
    std::vector<uint32_t> due;  // interface numbers (bit + 1), in firing order
    std::vector<ServerRequest> outbox;
    std::vector<ItemReceived> item_received;  // since the last feed
    std::optional<std::vector<uint8_t>> shown;
    std::optional<std::vector<uint8_t>> flagged;

    // The server's bank replaces both copies.
    void apply_flags(const std::vector<uint8_t>& bytes);
    // Queues tutorial n for the interface unless it was shown, scheduled or done already.
    void show_at_once(uint32_t n);
    // Marks tutorial n done: it will not show, its pending schedule goes, and the server is told.
    // A tutorial already flagged is told nothing again.
    void flag(uint32_t n);
    // A trigger: shows tutorial n once, at once (delay 0) or when `now + delay` has come.
    void schedule(uint32_t n, uint32_t delay_ms, engine::Duration now);
    // Moves the schedule entries whose time has come to `due`, keeping their order.
    void release_due(engine::Duration now);
    // ClearTutorials: every tutorial done, nothing scheduled; the server is told.
    void clear_all();
    // ResetTutorials: every tutorial new again (the schedule stays); the server is told.
    void reset_all();
};

// The world-entry cascade: the first tutorials of an entry and the one shown to a player who stands
// still for a minute and a half.
struct WorldEnterCascade {
    std::optional<engine::Duration> entered_at;
    bool pending = false;  // the first tutorials of the entry are still owed
    bool moved = false;    // the player moved since entering
    bool fresh = false;    // the self watch must forget what it saw
};

}  // namespace quarnel_app::tutorial
