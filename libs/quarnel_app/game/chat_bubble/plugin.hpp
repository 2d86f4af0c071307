// The chat bubble feature: its resources, the settings observer for the two switches, the start-up
// load of the bubble art and the per-frame pass after the health plates, in the interface's overlay
// set and the bubbles' own set.
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/fwd.hpp"

namespace quarnel_app::cvars {
struct CvarChanged;
}

namespace quarnel_app::chat_bubble {

struct BubbleConfig;

// Follows "ChatBubbles" and "ChatBubblesParty" (any case): on exactly when the trimmed value reads
// as a decimal number other than zero. Other names change nothing; true when a switch changed.
bool apply_setting(BubbleConfig& config, const cvars::CvarChanged& change);

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<BubbleConfig> config);

// Start-up, after the world assets: inserts the bubble art when all three textures exist, else
// warns once; bubbles then live and fade but are never drawn.
void load_bubble_art(engine::World& world);

struct ChatBubblePlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::chat_bubble::ChatBubblePlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::chat_bubble
