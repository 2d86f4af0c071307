// The one path every cast of the player takes to the server: a fixed ladder of local refusals, then
// one client command and the bookkeeping of the cast in flight, the next-swing queue, auto-repeat
// and the global cooldown. A refusal is pushed onto the cast errors as a server refusal would be.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "engine/ecs/fwd.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_protocol/messages/item_requests.hpp"

namespace quarnel_app::spell::cast_send {

using quarnel_protocol::messages::spells::CorpseTarget;

// The item being used: the game object it is used on (if any), its template id (the item's own
// cooldown), and where it sits.
struct ItemCast {
    std::optional<uint64_t> object;
    uint32_t entry = 0;
    uint8_t bag = 0;
    uint8_t slot = 0;
    uint8_t spell_index = 0;
    bool operator==(const ItemCast&) const = default;
};

// Profession windows to open, by the spell that opens them, in cast order: the trade-skill feed
// (ui_tradeskill's open_trade_skill) takes the list and opens the window.
struct TradeSkillOpens {
    std::vector<uint32_t> spells;
};

// The press held back until the attack pick resolves.
struct HeldForPick {
    uint32_t spell = 0;
    std::optional<bool> on_self;
};

// What a cursor pick produced, in this variant order.
struct Point {
    float x = 0, y = 0, z = 0;
    bool operator==(const Point&) const = default;
};
struct BindDest { Point point; };
struct BindSource { Point point; };
struct BindItem { uint64_t guid = 0; };
struct BindObject { uint64_t guid = 0; };
struct BindUnit { uint64_t guid = 0; };
struct BindCorpse {
    CorpseTarget kind = CorpseTarget::Ally;
    uint64_t guid = 0;
};
using TargetedBind = std::variant<BindDest, BindSource, BindItem, BindObject, BindUnit, BindCorpse>;

// A direct user press: the spell and its on-self flag.
using Press = std::pair<uint32_t, bool>;

// Where one pass down the ladder ended.
enum class CastSend : uint8_t {
    Sent,     // the cast (or item use) went out to the server
    Refused,  // a rung stopped it here, with a cast error or silently (a duplicate, a cast in flight)
    Opened,   // a profession opener: the window opens on this side, nothing is sent
    Waiting,  // held for the attack pick, or waiting for the target click
    Toggled,  // the running auto-repeat of the spell was pressed again and stopped
};

// Takes the world whole: the system that casts runs exclusively. Missing resources shrink the
// ladder (no catalog skips the rungs that read the spell row) and never fail it.
struct CastLadder {
    engine::World* world;

    // Callers that only fire and forget may drop the answer.
    CastSend send_bound(uint32_t spell, const cast_target::CastContext& context,
                        const std::optional<ItemCast>& item = std::nullopt,
                        std::optional<uint64_t> object = std::nullopt, std::optional<Press> press = std::nullopt);
    CastSend send_spell(uint32_t spell, const cast_target::CastContext& context, bool on_self) {
        return send_bound(spell, context, std::nullopt, std::nullopt, Press{spell, on_self});
    }
    CastSend send_at_object(uint32_t spell, const cast_target::CastContext& context, uint64_t object) {
        return send_bound(spell, context, std::nullopt, object, std::nullopt);
    }
    CastSend resume_after_pick(uint32_t spell, const cast_target::CastContext& context) {
        return send_bound(spell, context);
    }
    CastSend send(uint32_t spell, const cast_target::CastContext& context, const std::optional<ItemCast>& item) {
        return send_bound(spell, context, item);
    }
    // The dead-caster rung alone; true when it refused (and pushed the failure).
    bool dead_refusal(uint32_t spell, const cast_target::ObjectFields* caster);
    // Sends a cast whose target a pick has just supplied, without the ladder, and clears the
    // waiting spell.
    void commit_targeted(uint32_t spell, const std::optional<ItemCast>& item, const TargetedBind& bind);
};

// The water rung: 0x50 (only above water) or 0x58 (only under water), none without a spell.
std::optional<uint8_t> cast_water_refusal(uint32_t move_flags, const quarnel_formats::spells::SpellDisplay* spell);
// The moving rung: true when the cast may not start while the player moves.
bool cast_moving_refusal(uint32_t move_flags, uint32_t cast_time_ms,
                         const quarnel_formats::spells::SpellDisplay* spell);

}  // namespace quarnel_app::spell::cast_send
