// The interface's system sets of the Update schedule, chained UiFeed → UiInput → UiPaint: UiFeed pushes
// game state into the script host, UiInput ticks it and routes pointer and keyboard input into it, and
// UiPaint turns the visible frame tree into interface quads.
#pragma once

#include "engine/ecs/label.hpp"

namespace quarnel_app {

inline const engine::SetLabel UiInput = engine::declare_set("UiInput");
inline const engine::SetLabel UiFeed = engine::declare_set("UiFeed");
inline const engine::SetLabel UiPaint = engine::declare_set("UiPaint");
// Within UiFeed: the unit feeds and the guild feed, which the chat feed follows so that a line sees
// the frame's units and guild.
inline const engine::SetLabel UnitFeed = engine::declare_set("UnitFeed");
inline const engine::SetLabel GuildFeed = engine::declare_set("GuildFeed");
// Within UnitFeed: the aura feed, which spell casting, the unit frames and the stance bar order
// against.
inline const engine::SetLabel AuraEvents = engine::declare_set("AuraEvents");

}  // namespace quarnel_app
