/*
 * Turns the raw data words of a game object query into the few fields the program uses and caches
 * them by template entry. Lookups start from an object's guid, from which the entry is extracted
 * first; a guid without one yields null and asks nothing.
 */
#include "quarnel_app/session/go_templates/go_templates.hpp"

#include "engine/core/log.hpp"

namespace quarnel_app::go_templates {

GoTemplate build_template(uint32_t type, std::string name, const std::array<int32_t, 24>& data) {
    // Negative words become 0, since a plain cast would turn -1 into 4294967295.
    auto u = [&](size_t i) { return uint32_t(std::max(data[i], 0)); };
    GoTemplate t;
    t.name = std::move(name);
    switch (type) {
        case 23: t.meeting_stone = MeetingStone{u(0), u(1), u(2)}; break;
        case 15: t.mo_transport = MoTransport{u(0), float(u(1)), float(u(2))}; break;
        default: break;
    }
    if (type == 2 || type == 9) t.page_material = u(2);
    if (type == 10) t.page_material = u(9);
    if (type == 9) t.text_page = TextPage{u(0), u(2)};
    // The lock's word position depends on the type; types not listed keep the default lock_id.
    switch (type) {
        case 0:
        case 1: t.lock_id = u(1); break;
        case 25: t.lock_id = u(4); break;
        case 2:
        case 3:
        case 6:
        case 10:
        case 12:
        case 13:
        case 24:
        case 26: t.lock_id = u(0); break;
        default: break;
    }
    // The flags test the raw words: a negative word counts as set.
    if (type == 5) {
        t.highlight = data[1] != 0;
        t.floating_tooltip = data[0] != 0;
    }
    if (type == 29) t.highlight = data[19] != 0;
    return t;
}

std::optional<uint32_t> template_entry(uint64_t guid) {
    switch (uint16_t(guid >> 48)) {
        case 0xF110:
        case 0xF120:
        // The entry sits in bits 24 to 47: 0xF110000ABC000123 gives 0xABC.
        case 0xF130: return uint32_t((guid >> 24) & 0xFFFFFF);
        case 0x1FC0: return uint32_t(guid & 0xFFFFFFFFu);
        default: return std::nullopt;
    }
}

const GoTemplate* GameObjectTemplates::get(uint64_t guid) const {
    const auto entry = template_entry(guid);
    return entry ? cache.get(*entry) : nullptr;
}

// Unlike get, this may send a query for the entry; without `commands` nothing is sent.
const GoTemplate* GameObjectTemplates::request(uint64_t guid, net::NetCommands* commands) const {
    const auto entry = template_entry(guid);
    if (!entry) return nullptr;
    return cache.get_or_ask(*entry, [&] {
        engine::log::debug("go: asking template (entry {}, guid {:#x})", *entry, guid);
        if (commands) commands->send(net::ClientCommand::make<net::ClientCommandKind::GameObjectQuery>(*entry, guid));
    });
}

void GameObjectTemplates::insert(uint32_t entry, uint32_t type, std::string name, const std::array<int32_t, 24>& data) {
    cache.insert(entry, build_template(type, std::move(name), data));
}

void register_cache(engine::App& app) {
    // Registers the cache's owner for release on enter, then makes sure the resource itself
    // exists.
    query_cache::register_owner<GameObjectTemplates>(app, "quarnel_app::query_cache::release_on_enter<GameObjectTemplates>");
    app.world().init_resource<GameObjectTemplates>();
}

}  // namespace quarnel_app::go_templates
