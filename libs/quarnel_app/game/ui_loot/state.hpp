// The game side of the loot window as far as the rest of the client needs it today: which object's
// loot is open and with what, the object the player asked to loot, and whether the player kneels
// over it. The loot window's own code (its server events, feed and drain) keeps them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/ecs/label.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"

namespace quarnel_app::ui_party {
struct GroupState;
}

namespace quarnel_app::ui_loot {

// A master-loot place as the interface numbers it: the candidate there, none for an empty place.
using CandidatePlace = std::optional<uint64_t>;

// One item the server pushed into the player's bags, waiting for its chat line.
struct PendingReceive {
    // The bag number the interface hears: the server's bag slot + 1, or −2 for the key ring, or 0.
    int64_t container = 0;
    uint32_t item_id = 0;
    uint32_t count = 0;
    uint32_t random_property_id = 0;
    uint32_t suffix_factor = 0;
    // Feed passes spent waiting for the item's template.
    uint16_t waited = 0;
    bool created = false;
    bool from_npc = false;
    bool show_in_chat = false;
    bool operator==(const PendingReceive&) const = default;
};

// The container number of a pushed item: a named bag (any bag slot but 255) counts from 1; otherwise
// item slots 81 to 112 are the key ring (−2) and the rest the backpack (0).
[[nodiscard]] constexpr int64_t receive_container(uint8_t bag_slot, uint32_t item_slot) {
    if (bag_slot != 255) return int64_t{bag_slot} + 1;
    return item_slot >= 81 && item_slot <= 112 ? -2 : 0;
}

// The open loot window; closed while `looted` is none. `receives` outlives the window.
struct LootState {
    std::optional<uint64_t> looted;
    std::vector<quarnel_protocol::messages::loot::LootItem> items;
    // The slots the server reported taken since the window opened, each once.
    std::vector<uint8_t> removed;
    std::vector<PendingReceive> receives;
    std::vector<uint64_t> candidates;
    // The last master-loot candidate list, also while no window is open.
    std::vector<uint64_t> last_master_list;
    // The interface row whose bind-on-pickup item waits for the player's confirmation.
    std::optional<uint32_t> pending_bind_confirm;
    uint32_t money = 0;
    // The loot held coins when it opened: the interface's row 1 is the coin row.
    bool had_money = false;
    // No coins left and every item slot taken.
    bool emptied = false;
    bool fishing = false;
    uint8_t loot_type = 0;

    [[nodiscard]] bool open_on(uint64_t guid) const { return looted == guid; }
    // Opens on `guid`; a candidate list that arrived just before belongs to this window.
    void open(uint64_t guid, uint8_t type, uint32_t coins, std::vector<quarnel_protocol::messages::loot::LootItem> loot);
    void clear_money();
    void remove_slot(uint8_t slot);
    void set_master_candidates(std::vector<uint64_t> list);
    // Receipts wait uncounted while no interface runs; a server that pushes items without end must
    // not grow the queue without end, so past this many the oldest receipt goes.
    static constexpr size_t kMaxReceives = 256;
    // Queues the chat line and event of an item the server pushed into the player's bags.
    void push_receive(const quarnel_protocol::messages::items::ItemPushResult& push);
    // Shuts the window; the pending receipts stay.
    void close();
    // The places of the interface's master-loot menu (place i is candidate i, 1-based): in a raid
    // five per subgroup, in a party or alone in the server's order (see places.cpp).
    [[nodiscard]] static std::vector<CandidatePlace> placed_candidates(std::span<const uint64_t> candidates,
                                                                       const ui_party::GroupState& group);
};

// The loot settings the client follows.
struct LootConfig {
    bool auto_loot_default = false;
    bool show_loot_spam = true;
};

// What a loot error shows and whether it releases the loot; codes outside 4 to 14 count as a kill
// the player did not make.
struct LootErrorVerdict {
    const char* key;
    bool releases;
};
[[nodiscard]] LootErrorVerdict loot_error_verdict(uint8_t code);

// A loot response is taken when the latch holds its object, or, with no latch, for loot types 2 to 4
// (those open without the player asking).
[[nodiscard]] constexpr bool loot_response_accepted(const std::optional<uint64_t>& latch, uint64_t looted,
                                                    uint8_t loot_type) {
    if (latch) return *latch == looted;
    return loot_type >= 2 && loot_type <= 4;
}

// The object the player asked to loot and whose window is expected or open.
struct LootLatch {
    std::optional<uint64_t> guid;
};

// True while the player should kneel over the loot.
struct LootKneel {
    bool kneel = false;
};

// The system that keeps LootKneel up to date; the animation chain runs after it. Declared for the
// process: the loot window that registers it is not part of every application.
inline const engine::Label kResolveLootKneel = engine::declare_set("quarnel_app::ui_loot::resolve_loot_kneel");

}  // namespace quarnel_app::ui_loot
