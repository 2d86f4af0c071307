// The printf of spell description templates: the numbers that token substitution computes are
// rendered with the interface's own template filler, so that amounts in spell texts look exactly like
// numbers in the interface's messages. Handed as a callable to the spell token substitution by the
// spell text feeds (item spell descriptions, spell tooltips, craft descriptions).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "quarnel_formats/spells/tokens.hpp"

namespace quarnel_app::ui_script {

// The template filled with the numbers in order: integers as integer arguments, floating-point
// numbers as floating-point ones.
[[nodiscard]] std::string token_printf(std::string_view tmpl,
                                       std::span<const quarnel_formats::spells::tokens::TokenNumber> numbers);

}  // namespace quarnel_app::ui_script
