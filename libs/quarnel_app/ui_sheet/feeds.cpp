/*
 * Turns the server's standings into reputation rows for the interface. The faction catalogue is
 * first indexed by list id, then the entries are walked in order, and each match yields a row with
 * its texts, band and flags. The band comes from the total, which is the server's standing plus
 * the base for the race and class.
 */
#include "quarnel_app/ui_sheet/feeds.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "quarnel_formats/factions.hpp"

namespace quarnel_app::ui_sheet {

namespace sheet_feed_detail {

// The reputation bands: the lowest total of each standing (Hated … Exalted) and the top of Exalted.
constexpr std::array<int32_t, 9> kBandFloors = {-42000, -6000, -3000, 0, 3000, 9000, 21000, 42000, 43000};
// The standing flags of the faction list.
constexpr uint8_t kFactionVisible = 0x01;
constexpr uint8_t kFactionAtWar = 0x02;
constexpr uint8_t kFactionHidden = 0x04;
constexpr uint8_t kFactionInvisibleForced = 0x08;
constexpr uint8_t kFactionPeaceForced = 0x10;
constexpr uint8_t kFactionInactive = 0x20;

// The band a total lies in, 0 Hated … 7 Exalted (clamped at both ends).
size_t band_of_total(int64_t total) {
    // The last element is only an upper edge, so the search stops at band 7. A total of 3500
    // passes the floors -6000, -3000, 0 and 3000, fails 9000 and gives band 4.
    size_t band = 0;
    while (band + 1 < kBandFloors.size() - 1 && total >= kBandFloors[band + 1]) ++band;
    return band;
}

}  // namespace sheet_feed_detail

ReputationState reputation_rows(const net::Reputations& reputations, const quarnel_formats::factions::FactionCatalog* catalog,
                                uint8_t race, uint8_t class_id, std::optional<int32_t> watched) {
    using namespace sheet_feed_detail;
    ReputationState state;
    if (!catalog) return state;
    // The table's factions by their list id, so the rows follow the server's order.
    std::map<int32_t, std::pair<uint32_t, const quarnel_formats::factions::FactionInfo*>> by_list_id;
    // Factions with a negative index are left out; if two share an index, the later one replaces
    // the earlier.
    for (const auto& [id, info] : catalog->reputation_factions())
        if (info && info->reputation_index >= 0) by_list_id[info->reputation_index] = {id, info};
    for (size_t i = 0; i < reputations.entries.size(); ++i) {
        const auto found = by_list_id.find(int32_t(i));
        if (found == by_list_id.end()) continue;
        const auto& [faction_id, info] = found->second;
        const auto& entry = reputations.entries[i];
        quarnel_ui::script::reputation::FactionEntry row;
        row.faction_id = faction_id;
        row.rep_list_id = int32_t(i);
        row.name = std::string(catalog->faction_name(faction_id).value_or(""));
        row.description = std::string(catalog->faction_description(faction_id).value_or(""));
        const int64_t total = int64_t(entry.standing) + info->base_for(race, class_id);
        const size_t band = band_of_total(total);
        row.bar_min = kBandFloors[band];
        row.bar_max = kBandFloors[band + 1];
        // The value is the whole total, not the distance into the band: 3500 gives a bar from 3000
        // to 9000 and standing_id 5. The top edge is exclusive, so 50000 is held at 42999.
        row.bar_value = int32_t(std::clamp<int64_t>(total, kBandFloors.front(), kBandFloors.back() - 1));
        row.standing_id = uint8_t(band + 1);
        // Either hiding flag outweighs the visible one: flags 0x05 give false, though the row is
        // still added.
        row.visible = (entry.flags & kFactionVisible) != 0 &&
                      (entry.flags & (kFactionHidden | kFactionInvisibleForced)) == 0;
        row.at_war = (entry.flags & kFactionAtWar) != 0;
        row.can_toggle_at_war = (entry.flags & kFactionPeaceForced) == 0;
        row.inactive = (entry.flags & kFactionInactive) != 0;
        state.factions.push_back(std::move(row));
    }
    state.watched = watched;
    return state;
}

}  // namespace quarnel_app::ui_sheet
