/*
 * Checks that with_context wraps a failure in layers of text, which can be read whole or by their
 * ends, and leaves a success unchanged.
 */
#include "engine/core/error.hpp"

#include <gtest/gtest.h>

namespace {

engine::Result<int> parse_digit(char c) {
    if (c < '0' || c > '9') return engine::failf("'{}' is not a digit", c);
    return c - '0';
}

TEST(Error, ContextChainPrintsOutermostFirst) {
    // The inner call wraps the digit error first and the outer one wraps that, so "record 7" is
    // the outermost layer.
    auto r = engine::with_context(engine::with_context(parse_digit('x'), "field 3"), "record 7");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().to_string(), "record 7: field 3: 'x' is not a digit");
    EXPECT_EQ(r.error().message(), "record 7");
    EXPECT_EQ(r.error().root_cause(), "'x' is not a digit");
    EXPECT_EQ(fmt::format("error: {}", r.error()), "error: record 7: field 3: 'x' is not a digit");
}

TEST(Error, SuccessPassesThroughContext) {
    auto r = engine::with_context(parse_digit('7'), "field 3");
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, 7);
    EXPECT_EQ(engine::Error().to_string(), "");
}

}  // namespace
