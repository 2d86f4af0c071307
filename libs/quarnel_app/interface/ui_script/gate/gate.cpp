/*
 * Backs the gate's constructor with the cached audit switch, and lets a feed's push pass when its
 * gate is open but ends the program when the gate is only auditing.
 */
#include "quarnel_app/interface/ui_script/gate/gate.hpp"

#include <fmt/format.h>

#include "engine/core/fatal.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::ui_script::gate {
namespace {

constexpr GateSwitch FEED_GATE_CHECK{quarnel_app::switches::feed_gate_check};

}  // namespace

bool check_on() noexcept { return FEED_GATE_CHECK.on(); }

void audit(const Gate& gate, std::string_view feed, std::string_view what) {
    if (!gate.audit) return;
    engine::fatal(fmt::format("feed gate audit: {} pushed {} on a CLOSED gate \u2014 an input is missing from its gate",
                              feed, what));
}

}  // namespace quarnel_app::ui_script::gate
