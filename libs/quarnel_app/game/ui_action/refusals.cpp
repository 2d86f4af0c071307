/*
 * Holds the local checks that can stop an attack or a cast, and the text helpers for failure
 * lines. The checks are built from queries that name the first obstacle and wrappers that log it
 * and queue it for the player. A wrapper returns true when it refuses; absent unit fields or an
 * absent spell row let the action pass. Nothing is remembered between calls, so each answer
 * reflects the fields and objects passed in.
 */
#include "quarnel_app/game/ui_action/refusals.hpp"

#include <array>
#include <utility>

#include "engine/core/log.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::ui_action {

namespace refusal_detail {

const engine::log::Target kLog{"quarnel_app::ui_action"};

// Unit flag bits that stop an attack, in the order they are looked at.
struct Blocking {
    uint32_t bit;
    std::string_view key;
};
// The first match wins, so the order decides the key: flags 0x60000 hold both the stunned and the
// pacified bit and give ERR_ATTACK_STUNNED.
constexpr std::array<Blocking, 4> kBlockingFlags{{
    {0x40000, "ERR_ATTACK_STUNNED"},
    {0x20000, "ERR_ATTACK_PACIFIED"},
    {0x800000, "ERR_ATTACK_FLEEING"},
    {0x400000, "ERR_ATTACK_CONFUSED"},
}};

uint32_t carried(const ObjectFields& player, const net::Objects& objects, uint32_t entry) {
    return ui_items::count_of(player, objects, entry, ui_items::Scope::carried());
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The text with every occurrence of `token` taken out, in one pass from the left.
std::string without(std::string_view text, std::string_view token) {
    std::string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        // The scan resumes behind a match, so a token formed by joining both sides is kept: taking
        // "%s" out of "%%ss" leaves "%s". The token must not be empty, or `at` would not advance.
        if (text.substr(at, token.size()) == token) {
            at += token.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

}  // namespace refusal_detail

CastFailLine CastFailLine::passthrough(std::string text) {
    // Both fields hold the same text, so the copy has to be taken before `text` is moved from.
    std::string arg_text = text;
    return CastFailLine{"ERR_SPELL_FAILED_S", std::move(text), std::move(arg_text)};
}

std::optional<std::string_view> attack_actor_blocked(const ObjectFields* actor, std::optional<uint64_t> allowed_charmer) {
    if (!actor) return std::nullopt;
    if (actor->is_dead_or_ghost()) return "ERR_ATTACK_DEAD";
    // With no `allowed_charmer` given, any charmer refuses the attack.
    if (const auto charmer = actor->unit_charmed_by(); charmer && !(allowed_charmer && *allowed_charmer == *charmer))
        return "ERR_ATTACK_CHARMED";
    const uint32_t flags = actor->unit_flags();
    for (const refusal_detail::Blocking& b : refusal_detail::kBlockingFlags)
        if ((flags & b.bit) != 0) return b.key;
    if (actor->unit_mount_display_id() != 0) return "ERR_ATTACK_MOUNTED";
    return std::nullopt;
}

bool attack_actor_refusal(const ObjectFields* actor, std::optional<uint64_t> allowed_charmer, UiErrorKeys& errors) {
    const std::optional<std::string_view> key = attack_actor_blocked(actor, allowed_charmer);
    if (!key) return false;
    engine::log::debug(refusal_detail::kLog, "ui_action: attack refused locally by the actor's own state — {}", *key);
    errors.push(UiError{{}, *key});
    return true;
}

std::optional<uint32_t> first_missing_totem(const quarnel_formats::spells::SpellDisplay& spell,
                                            const ObjectFields& player, const net::Objects& objects) {
    // A zero entry is an unused slot and asks for nothing.
    for (const uint32_t totem : spell.totems)
        if (totem != 0 && refusal_detail::carried(player, objects, totem) == 0) return totem;
    return std::nullopt;
}

std::optional<uint32_t> first_short_reagent(const quarnel_formats::spells::SpellDisplay& spell,
                                            const ObjectFields& player, const net::Objects& objects) {
    // Carrying exactly the count is enough: with 5 needed, 4 carried is short and 5 passes.
    for (const auto& reagent : spell.reagents)
        if (reagent.item != 0 && refusal_detail::carried(player, objects, reagent.item) < reagent.count)
            return reagent.item;
    return std::nullopt;
}

bool reagent_totem_refusal(uint32_t spell_id, const quarnel_formats::spells::SpellDisplay* spell,
                           const ObjectFields* player, const net::Objects& objects, CastErrors* errors) {
    if (!spell || !player) return false;
    uint8_t reason = 0;
    // Totems are looked at first, so a player short of both gets only the totem reason.
    if (first_missing_totem(*spell, *player, objects)) reason = kFailedTotems;
    else if (first_short_reagent(*spell, *player, objects)) reason = kFailedReagents;
    else return false;
    engine::log::debug(refusal_detail::kLog, "ui_action: cast {}, refused locally — missing totem/reagent ({:#04x})",
                       spell_id, reason);
    // The refusal stands without a queue too; the caller then learns of it only from the return
    // value.
    if (errors) errors->push_local(spell_id, reason);
    return true;
}

std::string strip_tokens(std::string_view tmpl) {
    if (tmpl.find('%') == std::string_view::npos) return std::string(tmpl);
    // For example "Requires %s (%d)." becomes "Requires  ()." here, then "Requires ()." once the
    // words are joined, and "Requires" after the trailing marks are dropped.
    const std::string bare = refusal_detail::without(refusal_detail::without(tmpl, "%s"), "%d");
    std::string out;
    out.reserve(bare.size());
    for (size_t at = 0; at < bare.size();) {
        while (at < bare.size() && refusal_detail::is_space(bare[at])) ++at;
        const size_t start = at;
        while (at < bare.size() && !refusal_detail::is_space(bare[at])) ++at;
        // White space at the end leaves an empty word, which ends the loop before another
        // separator is added.
        if (at == start) break;
        if (!out.empty()) out += ' ';
        out.append(bare, start, at - start);
    }
    while (!out.empty() && std::string_view(" ().:").find(out.back()) != std::string_view::npos) out.pop_back();
    return out;
}

std::vector<std::string> FailArgs::shapeshift_forms(const Spells& spells, uint32_t mask) {
    std::vector<std::string> names;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if ((mask & (uint32_t{1} << bit)) == 0) continue;
        // Form ids start at 1 while bits start at 0: mask 0x5 has bits 0 and 2 set and looks up
        // forms 1 and 3.
        const auto* form = spells.forms.get(bit + 1);
        if (form && !form->name.empty()) names.push_back(form->name);
    }
    return names;
}

}  // namespace quarnel_app::ui_action
