// The text open in the reader window (a readable item or a letter) as the game side stores it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quarnel_ui::script::item_text {

struct ItemTextState {
    std::string title{};  // the item's or letter's name
    std::string text{};   // the current page; empty while it has not arrived
    std::optional<std::string> creator{};
    std::optional<std::string> material{};  // the page material's name
    uint32_t page = 1;                      // counted from 1
    bool has_next_page = false;
    bool operator==(const ItemTextState&) const = default;
};

}  // namespace quarnel_ui::script::item_text
