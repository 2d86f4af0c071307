// The game side of the small dialogs that are neither a vendor nor a quest window: the pet trainer's
// unlearn confirmation, the countdown before removal from an instance, the area spirit healer the
// ghost stands at, the battleground queue slots and the meeting stone's queue. Durations are kept as
// instants of the monotonic clock; a received time in milliseconds becomes now + that time.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/game/ui_dialog_verbs/stone_use.hpp"
#include "quarnel_protocol/messages/pvp.hpp"

namespace quarnel_app::ui_dialog_verbs {

using Clock = std::chrono::steady_clock;
using Instant = Clock::time_point;

// The instant `ms` milliseconds after `now`.
Instant after_ms(Instant now, uint32_t ms);
// Whole milliseconds and whole seconds from `now` until `at`: 0 once passed, at most 4294967295.
uint32_t ms_until(Instant now, Instant at);
uint32_t secs_until(Instant now, std::optional<Instant> at);

// A trainer's offer to unlearn the pet's skills; present `trainer` = a confirmation is pending.
struct PetUnlearnState {
    std::optional<uint64_t> trainer;
    uint32_t cost = 0;   // copper
    bool fresh = false;  // the confirmation event still has to be fired

    // The player walked away from the trainer: forgets the offer and sends nothing.
    void close() { *this = PetUnlearnState{}; }
};

struct InstanceBoot {
    std::vector<std::string_view> events;  // interface events still to be fired, in arrival order
    std::vector<std::string_view> errors;  // message keys still to be shown, in arrival order
    std::optional<Instant> boot_at;        // when the player will be removed from the instance

    // A time starts the countdown (the reason is then not read); 0 stops it, with the reason's line.
    void apply(uint32_t time_ms, uint32_t reason, Instant now);
};

struct AreaSpiritHealer {
    std::optional<uint64_t> guide;        // the spirit guide the ghost stands at
    std::optional<Instant> resurrect_at;  // its next resurrection wave, from the server
    bool in_range_pending = false;        // "AREA_SPIRIT_HEALER_IN_RANGE" still has to be fired

    struct Clicked {
        std::optional<uint64_t> held;
        bool dropped = false;  // a known time was forgotten: the caller fires the out-of-range event
    };
    // The player talked to a guide (or none): the held guide and any known time are forgotten, and the
    // given guide is held without a time.
    Clicked click_guide(std::optional<uint64_t> guide);
    // The server's time for a guide: taken only for the held guide and a time other than 0.
    void on_time(uint64_t guide, uint32_t time_ms, Instant now);
    // Forgets the guide; true when a known time went with it (the caller then tells the interface and
    // cancels the waiting aura).
    bool drop();
};

using quarnel_protocol::messages::pvp::BattlefieldStatus;

struct BattlefieldQueue {
    static constexpr uint32_t kTutorialQueued = 47, kTutorialConfirm = 48;

    std::optional<std::pair<uint32_t, uint32_t>> active;  // (queue slot, map id) of the battle in progress
    std::vector<uint32_t> tutorials;                      // tutorial numbers still to be triggered
    std::array<std::optional<std::pair<BattlefieldStatus, Instant>>, 3> slots;  // with the instant it came
    std::optional<std::pair<Instant, Clock::duration>> run_clock;  // (start, offset)
    std::optional<Instant> expires_at;                             // when the instance closes
    bool changed = false;        // "UPDATE_BATTLEFIELD_STATUS" still has to be fired
    bool score_refresh = false;  // an in-progress status came since the score panel last looked

    void apply(const BattlefieldStatus& status, Instant now);
    uint32_t run_time_ms(Instant now) const;
    uint32_t instance_expiration_ms(Instant now) const;
};

namespace meeting {
struct Complete {
    bool operator==(const Complete&) const = default;
};
struct InProgress {
    bool operator==(const InProgress&) const = default;
};
struct MemberAdded {
    uint64_t member = 0;
    bool operator==(const MemberAdded&) const = default;
};
struct JoinFailed {
    uint8_t reason = 0;
    bool operator==(const JoinFailed&) const = default;
};
}  // namespace meeting
using MeetingStoneNotice = std::variant<meeting::Complete, meeting::InProgress, meeting::MemberAdded, meeting::JoinFailed>;

struct MeetingStone {
    struct Unknown {
        bool operator==(const Unknown&) const = default;
    };
    // none outside the world, unknown from world entry until the server answered, else the last text
    using Text = std::variant<std::monostate, Unknown, std::string>;

    std::vector<std::pair<uint32_t, uint8_t>> transitions;  // (previous area, status) not yet shown
    std::vector<MeetingStoneNotice> notices;                // not yet shown, in arrival order
    std::vector<uint64_t> awaiting_names;                   // members who joined, names not known yet
    Text text;
    uint32_t area = 0;  // AreaTable id of the current queue; 0: none
    bool dirty = false;

    // Keeps the area that was left with the status so that the line about leaving can name it.
    void apply(uint32_t area_id, uint8_t status) {
        transitions.emplace_back(area, status);
        area = area_id;
    }
    void apply_notice(MeetingStoneNotice notice) { notices.push_back(notice); }
};

}  // namespace quarnel_app::ui_dialog_verbs
