/*
 * Decodes party and raid message bodies, and maintains member statistics outside of message
 * reading. The readers go through a BodyReader in body order and end in finish, apart from a few
 * early returns. Member statistics come from two sources that fill the same record: an update
 * whose mask says which fields are present, or a snapshot taken from a unit's update fields. Aura
 * lists link these parts: both sources produce them in ascending slot order, which the patching
 * step relies on for its binary search.
 */
#include "quarnel_protocol/messages/group.hpp"

#include <algorithm>

#include "quarnel_protocol/messages/body_reader.hpp"

namespace quarnel_protocol::messages::group {

namespace {

// Caps for preallocation only; longer lists are still read in full.
constexpr size_t kMemberReserve = 40;
constexpr size_t kInstanceReserve = 1024;

using update_object::fields::ObjectFields;

// A u32 mask has no bit 32 or above, so a count past 32 reads nothing more (and never shifts by 32
// or more, which is undefined).
void read_slots(BodyReader& in, AuraList& out, uint32_t mask, uint8_t first, uint8_t count) {
    // Only set bits have a spell in the body. With first = 32 and mask 0b101, two u16 values are
    // read, for slots 32 and 34. A spell of 0 is kept in the list, since patch_auras takes it as
    // the removal of that slot.
    for (unsigned i = 0; i < count && i < 32 && in.ok(); ++i)
        if (mask & (1u << i)) out.push_back(PartyAura{uint8_t(first + i), in.u16()});
}

// An absent field becomes 0, and larger values lose their upper half: 70000 becomes 4464.
uint16_t low16(std::optional<uint32_t> v) { return uint16_t(v.value_or(0) & 0xFFFF); }

// Health and power of one unit, narrowed to the 16-bit widths of the statistics record, so member
// and pet can share one extraction.
struct Vitals {
    uint16_t health, max_health;
    uint8_t power_type;
    uint16_t power, max_power;
};
Vitals vitals(const ObjectFields& f) {
    Vitals v{};
    v.health = low16(f.unit_health());
    v.max_health = low16(f.unit_max_health());
    v.power_type = f.unit_power_type();
    // Power is looked up only for types 0 to 4; for any other type both power values stay at the 0
    // from the value initialisation.
    if (v.power_type <= 4) {
        v.power = low16(f.unit_power(v.power_type));
        v.max_power = low16(f.unit_max_power(v.power_type));
    }
    return v;
}

void aura_lists(const ObjectFields& f, std::optional<AuraList>& positive, std::optional<AuraList>& negative) {
    // Both lists are made present even if no aura is found, so an empty list means "no auras"
    // while an absent one means "not known". Any earlier content is replaced.
    positive.emplace();
    negative.emplace();
    for (uint8_t slot = 0; slot < 48; ++slot) {
        auto a = f.unit_aura(slot);
        // The test uses the low 16 bits because those are what gets stored; an entry with spell 0
        // would read as an emptied slot.
        if (!a || (a->spell_id & 0xFFFF) == 0) continue;
        (slot < 32 ? *positive : *negative).push_back(PartyAura{slot, uint16_t(a->spell_id & 0xFFFF)});
    }
}

}  // namespace

void PartyMemberStatsInfo::snapshot_descriptor(const ObjectFields& member, const ObjectFields* pet,
                                               const std::string* name) {
    const Vitals v = vitals(member);
    // Online is the starting value, and the other bits are added from two separate flag fields. A
    // living member whose only flag is unit flag 0x1000 ends up with 1 | 2 = 3.
    uint8_t s = 1;
    if (member.player_flags() & 0x10) s |= 8;
    if (member.unit_flags() & 0x1000) s |= 2;
    if (member.player_flags() & 0x80) s |= 0x10;
    // This tests the full 32-bit health and not the narrowed copy, in which 65536 would look like
    // 0. An absent health field counts as 0 and so sets the dead bit.
    if (member.unit_health().value_or(0) == 0) s |= 4;
    status = s;
    health = v.health;
    max_health = v.max_health;
    power_type = v.power_type;
    level = low16(member.unit_level());
    power = v.power;
    max_power = v.max_power;
    aura_lists(member, auras, negative_auras);
    const auto pet_id = member.unit_pet_guid();
    // Both the pet's GUID and its fields are needed; with either one lacking, the whole pet part
    // is cleared so that no values of an earlier pet remain.
    if (pet_id && pet) {
        pet_guid = *pet_id;
        // Without a name the previously stored pet name stays, unlike the other pet members, which
        // are overwritten.
        if (name) pet_name = *name;
        pet_model = low16(pet->unit_displayid());
        const Vitals p = vitals(*pet);
        pet_health = p.health;
        pet_max_health = p.max_health;
        pet_power_type = p.power_type;
        pet_power = p.power;
        pet_max_power = p.max_power;
        aura_lists(*pet, pet_auras, pet_negative_auras);
    } else {
        pet_guid.reset();
        pet_name.reset();
        pet_model.reset();
        pet_health.reset();
        pet_max_health.reset();
        pet_power_type.reset();
        pet_power.reset();
        pet_max_power.reset();
        pet_auras.reset();
        pet_negative_auras.reset();
    }
}

// Changes are applied one after another, so a later change to the same slot wins. Stored {3: 100,
// 7: 200} with changes {3: 0, 5: 300} becomes {5: 300, 7: 200}. The stored list must already be
// sorted by slot; the changes may come in any order.
void patch_auras(std::optional<AuraList>& stored, const AuraList& changes) {
    // The first patch creates the list, which then stays present even if no aura ends up in it.
    if (!stored) stored.emplace();
    auto& list = *stored;
    for (const PartyAura& ch : changes) {
        // The search is repeated for each change because insert and erase invalidate iterators.
        // Its result is also the position where a new slot must go to keep the order.
        auto it = std::lower_bound(list.begin(), list.end(), ch.slot,
                                   [](const PartyAura& a, uint8_t slot) { return a.slot < slot; });
        const bool present = it != list.end() && it->slot == ch.slot;
        if (present) {
            if (ch.spell != 0) it->spell = ch.spell;
            else list.erase(it);
        } else if (ch.spell != 0) {
            list.insert(it, ch);
        }
    }
}

// Here the mask comes from the caller and is not read from the body, which holds just the spells
// of the set bits.
ParseResult<AuraList> read_aura_slots(wire::ReadCursor& c, uint32_t mask, uint8_t first_slot, uint8_t count) {
    BodyReader in(c);
    AuraList out;
    read_slots(in, out, mask, first_slot, count);
    return finish(in, std::move(out));
}

ParseResult<GroupInvite> read_group_invite(wire::ReadCursor& c) {
    BodyReader in(c);
    GroupInvite r{in.cstring()};
    return finish(in, std::move(r));
}

ParseResult<GroupList> read_group_list(wire::ReadCursor& c) {
    BodyReader in(c);
    GroupList r;
    r.group_type = in.u8();
    r.second_byte = in.u8();
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // The smallest member entry has 11 bytes: an empty name's terminator, an 8-byte GUID and two
    // single bytes.
    r.members.reserve(reserve_hint(n, kMemberReserve, in.remaining(), 11));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        GroupMemberEntry m;
        m.name = in.cstring();
        m.guid = in.u64();
        m.online = in.u8();
        m.flags = in.u8();
        r.members.push_back(std::move(m));
    }
    r.leader = in.u64();
    // The leader is read for an empty group too, but the loot block is expected only when the
    // stated count is not 0.
    if (n != 0) {
        LootSettings l;
        l.method = in.u8();
        l.master = in.u64();
        l.threshold = in.u8();
        // One more byte belongs to the loot block and is consumed without being stored.
        in.skip(1);
        r.loot = l;
    }
    return finish(in, std::move(r));
}

