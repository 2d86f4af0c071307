// The spell book, learning and action-button messages. Stand-ins until those handlers land: each
// takes its kind and logs it; nothing else changes yet.
#include "engine/core/log.hpp"
#include "quarnel_app/spell/net.hpp"

namespace quarnel_app::spell::net {

namespace book_detail {
const engine::log::Target kLog{"quarnel_app::spell::net"};
void noted(const SessionEvent& e, const char* what) {
    engine::log::debug(kLog, "net: {} (event kind {}) not handled yet", what, uint16_t(e.kind()));
}
}  // namespace book_detail

void on_spell_book(Event e, Lifecycle) { book_detail::noted(*e, "spell book"); }
void on_action_buttons(Event e, Lifecycle) { book_detail::noted(*e, "action buttons"); }
void on_spell_learned(Event e, Lifecycle, engine::ResMut<creature_anim::net::UiErrorKeys>) {
    book_detail::noted(*e, "spell learned");
}
void on_spell_removed(Event e, Lifecycle, engine::ResMut<creature_anim::net::UiErrorKeys>) {
    book_detail::noted(*e, "spell removed");
}
void on_spell_superceded(Event e, Lifecycle, engine::ResMut<creature_anim::net::UiErrorKeys>) {
    book_detail::noted(*e, "spell superceded");
}

}  // namespace quarnel_app::spell::net
