/*
 * Searches the GUID index linearly and compares cached names, stopping at the first match.
 */
#include "quarnel_app/interface/ui_duel/streamed_player.hpp"

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_app::ui_duel {

std::optional<uint64_t> streamed_player_named(std::string_view name, const ::quarnel_app::net::GuidIndex& index,
                                              const names::NameCache& names) {
    // An empty name finds nobody, whatever the cache holds.
    if (name.empty()) return std::nullopt;
    for (const auto& [guid, entity] : index.map) {
        (void)entity;
        // For example 0xF130000000000001 shifted by 48 leaves 0xF130, so it is skipped before the
        // name lookup.
        if (guid == 0 || (guid >> 48) != 0) continue;
        if (const auto known = names.peek(guid); known && quarnel_bytes::ascii_iequals(*known, name)) return guid;
    }
    return std::nullopt;
}

}  // namespace quarnel_app::ui_duel