ParseResult<PartyMemberStats> read_party_member_stats(wire::ReadCursor& c) {
    BodyReader in(c);
    PartyMemberStats r;
    r.guid = in.packed_guid();
    const uint32_t mask = in.u32();
    auto& s = r.info;
    // Fields lie in the body in ascending bit order, so the loop order is the format. Mask 0x42
    // means a u16 health followed by a u16 level. A new bit needs a case here and a larger kCount,
    // or its bytes would be taken for the next field. Members whose bit is clear stay absent, and
    // full keeps its default of false.
    for (unsigned bit = 0; bit < stat_bit::kCount && in.ok(); ++bit) {
        const uint32_t b = 1u << bit;
        if (!(mask & b)) continue;
        switch (b) {
            case stat_bit::Status: s.status = in.u8(); break;
            case stat_bit::Health: s.health = in.u16(); break;
            case stat_bit::MaxHealth: s.max_health = in.u16(); break;
            case stat_bit::PowerType: s.power_type = in.u8(); break;
            case stat_bit::Power: s.power = in.u16(); break;
            case stat_bit::MaxPower: s.max_power = in.u16(); break;
            case stat_bit::Level: s.level = in.u16(); break;
            case stat_bit::Zone: s.zone = in.u16(); break;
            case stat_bit::Position: {
                // Reading x in its own statement fixes it as the first of the two values.
                const uint16_t x = in.u16();
                s.position = std::pair{x, in.u16()};
                break;
            }
            // The slot mask is an argument, so it is read before read_slots starts on the spells.
            // The list becomes present even with a mask of 0.
            case stat_bit::Auras: read_slots(in, s.auras.emplace(), in.u32(), 0, 32); break;
            // Negative auras have a 16-bit mask, and bit 0 stands for slot 32.
            case stat_bit::NegativeAuras: read_slots(in, s.negative_auras.emplace(), in.u16(), 32, 16); break;
            case stat_bit::PetGuid: s.pet_guid = in.u64(); break;
            case stat_bit::PetName: s.pet_name = in.cstring(); break;
            case stat_bit::PetModel: s.pet_model = in.u16(); break;
            case stat_bit::PetHealth: s.pet_health = in.u16(); break;
            case stat_bit::PetMaxHealth: s.pet_max_health = in.u16(); break;
            case stat_bit::PetPowerType: s.pet_power_type = in.u8(); break;
            case stat_bit::PetPower: s.pet_power = in.u16(); break;
            case stat_bit::PetMaxPower: s.pet_max_power = in.u16(); break;
            case stat_bit::PetAuras: read_slots(in, s.pet_auras.emplace(), in.u32(), 0, 32); break;
            case stat_bit::PetNegativeAuras: read_slots(in, s.pet_negative_auras.emplace(), in.u16(), 32, 16); break;
            default: break;
        }
    }
    return finish(in, std::move(r));
}

