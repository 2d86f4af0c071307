/*
 * Turns a change of sheath state into one weapon movement per arm and carries it through to its
 * end. Starting plans a piece for each arm, plays its clip and keeps the steps in the driver's
 * `ceremony`. The advance call then has to be repeated with the current state, since it is what
 * polls the clips, reports the swaps and chains a draw after a put-away. Meanwhile `VisualSheath`
 * on the unit mirrors the steps, and it is removed once both arms are empty.
 */
#include "quarnel_app/game/dressing/sheath.hpp"

#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_formats/creature_tables.hpp"

namespace quarnel_app::dressing {

namespace {

using creature_anim::Ceremony;
using creature_anim::CeremonyStep;
using creature_anim::Wielded;
using Anims = quarnel_assets::model::anims::ModelAnimations;

constexpr std::array<uint8_t, 4> kShdTags[2] = {{'$', 'S', 'H', 'L'}, {'$', 'S', 'H', 'R'}};

uint16_t by_sheath(uint8_t sheath_type) { return sheath_type == 3 || sheath_type == 7 ? 90 : 89; }

// Picks the arm of a ranged weapon: these two inventory types go to the right arm, every other one
// to the left.
bool right_held(const Wielded& w) { return w.ranged_inventory_type == 25 || w.ranged_inventory_type == 26; }
bool main_armed(const Wielded& w) { return w.armed_main().has_value(); }
bool off_armed(const Wielded& w) { return w.armed_off().has_value(); }

// A ranged weapon chooses its clip by sheath type only when drawn and uses 89 when put away, so
// the clip depends on the stage as well as the slot.
SheathPiece piece(const Wielded& w, uint8_t slot, uint8_t stage) {
    uint16_t anim = 89;
    if (slot == 0) anim = by_sheath(w.sheath_main);
    else if (slot == 1) anim = by_sheath(w.sheath_off);
    else anim = stage == kDraw ? by_sheath(w.sheath_ranged) : 89;
    return {slot, stage, anim};
}

// The hand slot of an arm for a state: 2 for the ranged weapon, else the arm's own hand.
std::optional<SheathPiece> draw_for(const Wielded& w, uint8_t arm, uint8_t state) {
    if (state == 1) {
        if (arm == 0 && main_armed(w)) return piece(w, 0, kDraw);
        if (arm == 1 && off_armed(w)) return piece(w, 1, kDraw);
        return std::nullopt;
    }
    // The comparison gives the ranged weapon to exactly one arm: for type 25 `right_held` is true,
    // so arm 0 matches and arm 1 gets nothing.
    if (state == 2 && w.ranged && right_held(w) == (arm == 0)) return piece(w, 2, kDraw);
    return std::nullopt;
}
// Finds the slot through the draw for the state being left, then builds the piece anew: changing
// only the stage would keep a ranged weapon's draw clip.
std::optional<SheathPiece> put_away_for(const Wielded& w, uint8_t arm, uint8_t state) {
    auto p = draw_for(w, arm, state);
    if (p) *p = piece(w, p->slot, kPutAway);
    return p;
}

// Starts a piece on an arm: the step it fills, or an empty step when the clip cannot play it.
CeremonyStep start_piece(engine::AnimationPlayer& player, const Anims& anims, const SheathPiece& p, uint8_t arm,
                         const quarnel_formats::anim_data::AnimDataCatalog* data) {
    CeremonyStep empty{0, 0, 0, 0, kEmpty};
    uint16_t id = p.anim;
    if (data) id = anims.resolve(id, *data).first;
    const auto* clip = anims.find(id);
    if (!clip || !clip->arm_nodes) return empty;
    const auto node = arm == 0 ? clip->arm_nodes->first : clip->arm_nodes->second;
    auto& a = player.play(node);
    a.replay();
    a.set_weight(8.0f);
    // Half the clip is the fallback: 1.2 s swaps at 0.6 s, unless an event with one of the two
    // tags is present; the first such event then sets the time.
    float swap = clip->duration * 0.5f;
    if (clip->events)
        for (const auto& ev : *clip->events)
            if (ev.identifier == kShdTags[0] || ev.identifier == kShdTags[1]) {
                swap = ev.time;
                break;
            }
    return CeremonyStep{uint32_t(node), swap, p.slot, p.stage, kPlaying};
}

}  // namespace

// An arm with something to put away does that first, and its draw is left to the advance call.
// From 1 to 2 with a main-hand weapon, no off-hand one and a left-held ranged one, arm 0 puts slot
// 0 away while arm 1 draws slot 2 at once.
std::array<std::optional<SheathPiece>, 2> plan_ceremony(const Wielded& w, uint8_t from, uint8_t to) {
    std::array<std::optional<SheathPiece>, 2> out;
    for (uint8_t arm = 0; arm < 2; ++arm) {
        if (from == 0) out[arm] = draw_for(w, arm, to);
        else if (to == 0) out[arm] = put_away_for(w, arm, from);
        else {
            out[arm] = put_away_for(w, arm, from);
            if (!out[arm]) out[arm] = draw_for(w, arm, to);
        }
    }
    return out;
}

// From 1 to 0 a put-away shows 1 while playing and 0 once swapped; from 0 to 1 a draw shows 0,
// then 1. An arm without a step shows the new state.
std::array<uint8_t, 2> shown_states(const Ceremony& c, uint8_t new_state) {
    std::array<uint8_t, 2> out{new_state, new_state};
    for (size_t k = 0; k < 2; ++k) {
        const CeremonyStep& s = c.steps[k];
        if (s.status == kEmpty || s.status == 255) continue;
        const bool swapped = s.status == kSwapped;
        if (s.stage == kPutAway) out[k] = swapped ? 0 : c.old_sheath;
        else out[k] = swapped ? new_state : 0;
    }
    return out;
}

bool start_sheath_ceremony(engine::EntityCommands& unit, creature_anim::AnimDriver& driver,
                           engine::AnimationPlayer& player, const Anims& anims, const Wielded* wielded, uint8_t from,
                           uint8_t to, const quarnel_formats::anim_data::AnimDataCatalog* data) {
    if (!wielded) return false;
    const auto plan = plan_ceremony(*wielded, from, to);
    Ceremony c;
    c.old_sheath = from;
    bool any = false;
    for (uint8_t arm = 0; arm < 2; ++arm) {
        c.steps[arm] = plan[arm] ? start_piece(player, anims, *plan[arm], arm, data) : CeremonyStep{0, 0, 0, 0, kEmpty};
        any = any || c.steps[arm].status == kPlaying;
    }
    // The driver and the unit are written only past this point, so a refused start leaves the
    // previous ceremony record in place.
    if (!any) return false;
    driver.ceremony = c;
    unit.insert(VisualSheath{shown_states(c, to)});
    return true;
}

void advance_sheath_ceremony(engine::EntityCommands& unit, creature_anim::AnimDriver& driver,
                             engine::AnimationPlayer& player, const Anims& anims, const Wielded* wielded,
                             uint8_t current, const quarnel_formats::anim_data::AnimDataCatalog* data,
                             std::vector<creature_anim::SheathSwapMessage>& swaps) {
    Ceremony& c = driver.ceremony;
    if (!c.running()) return;
    for (uint8_t arm = 0; arm < 2; ++arm) {
        CeremonyStep& s = c.steps[arm];
        if (s.status == kEmpty) continue;
        const auto* a = player.animation(s.node);
        const bool gone = !a;
        const bool finished = gone || a->is_finished();
        // A clip that has vanished from the player counts as swapped and finished, so its message
        // is still sent and the arm cannot hang. Changing the status limits each piece to one
        // message.
        if (s.status == kPlaying && (gone || a->seek_time >= s.swap_time)) {
            s.status = kSwapped;
            swaps.push_back({unit.id(), s.weapon_slot, s.stage == kDraw});
        }
        if (!finished) continue;
        player.stop(s.node);
        // Must be worked out before the step is cleared below, which loses the stage.
        const bool chain = s.stage == kPutAway && c.old_sheath != 0 && wielded;
        s = CeremonyStep{0, 0, 0, 0, kEmpty};
        // The draw follows the state as it is now, not the one the ceremony started for. With
        // `current` at 0 `draw_for` finds nothing and the arm stays empty.
        if (chain)
            if (auto p = draw_for(*wielded, arm, current)) s = start_piece(player, anims, *p, arm, data);
    }
    if (c.steps[0].status == kEmpty && c.steps[1].status == kEmpty) {
        c = Ceremony{};
        unit.remove<VisualSheath>();
        return;
    }
    unit.insert(VisualSheath{shown_states(c, current)});
}

}  // namespace quarnel_app::dressing
