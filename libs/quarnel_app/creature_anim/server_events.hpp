// The world session's combat, emote and visual-kit events turned into the animation messages and
// a few interface side effects. The handlers only write messages; the animation happens later in
// the frame in the readers.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/app/app.hpp"
#include "quarnel_app/net/handlers/registry.hpp"
#include "quarnel_ui/messages.hpp"

namespace quarnel_app::creature_anim::net {

// What became of the local player's last swing request.
struct SwingRefusalEdge {
    enum class Kind : uint8_t { Landed, Refused, CombatCancelled };
    Kind kind = Kind::Landed;
    uint8_t refusal = 0;  // Refused: the server's refusal kind
};
// Interface error keys waiting for the error frame, each with the text arguments its global string
// fills in (`args[i]` belongs to `keys[i]`; most keys take none).
struct UiErrorKeys {
    std::vector<std::string> keys;
    std::vector<std::vector<std::string>> args;
    void push(std::string key, std::vector<std::string> text = {}) {
        keys.push_back(std::move(key));
        args.push_back(std::move(text));
    }
};
// Finished interface texts waiting for the error frame, each shown as an information line
// (UI_INFO_MESSAGE) or an error line (UI_ERROR_MESSAGE).
struct UiErrorTexts {
    using MsgKind = quarnel_ui::messages::MsgKind;
    std::vector<std::pair<std::string, MsgKind>> texts;
    void info(std::string text) { texts.emplace_back(std::move(text), MsgKind::Info); }
    void error(std::string text) { texts.emplace_back(std::move(text), MsgKind::Error); }
};

void register_handlers(engine::App& app);

}  // namespace quarnel_app::creature_anim::net
