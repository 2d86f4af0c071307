/*
 * Decides on each run which units and game objects to ask the server about, and drops statuses
 * that no longer hold. A hash of the player's state, mixed with the status epoch, is compared with
 * the last key; a difference, a revival or a new faction asks about all eligible quest givers
 * again. Otherwise a unit is asked about only when its flags or faction differ from the word
 * remembered for it. QueryState carries the hash, the key, those words and the player's last
 * faction from run to run.
 */
#include "quarnel_app/game/quest_markers/query.hpp"

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_taxi/flight_master.hpp"

namespace quarnel_app::quest_markers::query {

namespace {

using net::ClientCommand;
using net::ClientCommandKind;
using target::relations::Factions;

// These bound the loops in player_hash; a change in a slot beyond them would not alter the hash or
// cause a new query.
constexpr uint8_t kQuestLogSlots = 20;
constexpr uint8_t kSkillSlots = 128;
constexpr uint8_t kInventorySlots = 23;

// Unknown health counts as alive.
bool is_dead(const net::ObjectFields& f) {
    const auto health = f.unit_health();
    return health && *health == 0;
}

// Sending fails only when the session is gone; the answer would have nowhere to go anyway.
void send(engine::Option<engine::ResMut<net::NetCommands>>& net_commands, ClientCommand command) {
    // Bypassing change detection keeps a send from marking NetCommands as changed.
    if (net_commands) (void)(*net_commands).bypass_change_detection().send(std::move(command));
}

// Step 3: a revival, or a faction template that differs from the one remembered, changes the
// context every status was answered in.
bool context_changed(QueryState& s, const net::ObjectFields& player) {
    const bool dead = is_dead(player);
    const auto faction = player.unit_faction_template();
    // Only the step from dead to alive counts. Dying returns false here, but it reaches the key
    // through the dead bit in player_hash.
    if (!dead && s.was_dead) {
        s.was_dead = false;
        // Stored now, or the next run would report the same faction change a second time.
        if (faction) s.faction = faction;
        return true;
    }
    s.was_dead = dead;
    if (!faction) return false;
    // The first faction ever seen is not a change, since there was none to compare it with.
    const bool changed = s.faction && *s.faction != *faction;
    s.faction = faction;
    return changed;
}

// A game object flagged as a quest giver is skipped only when both templates resolve and its own
// regards the player as hostile.
bool object_hostile(const Factions* factions, const net::ObjectFields& object, const net::ObjectFields& player) {
    const uint32_t faction = object.gameobject_faction();
    if (faction == 0 || !factions) return false;
    const auto player_faction = player.unit_faction_template();
    const auto* own = factions->catalog.get_template(faction);
    const auto* theirs = player_faction ? factions->catalog.get_template(*player_faction) : nullptr;
    // The direction matters: this is the object's reaction toward the player, and values below 2
    // count as hostile.
    return own && theirs && own->reaction_toward(*theirs) < 2;
}

}  // namespace

// Words are folded in a fixed order and empty slots are skipped. Id and state share one word:
// quest 7 in state 1 gives 4294967303, so progress alone changes the hash.
uint64_t player_hash(const net::ObjectFields& f) {
    uint64_t h = kFnvOffset;
    h = fnv1a_word(h, f.unit_level().value_or(0));
    h = fnv1a_word(h, is_dead(f) ? 1 : 0);
    h = fnv1a_word(h, f.player_flags());
    h = fnv1a_word(h, f.player_money().value_or(0));
    for (uint8_t q = 0; q < kQuestLogSlots; ++q)
        if (const auto slot = f.player_quest_log(q); slot && slot->quest_id != 0)
            h = fnv1a_word(h, (uint64_t(slot->state) << 32) | slot->quest_id);
    for (uint8_t s = 0; s < kSkillSlots; ++s)
        if (const auto skill = f.player_skill(s); skill && skill->skill_id != 0)
            h = fnv1a_word(h, (uint64_t(skill->value) << 32) | skill->skill_id);
    for (uint8_t i = 0; i < kInventorySlots; ++i)
        if (const auto item = f.player_inv_slot(i); item && *item != 0) h = fnv1a_word(h, *item);
    return h;
}

void query_statuses(SelfQuery self, OtherQuery others, ChangedStores changed, engine::Res<net::GuidIndex> index,
                    engine::Option<engine::Res<Factions>> factions, engine::Res<net::Reputations> reputations,
                    engine::ResMut<ui_quest::QuestGiver> givers,
                    engine::Option<engine::ResMut<net::NetCommands>> net_commands, engine::Commands commands,
                    engine::Local<QueryState> state) {
    const auto me = self.single();
    if (!me) return;
    const auto& [player_entity, player_store] = *me;
    const net::ObjectFields& player = player_store.fields;
    QueryState& s = *state;

    // The hash walks 171 slots, so it is recomputed only when the player's store changed.
    if (changed.contains(player_entity)) s.player_hash = player_hash(player);
    const bool context = context_changed(s, player);
    // The epoch sits in the high half, so raising it changes the key even when the player did not
    // change.
    const uint64_t key = s.player_hash ^ (uint64_t(givers.get().status_epoch) << 32);
    const bool key_changed = key != s.last_key;
    s.last_key = key;

    if (index.is_changed()) {
        // A forgotten guid counts as new when it comes back, so it is asked about again.
        std::erase_if(s.seen, [&](const auto& kv) { return !index->map.contains(kv.first); });
        givers->retain_statuses([&](uint64_t guid) { return index->map.contains(guid); });
    }

    const bool requery = key_changed || context;
    // Reputation or faction changes force a fresh look at every entity, because hostility may have
    // shifted, but do not by themselves repeat a query.
    const bool force = requery || reputations.is_changed() || (factions && (*factions).is_changed());
    const Factions* catalog = factions ? &**factions : nullptr;

    for (const auto& [entity, guid_c, net_entity, store, flight] : others) {
        if (!force && !changed.contains(entity)) continue;
        const uint64_t guid = guid_c.value;
        const net::ObjectFields& f = store.fields;
        if (net_entity.kind == net::EntityKind::Unit) {
            const uint8_t rung = target::relations::ring_reaction(catalog, *reputations, &f, &player);
            if (rung < 2) {
                // Forgetting the word makes the unit count as changed once it stops being hostile,
                // which triggers a new query.
                s.seen.erase(guid);
                givers->clear_status(guid);
                if (flight) commands.entity(entity).remove<ui_taxi::FlightMasterStatus>();
                continue;
            }
            const uint32_t npc = f.unit_npc_flags();
            // Flags fill the low half and the faction the high half: flags 3 with faction 12 give
            // 51539607555.
            const uint64_t word = npc | (uint64_t(f.unit_faction_template().value_or(0)) << 32);
            const auto it = s.seen.find(guid);
            // Must be worked out before the next line overwrites the old word. A context change
            // counts for every unit.
            const bool unit_changed = it == s.seen.end() || it->second != word || context;
            s.seen[guid] = word;
            // Old answers are dropped only here; a plain key change keeps the current mark until
            // the new answer arrives.
            if (unit_changed) {
                givers->clear_status(guid);
                if (flight) commands.entity(entity).remove<ui_taxi::FlightMasterStatus>();
            }
            if ((unit_changed || requery) && (npc & kNpcQuestGiver))
                send(net_commands, ClientCommand::make<ClientCommandKind::QuestgiverStatusQuery>(guid));
            // A key change alone does not repeat the flight query, unlike the quest query above.
            if ((npc & kNpcFlightMaster) && unit_changed)
                send(net_commands, ClientCommand::make<ClientCommandKind::TaxiNodeStatusQuery>(guid));
        } else if (net_entity.kind == net::EntityKind::GameObject) {
            // Objects have no remembered word, so they are asked about only on a full requery.
            if (!requery || !(f.gameobject_flags() & kGameObjectQuestGiver)) continue;
            if (object_hostile(catalog, f, player)) continue;
            send(net_commands, ClientCommand::make<ClientCommandKind::QuestgiverStatusQuery>(guid));
        }
    }
}

}  // namespace quarnel_app::quest_markers::query
