// Keyed interface messages: a global string key with the values its template fills in, and the
// sink through which the interface modules show them. For now the sink keeps the keys shown and
// hands the message table's row of each key to the message sounds; the interface events and the
// chat line join it with the interface errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/sound/message.hpp"
#include "quarnel_ui/messages.hpp"

namespace quarnel_app::ui_action {

// One value for a template's conversions: a text (%s) or a signed number (%d).
using FillArg = std::variant<std::string, int64_t>;

// A global string key (a static text such as "ERR_DECLINE_GROUP_S") with its fill values in order.
struct UiError {
    std::vector<FillArg> args;
    std::string_view key;

    static UiError s(std::string_view key, std::string text) { return {{FillArg{std::move(text)}}, key}; }
    static UiError strings(std::string_view key, std::vector<std::string> texts) {
        UiError e{{}, key};
        for (std::string& t : texts) e.args.emplace_back(std::move(t));
        return e;
    }
    bool operator==(const UiError&) const = default;
};

// Appends each line to a key queue that takes (key, texts), such as the interface error keys;
// numbers go in as decimal text.
template <class KeyQueue>
void push_lines(KeyQueue& queue, const std::vector<UiError>& lines) {
    for (const UiError& line : lines) {
        std::vector<std::string> texts;
        texts.reserve(line.args.size());
        for (const FillArg& arg : line.args) {
            if (const auto* text = std::get_if<std::string>(&arg)) texts.push_back(*text);
            else texts.push_back(std::to_string(std::get<int64_t>(arg)));
        }
        queue.push(std::string(line.key), std::move(texts));
    }
}

}  // namespace quarnel_app::ui_action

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
