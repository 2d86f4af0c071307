// Keyed interface lines: how their fill values reach a key queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarnel_app/creature_anim/server_events.hpp"
#include "quarnel_app/ui_action/errors.hpp"

namespace {

using quarnel_app::ui_action::FillArg;
using quarnel_app::ui_action::UiError;

// The queue keeps keys and fill values in two parallel lists, so the entry of args at an index
// belongs to the key at that index. A line without fill values must still add its empty entry, or
// the values of later lines would slip onto the wrong key.
TEST(UiError, LinesReachTheKeyQueueInOrderWithNumbersAsDecimalText) {
    quarnel_app::creature_anim::net::UiErrorKeys queue;
    quarnel_app::ui_action::push_lines(queue, {
                                                  UiError{{}, "ERR_GROUP_FULL"},
                                                  UiError::s("ERR_DECLINE_GROUP_S", "Ana"),
                                                  UiError{{FillArg{int64_t{-42}}, FillArg{"x"}}, "ERR_MIXED"},
                                                  UiError::strings("ERR_TWO", {"a", "b"}),
                                              });
    EXPECT_EQ(queue.keys, (std::vector<std::string>{"ERR_GROUP_FULL", "ERR_DECLINE_GROUP_S", "ERR_MIXED", "ERR_TWO"}));
    // ERR_GROUP_FULL gives {}, and the integer -42 arrives as "-42" ahead of "x".
    EXPECT_EQ(queue.args, (std::vector<std::vector<std::string>>{{}, {"Ana"}, {"-42", "x"}, {"a", "b"}}));
}

}  // namespace
