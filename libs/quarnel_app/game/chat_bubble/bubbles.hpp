// The chat bubbles as their neighbours see them: the queue the chat feed hands said, yelled and party
// lines to, the switches that decide which kinds make bubbles, the speakers whose bubble is alive
// this frame (name labels skip them), and the Update set the bubbles are driven in.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/assets/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/label.hpp"
#include "engine/render/image.hpp"
#include "quarnel_app/game/ui_chat/event.hpp"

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

// One speaker's bubble.
struct Bubble {
    std::string text;        // the line with its markup removed
    glm::vec3 colour{1.0f};  // the chat kind's red, green and blue, 0-1
    float born = 0;          // the frame clock's elapsed seconds when the line arrived
    float duration = 0;      // reading time in seconds
    float height = 0;        // the speaker's stand-box height times its vertical scale, in yards
    float alpha = 0;         // current opacity; a new bubble starts transparent
    bool operator==(const Bubble&) const = default;
};

// At most one bubble per speaker, by the speaker's GUID.
struct Bubbles {
    std::unordered_map<uint64_t, Bubble> by_speaker;
};

// The bubble art, present only when all three textures exist; the border is sampled with repeat and
// its pixel size (zero while unknown) pulls the border cells' coordinates in.
struct BubbleArt {
    engine::Handle<engine::Image> background;
    engine::Handle<engine::Image> border;
    engine::Handle<engine::Image> tail;
    uint32_t border_width = 0;
    uint32_t border_height = 0;
};

// The speakers whose bubble is alive this frame, rebuilt every frame.
struct BubblesActive {
    std::unordered_set<engine::Entity> speakers;
    [[nodiscard]] bool shows(engine::Entity unit) const { return speakers.contains(unit); }
};

// The Update set of the bubbles; whatever reads BubblesActive for this frame runs after it.
inline const engine::SetLabel BubbleSet = engine::declare_set("BubbleSet");

}  // namespace quarnel_app::chat_bubble
