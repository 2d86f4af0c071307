// A full script host for the character sheet tests: `answer(call)` gives every result of a call as
// tostring shows it, joined by ",", or "error: " and the error's text; slot views are built field by
// field.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/char_stats/records.hpp"
#include "quarnel_ui/tests/eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

struct SheetHost : EvalHost {
    SheetHost() {
        EXPECT_TRUE(host.run("function __answers(...)\n"
                             "  local t = {}\n"
                             "  for i = 1, arg.n do t[i] = tostring(arg[i]) end\n"
                             "  return table.concat(t, ',')\n"
                             "end")
                        .has_value());
    }
    std::string answer(const std::string& call) { return eval("__answers(" + call + ")"); }
};

// A worn item of the given id, one of a stack, with no durability unless set.
struct SlotBuilder {
    char_stats::InvSlotView view;
    explicit SlotBuilder(uint32_t item_id) {
        view.item_id = item_id;
        view.count = 1;
    }
    SlotBuilder& durability(uint32_t current, uint32_t maximum) {
        view.durability = current;
        view.max_durability = maximum;
        view.has_durability = maximum != 0;
        return *this;
    }
    SlotBuilder& flags(uint32_t bits) { view.flags = bits; return *this; }
    SlotBuilder& count(uint32_t n) { view.count = n; return *this; }
    SlotBuilder& bag(uint32_t contained) {
        view.is_container = true;
        view.contained_count = contained;
        return *this;
    }
    SlotBuilder& texture(std::string path) { view.texture = std::move(path); return *this; }
    SlotBuilder& link(std::string text) { view.link = std::move(text); return *this; }
    SlotBuilder& quality(uint32_t q) { view.quality = q; return *this; }
    operator std::optional<char_stats::InvSlotView>() const { return view; }
};

}  // namespace quarnel_ui::script::testing
