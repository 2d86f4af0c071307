/*
 * Decides what a text emote does to the player's own character and whom it is aimed at. emote_rows
 * collects the table data for one text id, and plan_emote weighs it against the body's state to
 * give a verdict with at most one local effect, a stand state or an animation. The functions keep
 * no state, so the caller supplies a fresh body for each emote.
 */
#include "quarnel_app/interface/ui_chat/emotes.hpp"

#include "quarnel_formats/emotes.hpp"

namespace quarnel_app::ui_chat::emotes {

EmoteRows emote_rows(const quarnel_formats::emotes::EmoteSoundCatalog* catalog, uint32_t text_id) {
    EmoteRows rows;
    if (catalog == nullptr) return rows;
    rows.tables = true;
    rows.emote = catalog->text_emote(text_id);
    if (rows.emote) rows.stand_state = catalog->posture_state(*rows.emote);
    // A text emote whose row names no emote is looked up as emote 0.
    const uint32_t emote = rows.emote.value_or(0);
    rows.flags = catalog->emote_flags(emote);
    rows.anim = catalog->anim(emote);
    return rows;
}

namespace {

// An emote without flags is refused as well, so a text id the catalog knows nothing about ends as
// Suppressed.
bool never_eligible(const EmoteRows& rows, const EmoteBody& body) {
    if ((body.unit_flags.value_or(0) & kUnitFlagNoEmote) != 0 || !rows.flags) return true;
    const uint32_t flags = *rows.flags;
    if ((flags & kEmoteNever) != 0) return true;
    if ((flags & kEmoteOnlyStanding) != 0 && body.movement_kind != 0) return true;
    if ((body.movement_flags & 0x200000) != 0 && (flags & kEmoteNotSwimming) != 0) return true;
    if ((flags & kEmoteWhileDead) == 0 && (body.movement_kind == 3 || body.movement_kind == 7)) return true;
    return false;
}

bool refused_moving(const EmoteRows& rows, const EmoteBody& body) {
    // Without replicated unit flags the emote is not refused for moving.
    return (body.movement_flags & 0x20FF) != 0 && (rows.flags.value_or(0) & kEmoteNotMoving) != 0 &&
           body.unit_flags && (*body.unit_flags & kUnitFlagsMovingEmote) == 0;
}

}  // namespace

bool anim_plays(const EmoteBody& body) {
    const uint32_t f = body.movement_flags;
    if (body.dead || body.channelling || body.engaged || body.loot_kneel) return false;
    if (body.movement_kind != 0) return false;
    if ((f & 0x2000) != 0 && ((f & 0x4000) != 0 || body.speed != 0.0f)) return false;
    if ((f & 0xF) == 0) return false;
    if ((f & 0x30) != 0 && body.movement_extra == 0 && (f & 0x40200800) == 0) return false;
    return true;
}

EmotePlan plan_emote(const EmoteRows& rows, const EmoteBody& body) {
    EmotePlan plan;
    if (rows.tables) {
        // Tested before the movement refusal, so an emote that fails both is Suppressed and not
        // RefusedMoving.
        if (never_eligible(rows, body)) {
            plan.eligible = false;
        } else if (refused_moving(rows, body)) {
            plan.verdict = EmotePlan::Verdict::RefusedMoving;
            return plan;
        }
    }
    // Matters for a sleeper when no tables are loaded or the emote has kEmoteWhileDead;
    // never_eligible has already refused the rest.
    plan.awake_or_posture = body.movement_kind != 3 || rows.stand_state.has_value();
    if (!plan.eligible || !plan.awake_or_posture) {
        plan.verdict = EmotePlan::Verdict::Suppressed;
        return plan;
    }
    if (rows.stand_state)
        plan.stand_state = static_cast<uint8_t>(*rows.stand_state);
    else if (rows.anim && body.unit_flags && anim_plays(body))
        plan.anim = static_cast<uint16_t>(*rows.anim);
    return plan;
}

uint64_t emote_target(const std::optional<std::string>& name, std::optional<uint64_t> named,
                      std::optional<uint64_t> selection, uint64_t self_guid) {
    // A typed name that found nobody gives 0; the selection is not used in its place.
    const bool by_name = name && !name->starts_with('%');
    const std::optional<uint64_t> guid = by_name ? named : selection;
    if (!guid || *guid == self_guid) return 0;
    return *guid;
}

}  // namespace quarnel_app::ui_chat::emotes
