/*
 * Keeps the interface's flight map in step with TaxiState and turns picks on it into flight
 * requests. Each frame feed_taxi first uses up the server's answers, then rebuilds the node list
 * and pushes it only if it differs from the last push. The routes behind that list go into
 * TaxiRouteCache, which drain_taxi later indexes with the number the interface script hands back.
 * A separate feed pushes the player's on-a-flight flag.
 */
#include "quarnel_app/interface/ui_taxi/feed.hpp"

#include <array>
#include <bit>
#include <cstring>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_taxi {

namespace {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::taxi::TaxiNodeType;
using quarnel_ui::script::taxi::TaxiUiNode;
constexpr std::string_view kTag = "ui_taxi";

// Ordered by reply code, starting at 1: code 3 reads index 2, ERR_TAXINOTENOUGHMONEY, and code 12
// reads the last entry. Moving an entry changes which message a code shows.
constexpr std::array<std::string_view, 12> kReplyKeys{
    "ERR_TAXIUNSPECIFIEDSERVERERROR", "ERR_TAXINOSUCHPATH",      "ERR_TAXINOTENOUGHMONEY",
    "ERR_TAXITOOFARAWAY",             "ERR_TAXINOVENDORNEARBY",  "ERR_TAXINOTVISITED",
    "ERR_TAXIPLAYERBUSY",             "ERR_TAXIPLAYERALREADYMOUNTED", "ERR_TAXIPLAYERSHAPESHIFTED",
    "ERR_TAXIPLAYERMOVING",           "ERR_TAXISAMENODE",        "ERR_TAXINOTSTANDING"};

// A NaN equals itself here when the bits match, which == would deny; in return 0.0 and -0.0 count
// as different.
bool same_bits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// The hop counts are compared before the loop, which relies on them being equal when it indexes
// b.hops with a's range.
bool same_node(const TaxiUiNode& a, const TaxiUiNode& b) {
    if (a.node_type != b.node_type || a.name != b.name || a.cost != b.cost || !same_bits(a.x, b.x) ||
        !same_bits(a.y, b.y) || a.hops.size() != b.hops.size())
        return false;
    for (size_t i = 0; i < a.hops.size(); ++i)
        for (size_t k = 0; k < 4; ++k)
            if (!same_bits(a.hops[i][k], b.hops[i][k])) return false;
    return true;
}

void show_keyed(quarnel_ui::script::UiScript& vm, ui_action::MessageSink& sink, std::string_view key) {
    ui_action::show_messages(vm, sink, kTag, ui_action::keyed_line(vm, key));
}

// The flight master's and the player's fields, when both exist.
struct Parties {
    const qnet::ObjectStore* master = nullptr;
    const qnet::ObjectStore* player = nullptr;
};

// The master stays null without an index, for a GUID the index lacks, or for an entity with no
// ObjectStore. Both pointers borrow from the queries' storage, so use them within the current
// system run and don't keep them.
Parties parties_of(const TaxiFeedSources& s, uint64_t master) {
    Parties out;
    if (const auto e = s.index ? (*s.index)->find(master) : std::nullopt)
        if (const auto hit = s.stores.get(*e)) out.master = &std::get<0>(*hit);
    for (auto [store] : s.self) {
        out.player = &store;
        break;
    }
    return out;
}

// With either side missing there is no discount value at all, and build_nodes receives the empty
// optional rather than a made-up rate.
std::optional<double> discount_for(const TaxiFeedSources& s, const Parties& p) {
    if (!p.master || !p.player) return std::nullopt;
    routing::DiscountFacts facts;
    facts.rung = s.reaction.reaction(p.master->fields, &p.player->fields);
    facts.master_pvp = (p.master->fields.unit_flags() & routing::kPvpFlag) != 0;
    facts.pvp_rank = p.player->fields.player_pvp_rank();
    return routing::discount_of(facts);
}

}  // namespace

std::optional<std::string_view> reply_key(uint32_t code) {
    // Zero has to be turned away before the subtraction below, where an unsigned 0 - 1 would wrap
    // to a huge index.
    if (code < 1 || code > kReplyKeys.size()) return std::nullopt;
    return kReplyKeys[code - 1];
}

TaxiUiState taxi_ui_state(const routing::NodeList& list) {
    return {fmt::format("Interface\\TaxiFrame\\TAXIMAP{}", list.map_id), list.nodes};
}

bool same_state(const TaxiUiState& a, const TaxiUiState& b) {
    if (a.map_texture != b.map_texture || a.nodes.size() != b.nodes.size()) return false;
    for (size_t i = 0; i < a.nodes.size(); ++i)
        if (!same_node(a.nodes[i], b.nodes[i])) return false;
    return true;
}

