/*
 * Keeps the per-placement record of which building groups show and which are fogged, and answers
 * questions about it. A placement starts out with its groups shown, store() then takes in each
 * flood result, and drawn_by() and interior_fogged_by() look up a mesh's group numbers in the
 * stored lists. room_admits() wraps the first of these for callers that may lack either component.
 * The text functions build on one another to give one-line diagnostic forms.
 */
#include "quarnel_world/wmo_portal/state.hpp"

#include <fmt/format.h>

#include "engine/scene/visibility.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "engine/ecs/entity_format.hpp"

namespace quarnel_world::wmo_portal {

WmoPortalInstance WmoPortalInstance::spawned(Affine transform, engine::Handle<WmoModel> model, size_t groups,
                                             uint16_t name_set) {
    WmoPortalInstance inst;
    inst.transform = transform;
    inst.model = std::move(model);
    // `visible` starts true while `ever_visible` starts false, so the sticky list records groups
    // that a store() call showed, not this initial state.
    inst.visible.assign(groups, true);
    inst.interior_fog.assign(groups, false);
    inst.ever_visible.assign(groups, false);
    inst.group_liquid.assign(groups, 255);
    inst.name_set = name_set;
    return inst;
}

// With three groups just spawned, storing visible {1,0,1} and no fog replaces `visible`, sets
// `ever_visible` to {1,0,1} and returns true. The same call again finds nothing to change and
// returns false.
bool WmoPortalInstance::store(const std::vector<bool>& new_visible, const std::vector<bool>& new_fog) {
    bool changed = false;
    if (visible != new_visible) {
        visible = new_visible;
        changed = true;
    }
    if (interior_fog != new_fog) {
        interior_fog = new_fog;
        changed = true;
    }
    // A new group count makes the old sticky flags meaningless by index, so they restart from
    // false. This must come before the loop below, which indexes both lists by the same g.
    if (ever_visible.size() != visible.size()) {
        ever_visible.assign(visible.size(), false);
        changed = true;
    }
    for (size_t g = 0; g < visible.size(); ++g)
        if (visible[g] && !ever_visible[g]) {
            ever_visible[g] = true;
            changed = true;
        }
    return changed;
}

bool WmoGroupVis::drawn_by(const WmoPortalInstance& inst) const {
    if (!groups) return false;
    // One shown group is enough. For groups {2, 5} and a four-entry `visible` with entry 2 false,
    // group 5 lies past the end and the mesh is drawn. An empty list gives false, as a null one
    // does.
    for (uint16_t g : *groups)
        if (g >= inst.visible.size() || inst.visible[g]) return true;
    return false;
}

bool WmoGroupVis::interior_fogged_by(const WmoPortalInstance& inst) const {
    if (!groups) return false;
    for (uint16_t g : *groups)
        if (g < inst.interior_fog.size() && inst.interior_fog[g]) return true;
    return false;
}

ExteriorWindows ExteriorWindows::from_claim(const std::optional<InteriorClaim>& claim, std::vector<NdcRect> rects) {
    // Rectangles passed without a claim are dropped.
    if (!claim) return {};
    return ExteriorWindows{std::move(rects)};
}

std::string ExteriorWindows::text() const {
    const auto* list = windows();
    // An empty window list goes on to print "Windows([])", which keeps it distinct from no
    // restriction at all.
    if (!list) return "Unrestricted";
    std::string out = "Windows([";
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& r = (*list)[i];
        out += fmt::format("{}[{}, {}, {}, {}]", i ? ", " : "", quarnel_bytes::debug_float(r[0]),
                           quarnel_bytes::debug_float(r[1]), quarnel_bytes::debug_float(r[2]),
                           quarnel_bytes::debug_float(r[3]));
    }
    return out + "])";
}

std::string WmoFogTarget::text() const {
    using quarnel_bytes::debug_float;
    return fmt::format("WmoFogTarget {{ color: [{}, {}, {}], end: {}, start_scalar: {} }}", debug_float(color.r),
                       debug_float(color.g), debug_float(color.b), debug_float(end), debug_float(start_scalar));
}

std::string fog_target_text(const std::optional<WmoFogTarget>& target) {
    return target ? "Some(" + target->text() + ")" : "None";
}

std::string entity_text(engine::Entity e) { return fmt::format("{}", e); }

std::string WmoRoom::text() const {
    return fmt::format("WmoRoom {{ instance: {}, group: {} }}", entity_text(instance), group);
}

std::string InteriorClaim::text() const {
    return fmt::format("InteriorClaim {{ room: {}, exterior_visible: {} }}", room.text(), exterior_visible);
}

bool room_admits(const WmoGroupVis* vis, const WmoPortalInstance* inst) {
    // The mesh test comes first, so a mesh outside any building is admitted even when `inst` is
    // null too.
    if (!vis) return true;
    if (!inst) return false;
    return vis->drawn_by(*inst);
}

engine::EntityCommands& vis_chain_only(engine::EntityCommands& cmd) { return cmd.remove<engine::ViewVisibility>(); }

}  // namespace quarnel_world::wmo_portal
