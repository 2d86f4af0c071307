// Feeds arbitrary bytes to the world server-message dispatch and the session-event decoder, as a
// hostile server would send them: the first two bytes choose the opcode, the rest is the body. The
// update-object and movement readers are also run over the whole input, and the party feed's aura
// patching and the greeting choice over what the messages carried.
#include <cstddef>
#include <cstdint>
#include <span>

#include "quarnel_protocol/events/decode.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/messages/parse.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quarnel_protocol;
    using namespace quarnel_protocol::messages;
    const std::span<const uint8_t> bytes(data, size);
    if (size >= 2) {
        const auto opcode = uint16_t(data[0] | data[1] << 8);
        auto r = parse::parse_server_with_tail(opcode, bytes.subspan(2));
        if (r) {
            auto events = events::decode::decode(std::move(r->first));
            for (auto& e : events)
                if (auto* c = e.get<events::ObjectCreate>()) {
                    (void)c->fields.unit_auras();
                    (void)c->fields.corpse_look();
                    if (c->fields.values.size() != c->fields.mask.size() * 32) __builtin_trap();
                } else if (auto* m = e.get<group::PartyMemberStats>()) {
                    std::optional<group::AuraList> stored;
                    for (const auto* changes : {&m->info.auras, &m->info.negative_auras, &m->info.pet_auras})
                        if (*changes) group::patch_auras(stored, **changes);
                    for (size_t i = 1; stored && i < stored->size(); ++i)
                        if ((*stored)[i - 1].slot >= (*stored)[i].slot) __builtin_trap();
                } else if (auto* t = e.get<gossip::NpcText>()) {
                    (void)gossip::select_greeting(t->blocks, size % 2 == 0, 1.0f + float(size % 97) / 97.0f);
                }
        }
    }
    {
        wire::ReadCursor c(bytes);
        (void)update_object::read_update_object(c);
    }
    {
        wire::ReadCursor c(bytes);
        (void)movement::read_movement_info(c);
    }
    {
        wire::ReadCursor c(bytes);
        (void)monster_move::read_monster_move(c, true);
    }
    return 0;
}
