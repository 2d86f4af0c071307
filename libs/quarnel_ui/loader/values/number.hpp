// The small lookups every reader of layout elements shares: a number written in an attribute, and
// an element's first or last child of a tag. Tags and attribute names are compared ignoring ASCII
// letter case; values are taken as written.
#pragma once

#include <optional>
#include <string_view>

#include "quarnel_ui/framexml.hpp"

namespace quarnel_ui::loader {

// The text as a 32-bit float in the usual decimal notation ("12", "-0.5", ".25", "1e3", "+2"; also
// "inf" and "nan" in any case), white space trimmed from both ends, correctly rounded. None for
// anything else (an empty text, "ten", "1,5", "0x10", trailing garbage).
[[nodiscard]] std::optional<float> parse_number(std::string_view text) noexcept;

// The first attribute of that name parsed as a number; none when missing or unparsable.
[[nodiscard]] std::optional<float> number_attr(const framexml::Element& element, std::string_view attr_name) noexcept;

// The first (last) child element whose tag equals `tag` ignoring ASCII letter case, or null.
[[nodiscard]] const framexml::Element* first_child(const framexml::Element& element, std::string_view tag) noexcept;
[[nodiscard]] const framexml::Element* last_child(const framexml::Element& element, std::string_view tag) noexcept;

}  // namespace quarnel_ui::loader
