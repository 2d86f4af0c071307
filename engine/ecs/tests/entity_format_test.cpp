/*
 * Checks that an entity prints as index, "v", generation, and that a width pads the whole text:
 * {12, 5} under {:>6} gives two spaces, then 12v5.
 */
#include "engine/ecs/entity_format.hpp"

#include <gtest/gtest.h>

namespace {

TEST(EntityFormat, IndexThenGeneration) {
    struct Case {
        engine::Entity e;
        const char* pattern;
        std::string_view want;
    } const cases[] = {
        {{3, 0}, "{}", "3v0"},
        {{7, 2}, "{}", "7v2"},
        {{0, 1073741823}, "{}", "0v1073741823"},
        {engine::Entity::PLACEHOLDER, "{}", "4294967295v0"},
        {{12, 5}, "[{:>6}]", "[  12v5]"},
    };
    for (const auto& c : cases) EXPECT_EQ(fmt::format(fmt::runtime(c.pattern), c.e), c.want) << c.want;
}

}  // namespace
