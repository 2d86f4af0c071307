/*
 * Builds the talent pages from its arguments alone and keeps nothing between calls. build_pages
 * goes through each tab's talents twice: first to add up the known ranks, because the tier line of
 * a talent depends on the whole tab's total, then to make the views with talent_view and
 * add_requirements. Ranks come from rank_of, which the learn drain uses too, so the window and the
 * learn requests agree on the current rank.
 */
#include "quarnel_app/interface/ui_talent/pages.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace quarnel_app::ui_talent {

namespace {

using quarnel_formats::spells::SpellCatalog;
using quarnel_formats::talents::TalentTabInfo;
using quarnel_ui::script::talent::TalentPrereq;
using quarnel_ui::script::talent::TalentTabView;
namespace strings = quarnel_ui::strings;

// Tables place talents 0-based; the interface counts from 1. A hostile row or column at the top of
// the range stays there rather than wrapping to 0.
uint32_t one_based(uint32_t index) { return index == std::numeric_limits<uint32_t>::max() ? index : index + 1; }

// Caps instead of wrapping, so a huge sum cannot turn into a small number of spent points.
uint32_t clamp_u32(uint64_t value) { return uint32_t(std::min<uint64_t>(value, std::numeric_limits<uint32_t>::max())); }

// Id 0 and an id the spell table lacks both give an empty name.
std::string spell_name(const SpellCatalog& spells, uint32_t id) {
    const auto* row = id != 0 ? spells.get(id) : nullptr;
    return row ? row->name : std::string();
}

// The string of `key` filled with `args`; none when the interface lacks the string.
std::optional<std::string> filled(const strings::Lookup& global, std::string_view key, std::span<const strings::Arg> args) {
    const std::optional<std::string> text = global(key);
    if (!text) return std::nullopt;
    return strings::fill(*text, args);
}

// What one talent's view is decided on beside the talent itself.
struct TabFacts {
    // The references point into build_pages's arguments and the current tab, so a TabFacts must
    // not outlive its round of the loop there.
    const TalentCatalog& talents;
    const TalentTabInfo& tab;
    uint32_t points_spent = 0;
    const std::set<uint32_t>& known;
    const SpellCatalog& spells;
    const strings::Lookup& global;
};

// The requirement lines in their order: the points the tier needs, the spell the talent needs, the
// talent it needs (which also adds the prerequisite entry).
void add_requirements(TalentView& view, const Talent& talent, const TabFacts& facts) {
    // Rows count from 0 and each asks for five points more: row 0 needs none, row 2 needs 10, so
    // with 7 spent it gets the line. The widening keeps a large row from overflowing.
    const uint64_t tier_points = uint64_t(talent.row) * 5;
    if (facts.points_spent < tier_points) {
        const strings::Arg args[] = {strings::Arg::I(int64_t(tier_points)), strings::Arg::S(facts.tab.name)};
        if (auto line = filled(facts.global, "TOOLTIP_TALENT_TIER_POINTS", args)) view.lines.push_back(std::move(*line));
    }
    // A required spell that the spell table lacks adds no line, yet talent_view still reports
    // meets_prereq as false while it is unknown.
    if (talent.required_spell != 0 && !facts.known.contains(talent.required_spell))
        if (const auto* row = facts.spells.get(talent.required_spell)) {
            const strings::Arg args[] = {strings::Arg::S(row->name)};
            if (auto line = filled(facts.global, "ITEM_REQ_SKILL", args)) view.lines.push_back(std::move(*line));
        }
    if (talent.prereq_talent == 0) return;
    // Looked up in the talent's own tab; when it is not found there, neither an entry nor a line
    // is added.
    const Talent* needed = facts.talents.talent(talent.tab, talent.prereq_talent);
    if (needed == nullptr) return;
    // prereq_rank counts from 0: a value of 4 asks for five ranks, so a needed talent at rank 3 is
    // unmet and the line names 5. Widening before the addition keeps the highest value from
    // wrapping to 0, which every rank would meet.
    const uint64_t ranks_needed = uint64_t(talent.prereq_rank) + 1;
    const bool met = rank_of(*needed, facts.known) >= ranks_needed;
    view.prereqs.push_back(TalentPrereq{one_based(needed->row), one_based(needed->column), met});
    if (met) return;
    const int64_t count = int64_t(ranks_needed);
    if (const auto text = strings::plural("TOOLTIP_TALENT_PREREQ", count, facts.global)) {
        const strings::Arg args[] = {strings::Arg::I(count),
                                     strings::Arg::S(spell_name(facts.spells, needed->rank_spells[0]))};
        view.lines.push_back(strings::fill(*text, args));
    }
}

TalentView talent_view(const Talent& talent, const TabFacts& facts, uint32_t talent_points) {
    TalentView view;
    view.rank = rank_of(talent, facts.known);
    view.max_rank = talent.max_rank();
    // Ranks count from 1 and the array from 0: rank 3 shows entry 2, and an unlearned talent shows
    // its first rank's spell.
    view.spell = talent.rank_spells[view.rank == 0 ? 0 : view.rank - 1];
    // The current rank is also the index of the next one, so at rank 3 this is entry 3. The bound
    // keeps the last rank from reading past its spells.
    if (view.rank > 0 && view.rank < view.max_rank) view.next_spell = talent.rank_spells[view.rank];
    if (const auto* row = view.spell != 0 ? facts.spells.get(view.spell) : nullptr) {
        view.name = row->name;
        view.icon = row->icon;
    }
    add_requirements(view, talent, facts);
    view.tier = one_based(talent.row);
    view.column = one_based(talent.column);
    view.record_flag = talent.flag ? 1 : 0;
    // Looks at the required spell only; the needed talent is reported through prereqs, and missing
    // tier points through a line.
    view.meets_prereq = talent.required_spell == 0 || facts.known.contains(talent.required_spell);
    // Says that a point is free and a rank is left; the tier, the spell and the needed talent are
    // not weighed in.
    view.learnable = talent_points > 0 && view.rank < view.max_rank;
    return view;
}

}  // namespace

