/*
 * Maps a layout tag to a text style: the SimpleHTML module gives the element index, which also
 * picks the method name; an unknown tag or an index above 3 gives none.
 */
#include "quarnel_ui/loader/kinds/styles.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/simplehtml.hpp"

namespace quarnel_ui::loader::kinds {

std::optional<TextStyle> text_style_of_tag(std::string_view tag) noexcept {
    static constexpr std::array<std::string_view, 4> names{"P", "H1", "H2", "H3"};
    const auto element = script::simplehtml::element_of_xml_tag(tag);
    if (!element || *element >= names.size()) return std::nullopt;
    return TextStyle{uint8_t(*element), names[*element]};
}

}  // namespace quarnel_ui::loader::kinds
