/*
 * Carries a latched summon offer to the interface and the player's acceptance back to the server.
 * feed_summon pushes the offer's data on each run while one is latched and fires its event once,
 * using the fresh flag in SummonState. drain_summon turns the interface's confirmations into
 * network commands, and end_session_summon resets the shared state on a disconnect.
 */
#include "quarnel_app/interface/ui_summon/feed.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/summon/state.hpp"

namespace quarnel_app::ui_summon {

// Deadlines are latched and read with this same function, so both sides share one time base.
double real_now(const Clock& clock) { return clock ? (*clock)->elapsed_secs_f64() : 0.0; }

// With expires_at 130.5 and now 100.25 this gives 30250; fractions of a millisecond are cut off.
uint32_t time_left_ms(std::optional<double> expires_at, double now) {
    if (!expires_at) return 0;
    const double ms = (*expires_at - now) * 1000.0;
    // Not-a-number and the past read 0; beyond the 32-bit range the countdown saturates.
    if (!(ms > 0.0)) return 0;
    constexpr double kMax = double(std::numeric_limits<uint32_t>::max());
    // Converting a double beyond the target's range is undefined behaviour, so the limit is tested
    // before the cast.
    return ms >= kMax ? std::numeric_limits<uint32_t>::max() : uint32_t(ms);
}

void feed_summon(ScriptHost host, engine::ResMut<SummonState> state, engine::Res<names::NameCache> names,
                 Commands commands, engine::Option<engine::Res<area::AreaTableRes>> areas, Clock clock) {
    if (!host) return;
    const SummonState& now = state.get();
    // A fresh offer passes even with summoner 0, so its event still fires.
    if (now.summoner == 0 && !now.fresh) return;
    quarnel_ui::script::UiScript& ui = (*host).bypass_change_detection();
    ::quarnel_app::net::NetCommands* out = commands ? &(*commands).bypass_change_detection() : nullptr;
    // An unresolved name is shown empty; the lookup is repeated on each run, so a name that
    // resolves later replaces it.
    const std::string name = names->resolve_unit(now.summoner, nullptr, out).value_or(std::string());
    std::string area;
    if (areas)
        if (const auto found = (**areas)->name(now.area)) area = std::string(*found);
    // The data goes in before the event fires, so a script handling CONFIRM_SUMMON reads the new
    // offer.
    ui.set_summon_confirm({name, area, time_left_ms(now.expires_at, real_now(clock))});
    if (!now.fresh) return;
    const uint64_t summoner = now.summoner;
    const uint32_t zone = now.area;
    // Two offers latched between runs give one event, for the later one, since latch() overwrites
    // the first.
    state.edit().fresh = false;
    if (quarnel_assets::trace::enabled_for(kTraceTag))
        quarnel_assets::trace::line(kTraceTag, fmt::format("fire CONFIRM_SUMMON summoner={:#x} zone={}", summoner, zone));
    ui.fire_event("CONFIRM_SUMMON", {});
}

void drain_summon(ScriptHost host, engine::Res<SummonState> state, Commands commands) {
    if (!host) return;
    const uint32_t n = (*host).bypass_change_detection().take_summon_confirms();
    if (n == 0) return;
    const uint64_t summoner = state->summoner;
    // Expiry is not tested here: an offer whose countdown has reached 0 can still be answered.
    if (summoner == 0) {
        engine::log::debug("ui_summon: ConfirmSummon() with nothing latched — nothing to answer with");
        return;
    }
    if (quarnel_assets::trace::enabled_for(kTraceTag))
        quarnel_assets::trace::line(kTraceTag,
                                    fmt::format("SEND CMSG_SUMMON_RESPONSE summoner={:#x} n={}", summoner, n));
    if (!commands) return;
    // Three confirmations send three responses, all naming the same summoner.
    for (uint32_t i = 0; i < n; ++i)
        // A closed channel means no session; the answer goes with it.
        (void)(*commands).bypass_change_detection().send(
            ::quarnel_app::net::ClientCommand::make<::quarnel_app::net::ClientCommandKind::SummonResponse>(summoner));
}

void end_session_summon(engine::MessageReader<::quarnel_app::net::DisconnectedMessage> disconnects,
                        engine::ResMut<SummonState> state) {
    if (disconnects.is_empty()) return;
    disconnects.mark_all_read();
    // The comparison keeps edit() from being called on a state that is already empty.
    if (state.get() != SummonState{}) state.edit().clear();
}

}  // namespace quarnel_app::ui_summon