uint32_t rank_of(const Talent& talent, const std::set<uint32_t>& known) {
    // Counting down lets the highest known rank win. k is the rank and k - 1 its index, so the
    // unsigned counter can stop at 0 without wrapping; slots holding 0 are skipped.
    for (uint32_t k = uint32_t(talent.rank_spells.size()); k > 0; --k) {
        const uint32_t spell = talent.rank_spells[k - 1];
        if (spell != 0 && known.contains(spell)) return k;
    }
    return 0;
}

TalentUiState build_pages(const TalentCatalog& talents, const std::set<uint32_t>& known, const SpellCatalog& spells,
                          const PageOwner& owner, const strings::Lookup& global) {
    TalentUiState state;
    for (const TalentTabInfo* tab : talents.tabs_for_class(owner.race, owner.cls)) {
        const std::span<const Talent> in_tab = talents.talents_in_tab(tab->id);
        uint64_t spent = 0;
        // Each rank counts as one point: talents at ranks 5, 3 and 0 make 8 spent.
        for (const Talent& talent : in_tab) spent += rank_of(talent, known);
        const TabFacts facts{talents, *tab, clamp_u32(spent), known, spells, global};
        std::vector<TalentView> views;
        views.reserve(in_tab.size());
        for (const Talent& talent : in_tab) views.push_back(talent_view(talent, facts, owner.talent_points));
        // The tabs and the talent lists run in parallel, so both get an entry in each round, even
        // for a tab without talents.
        state.tabs.push_back(TalentTabView{tab->name, tab->background, facts.points_spent});
        state.talents.push_back(std::move(views));
    }
    state.talent_points = owner.talent_points;
    state.free_professions = owner.free_professions;
    return state;
}

}  // namespace quarnel_app::ui_talent
