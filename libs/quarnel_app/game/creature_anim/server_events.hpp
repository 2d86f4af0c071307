// The world session's combat, emote and visual-kit events turned into the animation messages and
// a few interface side effects. The handlers only write messages (and a text emote's chat line,
// through its seam); the animation happens later in the frame in the readers.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/ui_action/error_queues.hpp"

namespace quarnel_app::creature_anim::net {

// What became of the local player's last swing request.
struct SwingRefusalEdge {
    enum class Kind : uint8_t { Landed, Refused, CombatCancelled };
    Kind kind = Kind::Landed;
    uint8_t refusal = 0;  // Refused: the server's refusal kind
};

// The chat log lies above this module: the chat plug-in installs how a text emote's line is queued,
// and on_text_emote calls it in its own turn, so that the line keeps its place among the frame's
// chat lines. Nothing is queued while none is installed.
struct TextEmoteLines {
    void (*queue)(engine::World& world, uint64_t sender, uint32_t emote, std::string_view target) = nullptr;
};

void register_handlers(engine::App& app);

}  // namespace quarnel_app::creature_anim::net
