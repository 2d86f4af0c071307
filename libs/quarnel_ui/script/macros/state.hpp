// The macros as the interface sees them: the account-wide list (indices 1-18) and the character's
// (indices 19-36).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarnel_ui::script::macros {

// One macro.
struct MacroView {
    std::string name{};
    bool operator==(const MacroView&) const = default;
};

struct MacroState {
    static constexpr uint32_t kPerList = 18;
    std::vector<MacroView> account{};    // index 1 is the first
    std::vector<MacroView> character{};  // index 19 is the first

    // The macro at a 1-based index over both lists; none outside 1-36 or past a list's end.
    [[nodiscard]] std::optional<MacroView> get(uint32_t index) const {
        if (index >= 1 && index <= kPerList) {
            if (index - 1 < account.size()) return account[index - 1];
        } else if (index > kPerList && index <= 2 * kPerList) {
            if (index - kPerList - 1 < character.size()) return character[index - kPerList - 1];
        }
        return std::nullopt;
    }
};

}  // namespace quarnel_ui::script::macros
