/*
 * Turns the server's last positions answer into map markers and decides when to ask for a new one.
 * The drain takes the interface's requests and sends them through the throttle; the answer lands
 * in the shared BattlefieldPositions, and while a battleground is active the feed rebuilds the
 * markers from it on each run, so they follow streamed-in units between answers. The list of
 * awaited names lives across frames to tell a name that has just arrived from one known all along.
 * The world-entry reset has to run before the feed, or the old answer would be shown once more.
 */
#include "quarnel_app/interface/ui_battlefield_positions/feed.hpp"

#include <algorithm>
#include <tuple>
#include <vector>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/request_throttle.hpp"
#include "quarnel_app/interface/ui_script/faction_group.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/battlefield_positions/state.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_battlefield_positions {

namespace feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_ui::script::UiScript;
using quarnel_ui::script::battlefield_positions::BattlefieldPositionView;
using quarnel_ui::script::worldmap::WorldMapSelection;

// Reaches the interpreter without marking it as changed. `vm` must hold a value, which both
// systems check first.
UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

// What places a position on the shown page, read once per frame.
struct Placement {
    const ui_world_map::WorldMapUiData* world_map = nullptr;
    WorldMapSelection selection{};
    uint32_t map_id = 0;

    // Gives {0, 0} both without the world map's data and when the position does not project onto
    // the shown page, so a marker is made either way.
    [[nodiscard]] std::pair<float, float> on_map(std::pair<float, float> at) const {
        if (!world_map) return {0, 0};
        const auto point = ui_world_map::project_on_displayed(*world_map, selection, map_id, at.first, at.second);
        if (!point) return {0, 0};
        return {point->u, point->v};
    }
};

// Without a group state nobody counts as grouped, and only the player himself is left out.
bool in_player_group(const ui_party::GroupState* group, uint64_t guid) {
    if (!group) return false;
    return std::ranges::any_of(group->roster, [guid](const auto& member) { return member.guid == guid; });
}

// The team-mates' markers in the answer's order, the player and his group left out. A name that was
// missing at an earlier frame and is known now raises `name_arrived`.
std::vector<BattlefieldPositionView> team_views(const PositionsAnswer& answer, BattlefieldPositions& positions,
                                                const Placement& placement, std::optional<uint64_t> self,
                                                const ui_party::GroupState* group, const TeamPlaces& places,
                                                const names::NameCache* names, qnet::NetCommands* channel,
                                                bool& name_arrived) {
    const qnet::GuidIndex* index = places.index ? &(*places.index).get() : nullptr;
    std::vector<uint64_t>& awaited = positions.names_awaited;
    std::vector<BattlefieldPositionView> views;
    views.reserve(answer.positions.size());
    for (const PositionEntry& entry : answer.positions) {
        // An empty `self` equals no guid, so nobody is skipped as the player until his guid is
        // known.
        if (entry.guid == self || in_player_group(group, entry.guid)) continue;
        BattlefieldPositionView view;
        std::tie(view.x, view.y) = placement.on_map(live_or_packet(entry, index, places.transforms));
        view.name = names ? names->resolve_unit(entry.guid, nullptr, channel) : std::nullopt;
        const auto waiting = std::ranges::find(awaited, entry.guid);
        // Only a guid that was already awaited raises the flag; a name known at first sight needs
        // no event. The found entry is overwritten by the last one: with {7, 9, 12} and 7 found,
        // the list becomes {12, 9}.
        if (view.name && waiting != awaited.end()) {
            *waiting = awaited.back();
            awaited.pop_back();
            name_arrived = true;
        } else if (!view.name && waiting == awaited.end()) {
            awaited.push_back(entry.guid);
        }
        // The marker is added with or without a name, so it shows before the name is known.
        views.push_back(std::move(view));
    }
    return views;
}

// The view's name field carries the flag's texture here, not the carrier's name. It stays empty
// when the player's faction is neither Horde nor Alliance.
BattlefieldPositionView flag_view(UiScript& ui, const PositionEntry& carrier, const Placement& placement,
                                  const TeamPlaces& places) {
    const qnet::GuidIndex* index = places.index ? &(*places.index).get() : nullptr;
    BattlefieldPositionView view;
    std::tie(view.x, view.y) = placement.on_map(live_or_packet(carrier, index, places.transforms));
    view.name = carried_flag_texture(ui_script::player_faction_group(ui));
    return view;
}

}  // namespace feed_detail

float icon_scale(const quarnel_formats::maps::MapCatalog* maps, uint32_t map_id) {
    if (!maps) return 1.0f;
    const auto* battleground = maps->battleground(map_id);
    return battleground ? battleground->map_icon_scale : 1.0f;
}

