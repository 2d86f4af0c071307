/*
 * Compares freshly built unit views with a memo of what the script interface was last told, and
 * pushes or announces the differences. feed_units resets the memo for a new interpreter, closes
 * early when no input moved, then builds the views and pushes them through push_differing.
 * token_transitions fires the events afterwards and brings the memo up to date, so the memo still
 * holds the old views while the pushes are decided. PlayerPass carries the host, the gate and the
 * memo through the steps and records whether the memo was written.
 */
#include "quarnel_app/interface/ui_unit/feed.hpp"

#include <array>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_script/gate/trace.hpp"
#include "quarnel_app/interface/ui_unit/held/held_units.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_unit {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::types::ScriptValue;

constexpr std::string_view kFeed = "feed_units";
// The order is shared with Views::of and with kLabels in feed_units, which are indexed by the same
// number; index 0 must stay the player, since the push loop treats it specially.
constexpr std::array<std::string_view, 3> kTokens = {"player", "target", "targettarget"};

// The update fields whose arrival alone fires a flag event.
constexpr uint16_t kUnitFlagsField = 46;
constexpr uint16_t kDynamicFlagsField = 143;
constexpr uint16_t kPlayerFlagsField = 190;

constexpr std::string_view kNoSideWarning =
    "faction: our own template names no side (usually GM mode — some server cores force template 35, group mask 0). "
    "Every UnitFactionGroup-derived surface loses its side while this holds — the PvP flag icon stays hidden however "
    "flagged you are. `.gm off` restores it. (The Honor tab's rank title is NOT one of these: its team digit comes "
    "from your race, not your template.)";

// The power events' name part by power type; any other type is mana.
std::string_view power_name(uint8_t power_type) {
    static constexpr std::array<std::string_view, 5> kNames = {"MANA", "RAGE", "FOCUS", "ENERGY", "HAPPINESS"};
    return power_type < kNames.size() ? kNames[power_type] : kNames[0];
}

// An empty member means that the token has no unit in view, which leads to a clear instead of a
// snapshot.
struct Views {
    std::optional<UnitState> player, target, target_target;

    [[nodiscard]] const std::optional<UnitState>& of(size_t token) const {
        return token == 0 ? player : token == 1 ? target : target_target;
    }
};

const net::GuidIndex* index_of(const engine::Option<engine::Res<net::GuidIndex>>& index) {
    return index ? &(*index).get() : nullptr;
}

const net::ObjectStore* store_of(const engine::Query<const net::ObjectStore&>& stores, engine::Entity entity) {
    const auto item = stores.get(entity);
    return item ? &std::get<0>(*item) : nullptr;
}

// The player's own view: reaction 0, a player, its raid icon, faction group and guild.
UnitState player_view(const net::ObjectStore& store, uint64_t guid, const held::HeldUnits& context,
                      const ui_guild::GuildState& guilds, player_values::PlayerPass& pass) {
    const ObjectFields& f = store.fields;
    UnitState view = snapshot(f, guid, context.names.resolve_unit(guid, &f, context.net), 0, context.classes,
                              context.creature_types);
    view.is_player = true;
    view.raid_target = context.group.raid_target_index(guid);
    const FactionCatalog* catalog = catalog_of(context.factions);
    view.faction_group = faction_group(f, catalog);
    view.faction_group_localized = faction_group_localized(f, catalog);
    view.guild = ui_guild::unit_guild(f, guilds, context.net);
    const bool no_side = !view.faction_group;
    // Logs on the change to having no side, not on each pass while it lasts.
    if (no_side && !pass.memo.faction_warned)
        engine::log::warn(engine::log::Target{"quarnel_app::ui_unit"}, "{}", kNoSideWarning);
    // Both directions are stored, so a side that returns and is lost again warns anew; an
    // unchanged value leaves the memo unmarked.
    if (pass.memo.faction_warned != no_side) pass.store().faction_warned = no_side;
    return view;
}

