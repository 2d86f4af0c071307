// The reputation panel's snapshot: the faction rows, their collapsed groups, the watched faction and the requests for the game side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace quarnel_ui::script::reputation {

// One faction of the snapshot, as the game side fills it. The game side computes the band bounds,
// the standing and the flags; the interface only reports them and edits `at_war` and `inactive`.
struct FactionEntry {
    std::string name;
    std::string description;    // empty when it has none
    uint32_t faction_id = 0;    // header factions are found by it
    int32_t rep_list_id = 0;    // the server's reputation list index: the key of selection, watch and sends
    uint32_t parent_id = 0;     // faction_id of the header it is listed under; 0 when none
    int32_t bar_value = 0;
    int32_t bar_min = 0;        // the standing band that bar_value lies in
    int32_t bar_max = 0;
    bool visible = false;
    bool is_header = false;     // never a row of its own; its name labels its children's group
    bool at_war = false;
    bool can_toggle_at_war = false;
    bool inactive = false;
    uint8_t standing_id = 0;    // 1 lowest .. 8 highest

    bool operator==(const FactionEntry&) const = default;
};

// The snapshot the game side stores whole: the factions in its order and the watched faction.
struct ReputationState {
    std::vector<FactionEntry> factions;
    std::optional<int32_t> watched;  // rep_list_id

    bool operator==(const ReputationState&) const = default;
};

// The key of the inactive group.
inline constexpr int64_t inactive_group_key = -1;

// One header of the panel with its members (indices into `factions`, in display order).
struct FactionGroup {
    std::string name;  // empty when no header faction names it
    std::vector<size_t> members;
    int64_t key = 0;   // the members' parent_id, or inactive_group_key

    bool operator==(const FactionGroup&) const = default;
};

// One line of the panel: a header (index into the groups) or a faction (index into `factions`).
struct Row {
    enum class Kind : uint8_t { Header, Faction };
    Kind kind = Kind::Header;
    size_t index = 0;

    bool operator==(const Row&) const = default;
};

// The queued changes the game side drains and sends to the server.
struct AtWarSend {  // SetFactionAtWar
    int32_t rep_list_id = 0;
    bool at_war = false;
    bool operator==(const AtWarSend&) const = default;
};
struct InactiveSend {  // SetFactionInactive
    int32_t rep_list_id = 0;
    bool inactive = false;
    bool operator==(const InactiveSend&) const = default;
};
struct WatchSend {  // SetWatchedFaction; no id goes out as -1 (all 32 bits set)
    std::optional<int32_t> rep_list_id;
    bool operator==(const WatchSend&) const = default;
    [[nodiscard]] int32_t wire_id() const { return rep_list_id.value_or(-1); }
};
using ReputationSend = std::variant<AtWarSend, InactiveSend, WatchSend>;

// What the model keeps beside the stored snapshot: the groups built from it, the player's
// selection and collapsed groups, and the sends not yet taken.
struct ReputationPanel {
    std::vector<FactionGroup> groups;
    std::vector<ReputationSend> sends;
    std::optional<int32_t> selected_faction;  // rep_list_id
    std::set<int64_t> collapsed_factions;     // group keys
};

}  // namespace quarnel_ui::script::reputation
