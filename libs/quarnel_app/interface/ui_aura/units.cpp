/*
 * Once per frame UnitAuras::feed rebuilds the token table, walks from the units it names along
 * their targets, and gives the script host the lists whose version moved. On the way handle()
 * builds a unit's list and records its target. One counter numbers the unit lists and the player's
 * own list alike; pushed holds the version the host has, token_slots the version each token last
 * saw. From the latter feed derives the tokens it returns.
 */
#include "quarnel_app/interface/ui_aura/units.hpp"

#include <string>

#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_formats/spells/catalog.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_aura::units {

namespace {

constexpr uint8_t kRaidType = 1;
constexpr uint8_t kUnitType = 3, kPlayerType = 4;
// A unit whose flags carry this bit shows its helpful auras to everyone.
constexpr uint32_t kBuffsShownFlag = 0x08000000;
constexpr size_t kPartySize = 4;
constexpr size_t kRaidSize = 40;

// Where each event token looks in the table.
enum class TokenKind : uint8_t { Pet, Target, TargetTarget, Party, PartyPet, Raid, RaidPet };
struct TokenPlace {
    TokenKind kind;
    uint8_t index;
};

// The views point into texts of the same object, so a copied table would keep views into the old
// one; token_table() constructs its single instance in place.
struct TokenTable {
    std::array<std::string, kEventTokens> texts;
    std::array<std::string_view, kEventTokens> views;
    std::array<TokenPlace, kEventTokens> places;

    TokenTable() {
        size_t n = 0;
        const auto add = [&](std::string text, TokenKind kind, size_t index) {
            texts[n] = std::move(text);
            places[n] = {kind, uint8_t(index)};
            ++n;
        };
        // The order of these calls is the order feed() reports tokens in. Their number, 3 + 4 + 4
        // + 40 + 40 = 91, must equal kEventTokens, the size of the arrays.
        add("pet", TokenKind::Pet, 0);
        add("target", TokenKind::Target, 0);
        add("targettarget", TokenKind::TargetTarget, 0);
        for (size_t i = 0; i < kPartySize; ++i) add("party" + std::to_string(i + 1), TokenKind::Party, i);
        for (size_t i = 0; i < kPartySize; ++i) add("partypet" + std::to_string(i + 1), TokenKind::PartyPet, i);
        for (size_t i = 0; i < kRaidSize; ++i) add("raid" + std::to_string(i + 1), TokenKind::Raid, i);
        for (size_t i = 0; i < kRaidSize; ++i) add("raidpet" + std::to_string(i + 1), TokenKind::RaidPet, i);
        for (size_t i = 0; i < kEventTokens; ++i) views[i] = texts[i];
    }
};

const TokenTable& token_table() {
    static const TokenTable table;
    return table;
}

// The raid lists are only as long as the raid, so "raid7" in a raid of five reads 0.
uint64_t at(const std::vector<uint64_t>& list, size_t index) { return index < list.size() ? list[index] : 0; }

// The GUID the event token stands for in the table; 0 for none.
uint64_t token_guid(const UnitGuids& g, TokenPlace place) {
    switch (place.kind) {
        case TokenKind::Pet: return g.pet;
        case TokenKind::Target: return g.target;
        // Reads the targets recorded by handle(), so it gives a result only after the walk in
        // feed(); a target that is out of view or no unit has no record.
        case TokenKind::TargetTarget: {
            if (g.target == 0) return 0;
            const auto it = g.targets.find(g.target);
            return it == g.targets.end() ? 0 : it->second;
        }
        case TokenKind::Party: return g.party[place.index];
        case TokenKind::PartyPet: return g.party_pets[place.index];
        case TokenKind::Raid: return at(g.raid, place.index);
        case TokenKind::RaidPet: return at(g.raid_pets, place.index);
    }
    return 0;
}

bool is_unit(const ObjectFields& fields) {
    const uint8_t type = fields.object_type();
    return type == kUnitType || type == kPlayerType;
}

const net::Reputations& no_reputations() {
    static const net::Reputations empty;
    return empty;
}

}  // namespace

const std::array<std::string_view, kEventTokens>& event_tokens() { return token_table().views; }

