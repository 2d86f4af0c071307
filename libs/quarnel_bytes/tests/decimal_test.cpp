#include "quarnel_bytes/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace {

TEST(DecimalU32, DigitsWithAtMostOneLeadingPlus) {
    const struct {
        std::string_view text;
        std::optional<uint32_t> value;
    } cases[] = {
        {"0", 0u},           {"42", 42u},        {"+7", 7u},          {"007", 7u},
        {"4294967295", 4294967295u},             {"4294967296", std::nullopt},
        {"", std::nullopt},  {"+", std::nullopt}, {"++1", std::nullopt}, {"-1", std::nullopt},
        {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1x", std::nullopt}, {"0x10", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(quarnel_bytes::decimal_u32(c.text), c.value) << c.text;
}

}  // namespace
