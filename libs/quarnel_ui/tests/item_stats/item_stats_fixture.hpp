// A full script host with the helpers `all` (every result through tostring, joined by ","), `count`
// (how many values) and `nth` (the n-th value), and a
// template builder, for the item template and item tooltip tests.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"

#include "../eval_host_fixture.hpp"

namespace quarnel_ui::script::testing {

struct ItemHost : EvalHost {
    ItemHost() {
        (void)host.run(
            "function all(...) local out = {} for i = 1, arg.n do out[i] = tostring(arg[i]) end "
            "return table.concat(out, ',') end "
            "function count(...) return arg.n end "
            "function nth(n, ...) return arg[n] end");
    }
};

// A template with only the fields a test names; quality 1, stack size 1.
inline item_stats::ItemTemplateView item_template(std::string name) {
    item_stats::ItemTemplateView view;
    view.name = std::move(name);
    view.quality = 1;
    view.stackable = 1;
    return view;
}

}  // namespace quarnel_ui::script::testing
