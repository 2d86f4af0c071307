// One text emote the interface asked for, as the game-side chat module takes it.
#pragma once

#include <optional>
#include <string>

namespace quarnel_ui::script::chat_misc {

struct EmoteRequest {
    std::string token;                  // ASCII letters upper-cased, never empty, not trimmed
    std::optional<std::string> target;  // the target's name; absent when none or empty
    bool operator==(const EmoteRequest&) const = default;
};

}  // namespace quarnel_ui::script::chat_misc
