// The spell feature's registrations with the handler registry, in one table.
#include "quarnel_app/game/spell/net.hpp"

#include "quarnel_app/game/combat_text/spawn.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/game/spell/net_book.hpp"
#include "quarnel_app/game/spell/net_cooldowns.hpp"
#include "quarnel_app/game/ui_aura/durations.hpp"
#include "quarnel_app/game/ui_pet/bar.hpp"

namespace quarnel_app::spell::net {

namespace registry_detail {
using K = SessionEventKind;
}

// The table is built on the first call and lives until the program ends, so references to it stay
// valid. The names are views of string literals, which last as long; a view of a temporary string
// would dangle.
const std::vector<Registration>& registrations() {
    using registry_detail::K;
    // A row's position matters, because register_handlers picks rows by index and nothing checks
    // that a row's name matches the function paired with it. A row inserted after SpellSuperceded,
    // say, becomes row 5: on_cast_result would then be registered under the new row's kind and
    // name, each later handler would get the row before its own, and SpellModifier at row 21 would
    // have no call. New rows go at the end, together with a call for them.
    static const std::vector<Registration> table{
        {K::SpellBook, "quarnel_app::spell::net::on_spell_book"},
        {K::ActionButtons, "quarnel_app::spell::net::on_action_buttons"},
        {K::SpellLearned, "quarnel_app::spell::net::on_spell_learned"},
        {K::SpellRemoved, "quarnel_app::spell::net::on_spell_removed"},
        {K::SpellSuperceded, "quarnel_app::spell::net::on_spell_superceded"},
        {K::CastResult, "quarnel_app::spell::net::on_cast_result"},
        {K::SpellStart, "quarnel_app::spell::net::on_spell_start"},
        {K::SpellGo, "quarnel_app::spell::net::on_spell_go"},
        {K::SpellChainTargets, "quarnel_app::spell::net::on_spell_chain_targets"},
        {K::SpellFailedOther, "quarnel_app::spell::net::on_spell_failed_other"},
        {K::SpellDelayed, "quarnel_app::spell::net::on_spell_delayed"},
        {K::CancelAutoRepeat, "quarnel_app::spell::net::on_cancel_auto_repeat"},
        {K::SpellCooldowns, "quarnel_app::spell::net::on_cooldown_packet"},
        {K::CooldownEvent, "quarnel_app::spell::net::on_cooldown_packet"},
        {K::ClearCooldown, "quarnel_app::spell::net::on_cooldown_packet"},
        {K::CooldownCheat, "quarnel_app::spell::net::on_cooldown_packet"},
        {K::ItemCooldown, "quarnel_app::spell::net::on_item_cooldown"},
        {K::ChannelStart, "quarnel_app::spell::net::on_channel"},
        {K::ChannelUpdate, "quarnel_app::spell::net::on_channel"},
        {K::AuraDuration, "quarnel_app::spell::net::on_aura_duration"},
        {K::SpellModifier, "quarnel_app::spell::net::on_spell_modifier"},
    };
    return table;
}

// The handlers take different parameters, so the functions are named here and the table carries
// just kinds and names. Indexing does not check bounds: with a row removed but its call left in
// place, t[20] reads past the end of the table.
void register_handlers(engine::App& app) {
    const auto& t = registrations();
    // The name starts from quarnel_app because a bare net means quarnel_app::spell::net here. Rows
    // 12 to 15 share on_cooldown_packet, which tells the kinds apart by itself, and rows 17 and 18
    // share on_channel.
    quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(t[0].kind, t[0].name, &on_spell_book)
        .net_handler(t[1].kind, t[1].name, &on_action_buttons)
        .net_handler(t[2].kind, t[2].name, &on_spell_learned)
        .net_handler(t[3].kind, t[3].name, &on_spell_removed)
        .net_handler(t[4].kind, t[4].name, &on_spell_superceded)
        .net_handler(t[5].kind, t[5].name, &on_cast_result)
        .net_handler(t[6].kind, t[6].name, &on_spell_start)
        .net_handler(t[7].kind, t[7].name, &on_spell_go)
        .net_handler(t[8].kind, t[8].name, &on_spell_chain_targets)
        .net_handler(t[9].kind, t[9].name, &on_spell_failed_other)
        .net_handler(t[10].kind, t[10].name, &on_spell_delayed)
        .net_handler(t[11].kind, t[11].name, &on_cancel_auto_repeat)
        .net_handler(t[12].kind, t[12].name, &on_cooldown_packet)
        .net_handler(t[13].kind, t[13].name, &on_cooldown_packet)
        .net_handler(t[14].kind, t[14].name, &on_cooldown_packet)
        .net_handler(t[15].kind, t[15].name, &on_cooldown_packet)
        .net_handler(t[16].kind, t[16].name, &on_item_cooldown)
        .net_handler(t[17].kind, t[17].name, &on_channel)
        .net_handler(t[18].kind, t[18].name, &on_channel)
        .net_handler(t[19].kind, t[19].name, &on_aura_duration)
        .net_handler(t[20].kind, t[20].name, &on_spell_modifier);
}

}  // namespace quarnel_app::spell::net