// Pushes a token's view (or none) when it differs from the memo's entry; whether it pushed.
bool push_differing(player_values::PlayerPass& pass, std::string_view token, std::string_view label,
                    const std::optional<UnitState>& view) {
    // The memo is compared here but not updated: token_transitions still needs the old entry to
    // work out which events are due.
    const auto it = pass.memo.units.find(std::string(token));
    const UnitState* entry = it == pass.memo.units.end() ? nullptr : &it->second;
    // With neither a view nor an entry, the interface already has nothing for this token. A view
    // on one side alone counts as a difference and is pushed, as a snapshot or as none.
    if (!view && !entry) return false;
    if (view && entry && *view == *entry) return false;
    pass.push(label).set_unit(token, view);
    return true;
}

// The interaction NPC's view, pushed and remembered at once; it hears no unit events.
void interaction_npc(player_values::PlayerPass& pass, std::optional<UnitState> view) {
    if (!push_differing(pass, "npc", "the interaction-NPC snapshot", view)) return;
    // This token is not in kTokens, so token_transitions will not store it; without this write the
    // same view would be pushed again on the next open pass.
    if (view) pass.store().units.insert_or_assign("npc", std::move(*view));
    else pass.store().units.erase("npc");
}

// The unit events of every token whose view changed; a token without a view only leaves the memo
// (its none was pushed with the views).
void token_transitions(player_values::PlayerPass& pass, const Views& views, const net::FieldEdges& edges) {
    for (size_t t = 0; t < kTokens.size(); ++t) {
        const std::string token(kTokens[t]);
        const auto it = pass.memo.units.find(token);
        const std::optional<UnitState>& view = views.of(t);
        if (!view) {
            // No view and no entry: the token was already empty. With an entry, erasing it makes
            // the unit's next appearance count as new, with its value comparisons all reading as
            // differences.
            if (it == pass.memo.units.end()) continue;
            ui_script::gate::audit(pass.gate, kFeed, "a unit-token clear");
            pass.store().units.erase(it);
            continue;
        }
        // An equal view ends here, before the field edges are looked at.
        if (it != pass.memo.units.end() && it->second == *view) continue;
        // Events go out before the entry is overwritten, because the old view is passed as a
        // pointer into the memo itself. Storing first would make old and new equal and silence the
        // comparisons.
        fire_transitions(pass.push("a unit-token transition"), token,
                         it == pass.memo.units.end() ? nullptr : &it->second, *view, edges);
        pass.store().units.insert_or_assign(token, *view);
    }
}

}  // namespace

// Built as a fresh object so that a field added later is reset by default; a value that should
// survive must be copied here by name. Storing the session number keeps the next pass from
// resetting again.
void UnitFeedState::reset_for(uint64_t session) {
    UnitFeedState fresh;
    fresh.cloak_hidden = cloak_hidden;
    fresh.faction_warned = faction_warned;
    fresh.vm = session;
    *this = std::move(fresh);
}

