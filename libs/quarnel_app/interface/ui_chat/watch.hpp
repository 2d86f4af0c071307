// The combat-log lines that no server combat message carries: auras gained, faded and stacked,
// deaths of units, destroyed totems and the pet's loyalty changes. Three systems watch the frame's
// update-field changes, classify the unit concerned, filter by range and queue the lines on the chat
// log, which the chat feed delivers later in the same frame.
#pragma once

#include <cstdint>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"

namespace quarnel_app::target::relations {
struct Factions;
}
namespace quarnel_app::ui_action {
struct Spells;
}
namespace quarnel_formats::spells {
class SpellCatalog;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_chat::combat::watch {

// What the three systems read to classify a unit, name its spell and range-check its line.
struct WatchCtx {
    engine::Res<net::SelfGuid> self;
    engine::Res<ui_party::GroupState> group;
    engine::Res<net::GuidIndex> index;
    engine::Option<engine::Res<target::relations::Factions>> factions;
    engine::Res<net::Reputations> reputations;
    engine::Option<engine::Res<ui_action::Spells>> spells;
    engine::Res<CombatLogRanges> ranges;
    using bundle = engine::Bundle<decltype(self), decltype(group), decltype(index), decltype(factions),
                                  decltype(reputations), decltype(spells), decltype(ranges)>;

    // The unit's class relative to the player, by the shared classification rule.
    [[nodiscard]] CombatAffiliation classify(uint64_t guid, const Stores& stores) const;
    // The spell table, or none when it could not be read.
    [[nodiscard]] const quarnel_formats::spells::SpellCatalog* catalog() const;
};

// The update fields of the objects whose fields change, and the positions of units.
using ObjectQuery = engine::Query<const net::ObjectStore&>;
using PoseQuery = engine::Query<const engine::Transform&>;

// Range-checks one line on its unit alone and queues it with the unit as its source and no target;
// a line out of range is dropped with its fills. The attacker text is left to the chat feed, which
// names the source at delivery.
void queue_one(feed::ChatLog& log, const WatchCtx& ctx, const Poses& poses, event::ChatEventKind kind,
               const LineTemplate& line, uint64_t guid, CombatAffiliation affiliation, float range, Fills fills,
               DeferredName deferred);

// Each frame: a line for every aura gained or faded in a unit's aura slots (a slot that changes
// from one spell to another gives the new spell's gain before the old one's fade), then one for
// every raised stack count whose slot did not change spell in the same frame.
void aura_lines(WatchCtx ctx, ObjectQuery objects, engine::MessageReader<net::FieldChanged> changes,
                PoseQuery poses, engine::ResMut<feed::ChatLog> log);

// Each frame: a line for every unit whose health fell to 0, judged on the death range whatever the
// unit; a totem or other summoned object of someone else is destroyed rather than dying.
void death_lines(WatchCtx ctx, ObjectQuery objects, engine::MessageReader<net::FieldChanged> changes,
                 PoseQuery poses, engine::ResMut<feed::ChatLog> log);

// Each frame: a line when the player's pet's loyalty level rises or falls between two known levels;
// never range-checked.
void pet_loyalty_lines(WatchCtx ctx, ObjectQuery objects, engine::MessageReader<net::FieldChanged> changes,
                       engine::ResMut<feed::ChatLog> log);

}  // namespace quarnel_app::ui_chat::combat::watch
