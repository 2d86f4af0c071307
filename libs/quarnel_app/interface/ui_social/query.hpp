// The who box's query language: words split at white space (double quotes keep spaces inside a
// word), one-letter prefixes for name (n-), guild (g-), class (c-), race (r-) and zone (z-), a number
// or a range of numbers for the levels, and any other word as free text to search for.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/item_requests.hpp"

namespace quarnel_formats::area_table {
class AreaTableCatalog;
}

namespace quarnel_app::ui_social::query {

using quarnel_protocol::messages::social::WhoRequest;

// The words of a query: a double quote toggles quoting and is dropped; Unicode white space ends a
// word outside quotes and is kept inside them; an open quote at the end keeps the last word.
[[nodiscard]] std::vector<std::string> split_words(std::string_view text);

// The two names of an id (display name and token or file name), none for an id without names.
using NamesOf = std::function<std::optional<std::pair<std::string_view, std::string_view>>(uint32_t id)>;

// The bit (2 to the power of the id) of the first id in order one of whose names equals the word
// with letters A-Z folded; none when no name matches.
[[nodiscard]] std::optional<uint32_t> mask_bit(std::string_view word, std::span<const uint32_t> ids,
                                               const NamesOf& names);

// The request of a query; every word ends up somewhere or is dropped. Without the area table the
// zone words become free text.
[[nodiscard]] WhoRequest parse(std::string_view text, const quarnel_formats::area_table::AreaTableCatalog* areas);

}  // namespace quarnel_app::ui_social::query
