// A full script host for the chat sending, chat command and GM ticket tests: every result of a
// call as tostring shows it, how many values a call returns, and the error a call raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"

namespace quarnel_ui::script::testing {

struct ChatVerbHost : SheetHost {
    ChatVerbHost() { EXPECT_TRUE(host.run("function __count(...) return arg.n end").has_value()); }
    void run(const std::string& source) {
        const Step ran = host.run(source);
        ASSERT_TRUE(ran.has_value()) << source << ": " << ran.error().message;
    }
    // The number of values the call returns, ":", and the values as `answer` shows them (the call
    // runs twice).
    std::string values(const std::string& call) { return answer("__count(" + call + ")") + ":" + answer(call); }
    // The error a call raises, as pcall hands it to a script; "ok" when it raises none.
    std::string error_of(const std::string& call) {
        return answer("(function() local ok, message = pcall(function() " + call +
                      " end) return ok and 'ok' or message end)()");
    }
};

}  // namespace quarnel_ui::script::testing
