#include "quarnel_app/interface/ui_script/token_printf.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace interface_ui_script_token_printf_test_file {

namespace {

using quarnel_app::ui_script::token_printf;
using quarnel_formats::spells::tokens::TokenNumber;

TEST(TokenPrintf, FillsSpellTemplatesLikeInterfaceStrings) {
    struct Case {
        const char* tmpl;
        std::vector<TokenNumber> numbers;
        std::string want;
    } const cases[] = {
        {"Heals 5%% of health, 100%% again", {}, "Heals 5% of health, 100% again"},
        {"no conversions", {}, "no conversions"},
        {"%d%%", {int64_t{15}}, "15%"},
        {"lasts %.1f sec", {2.5}, "lasts 2.5 sec"},
        {"%2$d %1$d", {int64_t{1}, int64_t{2}}, "2 1"},
        // Integers stay integers, floats stay floats, whatever the conversion asks for.
        {"%d to %d", {int64_t{-3}, 7.9}, "-3 to 7"},
        {"%f", {int64_t{2}}, "2.000000"},
        {"%s yd", {30.0}, "30 yd"},
        // The filler keeps a conversion without its number visible.
        {"%d and %d", {int64_t{4}}, "4 and %d"},
    };
    for (const Case& c : cases) EXPECT_EQ(token_printf(c.tmpl, c.numbers), c.want) << c.tmpl;
}

// The spell token substitution takes it as its printf.
static_assert(std::is_constructible_v<decltype(quarnel_formats::spells::tokens::TokenContext::printf),
                                      decltype(&token_printf)>);

}  // namespace
}  // namespace interface_ui_script_token_printf_test_file
