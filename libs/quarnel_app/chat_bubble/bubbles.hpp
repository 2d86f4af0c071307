// The chat bubbles as their neighbours see them: the queue the chat feed hands said, yelled and party
// lines to, the switches that decide which kinds make bubbles, the speakers whose bubble is alive
// this frame (name labels skip them), and the Update set the bubbles are driven in.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "quarnel_app/ui_chat/event.hpp"

namespace quarnel_app::chat_bubble {

// "ChatBubbles" and "ChatBubblesParty".
struct BubbleConfig {
    bool chat_bubbles = true;
    bool party_bubbles = false;
};

struct QueuedLine {
    uint64_t sender = 0;
    ui_chat::event::ChatEventKind kind{};
    std::string text;
    bool operator==(const QueuedLine&) const = default;
};

// Filled by the chat feed, emptied by the bubbles every frame.
struct BubbleQueue {
    std::vector<QueuedLine> lines;
    // Queues the line when it has a sender, its kind makes bubbles and that kind's switch is on;
    // anything else is only traced.
    void push(const BubbleConfig& config, uint64_t sender, ui_chat::event::ChatEventKind kind,
              std::string text);
};

// The speakers whose bubble is alive this frame, rebuilt every frame.
struct BubblesActive {
    std::unordered_set<engine::Entity> speakers;
    [[nodiscard]] bool shows(engine::Entity unit) const { return speakers.contains(unit); }
};

// The Update set of the bubbles; whatever reads BubblesActive for this frame runs after it.
inline const engine::SetLabel BubbleSet = engine::declare_set("BubbleSet");

}  // namespace quarnel_app::chat_bubble