void fire_transitions(UiScript& vm, std::string_view token, const UnitState* old, const UnitState& now,
                      const net::FieldEdges& edges) {
    const auto fire_if = [&](bool due, std::string_view event) {
        if (due) vm.fire_event(std::string(event), {ScriptValue(token)});
    };
    // Takes a pointer to a member, so one lambda serves fields of different types. The null test
    // comes first and shields the dereference of old.
    const auto differs = [&](auto field) { return !old || old->*field != now.*field; };
    // The name comes from the new view's power type: type 1 yields UNIT_RAGE and UNIT_MAXRAGE
    // below, even if the old view used mana.
    const std::string_view power = power_name(now.power_type);
    fire_if(differs(&UnitState::health), "UNIT_HEALTH");
    fire_if(differs(&UnitState::max_health), "UNIT_MAXHEALTH");
    fire_if(differs(&UnitState::level), "UNIT_LEVEL");
    fire_if(differs(&UnitState::power_type), "UNIT_DISPLAYPOWER");
    fire_if(edges.moved(now.guid, kUnitFlagsField), "UNIT_FLAGS");
    fire_if(edges.moved(now.guid, kPlayerFlagsField), "PLAYER_FLAGS_CHANGED");
    fire_if(edges.moved(now.guid, kDynamicFlagsField), "UNIT_DYNAMIC_FLAGS");
    fire_if(differs(&UnitState::power), fmt::format("UNIT_{}", power));
    fire_if(differs(&UnitState::max_power), fmt::format("UNIT_MAX{}", power));
    fire_if(differs(&UnitState::name), "UNIT_NAME_UPDATE");
    fire_if(differs(&UnitState::classification), "UNIT_CLASSIFICATION_CHANGED");
    // Four facts share one event, joined in a single condition so that several changing together
    // fire it once.
    fire_if(differs(&UnitState::pvp) || differs(&UnitState::pvp_free_for_all) || differs(&UnitState::tapped) ||
                differs(&UnitState::faction_group),
            "UNIT_FACTION");
}

// Goes through host.edit(), which marks the host changed, so it should be called when there is
// something to push and not merely to read.
UiScript& player_values::PlayerPass::push(std::string_view label) {
    ui_script::gate::audit(gate, kFeed, label);
    return host.edit();
}

