// Readers and calls shared by the kind sections.
#include <lua.hpp>

#include <cstdint>
#include <optional>
#include <string_view>

#include "quarnel_ui/loader/decorate/values.hpp"
#include "quarnel_ui/loader/kinds/sections.hpp"
#include "quarnel_ui/loader/widget_calls.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::loader::kinds {

std::string_view trim_blanks(std::string_view text) noexcept {
    constexpr std::string_view blanks = " \t\r\n\f\v";
    const auto first = text.find_first_not_of(blanks);
    // Empty or all-blank text ends here. Otherwise substr would be given npos and throw, which in
    // a noexcept function ends the program.
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(blanks);
    // For " 12 " first is 1 and last is 2, so the length is 2. The result is a view into the
    // caller's text and lives no longer than it.
    return text.substr(first, last - first + 1);
}

std::optional<int64_t> trimmed_integer(std::string_view text) {
    return decor::parse_integer(trim_blanks(text));
}

std::optional<int64_t> integer_attr(const Element& element, std::string_view name) {
    const auto value = element.attr(name);
    // A missing attribute and an unreadable number both give none, so callers cannot tell them
    // apart.
    if (!value) return std::nullopt;
    return trimmed_integer(*value);
}

bool one_or_true(std::string_view value) noexcept { return value == "1" || xml::equals_ignoring_case(value, "true"); }

}  // namespace quarnel_ui::loader::kinds