void feed_taxi(ScriptHost vm, engine::ResMut<TaxiState> state, engine::ResMut<routing::TaxiRouteCache> cache,
               TaxiFeedSources sources, Commands commands, ui_action::MessageSink sink,
               engine::Local<ui_script::VmMemo<PushedTaxi>> memo) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    PushedTaxi& pushed = memo->get(ui);

    // The exchange empties the reply as it reads it, so one answer is handled once. Code 6 shows
    // ERR_TAXINOTVISITED and leaves the window open; code 0 has no key, so it closes the window,
    // and the rest of this same run then reports the closing.
    if (state.get().activate_reply) {
        const uint32_t code = *std::exchange(state.edit().activate_reply, std::nullopt);
        if (const auto key = reply_key(code)) show_keyed(ui, sink, *key);
        else state.edit().open = false;
    }
    if (state.get().new_path) {
        state.edit().new_path = false;
        show_keyed(ui, sink, "ERR_NEWTAXIPATH");
    }
    // Placed below the two message blocks, so the server's answers still reach the player while
    // the flight tables are absent.
    if (!sources.catalogs) return;

    const TaxiState& s = state.get();
    std::optional<TaxiUiState> now;
    std::optional<std::string> name;
    // Both a closed window and a node list that cannot be built leave now empty, and the code
    // below treats the two alike.
    if (s.open) {
        const Parties parties = parties_of(sources, s.flight_master);
        if (auto list = routing::build_nodes(**sources.catalogs, s.current_node, s.known_nodes,
                                             discount_for(sources, parties))) {
            now = taxi_ui_state(*list);
            // The cache is written only when the routes differ. It must describe the same list as
            // the nodes pushed below, since drain_taxi looks up a pick by its position there.
            if (cache.get().routes != list->routes) cache.edit().routes = std::move(list->routes);
        }
        if (sources.names)
            name = (*sources.names)
                       ->resolve_unit(s.flight_master, parties.master ? &parties.master->fields : nullptr,
                                      commands ? &(*commands).bypass_change_detection() : nullptr);
    }
    // Stale routes are dropped along with the map, so a later pick finds no entry to match.
    if (!now && !cache.get().routes.empty()) cache.edit().routes.clear();

    if (!now) {
        // Nothing was pushed to this interpreter, so there is nothing to close; this also keeps
        // TAXIMAP_CLOSED from firing again every frame.
        if (!pushed.state) return;
        ui.set_taxi(std::nullopt);
        ui.fire_event("TAXIMAP_CLOSED", {});
        pushed = {};
        return;
    }
    // The name counts as part of what is shown: if the master's name resolves only after the map
    // has opened, the state is pushed and TAXIMAP_OPENED fired once more.
    if (pushed.state && same_state(*pushed.state, *now) && pushed.master_name == name) return;
    ui.set_taxi(*now);
    ui.fire_event("TAXIMAP_OPENED", {});
    // Moved from only now, because set_taxi above still needed the value.
    pushed.state = std::move(now);
    pushed.master_name = std::move(name);
}

void feed_on_taxi(ScriptHost vm, engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> self,
                  engine::Local<ui_script::VmMemo<std::optional<bool>>> memo) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    // Stays false when there is no player entity, so losing the player also clears the flag.
    bool on_taxi = false;
    for (auto [store] : self) {
        on_taxi = (store.fields.unit_flags() & kOnTaxiFlag) != 0;
        break;
    }
    // Empty until the first push, and an empty optional differs from false, so a new interpreter
    // is told the flag even when the player is not flying.
    std::optional<bool>& last = memo->get(ui);
    if (last == on_taxi) return;
    ui.set_on_taxi(on_taxi);
    last = on_taxi;
}

void drain_taxi(ScriptHost vm, engine::ResMut<TaxiState> state, engine::Res<routing::TaxiRouteCache> cache,
                engine::Option<engine::Res<routing::TaxiCatalogs>> catalogs, Commands commands) {
    if (!vm) return;
    quarnel_ui::script::UiScript& ui = (*vm).bypass_change_detection();
    const TaxiState& s = state.get();
    for (const uint64_t k : ui.take_taxi_node()) {
        // Picks count from 1, routes from 0: with two routes, pick 2 reads routes[1] and pick 3 is
        // skipped. Zero is tested first so that k - 1 cannot wrap.
        if (k == 0 || !s.open || k - 1 >= cache->routes.size()) continue;
        const routing::Route& route = cache->routes[k - 1];
        if (route.nodes.empty()) continue;
        const uint32_t first = route.nodes.front(), last = route.nodes.back();
        if (first == last) {
            engine::log::debug("ui_taxi: TakeTaxiNode({}) is the current node — ignored", k);
            continue;
        }
        std::optional<qnet::ClientCommand> command;
        // A stored path joining the two ends selects the short request, whatever nodes the route
        // lists. Without one, or without catalogs, the express form carries the total cost and
        // every node.
        if (catalogs && (*catalogs)->paths.between(first, last)) {
            engine::log::debug("ui_taxi: activate {} -> {} (direct edge, {} copper)", first, last, route.cost);
            command = qnet::ClientCommand::make<qnet::ClientCommandKind::ActivateTaxi>(s.flight_master, first, last);
        } else {
            engine::log::debug("ui_taxi: activate express [{}] ({} copper)", fmt::join(route.nodes, ", "), route.cost);
            command = qnet::ClientCommand::make<qnet::ClientCommandKind::ActivateTaxiExpress>(s.flight_master, route.cost,
                                                                                              route.nodes);
        }
        // Without a command channel the finished request is simply dropped.
        if (commands) (void)(*commands).bypass_change_detection().send(std::move(*command));
    }
    // Handled after the picks, so a pick and a close made in the same frame still send the flight
    // request before the window shuts.
    if (ui.take_taxi_close()) {
        engine::log::debug("ui_taxi: client-side close (no packet)");
        state.edit().open = false;
    }
}

}  // namespace quarnel_app::ui_taxi
