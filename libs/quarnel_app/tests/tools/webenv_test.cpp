// The bridge's setting reader: the variable's text, none when it is unset or not valid UTF-8.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/core/env.hpp"
#include "quarnel_app/tools/webenv.hpp"

namespace quarnel_app::webenv {
namespace {

// An empty text is a value and must come back as an empty string, distinct from none. Invalid
// bytes give none as a whole; no readable part is returned, so "a" followed by a lone lead byte
// does not become "a".
TEST(WebEnv, ReadsTheTextAndTreatsInvalidUtf8AsUnset) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {"text", "0", "0"},
        {"empty", "", ""},
        {"UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"unset", std::nullopt, std::nullopt},
        {"a lone continuation byte", std::string("\x80"), std::nullopt},
        {"a truncated sequence", std::string("a\xC3"), std::nullopt},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> vars;
        // An absent value adds no variable at all, which keeps the unset row different from the
        // empty one.
        if (c.value) vars.emplace_back("QUARNEL_BRIDGE", *c.value);
        engine::env::ScopedEnv env(vars);
        EXPECT_EQ(var("QUARNEL_BRIDGE"), c.want) << c.name;
    }
}

}  // namespace
}  // namespace quarnel_app::webenv
