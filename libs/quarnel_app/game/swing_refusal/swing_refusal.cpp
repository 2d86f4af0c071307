/*
 * Turns the server's swing results into a single pending error line and repeats that line on a
 * timer. The apply step folds the arriving edges into one shared resource, where a later edge
 * overrides an earlier one; the show step then pushes the line once its time has come and the
 * player is engaged.
 */
#include "quarnel_app/game/swing_refusal/swing_refusal.hpp"

#include "engine/core/log.hpp"

namespace quarnel_app::swing_refusal {

namespace detail {

// The edge as the log shows it.
std::string describe(const SwingRefusalEdge& edge) {
    if (edge.kind == SwingRefusalEdge::Kind::CombatCancelled) return "CombatCancelled";
    if (edge.kind == SwingRefusalEdge::Kind::Landed) return "Landed";
    return fmt::format("Refused({})", quarnel_protocol::messages::to_string(AttackSwingError(edge.refusal)));
}

}  // namespace detail

// Any kind other than 1 gives the position error.
const char* error_key(uint8_t kind) { return kind == 1 ? "ERR_BADATTACKFACING" : "ERR_BADATTACKPOS"; }

void apply_swing_refusals(engine::MessageReader<SwingRefusalEdge> edges, engine::Res<engine::FrameTime> time,
                          engine::ResMut<SwingRefusal> refusal, engine::ResMut<net::NetCommands> net,
                          engine::Option<engine::ResMut<creature_anim::QueuedMeleeSpell>> queued,
                          EngagedSelf engaged) {
    const engine::Duration now = time->elapsed();
    for (const SwingRefusalEdge* edge : edges.read()) {
        if (edge->kind == SwingRefusalEdge::Kind::Landed) {
            // A landed hit cancels the pending line; the resource is opened for writing only if
            // there is one.
            if (refusal.get().due) refusal->due.reset();
            continue;
        }
        // The refusal value is interpreted only for edges of kind Refused.
        const bool refused = edge->kind == SwingRefusalEdge::Kind::Refused;
        if (refused && AttackSwingError(edge->refusal) == AttackSwingError::NotInRange) {
            engine::log::debug("swing refused: out of range");
            *refusal = SwingRefusal{0, now};
            continue;
        }
        if (refused && AttackSwingError(edge->refusal) == AttackSwingError::BadFacing) {
            engine::log::debug("swing refused: bad facing");
            *refusal = SwingRefusal{1, now};
            continue;
        }
        // Dead or unattackable, any other refusal the server may send, and a cancelled combat.
        engine::log::debug("swing stopped by the server — silently ({})", detail::describe(*edge));
        // Stands in when the queued-spell resource is absent, so the stop can still run; what is
        // written to it is dropped.
        creature_anim::QueuedMeleeSpell none;
        creature_anim::QueuedMeleeSpell& next = queued ? (*queued).edit() : none;
        creature_anim::stop_attack_local(!engaged.is_empty(), next, net.edit());
    }
}

void show_swing_refusal(engine::Res<engine::FrameTime> time, engine::ResMut<SwingRefusal> refusal,
                        EngagedSelf engaged, engine::ResMut<UiErrorKeys> errors) {
    const engine::Duration now = time->elapsed();
    const auto due = refusal.get().due;
    // While the player is not engaged the due time is kept, not cleared, so the line waits.
    if (!due || engaged.is_empty() || now < *due) return;
    // A line shown at 10 s is due again at 14 s; a new refusal at 11 s sets the time to 11 s and
    // shows at once.
    refusal->due = now + kRepeat;
    errors->push(error_key(refusal.get().kind));
}

void on_world_enter(engine::ResMut<SwingRefusal> refusal) {
    // Only the time is cleared, as the kind is read only when a time is set.
    if (refusal.get().due) refusal->due.reset();
}

}  // namespace quarnel_app::swing_refusal
