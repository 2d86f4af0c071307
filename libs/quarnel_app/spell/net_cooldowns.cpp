// The cooldown, aura-duration and modifier messages. Stand-ins until those handlers land: each
// takes its kind and logs it; nothing else changes yet.
#include "engine/core/log.hpp"
#include "quarnel_app/spell/net.hpp"

namespace quarnel_app::spell::net {

namespace cooldown_detail {
const engine::log::Target kLog{"quarnel_app::spell::net"};
void noted(const SessionEvent& e, const char* what) {
    engine::log::debug(kLog, "net: {} (event kind {}) not handled yet", what, uint16_t(e.kind()));
}
}  // namespace cooldown_detail

void on_cooldown_packet(Event e, Lifecycle) { cooldown_detail::noted(*e, "cooldown packet"); }
void on_item_cooldown(Event e, Lifecycle, Scene) { cooldown_detail::noted(*e, "item cooldown"); }
void on_aura_duration(Event e, Lifecycle) { cooldown_detail::noted(*e, "aura duration"); }
void on_spell_modifier(Event e, Lifecycle) { cooldown_detail::noted(*e, "spell modifier"); }

}  // namespace quarnel_app::spell::net
