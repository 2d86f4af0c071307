// A full script host for the mailbox functions: a small inbox, a bag stack to put on the cursor,
// and readers of the results, the queued events and the warnings.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/mail/state.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../cursor_fixture.hpp"
#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

// An item as the cursor holds it, for putting straight into the attachment slot.
inline cursor::CursorItem attachment(int64_t bag, uint32_t slot, uint32_t item_id,
                                     std::optional<std::string> link = std::nullopt) {
    cursor::CursorItem item;
    item.link = std::move(link);
    item.bag = bag;
    item.slot = slot;
    item.item_id = item_id;
    return item;
}

struct MailHost : EvalHost {
    // Every result of an expression list, or of a block that returns, as tostring writes it,
    // joined by ","; nil results included. "error: " and the text on failure.
    std::string results(const std::string& source) {
        const std::string body = source.find("return") == std::string::npos ? "return " + source : source;
        // The interface's dialect packs a function's varargs as `arg`, with their count as arg.n.
        return eval("local t = (function(...) return arg end)((function() " + body +
                    " end)()) local out = {} for i = 1, t.n do out[i] = tostring(t[i]) end "
                    "return table.concat(out, ',')");
    }
    void run(const std::string& source) {
        const Step ran = host.run(source);
        ASSERT_TRUE(ran.has_value()) << source << ": " << ran.error().message;
    }
    // The message the chunk raises, as pcall hands it to a script.
    std::string error_of(const std::string& source) {
        return results("local ok, message = pcall(function() " + source +
                       " end) if ok then return '<no error>' end return message");
    }
    std::vector<std::string> take_events() { return take_event_texts(host); }
    // The selected stationery and package ids.
    std::pair<uint32_t, uint32_t> model_selection() {
        auto model = host.model_mut();
        return {model->send_mail_stationery, model->send_mail_package};
    }

    // A stack of `count` in backpack slot `slot`, named by its link.
    void put_in_bag(uint32_t slot, uint32_t item_id, uint32_t count, const std::string& name) {
        container::ContainerState bag;
        {
            auto model = host.model_mut();
            if (auto held = model->containers->find(0); held != model->containers->end()) bag = held->second;
        }
        bag.slots[slot] = container::ContainerSlot{.count = count,
                                                   .item_id = item_id,
                                                   .texture = "Interface\\Icons\\" + name,
                                                   .quality = 1,
                                                   .link = "|cffffffff|Hitem:" + std::to_string(item_id) +
                                                           ":0:0:0|h[" + name + "]|h|r"};
        host.set_container(0, bag);
    }
};

}  // namespace quarnel_ui::script::testing