std::optional<std::string> carried_flag_texture(const std::optional<std::string>& faction) {
    if (faction == "Horde") return "AllianceFlag";
    if (faction == "Alliance") return "HordeFlag";
    return std::nullopt;
}

std::pair<float, float> live_or_packet(const PositionEntry& entry, const ::quarnel_app::net::GuidIndex* index,
                                       const Transforms& transforms) {
    // Each failed step falls through to the answer's coordinates: no index, a guid not streamed
    // in, or an entity without a matching transform.
    if (index)
        if (const auto entity = index->find(entry.guid))
            if (const auto transform = transforms.get(*entity)) {
                // The translation's y is not used; the other two are swapped and negated, so (-20,
                // 5, -100) gives {100, 20}.
                const glm::vec3 at = std::get<0>(*transform).translation();
                return {-at.z, -at.x};
            }
    return {entry.x, entry.y};
}

void feed_battlefield_positions(ScriptHost vm, engine::ResMut<BattlefieldPositions> positions,
                                engine::Res<ui_dialog_verbs::BattlefieldQueue> queue, MarkerMaps maps,
                                engine::Option<engine::Res<::quarnel_app::net::SelfGuid>> self,
                                engine::Option<engine::Res<ui_party::GroupState>> group, TeamPlaces places,
                                engine::Option<engine::Res<names::NameCache>> names, Commands commands,
                                engine::Local<ui_script::VmMemo<PushedMarkers>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    UiScript& ui = host(vm);
    PushedMarkers& pushed = memo->get(ui);
    const auto& active = queue->active;
    const uint32_t map_id = active ? active->second : 0;
    const quarnel_formats::maps::MapCatalog* catalog = maps.maps ? (*maps.maps)->catalog.get() : nullptr;
    const float scale = icon_scale(catalog, map_id);

    if (!active || !positions.get().last_answer) {
        // A fresh memo equals neither state, so a new interpreter gets the empty set once. After
        // {true, 1.0} the value {false, 1.0} differs and clears the markers; on the next frame it
        // matches and nothing is pushed.
        if (pushed == PushedMarkers(std::pair{false, scale})) return;
        pushed = PushedMarkers(std::pair{false, scale});
        ui.set_battlefield_positions({}, std::nullopt, scale);
        return;
    }
    // This branch pushes every frame and never compares the memo, but must record it: the first
    // frame after leaving then differs and clears the markers.
    pushed = PushedMarkers(std::pair{true, scale});
    const Placement placement{maps.world_map ? &(*maps.world_map).get() : nullptr, ui.world_map_selection(), map_id};
    qnet::NetCommands* channel = commands ? &(*commands).edit() : nullptr;
    BattlefieldPositions& state = positions.edit();
    const PositionsAnswer& answer = *state.last_answer;
    bool name_arrived = false;
    std::vector<BattlefieldPositionView> team =
        team_views(answer, state, placement, self ? (*self)->guid : std::nullopt, group ? &(*group).get() : nullptr,
                   places, names ? &(*names).get() : nullptr, channel, name_arrived);
    std::optional<BattlefieldPositionView> flag;
    if (answer.carrier) flag = flag_view(ui, *answer.carrier, placement, places);
    ui.set_battlefield_positions(std::move(team), std::move(flag), scale);
    // Fired after the push, so that a handler reading the markers finds the new names.
    if (name_arrived) ui.fire_event("WORLD_MAP_NAME_UPDATE", {});
}

void drain_battlefield_positions(ScriptHost vm, engine::ResMut<BattlefieldPositions> positions,
                                 engine::Res<ui_dialog_verbs::BattlefieldQueue> queue, Commands commands,
                                 EngineTime time) {
    using namespace feed_detail;
    if (!vm) return;
    // However many requests were made, they lead to one pass here.
    if (host(vm).take_battlefield_position_requests() == 0) return;
    if (!queue->active) {
        // With nothing to drop, the resource is not opened for editing. The request time is kept
        // on this path; the world-entry reset is what clears it.
        if (!positions.get().last_answer && positions.get().names_awaited.empty()) return;
        positions.edit().last_answer.reset();
        positions.edit().names_awaited.clear();
        return;
    }
    if (!admit_request(positions.edit().last_request, engine_now(time))) return;
    if (commands)
        (void)(*commands).edit().send(qnet::ClientCommand::make<qnet::ClientCommandKind::RequestBattlefieldPositions>());
}

void reset_on_world_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                          engine::ResMut<BattlefieldPositions> positions) {
    // Several entries in one frame make one reset. Marking them read keeps a later frame from
    // wiping an answer that has arrived since.
    if (entered.is_empty()) return;
    entered.mark_all_read();
    positions.edit() = BattlefieldPositions{};
}

}  // namespace quarnel_app::ui_battlefield_positions
