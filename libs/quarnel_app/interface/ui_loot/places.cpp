/*
 * Gives master-loot candidates their menu places and finds the name for each place. Outside a raid
 * the places are simply the candidates in order; in a raid they form a grid by subgroup, with
 * holes. The names are built index for index from the places, so a hole keeps its number. The
 * Candidates methods feed both steps from the optional group and name resources, and a hand-out
 * resolves its number through the same placing.
 */
#include "quarnel_app/interface/ui_loot/places.hpp"

#include <algorithm>

#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_app::ui_loot {

namespace {

// Eight subgroups match the three-bit mask used below: the result is 0 to 7, so the last block
// starts at 35 and ends within the 40 places.
constexpr size_t kSubgroups = 8, kPlacesPerSubgroup = 5;

// Null means the GUID is not in the roster. The pointer goes into the roster, so it must not be
// kept past a change of the group.
const ui_party::MemberEntry* member(const ui_party::GroupState& group, uint64_t guid) {
    const auto it = std::ranges::find(group.roster, guid, &ui_party::MemberEntry::guid);
    return it == group.roster.end() ? nullptr : &*it;
}

}  // namespace

std::vector<CandidatePlace> LootState::placed_candidates(std::span<const uint64_t> candidates,
                                                         const ui_party::GroupState& group) {
    if (group.group_type != 1) return {candidates.begin(), candidates.end()};
    // The raid menu lists eight subgroups of five; a candidate outside the roster is the player, who
    // stands in the own subgroup. Only the low three bits name a subgroup.
    std::vector<CandidatePlace> places(kSubgroups * kPlacesPerSubgroup);
    for (const uint64_t guid : candidates) {
        const auto* m = member(group, guid);
        const size_t subgroup = (m ? m->flags : group.own_flags) & 0x7u;
        const auto first = places.begin() + std::ptrdiff_t(subgroup * kPlacesPerSubgroup);
        // Fills the block from its front in candidate order. Subgroup 2 owns indexes 10 to 14, so
        // its first candidate lands on index 10, which the menu counts as 11.
        const auto free = std::find(first, first + kPlacesPerSubgroup, std::nullopt);
        if (free != first + kPlacesPerSubgroup) *free = guid;  // a sixth of one subgroup has no place
    }
    const auto last = std::find_if(places.rbegin(), places.rend(), [](const CandidatePlace& p) { return p.has_value(); });
    // Cuts only the empty tail; holes between filled places stay, or later numbers would shift.
    // With index 12 the last one filled, 13 places remain. With no candidate placed, base() is the
    // beginning and the list ends up empty.
    places.erase(last.base(), places.end());
    return places;
}

std::vector<std::optional<std::string>> place_names(const std::vector<CandidatePlace>& places,
                                                    const ui_party::GroupState* group, const names::NameCache* names) {
    std::vector<std::optional<std::string>> out;
    out.reserve(places.size());
    for (const auto& place : places) {
        std::optional<std::string> name;
        if (place) {
            if (const auto* m = group ? member(*group, *place) : nullptr) {
                if (!m->name.empty()) name = m->name;
            } else if (names) {
                name = names->peek(*place);
                if (name && name->empty()) name.reset();
            }
        }
        // Pushed for empty places as well, to keep names and places at the same index.
        out.push_back(std::move(name));
    }
    return out;
}

std::vector<CandidatePlace> Candidates::places(std::span<const uint64_t> candidates) const {
    static const ui_party::GroupState kAlone;
    return LootState::placed_candidates(candidates, group ? **group : kAlone);
}

std::vector<std::optional<std::string>> Candidates::names_for(const std::vector<CandidatePlace>& places) const {
    return place_names(places, group ? &**group : nullptr, names ? &**names : nullptr);
}

}  // namespace quarnel_app::ui_loot
