// The interface events a script host fired since the last take (its event tap on), each as its name
// followed by a blank and its first text argument when it has one.
#pragma once

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace app_test {

inline std::vector<std::string> tapped_lines(quarnel_ui::script::UiScript& ui) {
    std::vector<std::string> out;
    for (auto& [name, args] : ui.take_tapped_events()) {
        std::string line = name;
        if (!args.empty())
            if (const auto* text = std::get_if<std::string>(&args.front().value)) line += " " + *text;
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace app_test
