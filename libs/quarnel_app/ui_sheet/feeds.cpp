#include "quarnel_app/ui_sheet/feeds.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "quarnel_formats/factions.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_ui/script/item_stats/item_stats.hpp"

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
constexpr uint32_t kSoulboundFlag = 0x1;

// The band a total lies in, 0 Hated … 7 Exalted (clamped at both ends).
size_t band_of_total(int64_t total) {
    size_t band = 0;
    while (band + 1 < kBandFloors.size() - 1 && total >= kBandFloors[band + 1]) ++band;
    return band;
}

std::optional<std::pair<uint32_t, uint32_t>> durability_of(const ObjectFields& item) {
    const auto current = item.item_durability();
    const auto maximum = item.item_max_durability();
    if (!current || !maximum || *maximum == 0) return std::nullopt;
    return std::pair{*current, *maximum};
}

}  // namespace sheet_feed_detail

UnitCombatStats combat_stats(const ObjectFields& player) {
    UnitCombatStats c;
    for (uint8_t i = 0; i < c.stats.size(); ++i) {
        c.stats[i] = int32_t(player.unit_stat(i).value_or(0));
        c.stat_pos[i] = int32_t(player.player_posstat(i).value_or(0));
        c.stat_neg[i] = int32_t(player.player_negstat(i).value_or(0));
    }
    for (uint8_t i = 0; i < c.resistances.size(); ++i) {
        c.resistances[i] = int32_t(player.unit_resistance(i).value_or(0));
        c.resistance_pos[i] = int32_t(player.player_resistance_buff_pos(i).value_or(0));
        c.resistance_neg[i] = int32_t(player.player_resistance_buff_neg(i).value_or(0));
    }
    c.min_damage = player.unit_min_damage().value_or(0.0f);
    c.max_damage = player.unit_max_damage().value_or(0.0f);
    c.min_off_hand_damage = player.unit_min_offhand_damage().value_or(0.0f);
    c.max_off_hand_damage = player.unit_max_offhand_damage().value_or(0.0f);
    c.min_ranged_damage = player.unit_min_ranged_damage().value_or(0.0f);
    c.max_ranged_damage = player.unit_max_ranged_damage().value_or(0.0f);
    c.attack_speed_ms = player.unit_base_attack_time(0).value_or(0);
    if (const auto off = player.unit_base_attack_time(1); off && *off != 0) c.off_hand_speed_ms = *off;
    c.ranged_speed_ms = player.unit_ranged_attack_time().value_or(0);
    const auto [ap_pos, ap_neg] = player.unit_attack_power_mods();
    c.attack_power = int32_t(player.unit_attack_power().value_or(0));
    c.attack_power_pos = ap_pos;
    c.attack_power_neg = ap_neg;
    const auto [rap_pos, rap_neg] = player.unit_ranged_attack_power_mods();
    c.ranged_attack_power = int32_t(player.unit_ranged_attack_power().value_or(0));
    c.ranged_attack_power_pos = rap_pos;
    c.ranged_attack_power_neg = rap_neg;
    c.dodge_chance = player.player_dodge_percentage().value_or(0.0f);
    c.parry_chance = player.player_parry_percentage().value_or(0.0f);
    c.block_chance = player.player_block_percentage().value_or(0.0f);
    return c;
}

InvSlotView worn_slot_view(const ObjectFields& item, const ItemInfo* info) {
    InvSlotView v;
    v.item_id = item.object_entry().value_or(0);
    v.count = std::max<uint32_t>(item.item_stack_count().value_or(1), 1);
    v.flags = item.item_flags().value_or(0);
    v.soulbound = (v.flags & sheet_feed_detail::kSoulboundFlag) != 0;
    if (const auto d = sheet_feed_detail::durability_of(item)) {
        v.has_durability = true;
        v.durability = d->first;
        v.max_durability = d->second;
    }
    if (info) {
        v.quality = info->quality;
        v.name = info->name;
        v.link = quarnel_ui::script::item_stats::item_link(info->quality, v.item_id, info->name);
        v.is_container = info->container_slots != 0;
    }
    return v;
}

ContainerSlot bag_slot_view(const ObjectFields& item, const ItemInfo* info) {
    ContainerSlot s;
    s.item_id = item.object_entry().value_or(0);
    s.count = std::max<uint32_t>(item.item_stack_count().value_or(1), 1);
    s.flags = item.item_flags().value_or(0);
    s.bound = (s.flags & sheet_feed_detail::kSoulboundFlag) != 0;
    s.durability = sheet_feed_detail::durability_of(item);
    if (info) {
        s.quality = info->quality;
        s.link = quarnel_ui::script::item_stats::item_link(info->quality, s.item_id, info->name);
    }
    return s;
}

ReputationState reputation_rows(const net::Reputations& reputations, const quarnel_formats::factions::FactionCatalog* catalog,
                                uint8_t race, uint8_t class_id, std::optional<int32_t> watched) {
    using namespace sheet_feed_detail;
    ReputationState state;
    if (!catalog) return state;
    // The table's factions by their list id, so the rows follow the server's order.
    std::map<int32_t, std::pair<uint32_t, const quarnel_formats::factions::FactionInfo*>> by_list_id;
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
        row.bar_value = int32_t(std::clamp<int64_t>(total, kBandFloors.front(), kBandFloors.back() - 1));
        row.standing_id = uint8_t(band + 1);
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
