// Item and enchant hyperlink readers.
#include "quarnel_ui/script/tooltip_item/links.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "quarnel_ui/toc.hpp"

namespace quarnel_ui::script::tooltip_item {

namespace item_links_detail {

// An optional '+' and one or more digits, nothing else, at most 4294967295; anything else is 0.
uint32_t link_number(std::string_view piece) {
    piece = toc::trim(piece);  // Unicode white space, as the interface's other readers trim
    // One plus sign is dropped: "+12" reads as 12, "++12" as 0.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    if (piece.empty()) return 0;
    uint64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + uint64_t(c - '0');
        // Testing after each digit keeps the 64-bit value from overflowing on long input.
        if (value > UINT32_MAX) return 0;
    }
    return uint32_t(value);
}

}  // namespace item_links_detail

std::optional<ItemLinkFields> hyperlink_item_fields(std::string_view text) {
    constexpr std::string_view marker = "item:";
    const size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + marker.size());
    // Cut before the display part; otherwise the last number in "item:50|h[Axe]|h" would include
    // "|h[Axe]|h" and read as 0.
    if (const size_t end = rest.find("|h"); end != std::string_view::npos) rest = rest.substr(0, end);
    uint32_t numbers[3] = {0, 0, 0};
    // "item:50:3:7:99" gives 50, 3 and 7, and the fourth field is not read. Missing fields stay 0,
    // so "item:50" is valid.
    for (uint32_t& number : numbers) {
        const size_t colon = rest.find(':');
        number = item_links_detail::link_number(rest.substr(0, colon));
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    // No later "item:" in the text is tried when the first one has no id.
    if (numbers[0] == 0) return std::nullopt;
    return ItemLinkFields{numbers[0], numbers[1], numbers[2]};
}

std::optional<uint32_t> hyperlink_enchant_spell(std::string_view text) {
    constexpr std::string_view marker = "enchant:";
    const size_t at = text.find(marker);
    if (at == std::string_view::npos) return std::nullopt;
    uint64_t value = 0;
    size_t digits = 0;
    for (const char c : text.substr(at + marker.size())) {
        // Stops at the first other character, so "enchant:75|h" gives 75. Unlike link_number, it
        // accepts no sign or white space.
        if (c < '0' || c > '9') break;
        value = value * 10 + uint64_t(c - '0');
        ++digits;
        if (value > UINT32_MAX) return std::nullopt;
    }
    if (digits == 0 || value == 0) return std::nullopt;
    return uint32_t(value);
}

std::optional<std::string> link_name(std::string_view text) {
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return std::nullopt;
    const size_t close = text.find(']', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    // Empty brackets give an empty name, not an absent one.
    return std::string(text.substr(open + 1, close - open - 1));
}

}  // namespace quarnel_ui::script::tooltip_item
