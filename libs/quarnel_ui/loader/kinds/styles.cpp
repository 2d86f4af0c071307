#include "quarnel_ui/loader/kinds/styles.hpp"

#include <array>
#include <optional>
#include <string_view>

#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::kinds {

std::optional<TextStyle> text_style_of_tag(std::string_view tag) noexcept {
    struct Row {
        std::string_view tag;
        TextStyle style;
    };
    static constexpr std::array<Row, 4> rows{{
        {"FontString", {0, "P"}},
        {"FontStringHeader1", {1, "H1"}},
        {"FontStringHeader2", {2, "H2"}},
        {"FontStringHeader3", {3, "H3"}},
    }};
    for (const auto& row : rows) {
        if (xml::equals_ignoring_case(row.tag, tag)) return row.style;
    }
    return std::nullopt;
}

}  // namespace quarnel_ui::loader::kinds
