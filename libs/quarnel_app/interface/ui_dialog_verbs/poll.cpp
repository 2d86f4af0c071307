/*
 * Tracks which spirit guide a ghost is waiting at and asks the server for its resurrection time.
 * The per-frame poll keeps a held guide while it stays near, otherwise drops it and looks for
 * another; a click replaces the guide directly. Both paths share the AreaSpiritHealer resource and
 * end a known time the same way, through time_dropped, so the interface event and the aura cancel
 * go together.
 */
#include "quarnel_app/interface/ui_dialog_verbs/poll.hpp"

#include <optional>
#include <utility>

#include <glm/geometric.hpp>

#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/script/dialog_verbs/dialog_verbs.hpp"

namespace quarnel_app::ui_dialog_verbs {

namespace qnet = ::quarnel_app::net;
using detail::send;

namespace {

// Leaves out the square root, so callers compare against squared limits: 20 yards becomes 400 and
// 22 yards becomes 484.
float squared_distance(glm::vec3 a, glm::vec3 b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d);
}

// A known time was forgotten: the interface hears of it and the waiting aura is cancelled.
void time_dropped(ScriptHost& vm, qnet::NetCommands* out) {
    // Without a script host only the event is skipped; the aura cancel below is still handed on.
    if (vm) (*vm).bypass_change_detection().fire_event("AREA_SPIRIT_HEALER_OUT_OF_RANGE", {});
    send(out, qnet::ClientCommand::make<qnet::ClientCommandKind::CancelAura>(quarnel_ui::script::dialog_verbs::kSpiritHealerWaitAura));
}

// Forgets the guide, and a known time with it.
void drop_guide(ScriptHost& vm, engine::ResMut<AreaSpiritHealer>& healer, qnet::NetCommands* out) {
    // Reads before editing, because this runs every frame for a living player and edit() would
    // mark the resource changed each time.
    if (!healer.get().guide && !healer.get().resurrect_at) return;
    if (healer.edit().drop()) time_dropped(vm, out);
}

}  // namespace

void click_spirit_guide(ScriptHost& vm, engine::ResMut<AreaSpiritHealer>& healer, qnet::NetCommands* out,
                        uint64_t guide) {
    // A guid of 0 means no guide and is passed on as an empty optional, so no query follows unless
    // a guide is held afterwards.
    const auto clicked = healer.edit().click_guide(guide != 0 ? std::optional(guide) : std::nullopt);
    if (clicked.dropped) time_dropped(vm, out);
    if (clicked.held) send(out, qnet::ClientCommand::make<qnet::ClientCommandKind::AreaSpiritHealerQuery>(*clicked.held));
}

void poll_area_spirit_healer(ScriptHost vm, engine::ResMut<AreaSpiritHealer> healer, SpiritHealerWorld world,
                             Commands commands) {
    qnet::NetCommands* out = detail::sender(commands);
    const auto mine = world.player.single();
    if (!mine || !std::get<0>(*mine).fields.player_is_ghost()) {
        drop_guide(vm, healer, out);
        return;
    }
    const qnet::ObjectFields& viewer = std::get<0>(*mine).fields;
    const glm::vec3 at = std::get<1>(*mine).translation;

    // The keep limit is wider than the pick limit, so standing on the edge does not flicker: at 21
    // yards a held guide stays held, but a new one is not picked. A guide missing from the query
    // fails the loop and is dropped too.
    if (const auto held = healer.get().guide) {
        for (auto [entity, guid, kind, store, transform] : world.others)
            if (guid.value == *held && squared_distance(at, transform.translation) <= kKeepYards * kKeepYards) return;
        drop_guide(vm, healer, out);
    }

    // Static because the reference below may bind to it when no reputations resource exists.
    static const qnet::Reputations kNone;
    const target::relations::Factions* factions = world.factions ? &**world.factions : nullptr;
    const qnet::Reputations& reputations = world.reputations ? **world.reputations : kNone;
    // Looks up an object's fields by guid for the relation check. It gives null for an unknown
    // guid and also for the player, whom the others query excludes.
    const target::relations::OwnerFields owners = [&world](uint64_t g) -> const qnet::ObjectFields* {
        if (!world.index) return nullptr;
        const auto entity = (*world.index)->find(g);
        if (!entity) return nullptr;
        const auto item = world.others.get(*entity);
        return item ? &std::get<3>(*item).fields : nullptr;
    };
    // Distance is only a limit here: with several guides in range, the last one in query order
    // becomes the candidate.
    std::optional<uint64_t> candidate;
    for (auto [entity, guid, kind, store, transform] : world.others) {
        if (kind.kind != qnet::EntityKind::Unit || !(store.fields.unit_npc_flags() & kSpiritGuideNpcFlag)) continue;
        if (squared_distance(at, transform.translation) > kPickYards * kPickYards) continue;
        if (!target::relations::can_assist(&store.fields, factions, reputations, &viewer, owners)) continue;
        candidate = guid.value;
    }
    if (!candidate || candidate == healer.get().guide) return;
    drop_guide(vm, healer, out);
    healer.edit().guide = candidate;
    send(out, qnet::ClientCommand::make<qnet::ClientCommandKind::AreaSpiritHealerQuery>(*candidate));
}

}  // namespace quarnel_app::ui_dialog_verbs