void feed_units(engine::Option<engine::NonSendMut<UiScript>> host, SnapshotTables tables, SelfStores self,
                engine::Res<target::Selection> selection, engine::Option<engine::Res<net::GuidIndex>> index,
                UnitStores stores, engine::ResMut<UnitFeedState> state, engine::Res<names::NameCache> names,
                engine::Option<engine::ResMut<net::NetCommands>> net,
                engine::Option<engine::Res<target::relations::Factions>> factions,
                engine::Res<net::Reputations> reputations, engine::Res<ui_party::GroupState> group,
                ui_action::MessageSink sink, engine::Res<ui_guild::GuildState> guilds,
                engine::Option<engine::Res<net::motion::facing::InteractNpc>> npc,
                engine::Option<engine::MessageReader<net::EnteredWorldMessage>> entered) {
    namespace pv = player_values;
    // Without a host the memo stays as it is, so the comparisons resume from the last fed state.
    if (!host) return;
    pv::billing_rested_time(*host, entered);

    // The memo is written without marking; the pass marks it once at the end when a step stored.
    UnitFeedState& memo = state.bypass_change_detection();
    const uint64_t session = (*host).get().session();
    const bool vm_reset = memo.vm != session;
    // The reset must precede the two watches below: they write into the memo, and a later reset
    // would throw their new positions away.
    if (vm_reset) memo.reset_for(session);
    // Collected ahead of the gate, so the frame's field changes are taken even when the pass then
    // closes.
    const net::FieldEdges edges = net::FieldEdges::collect(stores.fields);

    // The watches are asked in statements of their own; inside the || chain below,
    // short-circuiting could skip one and leave its counter behind.
    const bool names_moved = memo.names_seen.changed(names->generation, false);
    const bool guild_moved = memo.guild_seen.changed(guilds->identity_changes, false);
    const bool stores_moved = !stores.changed.is_empty();
    // Asked before the removals are read further down, since reading consumes them.
    const bool removed = !stores.removed.is_empty();
    const bool factions_moved = factions && (*factions).is_changed();
    const bool npc_moved = npc && (*npc).is_changed();
    ui_script::gate::trace(kFeed, {{"vm_reset", vm_reset},
                                   {"names", names_moved},
                                   {"guild", guild_moved},
                                   {"selection", selection.is_changed()},
                                   {"stores", stores_moved},
                                   {"removed", removed},
                                   {"group", group.is_changed()},
                                   {"reputations", reputations.is_changed()},
                                   {"factions", factions_moved},
                                   {"interact", npc_moved}});
    (void)stores.removed.read();
    // These cases have already written the memo through the bypass, so it is marked here, whether
    // or not a later step stores something.
    if (vm_reset || names_moved || guild_moved) (void)state.edit();
    const ui_script::gate::Gate gate(vm_reset || names_moved || guild_moved || selection.is_changed() ||
                                     stores_moved || removed || group.is_changed() || reputations.is_changed() ||
                                     factions_moved || npc_moved);
    if (gate.closed()) return;

    const net::ObjectStore* player_store = nullptr;
    std::optional<uint64_t> player_guid;
    if (self.begin() != self.end()) {
        const auto [store, guid] = *self.begin();
        player_store = &store;
        player_guid = guid.value;
    }
    const ObjectFields* player_fields = player_store ? &player_store->fields : nullptr;
    const CreatureTypeSources creature_types = tables.creature_types(*names);
    // Bundles what is needed to turn an object's fields into a view. The network commands are
    // optional and passed without marking them changed.
    const held::HeldUnits context{*names,
                                  net ? &(*net).bypass_change_detection() : nullptr,
                                  *reputations,
                                  *group,
                                  factions ? &(*factions).get() : nullptr,
                                  player_fields,
                                  tables.classes(),
                                  creature_types};
    pv::PlayerPass pass{*host, gate, player_fields, memo};

    // The views of the player, the target and the target's target.
    Views views;
    if (player_store) views.player = player_view(*player_store, *player_guid, context, *guilds, pass);
    // Needs both the GUID and an entity with a store. If one is missing, the target and its target
    // stay empty and are withdrawn below.
    if (selection->target && selection->entity)
        if (const auto* store = store_of(stores.all, *selection->entity)) {
            views.target = context.state(store->fields, *selection->target);
            views.target->guild = ui_guild::unit_guild(store->fields, *guilds, context.net);
            // A GUID of 0 means that the target has no target itself; a nonzero one yields a view
            // when its object is held.
            if (const uint64_t tt = store->fields.unit_target().value_or(0); tt != 0)
                if (const auto* tt_store = held::held_store(index_of(index), stores.all, tt))
                    views.target_target = context.state(tt_store->fields, tt);
        }

    // The pushes; the player's own view is never withdrawn here.
    static constexpr std::array<std::string_view, 3> kLabels = {"the player snapshot", "the target snapshot",
                                                                "the target-of-target snapshot"};
    // The three tokens are pushed before token_transitions fires an event, so a script handling
    // one token's event reads current data for the others too.
    for (size_t t = 0; t < kTokens.size(); ++t)
        if (t != 0 || views.player) (void)push_differing(pass, kTokens[t], kLabels[t], views.of(t));

    // The interaction NPC: pushed and remembered at once, without unit events.
    std::optional<UnitState> npc_view;
    if (npc && (*npc)->guid)
        if (const auto* store = held::held_store(index_of(index), stores.all, *(*npc)->guid))
            npc_view = context.state(store->fields, *(*npc)->guid);
    // Called with an empty view as well: that is how the NPC's snapshot is withdrawn once the
    // interaction ends or its object is gone.
    interaction_npc(pass, std::move(npc_view));

    pv::experience(pass);
    pv::rest_snapshot(pass, sink);
    pv::level_edge(pass, sink);
    pv::bar_toggles(pass);
    // Runs without a player too, as the player's disappearance is what resets its edges. It stands
    // before the unit events, so scripts hear of entering the world first.
    pv::entering_world(pass);

    token_transitions(pass, views, edges);

    pv::target_changed(pass, selection->target);
    // These three steps run with player fields present; target_changed and combo_points are called
    // either way.
    if (player_fields) {
        pv::combat(pass);
        pv::pvp_desired(pass, sink);
        pv::worn_display(pass);
    }
    pv::combo_points(pass);
    // One mark covers the memo writes of the whole pass; a pass that stored nothing adds none
    // here.
    if (pass.stored) (void)state.edit();
}

}  // namespace quarnel_app::ui_unit
