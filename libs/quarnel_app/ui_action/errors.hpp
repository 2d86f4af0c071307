// The sink through which the interface modules show their keyed messages. For now it keeps the
// keys shown and hands the message table's row of each key to the message sounds; the interface
// events and the chat line join it with the interface errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/sound/message.hpp"
#include "quarnel_ui/messages.hpp"

namespace quarnel_app::ui_action::errors {

struct MessageSink {
    std::vector<std::string> shown;

    // Shows the message of `key`; a key with a row in the message table has its sound queued.
    void show(std::string_view key, sound::message::MessageSounds* sounds) {
        shown.emplace_back(key);
        if (const auto* row = quarnel_ui::messages::by_key(key); row && sounds) sounds->push(*row);
    }
};

}  // namespace quarnel_app::ui_action::errors
