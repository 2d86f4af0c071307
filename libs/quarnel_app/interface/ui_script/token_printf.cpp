/*
 * Visits each number's variant so that the type it holds picks the filler argument's constructor,
 * keeps the order of the span, and then fills the template in one call.
 */
#include "quarnel_app/interface/ui_script/token_printf.hpp"

#include <cstdint>
#include <variant>
#include <vector>

#include "quarnel_ui/strings.hpp"

namespace quarnel_app::ui_script {

std::string token_printf(std::string_view tmpl,
                         std::span<const quarnel_formats::spells::tokens::TokenNumber> numbers) {
    std::vector<quarnel_ui::strings::Arg> args;
    args.reserve(numbers.size());
    for (const auto& number : numbers)
        args.push_back(std::visit([](auto n) { return quarnel_ui::strings::Arg(n); }, number));
    return quarnel_ui::strings::fill(tmpl, args);
}

}  // namespace quarnel_app::ui_script
