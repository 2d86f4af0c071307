// The chat feature of the online client: the chat log every game part queues its lines on, the
// server's chat messages, the feed of the queued lines into the interface, the chat input, the
// channel slots, languages, the away and idle states, the chat and combat log files and the
// per-character chat settings file.
//
// Files:
//   event (game floor)       the chat event kinds and one chat line as the interface receives it
//   feed                     the chat log and its feed into the interface
//   combat (game floor)      the combat line model, ranges and composition
//   channels                 the numbered channel slots and their systems
//   edit                     the send types
//   language, away, idle, logging, settings   their own parts of the feature
//   afk_mirror (game floor)  the away flag as last mirrored from the server, which the name plates read
//   plugin                   this plug-in
#pragma once

#include <string>

#include "engine/app/plugin.hpp"
#include "engine/ecs/system_param.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_chat {

namespace feed {
struct ChatLog;
}

// Leaving the world: the chat log's three lists are emptied and, with an interface, both chat
// frames are cleared.
void end_session_chat(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                      engine::ResMut<feed::ChatLog> log);

struct UiChatPlugin final : engine::Plugin {
    std::string name() const override { return "quarnel_app::ui_chat::UiChatPlugin"; }
    void build(engine::App& app) override;
};

}  // namespace quarnel_app::ui_chat
