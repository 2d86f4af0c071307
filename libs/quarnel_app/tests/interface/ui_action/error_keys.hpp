// What the tests read back from a queue of keyed interface errors: the keys in order and, beside
// them, each error's fill values as text (numbers in decimal).
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_app/interface/ui_action/errors.hpp"

namespace quarnel_app::ui_action::testing {

inline std::vector<std::string> keys_of(const UiErrorKeys& queue) {
    std::vector<std::string> out;
    for (const UiError& e : queue.errors) out.emplace_back(e.key);
    return out;
}

inline std::vector<std::vector<std::string>> args_of(const UiErrorKeys& queue) {
    std::vector<std::vector<std::string>> out;
    for (const UiError& e : queue.errors) {
        std::vector<std::string>& texts = out.emplace_back();
        for (const FillArg& arg : e.args) {
            if (const auto* text = std::get_if<std::string>(&arg)) texts.push_back(*text);
            else texts.push_back(std::to_string(std::get<int64_t>(arg)));
        }
    }
    return out;
}

// The keys, taken: the queue is left empty.
inline std::vector<std::string> take_keys(UiErrorKeys& queue) {
    std::vector<std::string> out = keys_of(queue);
    queue.errors.clear();
    return out;
}

}  // namespace quarnel_app::ui_action::testing
