// A whole interface host with a stocked backpack, and readers of the events and requests the bag
// functions leave.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/host/chunk.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::testing {

// Builds a complete script host for each test and gives it helpers to stock bags, run Lua and read
// back results and events as plain text. A test calls stock() once, then alternates run() or
// results() with take_events(), all of them working on the same host_. Events pile up in the model
// until they are taken, so a test that skips a take sees earlier events in its next list.
class BagHost : public ::testing::Test {
protected:
    // Uses EXPECT because a constructor cannot hold gtest's ASSERT macros, which return from the
    // function around them.
    BagHost() {
        auto made = UiScript::create();
        EXPECT_TRUE(made.has_value()) << made.error().message;
        host_.emplace(std::move(*made));
    }

    UiScript& host() { return *host_; }
    model::ModelMut model() { return host_->model_mut(); }

    // An item of `count` of item `id` (0: an emptied entry).
    static container::ContainerSlot item(uint32_t id, uint32_t count = 1) {
        // The texture and link are filled in even for id 0, so only item_id marks an entry as
        // emptied.
        container::ContainerSlot slot;
        slot.item_id = id;
        slot.count = count;
        slot.texture = "Interface\\Icons\\Item" + std::to_string(id);
        slot.link = "|cffffffff|Hitem:" + std::to_string(id) + "|h[Item " + std::to_string(id) + "]|h|r";
        slot.quality = 1;
        return slot;
    }
    // Backpack (16 slots): 1 holds five of 2589, 2 twenty of 2589, 3 one of 4306; bag 1 (8 slots)
    // slot 3 one of 4306.
    void stock() {
        container::ContainerState pack;
        pack.size = 16;
        pack.name = "Backpack";
        pack.slots[1] = item(2589, 5);
        pack.slots[2] = item(2589, 20);
        pack.slots[3] = item(4306);
        host().set_container(0, pack);
        container::ContainerState bag;
        bag.size = 8;
        bag.slots[3] = item(4306);
        host().set_container(1, bag);
        // Drops whatever stocking queued, so a test's first list holds only its own events.
        take_events();
    }

    // A script error fails the test, but ASSERT leaves only this function: the test body carries
    // on after the call.
    void run(const std::string& source) {
        const Step ran = host().run(source);
        ASSERT_TRUE(ran.has_value()) << ran.error().message;
    }
    std::string lua_error(const std::string& source) {
        const Step ran = host().run(source);
        return ran ? std::string("<no error>") : ran.error().message;
    }
    // The results of a call, joined by commas: numbers as %.14g, booleans and nil spelled out.
    std::string results(const std::string& call) {
        auto got = host::eval_values(host().lua(), call);
        EXPECT_TRUE(got.has_value()) << call << ": " << (got ? "" : got.error().message);
        if (!got) return "<error>";
        std::string out;
        for (size_t i = 0; i < got->size(); ++i) {
            if (i) out += ",";
            const host::EvalValue& v = (*got)[i];
            if (const auto* text = std::get_if<std::string>(&v)) {
                out += *text;
            } else if (const auto* number = std::get_if<double>(&v)) {
                // At 14 significant digits the longest text, with sign, point and exponent, is
                // about 21 characters, so 64 bytes hold it and length stays within the buffer.
                char buffer[64];
                const int length = std::snprintf(buffer, sizeof buffer, "%.14g", *number);
                out.append(buffer, size_t(length));
            } else if (const auto* flag = std::get_if<bool>(&v)) {
                out += *flag ? "true" : "false";
            } else if (std::holds_alternative<host::EvalNil>(v)) {
                out += "nil";
            } else {
                out += "?";
            }
        }
        return out;
    }

    // The queued events as "NAME" or "NAME(a,b)", taken off the queue.
    std::vector<std::string> take_events() {
        std::vector<std::string> out;
        auto m = model();
        for (auto& [name, args] : m->queued_events) {
            std::string text = name;
            if (!args.empty()) {
                text += "(";
                for (size_t i = 0; i < args.size(); ++i) {
                    if (i) text += ",";
                    // Only integer arguments are spelled out; one of another type shows as "?",
                    // but still keeps its place in the list.
                    if (const auto* n = std::get_if<int64_t>(&args[i].value)) text += std::to_string(*n);
                    else text += "?";
                }
                text += ")";
            }
            out.push_back(std::move(text));
        }
        m->queued_events.clear();
        return out;
    }

    // Stays empty until the constructor body fills it, because the host comes out of create(),
    // which can fail.
    std::optional<UiScript> host_;
};

using Events = std::vector<std::string>;

}  // namespace quarnel_ui::script::testing
