// A host with the cursor functions alone, and readers of the events they queue.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <variant>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/cursor/core.hpp"
#include "quarnel_ui/script/host/install_table.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::testing {

// The host's queued events as "NAME" or "NAME(a,b)", taken off the queue.
inline std::vector<std::string> take_event_texts(UiScript& host) {
    // The args are a variant per value, so the text form is what lets tests compare a whole queue
    // with one list of strings.
    std::vector<std::string> out;
    auto m = host.model_mut();
    for (auto& [name, args] : m->queued_events) {
        std::string text = name;
        if (!args.empty()) {
            text += "(";
            for (size_t i = 0; i < args.size(); ++i) {
                // The comma goes before the second and later arguments, so -100 and 16 give
                // "(-100,16)"; an event without arguments gets no brackets.
                if (i) text += ",";
                const auto& v = args[i].value;
                // Integers print bare and strings in single quotes, so 5 and '5' stay apart in a
                // comparison. Any other kind of value becomes "?".
                if (const auto* n = std::get_if<int64_t>(&v)) text += std::to_string(*n);
                else if (const auto* s = std::get_if<std::string>(&v)) text += "'" + *s + "'";
                else text += "?";
            }
            text += ")";
        }
        out.push_back(std::move(text));
    }
    // Emptying the queue makes the next call return only what was queued since this one.
    m->queued_events.clear();
    return out;
}

// Builds a fresh script host for each test. Tests set the state through model(), act through run()
// or eval(), then read the events back.
class CursorHost : public ::testing::Test {
protected:
    CursorHost() {
        static constexpr std::array<host::InstallStep, 1> steps{{{"cursor::install", &cursor::install}}};
        auto made = UiScript::create_with_steps(steps);
        EXPECT_TRUE(made.has_value());
        host_.emplace(std::move(*made));
    }

    UiScript& host() { return *host_; }
    model::ModelMut model() { return host_->model_mut(); }
    cursor::Neighbours& world_of(model::ModelMut& m) { return m->cursor_world; }

    // The assertion returns from this helper alone. The failure is recorded, but the calling test
    // goes on with its next line.
    void run(const std::string& source) {
        const Step ran = host().run(source);
        ASSERT_TRUE(ran.has_value()) << ran.error().message;
    }
    std::string lua_error(const std::string& source) {
        const Step ran = host().run(source);
        return ran ? std::string("<no error>") : ran.error().message;
    }
    // tostring turns numbers, booleans and nil into text such as "1", "true" and "nil". It needs a
    // value, so a call that returns nothing has to be wrapped, for example in select('#', ...).
    std::string eval(const std::string& expression) {
        auto got = host().eval_string("tostring(" + expression + ")");
        EXPECT_TRUE(got.has_value()) << expression;
        return got ? *got : std::string();
    }

    // The queued events as "NAME" or "NAME(a,b)", taken off the queue.
    std::vector<std::string> take_events() { return take_event_texts(host()); }

    std::optional<UiScript> host_;
};

using Events = std::vector<std::string>;

}  // namespace quarnel_ui::script::testing