void other_unit_inputs(const SpellCatalog* catalog, const ObjectFields& unit, bool buffs_visible,
                       std::vector<AuraInput>& out) {
    // With buffs hidden the scan starts at slot 32 and covers just the 16 harmful slots.
    for (uint8_t s = buffs_visible ? 0 : kFirstHarmfulSlot; s < kAuraSlots; ++s) {
        const auto slot = unit.unit_aura(s);
        if (!slot || !shown_in_aura_ui(catalog, slot->spell_id)) continue;
        out.push_back({slot->slot, slot->spell_id, slot->stack_count, slot->flags});
    }
}

void record_inputs(const SpellCatalog* catalog, std::span<const std::pair<uint8_t, uint32_t>> roster_slots,
                   std::vector<AuraInput>& out) {
    for (const auto& [slot, spell] : roster_slots) {
        if (spell == 0 || !shown_in_aura_ui(catalog, spell)) continue;
        out.push_back({slot, spell, 1, 0});
    }
}

bool buffs_visible_on(const ObjectFields& unit, const ObjectFields* player, const target::relations::Factions* factions,
                      const net::Reputations& reputations, const FieldsLookup& lookup) {
    // The flag is tested first, so it shows buffs even to a charmed player, who otherwise sees
    // none.
    if ((unit.unit_flags() & kBuffsShownFlag) != 0) return true;
    if (player && player->unit_charmed_by().value_or(0) != 0) return false;
    return target::relations::can_assist(&unit, factions, reputations, player, lookup);
}

void fill_group(UnitGuids& guids, const ui_party::GroupState& group, const FieldsLookup& lookup) {
    const auto party = group.party_slots();
    for (size_t i = 0; i < party.size() && i < kPartySize; ++i) {
        const uint64_t member = party[i]->guid;
        guids.party[i] = member;
        guids.party_pets[i] = group.party_pet_guid(member, member ? lookup(member) : nullptr).value_or(0);
    }
    if (group.group_type != kRaidType) return;
    guids.raid.reserve(group.roster.size() + 1);
    // The player takes the first place, so "raid1" is the player and roster entry 0 becomes
    // "raid2".
    guids.raid.push_back(guids.player);
    for (const auto& member : group.roster) guids.raid.push_back(member.guid);
    guids.raid_pets.reserve(guids.raid.size());
    // One entry per raid member, 0 for no pet, keeps "raidpetN" aligned with "raidN".
    for (const uint64_t member : guids.raid)
        guids.raid_pets.push_back(member ? group.pet_edge_guid(member, lookup(member)).value_or(0) : 0);
}

// The span points into the stored entry and is valid only until a later feed rebuilds or erases
// that entry.
std::span<const AuraState> UnitAuras::list(uint64_t guid) const {
    const auto it = entries.find(guid);
    if (it == entries.end()) return {};
    return it->second.auras;
}

void UnitAuras::handle(uint64_t guid, bool member, const UnitFeedContext& context) {
    // A unit in view gets its target recorded on the first visit, so this ends the walk when two
    // units target each other.
    if (guids.targets.contains(guid)) return;
    const ObjectFields* fields = (*context.lookup)(guid);
    if (fields && is_unit(*fields)) {
        const uint64_t next = fields->unit_target().value_or(0);
        guids.targets[guid] = next;
        work.emplace_back(next, false);
    }
    // The player's target is followed above, but the player's own list is not built here and gets
    // no entry.
    if (guid == context.player) return;
    auto found = entries.find(guid);
    if (found != entries.end() && found->second.stamp == frame) return;

    scratch.clear();
    if (!fields) {
        // Nothing is stamped here, so a member first reached as somebody's target is still built
        // when its own work item, marked as member, comes up.
        if (!member) return;
        if (context.group) record_inputs(context.spells, context.group->roster_aura_slots(guid), scratch);
    } else if (!is_unit(*fields)) {
        // An object that is no unit (an NPC window opened at a game object) carries no auras.
        return;
    } else {
        const bool visible =
            guid == context.pet ||
            buffs_visible_on(*fields, context.player_fields, context.factions,
                             context.reputations ? *context.reputations : no_reputations(), *context.lookup);
        other_unit_inputs(context.spells, *fields, visible, scratch);
    }

    // A unit without visible auras gets an entry too, with an empty list, and so counts as present
    // for its tokens.
    if (found == entries.end()) {
        GuidList entry{scratch, aura_list(context.spells, scratch), ++version_counter, frame};
        entries.emplace(guid, std::move(entry));
        return;
    }
    GuidList& entry = found->second;
    entry.stamp = frame;
    if (entry.inputs == scratch) return;
    entry.inputs = scratch;
    std::vector<AuraState> auras = aura_list(context.spells, scratch);
    // Inputs can differ while the list stays equal, as when a spell moves from slot 3 to slot 4;
    // the version then stays and nothing is sent.
    if (auras == entry.auras) return;
    entry.auras = std::move(auras);
    entry.version = ++version_counter;
}

