/*
 * Turns each combat message into up to three kinds of output: feedback for the target's frame, a
 * combat-text event when the target is the player, and text floating over other units. The three
 * are decided separately: feedback needs the target in the GUID index, an event needs a matching
 * player GUID, and a floating text depends on whose hit it was. The floating step comes last in
 * the builders that have one, because it returns early when the caster's texts are not shown.
 * Nothing is kept between calls; results leave through the Writers or as return values.
 */
#include "quarnel_app/game/combat_log/text.hpp"

#include <fmt/format.h>

#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "engine/core/log.hpp"
#include "quarnel_app/game/combat_text/law.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_protocol/messages/combat.hpp"

namespace quarnel_app::combat_log::text {

namespace {

const engine::log::Target kLog{"quarnel_app::combat_log::text"};

constexpr uint32_t kOrange = combat_text::law::kPetColour;
// Bits of a spell damage message's hit_info. melee_center_text reads a different set, where a
// critical is 0x80.
constexpr uint32_t kHitCritical = 0x2;
constexpr uint32_t kHitSplit = 0x8;
constexpr uint32_t kPowerRage = 1;
constexpr uint8_t kMissAbsorb = 10;

// Events are built as first text, second text, kind; bare leaves both texts empty, and with fills
// the first and, if given, the second.
ui_unit::CombatTextEvent bare(const char* kind) { return {std::nullopt, std::nullopt, kind}; }
template <class V, class E = uint32_t>
ui_unit::CombatTextEvent with(const char* kind, V value, std::optional<E> extra = std::nullopt) {
    return {fmt::to_string(value), extra ? std::optional(fmt::to_string(*extra)) : std::nullopt, kind};
}

bool is_self(const Scene& scene, uint64_t guid) { return scene.self && *scene.self == guid; }

const quarnel_formats::spells::SpellDisplay* spell_row(const Scene& scene, uint32_t spell) {
    return scene.spells ? scene.spells->get(spell) : nullptr;
}

// The style of the floating texts of a caster's spell, none when they are not shown.
std::optional<Style> style_of(const Scene& scene, uint64_t caster, uint32_t spell) {
    return floating_style(classify_source(caster, scene.index, scene.self, scene.stores),
                          weapon_attack(spell_row(scene, spell)), scene.gates);
}

// A floating text rises over a unit other than the player that has an entity.
void float_over(const Scene& scene, uint64_t target, const Style& style, std::string text, uint8_t category,
                Writers& out) {
    // Hits on the player are shown through events instead; a target missing from the index has
    // nothing to float over and is skipped.
    if (is_self(scene, target)) return;
    if (const auto unit = scene.index.find(target))
        out.spawns.write(combat_text::CombatTextSpawn{std::move(text), style.colour, *unit, category});
}

void feedback(Writers& out, engine::Entity unit, const char* action, const char* descriptor, uint32_t amount,
              uint32_t school) {
    out.feedback.write(ui_unit::UnitCombatFeedback{unit, action, descriptor, amount, school});
}

// The "WOUND" feedback of a hit that may have done nothing: the amount when some got through, else
// what stopped it, else none.
const char* wound_descriptor(uint32_t amount, uint32_t absorbed, int32_t resisted, bool critical) {
    // An empty descriptor is a plain hit and is still sent; null means no feedback at all. With
    // amount 0, absorbed 40 and resisted 10 the answer is ABSORB, since the absorb is tested
    // first.
    if (amount > 0) return critical ? "CRITICAL" : "";
    if (absorbed != 0) return "ABSORB";
    if (resisted >= 1) return "RESIST";
    return nullptr;
}

// Mana, rage (sent in tenths), focus and energy; other powers have no event.
std::optional<ui_unit::CombatTextEvent> power_event(uint32_t power_type, uint32_t amount) {
    static constexpr std::array<const char*, 4> kPowers{"MANA", "RAGE", "FOCUS", "ENERGY"};
    if (power_type >= kPowers.size()) return std::nullopt;
    // Rage loses its last digit: 255 is shown as 25, while 255 mana stays 255.
    return with(kPowers[power_type], power_type == kPowerRage ? amount / 10 : amount);
}

// An unresolved name becomes an empty string, so the heal events are still sent.
std::string caster_name(const Scene& scene, const Names& names, uint64_t caster) {
    return ui_chat::combat::object_name(caster, names.cache, scene.index, scene.stores, names.commands).value_or("");
}

std::optional<ui_unit::CombatTextEvent> spell_damage_event(const msg::combat::SpellDamageLog& m, bool log_periodic) {
    // Read as signed, 0xFFFFFFFB is -5, extra damage from a vulnerability, and so is not taken for
    // a huge resist by the >= 1 test below.
    const auto resisted = int32_t(m.resisted);
    // The split bit wins over everything else, and a message with the flag set uses the periodic
    // wording or gives nothing.
    if (m.hit_info & kHitSplit) return with("SPLIT_DAMAGE", m.damage);
    if (m.flag) return log_periodic ? periodic_center_text(m.damage, m.absorbed, resisted) : std::nullopt;
    if (m.damage > 0) {
        // At most one reduction is named, in the order resist, block, absorb: damage 70 with 30
        // resisted and 10 absorbed gives SPELL_RESISTED with 70 and 30.
        if (resisted >= 1) return with("SPELL_RESISTED", m.damage, std::optional(resisted));
        if (m.blocked != 0) return with("SPELL_BLOCKED", m.blocked);
        if (m.absorbed != 0) return with("SPELL_ABSORBED", m.damage, std::optional(m.absorbed));
        return with("SPELL_DAMAGE", m.damage);
    }
    if (m.absorbed != 0) return bare("SPELL_ABSORBED");
    if (m.blocked != 0) return bare("SPELL_BLOCKED");
    if (resisted != 0) return bare("SPELL_RESISTED");
    return std::nullopt;
}

struct MissWords {
    const char* action;  // the feedback
    const char* text;    // the floating text
};
// Reasons 1 to 11; 0 and anything above have neither.
constexpr std::array<MissWords, 11> kMissWords{{{"MISS", "Miss"},
                                                {"RESIST", "Resist"},
                                                {"DODGE", "Dodge"},
                                                {"PARRY", "Parry"},
                                                {"BLOCK", "Block"},
                                                {"EVADE", "Evade"},
                                                {"IMMUNE", "Immune"},
                                                {"IMMUNE", "Immune"},
                                                {"DEFLECT", "Deflect"},
                                                {"ABSORB", "Absorb"},
                                                {"REFLECT", "Reflect"}}};

const MissWords* miss_words(uint8_t reason) {
    // Reason 1 is entry 0 and reason 11 is entry 10; without the lower test, reason 0 would point
    // before the table.
    return reason >= 1 && reason <= kMissWords.size() ? &kMissWords[reason - 1] : nullptr;
}

// The player's combat-text event of a miss; a reason without an event of its own is a miss.
const char* miss_event(uint8_t reason) {
    // Reasons 1 and 10 and those above 11 reach the default. An absorbed spell therefore gives the
    // player SPELL_MISSED, while its feedback says ABSORB. Reason 0 would land there too, so the
    // caller filters it out.
    switch (reason) {
        case 2: return "SPELL_RESISTED";
        case 3: return "SPELL_DODGED";
        case 4: return "SPELL_PARRIED";
        case 5: return "SPELL_BLOCKED";
        case 6: return "SPELL_EVADED";
        case 7:
        case 8: return "SPELL_IMMUNE";
        case 9: return "SPELL_DEFLECTED";
        case 11: return "SPELL_REFLECTED";
        default: return "SPELL_MISSED";
    }
}

}  // namespace

TextSource classify_source(uint64_t guid, const net::GuidIndex& index, std::optional<uint64_t> self,
                           const ui_chat::combat::Stores& stores) {
    // Must come first, because the next line dereferences self.
    if (!self) return TextSource::Other;
    if (guid == *self) return TextSource::Player;
    if (const auto unit = index.find(guid))
        if (const auto* store = stores.store(*unit))
            if (store->fields.unit_summoned_by() == self || store->fields.unit_created_by() == self)
                return TextSource::Pet;
    return TextSource::Other;
}

bool weapon_attack(const quarnel_formats::spells::SpellDisplay* spell) {
    return !spell || (spell->attributes_ex3 & combat_text::law::kMeleeStyleAttr) != 0;
}

// There are two kinds of none: no Style means the text is not shown, a Style without a colour
// means it is shown in its category's colour. The switches themselves are applied in
// law::shown_as.
std::optional<Style> floating_style(TextSource source, bool weapon_attack, const combat_text::law::DamageTextGates& gates) {
    const uint8_t of = source == TextSource::Player ? combat_text::law::kOwnSource
                       : source == TextSource::Pet  ? combat_text::law::kPetSource
                                                    : combat_text::law::kOtherSource;
    const auto shown = combat_text::law::shown_as(of, weapon_attack, gates);
    if (!shown) return std::nullopt;
    return Style{shown->colour};
}

void damage_shield(const msg::combat::DamageShield& m, const Scene& scene, Writers out) {
    if (m.damage == 0) return;
    const auto damaged = scene.index.find(m.victim);
    if (damaged) feedback(out, *damaged, "WOUND", "", m.damage, m.school);
    const TextSource source = classify_source(m.source, scene.index, scene.self, scene.stores);
    // The feedback above is already written, so these switches silence just the floating number.
    if (!scene.gates.combat_damage || source == TextSource::Other) return;
    if (source == TextSource::Pet && !scene.gates.pet_melee_damage) return;
    const Style style{source == TextSource::Pet ? std::optional(kOrange) : std::nullopt};
    float_over(scene, m.victim, style, fmt::to_string(m.damage), 0, out);
}

void spell_damage_log(const msg::combat::SpellDamageLog& m, const Scene& scene, bool log_periodic, Writers out) {
    const bool critical = (m.hit_info & kHitCritical) != 0;
    const auto resisted = int32_t(m.resisted);
    // Tested first so that the line is not formatted while tracing is off.
    if (quarnel_assets::trace::enabled_for("fct"))
        quarnel_assets::trace::line("fct", fmt::format("recv spelldmg atk={:#x} target={:#x} dmg={} crit={}",
                                                       m.caster, m.target, m.damage, critical));
    if (const auto target = scene.index.find(m.target))
        if (const char* descriptor = wound_descriptor(m.damage, m.absorbed, resisted, critical))
            feedback(out, *target, "WOUND", descriptor, m.damage, m.school);
    if (is_self(scene, m.target))
        if (auto event = spell_damage_event(m, log_periodic)) out.events.write(std::move(*event));
    const auto style = style_of(scene, m.caster, m.spell);
    if (!style) return;
    if (auto text = combat_text::law::spell_text(m.damage, m.absorbed, resisted, critical))
        float_over(scene, m.target, *style, std::move(text->text), text->category, out);
}

void periodic_aura_log(const msg::combat::PeriodicAuraLog& m, const Scene& scene, const Names& names, Writers out) {
    namespace tick = msg::combat::tick;
    if (quarnel_assets::trace::enabled_for("fct"))
        quarnel_assets::trace::line("fct", fmt::format("recv periodic caster={:#x} target={:#x} ticks={}", m.caster,
                                                       m.target, m.ticks.size()));
    if (is_self(scene, m.target)) {
        // Looked up at the first heal tick and reused for the others, so a message without heals
        // does no name lookup.
        std::optional<std::string> healer;
        for (const auto& t : m.ticks) {
            std::optional<ui_unit::CombatTextEvent> event;
            if (const auto* d = std::get_if<tick::Damage>(&t)) {
                event = periodic_center_text(d->amount, d->absorbed, int32_t(d->resisted));
            } else if (const auto* h = std::get_if<tick::Heal>(&t)) {
                if (!healer) healer = caster_name(scene, names, m.caster);
                event = ui_unit::CombatTextEvent{*healer, fmt::to_string(h->amount), "PERIODIC_HEAL"};
            } else if (const auto* e = std::get_if<tick::Energize>(&t)) {
                event = power_event(e->power_type, e->amount);
            }
            if (event) out.events.write(std::move(*event));
        }
    }
    // A separate pass, because feedback is sent for any indexed target and not just for the
    // player. Energize ticks give none.
    if (const auto target = scene.index.find(m.target))
        for (const auto& t : m.ticks) {
            if (const auto* h = std::get_if<tick::Heal>(&t)) {
                feedback(out, *target, "HEAL", "", h->amount, 0);
            } else if (const auto* d = std::get_if<tick::Damage>(&t)) {
                if (const char* descriptor = wound_descriptor(d->amount, d->absorbed, int32_t(d->resisted), false))
                    feedback(out, *target, "WOUND", descriptor, d->amount, d->school);
            }
        }
    // One style serves all ticks, as they share caster and spell; heal and energize ticks float
    // nothing.
    const auto style = style_of(scene, m.caster, m.spell);
    if (!style) return;
    for (const auto& t : m.ticks)
        if (const auto* d = std::get_if<tick::Damage>(&t))
            if (auto text = combat_text::law::spell_text(d->amount, d->absorbed, int32_t(d->resisted), false))
                float_over(scene, m.target, *style, std::move(text->text), text->category, out);
}

void spell_log_miss(const msg::combat::SpellLogMiss& m, const Scene& scene, Writers out) {
    for (const auto& miss : m.misses) {
        const MissWords* words = miss_words(miss.miss_kind);
        // A reason without words gives no feedback. Above 11 the player still gets the
        // SPELL_MISSED event below; reason 0 gives neither.
        if (words)
            if (const auto target = scene.index.find(miss.target)) feedback(out, *target, words->action, "", 0, 0);
        if (is_self(scene, miss.target) && miss.miss_kind != 0) out.events.write(bare(miss_event(miss.miss_kind)));
    }
    const auto style = style_of(scene, m.caster, m.spell);
    if (!style) return;
    // An absorb floats in category 1, the other reasons in category 3; a reason without words
    // floats nothing.
    for (const auto& miss : m.misses)
        if (const MissWords* words = miss_words(miss.miss_kind))
            float_over(scene, miss.target, *style, words->text, miss.miss_kind == kMissAbsorb ? 1 : 3, out);
}

// Heals give feedback and an event but no floating text. The healer's name is looked up just when
// the player is the target.
void spell_heal_log(const msg::combat::SpellHealLog& m, const Scene& scene, const Names& names, Writers out) {
    if (const auto target = scene.index.find(m.target))
        feedback(out, *target, "HEAL", m.critical ? "CRITICAL" : "", m.amount, 0);
    if (is_self(scene, m.target))
        out.events.write(ui_unit::CombatTextEvent{caster_name(scene, names, m.caster), fmt::to_string(m.amount),
                                                  m.critical ? "HEAL_CRIT" : "HEAL"});
}

void spell_energize_log(const msg::combat::SpellEnergizeLog& m, std::optional<uint64_t> self,
                        engine::MessageWriter<ui_unit::CombatTextEvent>& events) {
    // An unknown player compares unequal to any GUID, so nothing is written then.
    if (self != m.target) return;
    if (auto event = power_event(m.power_type, m.amount)) events.write(std::move(*event));
}

std::optional<ui_unit::CombatTextEvent> melee_center_text(uint32_t hit_info, uint32_t victim_state, uint32_t damage,
                                                          uint32_t absorbed, int32_t resisted, uint32_t blocked) {
    // The victim's state decides before the numbers: state 2 with damage 50 still gives DODGE.
    // States 0, 1, 4 and those above 8 go on to the numbers.
    switch (victim_state) {
        case 2: return bare("DODGE");
        case 3: return bare("PARRY");
        case 5: return bare("BLOCK");
        case 6: return bare("EVADE");
        case 7: return bare("IMMUNE");
        case 8: return bare("DEFLECT");
        default: break;
    }
    if (damage > 0) {
        // The first reduction found is the one named: damage 30 with 10 blocked and 5 absorbed
        // gives BLOCK with 30 and 10.
        if (resisted >= 1) return with("RESIST", damage, std::optional(resisted));
        if (blocked != 0) return with("BLOCK", damage, std::optional(blocked));
        if (absorbed != 0) return with("ABSORB", damage, std::optional(absorbed));
        return with((hit_info & 0x80) ? "DAMAGE_CRIT" : "DAMAGE", damage);
    }
    // With no damage the bits in hit_info tell why, not the amounts, and the last line makes sure
    // that each call returns an event.
    if (hit_info & 0x20) return bare("ABSORB");
    if (hit_info & 0x40) return bare("RESIST");
    return bare("MISS");
}

// Shared by periodic_aura_log and by flagged spell damage. A tick that got through uses the melee
// words, such as RESIST for damage 40 with 10 resisted; one stopped entirely uses the SPELL_
// words.
std::optional<ui_unit::CombatTextEvent> periodic_center_text(uint32_t damage, uint32_t absorbed, int32_t resisted) {
    if (damage > 0) {
        if (resisted >= 1) return with("RESIST", damage, std::optional(resisted));
        if (absorbed != 0) return with("ABSORB", damage, std::optional(absorbed));
        return with("DAMAGE", damage);
    }
    if (absorbed != 0) return bare("SPELL_ABSORBED");
    if (resisted != 0) return bare("SPELL_RESISTED");
    return std::nullopt;
}

}  // namespace quarnel_app::combat_log::text
