// A full script host for the chat tests: `answer(call)` gives every result of a call as tostring
// shows it; `fired()` the "UPDATE_CHAT_COLOR" events delivered at once, as "NAME r,g,b" with the
// components to six decimals; `take_events()` the events queued for the next tick.
#pragma once

#include <string>
#include <vector>

#include "quarnel_ui/tests/char_stats/sheet_fixture.hpp"
#include "quarnel_ui/tests/cursor_fixture.hpp"

namespace quarnel_ui::script::testing {

struct ChatHost : SheetHost {
    ChatHost() {
        EXPECT_TRUE(host.run("__fired = {}\n"
                             "local f = CreateFrame('Frame')\n"
                             "f:RegisterEvent('UPDATE_CHAT_COLOR')\n"
                             "f:SetScript('OnEvent', function()\n"
                             "  table.insert(__fired, string.format('%s %s %.6f,%.6f,%.6f', event, arg1, arg2, arg3, arg4))\n"
                             "end)")
                        .has_value());
    }
    // The delivered events, in order, taken off the record.
    std::string fired() { return eval("local s = table.concat(__fired, ';') __fired = {} return s"); }
    std::vector<std::string> take_events() { return take_event_texts(host); }
};

}  // namespace quarnel_ui::script::testing
