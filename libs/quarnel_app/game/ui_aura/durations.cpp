/*
 * Stamps each duration from the server with the caller's clock time, and reads the trace switch
 * that decides whether the stamp is also logged.
 */
#include "quarnel_app/game/ui_aura/durations.hpp"

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_formats/chain.hpp"
#include "quarnel_ui/script/decimal_text.hpp"

namespace quarnel_app::ui_aura {

namespace {

std::optional<double> read_trace_period() {
    const auto value = quarnel_app::switches::aura_trace.var();
    if (!value) return std::nullopt;
    const auto number = quarnel_ui::script::decimal_text(quarnel_formats::chain::trim_white_space(*value));
    // Text that is no number, zero and negative numbers still turn the trace on, at 1 second.
    return number && *number > 0 ? *number : 1.0;
}
const engine::env::Once<std::optional<double>> kTracePeriod(&read_trace_period);

}  // namespace

std::optional<double> trace_period() { return kTracePeriod.get(); }

void AuraDurations::set(uint8_t slot, uint32_t duration_ms, double now) {
    if (trace_period())
        engine::log::info("ui_aura: aura trace: SMSG_UPDATE_AURA_DURATION slot {} = {} ms @ {:.2f}", slot, duration_ms,
                          now);
    // 30000 ms arriving at now = 100 gives a duration of 30 and an expiry of 130.
    const double duration = double(duration_ms) / 1000.0;
    by_slot[slot] = DurationStamp{duration, now + duration, now};
}

}  // namespace quarnel_app::ui_aura
