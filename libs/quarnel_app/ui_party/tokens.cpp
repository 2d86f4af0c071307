/*
 * Turns a unit token into a GUID and then into a streamed entity; resolve answers "player" itself
 * and passes other tokens to player_token_guid.
 */
#include "quarnel_app/ui_party/tokens.hpp"

#include <charconv>

namespace quarnel_app::ui_party {

std::optional<uint64_t> player_token_guid(std::string_view token, const target::Selection& selection,
                                          const GroupState* group) {
    if (token == "target") return selection.target;
    constexpr std::string_view kParty = "party";
    if (!group || !token.starts_with(kParty)) return std::nullopt;
    const std::string_view digits = token.substr(kParty.size());
    unsigned n = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The rest must be a whole number from 1 to 4: "party", "party5" and "party2x" fail, the last
    // because parsing stops at the x.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 4) return std::nullopt;
    const auto slots = group->party_slots();
    if (n > slots.size()) return std::nullopt;
    return slots[n - 1]->guid;
}

std::optional<std::pair<engine::Entity, uint64_t>> UnitTokens::resolve(std::string_view token,
                                                                       const target::Selection& selection) const {
    std::optional<uint64_t> guid;
    if (token == "player") guid = self ? (*self)->guid : std::nullopt;
    else guid = player_token_guid(token, selection, group ? &**group : nullptr);
    // GUID 0 names nobody, so it is never looked up; a unit that is not streamed in also gives
    // nothing.
    if (!guid || *guid == 0 || !index) return std::nullopt;
    const auto entity = (*index)->find(*guid);
    if (!entity) return std::nullopt;
    return std::pair{*entity, *guid};
}

}  // namespace quarnel_app::ui_party
