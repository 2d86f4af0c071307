// The render host with the item methods' own needs: a handler log for OnTooltipCleared and
// OnTooltipAddMoney, the unsellable text, a way to seed a line so "untouched" is visible, and a
// few model seeds (templates, a bag slot, a vendor).
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/container/state.hpp"
#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/merchant/state.hpp"
#include "quarnel_ui/script/model.hpp"

#include "../item_stats/item_stats_fixture.hpp"
#include "render_fixture.hpp"

namespace quarnel_ui::script::testing {

struct MethodsHost : RenderHost {
    MethodsHost() {
        run_ok(R"(
            ITEM_UNSELLABLE = "No sell price"
            calls = {}
            RenderTip:SetScript("OnTooltipCleared", function() table.insert(calls, "cleared") end)
            RenderTip:SetScript("OnTooltipAddMoney", function() table.insert(calls, "money " .. arg1) end)
            function taken() local s = table.concat(calls, ",") calls = {} return s end
            function count(...) return arg.n end
            function all(...) local out = {} for i = 1, arg.n do out[i] = tostring(arg[i]) end
                return table.concat(out, ",") end
        )");
    }

    // Every result of the expression joined by ",", or "error: " and the message.
    std::string eval(const std::string& expression) {
        auto out = host.eval("all(" + expression + ")");
        if (!out) return "error: " + out.error().message;
        return out->empty() ? std::string() : (*out)[0];
    }
    std::string handlers() { return eval("taken()"); }

    // A line the tooltip holds before a call, and whether it is shown.
    void seed_line() { run_ok("RenderTip:SetText('Before') taken()"); }
    bool shown() {
        const widget::FrameHandle tip = frame();
        return model()->arena.frame(tip)->shown;
    }

    void add_template(uint32_t id, item_stats::ItemTemplateView view) { host.set_item_template(id, std::move(view)); }
    std::vector<uint32_t> asks() {
        std::vector<uint32_t> ids = host.take_item_stat_asks();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    void bag_slot(int64_t bag, uint32_t slot, container::ContainerSlot held) {
        auto m = model();
        m->containers[bag].slots[slot] = std::move(held);
    }
    void vendor(std::vector<merchant::MerchantItem> items = {}) {
        host.set_merchant(merchant::MerchantState{.items = std::move(items)});
    }
};

}  // namespace quarnel_ui::script::testing
