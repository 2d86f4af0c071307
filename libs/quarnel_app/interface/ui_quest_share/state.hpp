// Quest sharing within a group: the verdicts the server reports on a quest the player shared, each
// waiting for its member's name, the quest another member shared waiting to be shown, and the quest
// the shown confirmation accepts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_app::ui_quest_share {

// A verdict whose member's name is unknown is tried once per frame, in at most this many frames.
inline constexpr uint16_t kNameFrames = 120;

struct PendingVerdict {
    uint64_t member = 0;
    uint16_t retries = 0;  // frames the name was missing
    uint8_t code = 0;      // the served game's push verdict
    bool operator==(const PendingVerdict&) const = default;
};

struct SharedQuest {
    std::string title;
    uint64_t sharer = 0;
    uint32_t quest = 0;
    bool operator==(const SharedQuest&) const = default;
};

struct QuestShare {
    std::vector<PendingVerdict> verdicts;
    std::optional<SharedQuest> confirm;   // waiting for the sharer's name
    std::optional<uint32_t> held_quest;   // the quest the last shown confirmation accepts

    void push_verdict(uint64_t member, uint8_t code) { verdicts.push_back({member, 0, code}); }
    // Replaces a confirmation not shown yet.
    void set_confirm(SharedQuest shared) { confirm = std::move(shared); }
    void clear_session() {
        verdicts.clear();
        confirm.reset();
        held_quest.reset();
    }
    bool operator==(const QuestShare&) const = default;
};

}  // namespace quarnel_app::ui_quest_share
