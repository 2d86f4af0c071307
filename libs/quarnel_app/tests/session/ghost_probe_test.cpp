// The ghost-probe switch's values, and its reading of the environment.
#include "quarnel_app/session/ghost_probe.hpp"

#include <gtest/gtest.h>

#include <optional>

#include "engine/core/env.hpp"

namespace {

TEST(GhostProbe, ValuesAndTheEnvironment) {
    struct Case {
        const char* value;
        std::optional<bool> forced;
    };
    // Surrounding whitespace is dropped, but the rest must match exactly and in lower case: "
    // true\n" forces on, while "TRUE" and "yes" force nothing.
    const Case cases[] = {{"1", true}, {" true\n", true}, {"0", false}, {"false", false},
                          {"yes", std::nullopt}, {"TRUE", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases) {
        EXPECT_EQ(quarnel_app::parse_ghost_probe(c.value), c.forced) << '"' << c.value << '"';
        // The guard lives for one iteration, so the parser and the environment reader are compared
        // on the same text.
        engine::env::ScopedEnv env{{"QUARNEL_GHOST_PROBE", c.value}};
        EXPECT_EQ(quarnel_app::ghost_probe(), c.forced) << '"' << c.value << '"';
    }
    engine::env::ScopedEnv unset{{"QUARNEL_HOME", "/nowhere"}};
    EXPECT_EQ(quarnel_app::ghost_probe(), std::nullopt) << "unset";
}

}  // namespace
