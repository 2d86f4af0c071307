/*
 * Builds an item's tooltip view in a single pass: template_view starts from an empty view, copies
 * the plain fields, renders the spell descriptions, and last adds the charges, the catalog names
 * and the reputation line. Nothing is kept between calls; catalogs, spell table and lookups come
 * in from the caller and may be absent. spell_desc_text hands its sources to the token
 * substitution as a context that lives for one call. The token tests look at raw descriptions
 * without rendering them, which tells a caller whether a view's text can change with the player.
 */
#include "quarnel_app/interface/ui_items/template_view.hpp"

#include <cstdlib>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/skill_snapshot.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_script/token_printf.hpp"
#include "quarnel_formats/factions.hpp"
#include "quarnel_formats/itemclass.hpp"
#include "quarnel_formats/items.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/skill_lines.hpp"
#include "quarnel_formats/spells/tokens.hpp"

namespace quarnel_app::ui_items::feed {

namespace template_view_detail {

namespace tokens = quarnel_formats::spells::tokens;
using quarnel_ui::script::item_stats::ItemSpell;

// Standings 0 (Hated) to 6 are labelled by the next number; Exalted and any rank past it by 8.
constexpr uint32_t kLastPlainRank = 6;
constexpr uint32_t kTopStandingLabel = 8;

// Copies the catalog's string so that the view does not point into the table; a null pointer
// becomes an absent field.
std::optional<std::string> copy_of(const std::string* text) {
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// "Requires <faction> - <standing>" from the interface's own templates, or nothing when the faction
// has no name or either global is missing.
std::optional<std::string> reputation_line(const ItemInfo& info, const TemplateCatalogs& catalogs,
                                           const quarnel_ui::strings::Lookup& global) {
    if (info.required_rep_faction == 0 || !catalogs.factions || !global) return std::nullopt;
    const std::optional<std::string_view> faction = catalogs.factions->faction_name(info.required_rep_faction);
    if (!faction) return std::nullopt;
    // Rank 4 reads FACTION_STANDING_LABEL5 and rank 6 reads FACTION_STANDING_LABEL7, while ranks 7
    // and 12 both read FACTION_STANDING_LABEL8.
    const uint32_t standing = info.required_rep_rank <= kLastPlainRank ? info.required_rep_rank + 1 : kTopStandingLabel;
    const std::optional<std::string> label = global(fmt::format("FACTION_STANDING_LABEL{}", standing));
    const std::optional<std::string> tmpl = global("ITEM_REQ_REPUTATION");
    // An empty global counts as a missing one, so the tooltip drops the line instead of showing it
    // with a gap.
    if (!label || label->empty() || !tmpl || tmpl->empty()) return std::nullopt;
    const quarnel_ui::strings::Arg args[] = {quarnel_ui::strings::Arg::S(*faction), quarnel_ui::strings::Arg::S(*label)};
    return quarnel_ui::strings::fill(*tmpl, args);
}

// The charges of the first spell that has a count of them: 0 means unlimited and -1 a single use,
// neither of which the tooltip counts.
uint32_t charges_of(const ItemInfo& info) {
    // Slots are tried in order, so charges of -1, -5 and 3 give 5. Widening to 64 bits before
    // llabs lets the lowest 32-bit value lose its sign without overflow.
    for (const auto& spell : info.spells)
        if (spell.spell_id != 0 && spell.charges != 0 && spell.charges != -1)
            return uint32_t(std::llabs(int64_t(spell.charges)));
    return 0;
}

void copy_plain_fields(const ItemInfo& info, ItemTemplateView& v) {
    v.name = info.name;
    v.quality = info.quality;
    v.klass = info.class_;
    v.subclass = info.subclass;
    v.inventory_type = info.inventory_type;
    v.flags = info.flags;
    v.bonding = info.bonding;
    v.max_count = info.max_count;
    v.stackable = info.stackable;
    v.start_quest = info.start_quest;
    v.container_slots = info.container_slots;
    v.delay_ms = info.delay_ms;
    v.armor = info.armor;
    v.block = info.block;
    v.max_durability = info.max_durability;
    v.required_level = info.required_level;
    // The wire's -1 ("everyone") keeps every bit.
    v.allowable_class = uint32_t(info.allowable_class);
    v.allowable_race = uint32_t(info.allowable_race);
    v.required_skill = info.required_skill;
    v.required_skill_rank = info.required_skill_rank;
    v.required_spell = info.required_spell;
    v.required_honor_rank = info.required_honor_rank;
    v.required_city_rank = info.required_city_rank;
    v.required_rep_faction = info.required_rep_faction;
    v.required_rep_rank = info.required_rep_rank;
    v.lock_id = info.lock_id;
    v.page_text = info.page_text;
    v.sell_price = info.sell_price;
    v.item_set = info.item_set;
    v.random_property = info.random_property;
    v.resistances = info.resistances;
    v.description = info.description;
    // Both loops append, so the view must arrive with empty lists, as the new one from
    // template_view does.
    for (const auto& [type, value] : info.stats) v.stats.push_back({type, value});
    for (const auto& d : info.damages) v.damages.push_back({d.min, d.max, d.school});
}

void name_parts(const ItemInfo& info, const TemplateCatalogs& catalogs, const ui_action::Spells* spells,
                ItemTemplateView& v) {
    if (catalogs.classes) v.class_name = copy_of(catalogs.classes->name(info.class_));
    if (const auto* sub = catalogs.subclasses) {
        v.subclass_name = copy_of(sub->name(info.class_, info.subclass));
        v.subclass_display_name = copy_of(sub->display_name(info.class_, info.subclass));
        v.hides_subclass_name = sub->hides_name(info.class_, info.subclass);
        v.alt_proficiency = sub->proficiency_alt(info.class_, info.subclass);
    }
    if (info.required_skill != 0 && catalogs.skill_lines)
        if (const auto* line = catalogs.skill_lines->line(info.required_skill)) v.required_skill_name = line->name;
    if (info.required_spell != 0 && spells)
        if (const auto* spell = spells->get(info.required_spell)) v.required_spell_name = spell->name;
    if (catalogs.displays)
        if (const auto* display = catalogs.displays->get(info.display_info_id); display && display->icon)
            v.icon = display->icon;
}

}  // namespace template_view_detail

SkillValueLookup skill_values(const quarnel_protocol::messages::update_object::fields::ObjectFields* player,
                              const quarnel_formats::skill_lines::SkillLineCatalog* lines) {
    // The closure keeps the two bare pointers and reads through them at each call, so it must not
    // be called once the player's fields or the catalog are gone.
    return [player, lines](uint32_t spell) { return uint32_t(spell::spell_skill_value(player, lines, spell)); };
}

std::optional<std::string> spell_desc_text(uint32_t spell_id, const SpellTextSources& from) {
    namespace tokens = template_view_detail::tokens;
    if (!from.spells) return std::nullopt;
    const auto* spell = from.spells->get(spell_id);
    if (!spell || !spell->description || spell->description->empty()) return std::nullopt;
    const ui_action::Spells& table = *from.spells;
    // The context borrows: it points into the spell table and its lambdas hold the sources by
    // reference, so it must not outlive this call.
    tokens::TokenContext ctx;
    ctx.durations = &table.durations;
    ctx.radii = &table.radii;
    ctx.ranges = &table.ranges;
    // An empty std::function throws when called, so an absent lookup is answered with 0 here.
    ctx.caster_value = [&from](uint32_t id) { return from.skill_value ? from.skill_value(id) : 0u; };
    ctx.spell_lookup = [&table](uint32_t id) { return table.get(id); };
    ctx.home_text = [&from] { return from.bind_location; };
    ctx.global_string = [&from](std::string_view key) {
        return from.global ? from.global(key) : std::optional<std::string>();
    };
    ctx.printf = &ui_script::token_printf;
    ctx.mods = from.modifiers;
    std::string text = tokens::substitute(*spell->description, *spell, ctx);
    if (text.empty()) return std::nullopt;
    return text;
}

bool spell_has_tokens(const ui_action::Spells* spells, uint32_t spell_id) {
    // A null table, an unknown spell and an absent description all give false; a single "$"
    // anywhere in the raw text is enough for true.
    const auto* spell = spells ? spells->get(spell_id) : nullptr;
    return spell && spell->description && spell->description->find('$') != std::string::npos;
}

ItemTemplateView template_view(const ItemInfo& info, const TemplateCatalogs& catalogs, const SpellTextSources& text) {
    using namespace template_view_detail;
    ItemTemplateView v;
    copy_plain_fields(info, v);
    // Entries without text are dropped, so positions in v.spells need not match those in
    // info.spells: if the second of three has no description, the third lands at index 1. Tell
    // them apart by spell id, not by index.
    for (const auto& entry : info.spells)
        if (entry.spell_id != 0)
            if (std::optional<std::string> desc = spell_desc_text(entry.spell_id, text))
                v.spells.push_back(ItemSpell{entry.trigger, entry.spell_id, std::move(*desc)});
    // Counted from info and not from v.spells, so a spell whose description was dropped above
    // still supplies its charges.
    v.charges = charges_of(info);
    name_parts(info, catalogs, text.spells, v);
    v.required_reputation_text = reputation_line(info, catalogs, text.global);
    return v;
}

bool template_has_tokens(const ItemInfo& info, const ui_action::Spells* spells) {
    // Tests the same non-zero entries that template_view renders and stops at the first with a
    // token.
    for (const auto& entry : info.spells)
        if (entry.spell_id != 0 && spell_has_tokens(spells, entry.spell_id)) return true;
    return false;
}

}  // namespace quarnel_app::ui_items::feed