std::vector<std::string_view> UnitAuras::feed(quarnel_ui::script::UiScript& host, const UnitFeedContext& context) {
    ++frame;
    const bool present = context.spells != nullptr;
    // Entries hold names and icons from the old table, and equal inputs would skip the rebuild.
    // Clearing them forces new versions, so every list still in use is sent again.
    if (context.spells_changed || present != spells_present) {
        spells_present = present;
        entries.clear();
    }
    // Counter values start at 1, so 0 marks a first feed.
    if (context.player_changed || player_version == 0) player_version = ++version_counter;

    // The token table.
    guids = UnitGuids{};
    guids.player = context.player;
    guids.pet = context.pet;
    guids.target = context.target;
    guids.mouseover = context.mouseover;
    guids.npc = context.npc;
    if (context.group) fill_group(guids, *context.group, *context.lookup);

    // The units it names, and the targets of every unit in view as far as they lead.
    work.clear();
    for (const uint64_t g : {guids.player, guids.pet, guids.target, guids.mouseover, guids.npc}) work.emplace_back(g, false);
    for (const uint64_t g : guids.party) work.emplace_back(g, true);
    for (const uint64_t g : guids.party_pets) work.emplace_back(g, true);
    for (const uint64_t g : guids.raid) work.emplace_back(g, true);
    for (const uint64_t g : guids.raid_pets) work.emplace_back(g, true);
    while (!work.empty()) {
        const auto [guid, member] = work.back();
        work.pop_back();
        if (guid != 0) handle(guid, member, context);
    }
    // Must follow the walk, which fills guids.targets.
    host.set_unit_guids(guids);

    // Units no longer handled leave; new versions are handed over, and the lists of units that left
    // are withdrawn.
    std::erase_if(entries, [&](const auto& e) { return e.second.stamp != frame; });
    // pushed outlives the entries: a rebuilt list has a higher counter value than the one noted
    // there, so it is sent again.
    for (const auto& [guid, entry] : entries) {
        auto [it, inserted] = pushed.try_emplace(guid, entry.version);
        if (!inserted && it->second == entry.version) continue;
        it->second = entry.version;
        host.set_unit_auras(guid, entry.auras);
    }
    for (auto it = pushed.begin(); it != pushed.end();) {
        if (entries.contains(it->first)) {
            ++it;
            continue;
        }
        host.set_unit_auras(it->first, std::nullopt);
        it = pushed.erase(it);
    }

    // The tokens whose unit or list changed since their last event.
    const TokenTable& tokens = token_table();
    token_slots.resize(kEventTokens);
    std::vector<std::string_view> out;
    for (size_t t = 0; t < kEventTokens; ++t) {
        const uint64_t guid = token_guid(guids, tokens.places[t]);
        TokenSlot now;
        // The player has no entry, so tokens that name the player, such as "raid1", follow
        // player_version instead.
        if (guid != 0 && guid == context.player) {
            now = {true, guid, player_version};
        } else if (const auto it = guid ? entries.find(guid) : entries.end(); it != entries.end()) {
            now = {true, guid, it->second.version};
        } else {
            now = {false, guid, 0};
        }
        TokenSlot& slot = token_slots[t];
        // A token that loses its unit is not reported, but the stored absence makes it fire once a
        // unit with an entry returns.
        if (now.present && (!slot.present || slot.guid != now.guid || slot.version != now.version))
            out.push_back(tokens.views[t]);
        slot = now;
    }
    return out;
}

}  // namespace quarnel_app::ui_aura::units