ParseResult<PartyCommandResult> read_party_command_result(wire::ReadCursor& c) {
    BodyReader in(c);
    PartyCommandResult r;
    r.operation = in.u32();
    r.name = in.cstring();
    r.result = in.u32();
    return finish(in, std::move(r));
}

ParseResult<MinimapPing> read_minimap_ping(wire::ReadCursor& c) {
    BodyReader in(c);
    MinimapPing r;
    r.unit = in.u64();
    r.x = in.f32();
    r.y = in.f32();
    return finish(in, r);
}

ParseResult<RaidInstanceInfo> read_raid_instance_info(wire::ReadCursor& c) {
    BodyReader in(c);
    RaidInstanceInfo r;
    const uint32_t n = in.u32();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    // Each saved instance takes exactly 12 bytes, three 4-byte words.
    r.instances.reserve(reserve_hint(n, kInstanceReserve, in.remaining(), 12));
    for (uint32_t i = 0; i < n && in.ok(); ++i) {
        RaidInstanceEntry e;
        e.map = in.u32();
        e.reset_time = in.u32();
        e.instance = in.u32();
        r.instances.push_back(e);
    }
    return finish(in, std::move(r));
}

ParseResult<std::variant<RaidTargetSet, RaidTargetList>> read_raid_target_update(wire::ReadCursor& c) {
    using Result = std::variant<RaidTargetSet, RaidTargetList>;
    BodyReader in(c);
    const uint8_t list = in.u8();
    if (!in.ok()) return std::unexpected(ParseError::eof());
    if (list == 0) {
        RaidTargetSet t;
        t.icon = in.u8();
        t.guid = in.u64();
        return finish(in, Result(t));
    }
    // A list has no count, so its length follows from the bytes left, at 9 per target (1 for the
    // icon, 8 for the GUID). 18 bytes give two targets, 0 give an empty list, and 20 are rejected
    // before anything is stored.
    if (in.remaining() % 9 != 0) {
        in.fail();
        return std::unexpected(ParseError::eof());
    }
    RaidTargetList l;
    l.targets.reserve(in.remaining() / 9);
    // The check above makes the body end exactly after a whole target, so at_end is enough to stop
    // the loop.
    while (!in.at_end()) {
        RaidTarget t;
        t.icon = in.u8();
        t.guid = in.u64();
        l.targets.push_back(t);
    }
    return finish(in, Result(std::move(l)));
}

ParseResult<std::variant<ReadyCheckRequest, ReadyCheckAnswer>> read_ready_check(wire::ReadCursor& c) {
    using Result = std::variant<ReadyCheckRequest, ReadyCheckAnswer>;
    BodyReader in(c);
    // Only a completely empty body is a request. A body of 1 to 8 bytes goes on as an answer and
    // is too short for the 9 bytes read below.
    if (in.at_end()) return Result(ReadyCheckRequest{});
    ReadyCheckAnswer a;
    a.guid = in.u64();
    a.answer = in.u8();
    return finish(in, Result(a));
}

}  // namespace quarnel_protocol::messages::group
