// The macros as the interface sees them: the account-wide list (indices 1-18) and the character's
// (indices 19-36), and what the game side resolved each macro to for the action bar.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_ui::script::macros {

// One macro.
struct MacroView {
    std::string name{};  // at most 16 characters, trimmed
    std::string body{};  // at most 255 characters
    std::optional<std::string> icon{};
    bool local = false;
    bool operator==(const MacroView&) const = default;
};

// What a macro stands for on the action bar, as the game side resolved it (kind 1: a pet spell's id).
struct MacroBinding {
    uint32_t value = 0;
    uint8_t kind = 0;
    bool operator==(const MacroBinding&) const = default;
};

// Where an index of the one index space points: the list (account or character) and the position.
struct MacroPlace {
    bool character = false;
    size_t position = 0;
};

struct MacroState {
    static constexpr uint32_t kPerList = 18;
    // A list the game side hands over may be longer than kPerList; its macros past the limit have
    // no index, so they are never read, found, edited or deleted (index 19 is always the character
    // list's first).
    std::vector<MacroView> account{};    // index 1 is the first
    std::vector<MacroView> character{};  // index 19 is the first

    // The list and position a 1-based index over both lists addresses; none outside 1-36 or past
    // a list's end.
    [[nodiscard]] static std::optional<MacroPlace> place_of(uint32_t index, size_t account_size,
                                                            size_t character_size) {
        if (index >= 1 && index <= kPerList && index - 1 < account_size) return MacroPlace{false, index - 1};
        if (index > kPerList && index <= 2 * kPerList && index - kPerList - 1 < character_size)
            return MacroPlace{true, index - kPerList - 1};
        return std::nullopt;
    }
    [[nodiscard]] std::optional<MacroPlace> place_of(uint32_t index) const {
        return place_of(index, account.size(), character.size());
    }
    [[nodiscard]] const MacroView* find(uint32_t index) const {
        const std::optional<MacroPlace> place = place_of(index);
        if (!place) return nullptr;
        return &(place->character ? character : account)[place->position];
    }
    [[nodiscard]] MacroView* find(uint32_t index) {
        return const_cast<MacroView*>(static_cast<const MacroState*>(this)->find(index));
    }
    // The macro at a 1-based index over both lists; none outside 1-36 or past a list's end.
    [[nodiscard]] std::optional<MacroView> get(uint32_t index) const {
        if (const MacroView* found = find(index)) return *found;
        return std::nullopt;
    }
    // The index of the first macro named `name` ignoring ASCII case, the account list first; 0
    // when none.
    [[nodiscard]] uint32_t index_by_name(std::string_view name) const;
};

}  // namespace quarnel_ui::script::macros
