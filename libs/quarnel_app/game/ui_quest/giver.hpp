// The quest-giver dialog's game side: which giver's dialog is open and at what stage (each stage is
// the server's message as it came), the interface messages the server's refusals queue, the flags the
// dialog's feed and requests share, and the statuses the server reported per giver (units kept apart
// from other objects, since only units float a mark) with a counter that tells the markers when every
// status may have changed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/session/ui_action/ui_error.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace quarnel_app::ui_quest {

// The stage of an open dialog, each the server's message unchanged: the greeting with its quest list,
// a quest's details, the items it still asks for, and the rewards it offers.
using QuestGreeting = quarnel_protocol::messages::quest::QuestGiverList;
using QuestDetailView = quarnel_protocol::messages::quest::QuestDetails;
using QuestProgressView = quarnel_protocol::messages::quest::QuestRequestItems;
using QuestOfferView = quarnel_protocol::messages::quest::QuestOfferReward;
using QuestView = std::variant<QuestGreeting, QuestDetailView, QuestProgressView, QuestOfferView>;

// The giver GUID a stage came with.
[[nodiscard]] uint64_t view_giver(const QuestView& view);
// The quest a detail, progress or offer stage is about; none for a greeting.
[[nodiscard]] std::optional<uint32_t> view_quest(const QuestView& view);

struct QuestGiver {
    // The giver whose dialog is open; present exactly while `view` is.
    std::optional<uint64_t> npc;
    // Refusals and notices for the interface, shown by the feed once per frame.
    std::vector<ui_action::UiError> messages;
    std::optional<QuestView> view;
    // GUID → the last status the server reported: units, pets and players in `statuses`, every other
    // kind of object in `refused_statuses`.
    std::unordered_map<uint64_t, uint32_t> statuses;
    std::unordered_map<uint64_t, uint32_t> refused_statuses;
    // Not 0: declining the current stage closes the window instead of going back to the greeting.
    uint32_t close_on_decline = 0;
    // The item the player picked among the offered rewards; 0 while none.
    uint32_t chosen_reward = 0;
    // Raised (wrapping) whenever quest progress, a standing or the group changed, so every giver's
    // status is worth asking again.
    uint32_t status_epoch = 0;
    // Statuses reported for objects that are not units (saturating).
    uint32_t refused_count = 0;
    // A quest was completed: the feed plays the completion sound once.
    bool completed = false;
    // An accept or decline is on its way; further ones wait for the server's next stage.
    bool pending = false;

    // Opens (or moves) the dialog to `view` on `giver`; any request in flight is answered by it.
    void open(uint64_t giver, QuestView view);
    // Closes the dialog.
    void clear();
    // The world session ended: the dialog, its messages and flags and the unit statuses go; the
    // refused statuses and the counters stay.
    void clear_session();
    void push_message(ui_action::UiError error) { messages.push_back(std::move(error)); }
    // The title of the open detail, progress or offer stage when it is about `quest`.
    [[nodiscard]] std::optional<std::string> view_title(uint32_t quest) const;

    [[nodiscard]] std::optional<uint32_t> status(uint64_t guid) const;
    void set_status(uint64_t guid, uint32_t status) { statuses[guid] = status; }
    void clear_status(uint64_t guid) { statuses.erase(guid); }
    void refuse_status(uint64_t guid, uint32_t status);
    void bump_status_epoch() { status_epoch += 1; }
    // Keeps in both maps only the GUIDs `keep` accepts.
    template <class Keep>
    void retain_statuses(Keep&& keep) {
        std::erase_if(statuses, [&](const auto& kv) { return !keep(kv.first); });
        std::erase_if(refused_statuses, [&](const auto& kv) { return !keep(kv.first); });
    }
};

// A dialog opened from an item (GUID high 16 bits 0x4000) is on no NPC.
[[nodiscard]] constexpr bool is_item_giver(uint64_t guid) { return (guid >> 48) == 0x4000; }

}  // namespace quarnel_app::ui_quest
