/*
 * Works out each node's Interaction from the cursor and the left button, in an order that matters.
 * Presses left over from the previous call are cleared first, then a release clears held ones, and
 * only then does the walk down the stack set new states. A last sweep over the nodes the walk did
 * not touch drops stale states, using the entity list gathered before it.
 */
#include "engine/ui/focus.hpp"

#include <unordered_set>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/input_state.hpp"
#include "engine/scene/visibility.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/node.hpp"

namespace engine::ui_focus_detail {

bool reachable(const World& w, Entity e) {
    const ComputedNode* c = w.get<ComputedNode>(e);
    if (!c || !c->displayed) return false;
    const InheritedVisibility* v = w.get<InheritedVisibility>(e);
    return !v || v->get();
}

FocusPolicy policy(const World& w, Entity e) {
    // An explicit FocusPolicy wins, even Pass on a Button.
    if (const FocusPolicy* p = w.get<FocusPolicy>(e)) return *p;
    return w.has<Button>(e) ? FocusPolicy::Block : FocusPolicy::Pass;
}

void set_interaction(World& w, Entity e, Interaction v) {
    const Interaction* now = w.get<Interaction>(e);
    // Writes only on a real difference, and never adds an Interaction to an entity without one.
    if (now && *now != v) *w.get_mut<Interaction>(e) = v;
}

}  // namespace engine::ui_focus_detail

namespace engine {

void update_interactions(World& w, UiFocusMemo& memo) {
    using namespace ui_focus_detail;
    const auto* input = w.res<platform::InputState>();
    if (!input) return;
    // The release of these nodes has already gone by, and the last sweep keeps a reachable node
    // Pressed, so without this they would stay Pressed.
    for (Entity e : memo.to_reset)
        if (const Interaction* i = w.get<Interaction>(e); i && *i == Interaction::Pressed) set_interaction(w, e, Interaction::None);
    memo.to_reset.clear();

    const bool pressed = input->mouse.just_pressed(platform::MouseButton::Left);
    const bool released = input->mouse.just_released(platform::MouseButton::Left);
    std::vector<Entity> with_state;
    for (auto [e, i] : w.query<Entity, const Interaction&>()) {
        (void)i;
        with_state.push_back(e);
    }
    // Must come before the walk: a node under the pointer goes Pressed, None, Hovered in one call,
    // while a press made in this same frame survives.
    if (released)
        for (Entity e : with_state)
            if (*w.get<Interaction>(e) == Interaction::Pressed) set_interaction(w, e, Interaction::None);

    // The pointer in the interface's pixels (physical, origin at the viewport's top left).
    std::optional<glm::vec2> cursor;
    const UiViewport* vp = w.res<UiViewport>();
    // With no cursor the walk is skipped, so the last sweep turns every Hovered node to None.
    if (input->cursor && vp && vp->on_window) cursor = glm::vec2(*input->cursor) - vp->offset;

    std::unordered_set<Entity> touched;
    if (const UiStack* stack = w.res<UiStack>(); stack && cursor) {
        for (auto it = stack->nodes.rbegin(); it != stack->nodes.rend(); ++it) {
            Entity e = *it;
            if (!w.alive(e) || !reachable(w, e)) continue;
            const ComputedNode& c = *w.get<ComputedNode>(e);
            // A transformed node is hit where it is drawn: the pointer taken back into its layout box.
            std::optional<glm::vec2> at = cursor;
            if (const UiGlobalTransform* g = w.get<UiGlobalTransform>(e)) at = g->to_layout(*cursor);
            if (!at || !c.rect().contains(*at) || (c.clip && !c.clip->contains(*at))) continue;
            if (const Interaction* i = w.get<Interaction>(e)) {
                touched.insert(e);
                if (pressed) {
                    if (*i != Interaction::Pressed) set_interaction(w, e, Interaction::Pressed);
                    if (released) memo.to_reset.push_back(e);
                } else if (*i == Interaction::None) {
                    set_interaction(w, e, Interaction::Hovered);
                }
            }
            // A node without an Interaction can still block those beneath it.
            if (policy(w, e) == FocusPolicy::Block) break;
        }
    }
    for (Entity e : with_state) {
        if (touched.contains(e)) continue;
        Interaction i = *w.get<Interaction>(e);
        if (i == Interaction::Hovered || (i == Interaction::Pressed && !reachable(w, e))) set_interaction(w, e, Interaction::None);
    }
}

}  // namespace engine
