// Every parsed kind's way into events, in this one file.
#include "quarnel_protocol/events/decode.hpp"

#include <bit>

#include "quarnel_protocol/messages/combat.hpp"
#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_protocol/messages/mail.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/group.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/spells.hpp"

namespace quarnel_protocol::events::decode {

namespace {

using messages::packet::PacketKind;
using messages::packet::ServerPacket;
using messages::update_object::Object;
using messages::update_object::ObjectType;
using E = SessionEventKind;
using P = PacketKind;
namespace msg = messages;
namespace pk = messages::packet;

// Maps the wire's object type to the kind that events carry. Items and containers do not get this
// far, since create_event turns them into ItemCreate first. Any type without a case of its own
// becomes Other instead of failing.
EntityKind entity_kind(ObjectType t) {
    switch (t) {
        case ObjectType::Unit: return EntityKind::Unit;
        case ObjectType::Player: return EntityKind::Player;
        case ObjectType::GameObject: return EntityKind::GameObject;
        case ObjectType::DynamicObject: return EntityKind::DynamicObject;
        case ObjectType::Corpse: return EntityKind::Corpse;
        default: return EntityKind::Other;
    }
}

// Condenses the opcode of a relayed movement packet into the small number stored in UnitMove. Four
// opcodes have a number of their own, for example 0x0EE gives 3, and the rest share 2.
// MoveSetSpeed also passes 2, written out by hand in decode_into, so a change of numbering has to
// be made in both places.
uint8_t relay_kind(uint16_t opcode) {
    switch (opcode) {
        case 0x0ED: return 0;
        case 0x0EC: return 1;
        case 0x0EE: return 3;
        case 0x0C5: return 4;
        default: return 2;
    }
}

// Moves the packet's record of type T into one event of kind `kind`.
template <class T>
void pass(std::vector<SessionEvent>& out, ServerPacket& p, SessionEventKind kind) {
    // Appends nothing when the packet does not hold a T. Otherwise the record is moved out, which
    // leaves the packet with a moved-from record, so a row may not read it again afterwards. The
    // pairing of T with `kind` is made by hand in each row of decode_into, and some record types
    // serve several kinds.
    if (T* r = p.get<T>()) out.emplace_back(kind, std::move(*r));
}

// Turns one create block into an event, or into nothing when no position can be found for it. It
// moves the fields, transport and spline out of `o`, so the block must not be used again after a
// successful call. The order matters: items leave first, then the position is settled, then the
// values derived from the fields are read, and the fields themselves are moved last.
std::optional<SessionEvent> create_event(Object& o) {
    auto& mv = o.movement;
    // Items and containers are handled before any position is looked for, so having none does not
    // drop them. The last member tells the two apart: true for a container.
    if (o.object_type == ObjectType::Item || o.object_type == ObjectType::Container)
        return SessionEvent(E::ItemCreate, ItemCreate{o.guid, std::move(o.fields), o.object_type == ObjectType::Container});
    ObjectCreate c;
    c.guid = o.guid;
    c.kind = entity_kind(o.object_type);
    // A reference to the block's own fields, not a copy. It is good for reading values until the
    // fields are moved into the event near the end, so any new field lookup belongs above that
    // move.
    const auto& f = o.fields;
    // A game object that sent any of fields 15 to 17 is placed from its fields, and the movement
    // block is not consulted. With none of them sent, or with an empty mask, it is placed from the
    // movement block like everything else.
    if (o.object_type == ObjectType::GameObject && !f.mask.empty() &&
        (f.is_sent(15) || f.is_sent(16) || f.is_sent(17))) {
        auto p = f.gameobject_position();
        // There is no falling back to the movement position here: once the fields were chosen as
        // the source, failing to read a position from them drops the create event.
        if (!p) return std::nullopt;
        c.position = {p->x, p->y, p->z};
        // The fourth component is the facing; the first three are the coordinates.
        c.orientation = p->w;
    } else {
        // An object that cannot be placed gives no event at all, so a consumer of ObjectCreate can
        // rely on the position being filled in.
        if (!mv.position) return std::nullopt;
        c.position = mv.position->pos;
        c.orientation = mv.position->orientation;
    }
    // Reads the field as a signed number and treats zero and negative values as not given. 1234
    // passes, while 0 and 0xFFFFFFFF (-1 when signed) leave the display id empty. A field that was
    // not sent arrives as an empty optional and stays empty.
    auto positive = [](std::optional<uint32_t> v) -> std::optional<uint32_t> {
        if (v && int32_t(*v) > 0) return v;
        return std::nullopt;
    };
    // The field index that holds the display id depends on the object's type: 131 for units and
    // players, 8 for game objects, 12 for corpses. The same index means something else for another
    // type, so the lookup must not be shared across the cases. Other types keep an empty display
    // id.
    switch (o.object_type) {
        case ObjectType::Unit:
        case ObjectType::Player: c.display_id = positive(f.get_u32(131)); break;
        case ObjectType::GameObject: c.display_id = positive(f.get_u32(8)); break;
        case ObjectType::Corpse:
            // Corpses are tested against zero without the signed reading, so a value with the top
            // bit set is kept here, where `positive` would discard it.
            if (auto v = f.get_u32(12); v && *v != 0) c.display_id = v;
            break;
        default: break;
    }
    // Field 4 is read as a scale for these four types and no others; the rest keep the default of
    // ObjectCreate.
    switch (o.object_type) {
        case ObjectType::Unit:
        case ObjectType::Player:
        case ObjectType::GameObject:
        case ObjectType::Corpse:
            if (f.is_sent(4)) {
                // The field is stored as a raw 32-bit word, so its bits are reinterpreted as a
                // float: 0x3F800000 is 1.0f, where a numeric conversion would give about a
                // billion.
                const float s = std::bit_cast<float>(f.raw(4));
                // Zero, negative and NaN values all fail this comparison and leave the default
                // scale in place.
                if (s > 0.0f) c.scale = s;
            }
            break;
        default: break;
    }
    // From here on `f` refers to moved-from fields. The display id and the scale had to be taken
    // before this.
    c.fields = std::move(o.fields);
    c.transport = std::move(mv.transport);
    c.spline = std::move(mv.spline);
    c.transport_time = mv.transport_time;
    // Flags and pitch are given as one pair, so a consumer sees both or neither.
    if (mv.living) c.living = std::pair{mv.living->flags, mv.living->pitch};
    c.speeds = mv.speeds;
    // Keeps the type number as it was sent when it is 8 or higher, so that an object of an
    // unfamiliar type can still be reported by number. For 0 to 7 `unknown_type` stays empty.
    if (o.sent_type >= 8) c.unknown_type = o.sent_type;
    return SessionEvent(E::ObjectCreate, std::move(c));
}

void decode_into(std::vector<SessionEvent>& out, ServerPacket&& p);

// Goes through the blocks in the order they came, and the events keep that order, which matters
// when one update creates an object and a later block changes it. Each block adds at most one
// event; decode_objects relies on that when it reserves space. The blocks are consumed: their
// fields and guid lists are moved into the events.
void objects_into(std::vector<SessionEvent>& out, std::vector<Object>&& blocks) {
    for (Object& o : blocks) {
        switch (o.kind) {
            case Object::Kind::Values:
                // A values block in which nothing was set is skipped, so an ObjectValues event
                // carries at least one field.
                if (!o.fields.is_empty()) out.emplace_back(E::ObjectValues, ObjectValues{o.guid, std::move(o.fields)});
                break;
            case Object::Kind::Movement:
                // A movement block without a position has nothing to report and is passed over.
                if (o.movement.position)
                    out.emplace_back(E::ObjectMove,
                                     ObjectMove{o.guid, o.movement.position->pos, o.movement.position->orientation});
                break;
            // The whole guid list goes into a single event, not one event per object. For example,
            // a block naming five guids gives one ObjectsRemoved with five entries.
            case Object::Kind::OutOfRange: out.emplace_back(E::ObjectsRemoved, ObjectsRemoved{std::move(o.guids)}); break;
            // Read by the parser but of no interest to event consumers, so it is dropped on
            // purpose.
            case Object::Kind::Near: break;
            case Object::Kind::Create:
                // An empty result means the object had no position; the blocks after it are still
                // handled.
                if (auto e = create_event(o)) out.push_back(std::move(*e));
                break;
        }
    }
}

// The table from packet kind to event: each case fetches the record type that belongs to its kind
// and appends to `out`, which is never cleared here, so calls can be chained on one vector. Cases
// that change, split or filter a record are written out, and the others go through `pass`. Within
// this namespace an unqualified name such as SpellStart is the event's type, while the packet's
// record is reached through `msg::` or `pk::`. Each case ends in a return, so none falls into the
// next by accident.
void decode_into(std::vector<SessionEvent>& out, ServerPacket&& p) {
    switch (p.kind()) {
        case P::UpdateObject:
            // One packet fans out into as many events as its blocks yield, possibly none.
            if (auto* u = p.get<pk::UpdateObject>()) objects_into(out, std::move(u->blocks));
            return;
        case P::CompressedMoves:
            // A bundle of packets is unpacked by running each inner one through this same switch,
            // in order and into the same vector. The result is flat: a bundle of three movement
            // relays gives three UnitMove events, and the consumer does not see that they arrived
            // together.
            if (auto* m = p.get<pk::CompressedMoves>())
                for (ServerPacket& inner : m->packets) decode_into(out, std::move(inner));
            return;
        case P::MovementRelay:
            // The opcode is reduced to the small number of relay_kind, so the event does not carry
            // the opcode itself.
            if (auto* r = p.get<pk::MovementRelay>())
                out.emplace_back(E::UnitMove, UnitMove{r->guid, r->movement, relay_kind(r->opcode)});
            return;
        case P::MoveSetSpeed:
            if (auto* r = p.get<msg::movement::MoveSetSpeed>()) {
                // The packet holds both a movement and a new speed, so it gives two events, the
                // movement first. A consumer working in order has the unit's position updated
                // before the speed changes. Both events read from the same record, so nothing may
                // be moved out of it in the first.
                out.emplace_back(E::UnitMove, UnitMove{r->guid, r->movement, 2});
                out.emplace_back(E::SpeedChanged, SpeedChanged{r->guid, r->speed, r->kind});
            }
            return;
        case P::SplineSetSpeed:
            // Reports the speed alone, through the same event as MoveSetSpeed; no UnitMove
            // accompanies it.
            if (auto* r = p.get<msg::movement::SplineSetSpeed>())
                out.emplace_back(E::SpeedChanged, SpeedChanged{r->guid, r->speed, r->kind});
            return;
        case P::CharEnum:
            // The characters are moved into the first member; the second is left empty at this
            // stage.
            if (auto* c = p.get<pk::CharEnum>()) out.emplace_back(E::CharacterList, CharacterList{std::move(c->characters), {}});
            return;
        case P::NewWorld:
        case P::LoginVerifyWorld:
            // Both kinds carry the same record and give the same event. The last member keeps them
            // apart: true for NewWorld, false for LoginVerifyWorld. It is read from the packet's
            // kind, since the record does not say which one it came from.
            if (auto* w = p.get<msg::WorldLocation>())
                out.emplace_back(E::Worldport, Worldport{w->map, w->position, w->orientation, p.kind() == P::NewWorld});
            return;
        case P::TransferPending:
            if (auto* t = p.get<msg::TransferPending>()) {
                std::optional<uint32_t> first;
                // Of the transport pair just the first number is passed on. An empty optional
                // means that the transfer names no transport, which differs from a transport whose
                // number is zero.
                if (t->transport) first = t->transport->first;
                out.emplace_back(E::TransferPending, TransferPending{t->map, first});
            }
            return;
        case P::BindPointUpdate:
            // The event is cut down to the area; a consumer that needs more of the record has to
            // have BindPoint extended.
            if (auto* b = p.get<msg::BindPointUpdate>()) out.emplace_back(E::BindPoint, BindPoint{b->area});
            return;
        case P::SetProficiency:
            if (auto* s = p.get<msg::SetProficiency>())
                out.emplace_back(E::Proficiency, Proficiency{s->item_class, s->subclass_mask});
            return;
        case P::CreatureQueryResponse:
            // An answer without a name still gives an event, holding the entry alone. The consumer
            // can thus settle its outstanding question for that entry instead of waiting on. The
            // other members are copied only along with a name, so without one they keep their
            // defaults and say nothing about the creature.
            if (auto* c = p.get<msg::CreatureQueryResponse>()) {
                CreatureName n;
                n.entry = c->entry;
                if (c->name) {
                    n.name = std::move(c->name);
                    // An empty subname is turned into an unset one, so consumers need a single
                    // test for "no subname".
                    if (!c->subname.empty()) n.subname = std::move(c->subname);
                    n.type_flags = c->type_flags;
                    n.creature_type = c->creature_type;
                    n.family = c->family;
                    n.rank = c->rank;
                    n.display_id = c->display_id;
                    n.civilian = c->civilian;
                    n.racial_leader = c->racial_leader;
                }
                out.emplace_back(E::CreatureName, std::move(n));
            }
            return;
        case P::DestroyObject:
            if (auto* d = p.get<msg::DestroyObject>()) out.emplace_back(E::ObjectDestroyed, ObjectDestroyed{d->guid});
            return;
        case P::QuestUpdateFailed:
            // This kind and the timer one below share the QuestFailed event; the flag is false
            // here and true when the timer caused the failure.
            if (auto* q = p.get<msg::QuestUpdateFailed>()) out.emplace_back(E::QuestFailed, QuestFailed{q->quest, false});
            return;
        case P::QuestUpdateFailedTimer:
            if (auto* q = p.get<msg::QuestUpdateFailedTimer>()) out.emplace_back(E::QuestFailed, QuestFailed{q->quest, true});
            return;
        case P::UpdateInstanceOwnership:
            // The number is reduced to a yes or no: 0 is false, and any other value is true.
            if (auto* u = p.get<msg::UpdateInstanceOwnership>())
                out.emplace_back(E::UpdateInstanceOwnership, UpdateInstanceOwnership{u->value != 0});
            return;
        case P::Unparsed:
            // A packet that was not parsed is still made visible, by its opcode, instead of
            // vanishing without a trace.
            if (auto* u = p.get<pk::Unparsed>()) out.emplace_back(E::PacketDropped, PacketDropped{u->opcode, false});
            return;

        // Records that become their event as they stand.
        case P::CharacterLoginFailed: return pass<msg::CharacterLoginFailed>(out, p, E::CharacterLoginFailed);
        // The rows from here on hand the record over whole. A new row needs three things that
        // agree: the packet kind, the record type the parser stores for it, and the event kind.
        // With the wrong record type, `pass` finds nothing and the packet yields no event, with no
        // error to point at the row.
        case P::LogoutResponse: return pass<msg::LogoutResponse>(out, p, E::LogoutResponse);
        case P::TriggerCinematic: return pass<msg::TriggerCinematic>(out, p, E::CinematicTriggered);
        case P::MoveTimeSkipped: return pass<msg::movement::MoveTimeSkipped>(out, p, E::MoveTimeSkipped);
        case P::MonsterMove: return pass<msg::monster_move::MonsterMove>(out, p, E::MonsterMove);
        // Event kinds are not always named after the packet: this one arrives as Teleport. Search
        // by the row, not by the name, when tracing a packet to its consumer.
        case P::MoveTeleportAck: return pass<msg::MoveTeleportAck>(out, p, E::Teleport);
        case P::TransferAborted: return pass<msg::TransferAborted>(out, p, E::TransferAborted);
        case P::LoginSetTimeSpeed: return pass<msg::LoginSetTimeSpeed>(out, p, E::TimeSpeed);
        case P::QueryTimeResponse: return pass<msg::QueryTimeResponse>(out, p, E::ServerUnixTime);
        case P::GmTicketCreate: return pass<msg::GmTicketCreate>(out, p, E::GmTicketCreated);
        case P::GmTicketUpdateText: return pass<msg::GmTicketUpdateText>(out, p, E::GmTicketUpdated);
        case P::GmTicketDeleteTicket: return pass<msg::GmTicketDeleteTicket>(out, p, E::GmTicketDeleted);
        case P::GmTicketStatusUpdate: return pass<msg::GmTicketStatusUpdate>(out, p, E::GmTicketStatusUpdate);
        case P::BinderConfirm: return pass<msg::BinderConfirm>(out, p, E::BinderConfirm);
        case P::PetUnlearnConfirm: return pass<msg::PetUnlearnConfirm>(out, p, E::PetUnlearnConfirm);
        case P::AreaSpiritHealerTime: return pass<msg::AreaSpiritHealerTime>(out, p, E::AreaSpiritHealerTime);
        case P::GroupJoinedBattleground: return pass<msg::GroupJoinedBattleground>(out, p, E::GroupJoinedBattleground);
        case P::BattlegroundPlayer: return pass<msg::BattlegroundPlayer>(out, p, E::BattlegroundPlayer);
        case P::MeetingStoneNotice: return pass<msg::MeetingStoneNotice>(out, p, E::MeetingStoneNotice);
        // The three faction packets keep separate events: Reputations, ReputationDelta and
        // ReputationVisible. Nothing is merged here, so combining them into one standing is left
        // to the consumer.
        case P::InitializeFactions: return pass<msg::InitializeFactions>(out, p, E::Reputations);
        case P::SetFactionStanding: return pass<msg::SetFactionStanding>(out, p, E::ReputationDelta);
        case P::SetFactionVisible: return pass<msg::SetFactionVisible>(out, p, E::ReputationVisible);
        case P::NameQueryResponse: return pass<msg::NameQueryResponse>(out, p, E::PlayerName);
        case P::PetNameQueryResponse: return pass<msg::PetNameQueryResponse>(out, p, E::PetName);
        case P::OpenContainer: return pass<msg::OpenContainer>(out, p, E::OpenContainer);
        case P::PlaySound: return pass<msg::PlaySound>(out, p, E::PlaySound);
        case P::PlayMusic: return pass<msg::PlayMusic>(out, p, E::PlayMusic);
        case P::PlayObjectSound: return pass<msg::PlayObjectSound>(out, p, E::PlayObjectSound);
        case P::Weather: return pass<msg::Weather>(out, p, E::Weather);
        case P::TextEmote: return pass<msg::TextEmote>(out, p, E::TextEmote);
        case P::Emote: return pass<msg::Emote>(out, p, E::Emote);
        case P::PetMode: return pass<msg::PetMode>(out, p, E::PetMode);
        case P::PetActionFeedback: return pass<msg::PetActionFeedback>(out, p, E::PetActionFeedback);
        case P::PetActionSound: return pass<msg::PetActionSound>(out, p, E::PetActionSound);
        case P::ChatPlayerNotFound: return pass<msg::ChatPlayerNotFound>(out, p, E::ChatPlayerNotFound);
        case P::ZoneUnderAttack: return pass<msg::ZoneUnderAttack>(out, p, E::ZoneUnderAttack);
        case P::AttackSwingError: return pass<msg::AttackSwingError>(out, p, E::AttackSwingError);
        case P::SpellFailedOther: return pass<msg::SpellFailedOther>(out, p, E::SpellFailedOther);
        case P::ClearCooldown: return pass<msg::ClearCooldown>(out, p, E::ClearCooldown);
        case P::PlaySpellVisual: return pass<msg::PlaySpellVisual>(out, p, E::PlaySpellVisual);
        case P::QuestGiverStatus: return pass<msg::QuestGiverStatus>(out, p, E::QuestGiverStatus);
        // Gives QuestObjectivesComplete, not QuestComplete; the latter comes from
        // QuestGiverQuestComplete further down.
        case P::QuestUpdateComplete: return pass<msg::QuestUpdateComplete>(out, p, E::QuestObjectivesComplete);
        case P::QuestGiverQuestFailed: return pass<msg::QuestGiverQuestFailed>(out, p, E::QuestGiverFailed);
        case P::InvalidatePlayer: return pass<msg::InvalidatePlayer>(out, p, E::InvalidatePlayer);
        case P::LootRemoved: return pass<msg::LootRemoved>(out, p, E::LootRemoved);
        case P::Pong: return pass<msg::Pong>(out, p, E::Pong);
        // Passed on as one event with its record whole. Unlike MoveSetSpeed it gives neither
        // UnitMove nor SpeedChanged, so a consumer watching just those two does not learn of this
        // change.
        case P::ForceSpeedChange: return pass<msg::movement::ForceSpeedChange>(out, p, E::ForceSpeedChange);
        case P::MountResult: return pass<msg::MountResult>(out, p, E::MountResult);
        case P::MountSpecialAnim: return pass<msg::MountSpecialAnim>(out, p, E::MountSpecial);
        case P::ClientControlUpdate: return pass<msg::ClientControlUpdate>(out, p, E::ClientControl);
        // Mode switches come in two forms with an event each, MoveMode here and SplineMoveMode for
        // the next row; both records are passed on unchanged.
        case P::MoveToggle: return pass<msg::MoveToggle>(out, p, E::MoveMode);
        case P::SplineMoveToggle: return pass<msg::SplineMoveToggle>(out, p, E::SplineMoveMode);
        case P::MoveKnockBack: return pass<msg::MoveKnockBack>(out, p, E::KnockBack);
        case P::GroupDecline: return pass<msg::GroupDecline>(out, p, E::GroupDecline);
        case P::GroupSetLeader: return pass<msg::GroupSetLeader>(out, p, E::GroupLeaderChanged);
        case P::InstanceSaveCreated: return pass<msg::InstanceSaveCreated>(out, p, E::InstanceSaveCreated);
        case P::InstanceReset: return pass<msg::InstanceReset>(out, p, E::InstanceReset);
        case P::InstanceResetFailed: return pass<msg::InstanceResetFailed>(out, p, E::InstanceResetFailed);
        case P::UpdateLastInstance: return pass<msg::UpdateLastInstance>(out, p, E::UpdateLastInstance);
        case P::TurnInPetitionResults: return pass<msg::TurnInPetitionResults>(out, p, E::TurnInPetitionResults);
        case P::QueryNextMailTime: return pass<msg::QueryNextMailTime>(out, p, E::NextMailTime);

        case P::AttackStart: return pass<msg::combat::AttackStart>(out, p, E::AttackStart);
        case P::AttackStop: return pass<msg::combat::AttackStop>(out, p, E::AttackStop);
        case P::AttackerStateUpdate: return pass<msg::combat::AttackerState>(out, p, E::AttackerState);
        case P::AiReaction: return pass<msg::combat::AiReaction>(out, p, E::AiReaction);
        case P::SpellNonMeleeDamageLog: return pass<msg::combat::SpellDamageLog>(out, p, E::SpellDamageLog);
        case P::PeriodicAuraLog: return pass<msg::combat::PeriodicAuraLog>(out, p, E::PeriodicAuraLog);
        case P::SpellHealLog: return pass<msg::combat::SpellHealLog>(out, p, E::SpellHealLog);
        case P::SpellEnergizeLog: return pass<msg::combat::SpellEnergizeLog>(out, p, E::SpellEnergizeLog);
        case P::SpellDamageShield: return pass<msg::combat::DamageShield>(out, p, E::DamageShield);
        case P::EnvironmentalDamageLog: return pass<msg::combat::EnvironmentalDamageLog>(out, p, E::EnvironmentalDamageLog);
        case P::SpellLogMiss: return pass<msg::combat::SpellLogMiss>(out, p, E::SpellLogMiss);
        case P::PartyKillLog: return pass<msg::combat::PartyKillLog>(out, p, E::PartyKillLog);
        case P::SpellInstaKillLog: return pass<msg::combat::SpellInstaKillLog>(out, p, E::SpellInstaKillLog);
        // ProcResist and SpellOrDamageImmune share one record type, so the event kind is all that
        // tells a resist from an immunity. Swapping the two kinds would still compile.
        case P::ProcResist: return pass<msg::combat::SpellOutcomeLog>(out, p, E::ProcResist);
        case P::SpellOrDamageImmune: return pass<msg::combat::SpellOutcomeLog>(out, p, E::SpellOrDamageImmune);
        case P::SpellDispelLog: return pass<msg::combat::SpellDispelLog>(out, p, E::SpellDispelLog);
        case P::DispelFailed: return pass<msg::combat::DispelFailed>(out, p, E::DispelFailed);
        case P::EnchantmentLog: return pass<msg::combat::EnchantmentLog>(out, p, E::EnchantmentLog);
        case P::SpellLogExecute: return pass<msg::combat::SpellLogExecute>(out, p, E::SpellLogExecute);
        case P::InitialSpells:
            if (auto* s = p.get<msg::spells::InitialSpells>()) {
                SpellBook b;
                // The spell list is copied into the book's own container by range, while the
                // cooldowns can simply be moved. An empty list gives an event with an empty book,
                // not no event.
                b.spells.assign(s->spells.begin(), s->spells.end());
                b.cooldowns = std::move(s->cooldowns);
                out.emplace_back(E::SpellBook, std::move(b));
            }
            return;
        case P::SupercededSpell:
            // Carries both ids in the order old, new; swapping them would compile and reverse the
            // meaning.
            if (auto* s = p.get<msg::spells::SupercededSpell>())
                out.emplace_back(E::SpellSuperceded, SpellSuperceded{s->old_spell, s->new_spell});
            return;
        case P::SpellStart:
            // Of the targets just the unit is taken over, so a cast aimed at a place or a game
            // object has to be followed through SpellGo, which passes those too. The caster is
            // copied as sent, without the fallback that SpellGo applies.
            if (auto* s = p.get<msg::spells::SpellStart>()) {
                SpellStart e;
                e.target = s->targets.unit;
                e.ammo = s->ammo;
                e.caster = s->caster;
                e.spell = s->spell;
                e.cast_time_ms = s->cast_time_ms;
                e.cast_flags = s->cast_flags;
                out.emplace_back(E::SpellStart, std::move(e));
            }
            return;
        case P::SpellGo:
            if (auto* s = p.get<msg::spells::SpellGo>()) {
                SpellGo e;
                // The three target forms are copied side by side, and no choice is made between
                // them; the consumer has to look at whichever is filled in.
                e.unit_target = s->targets.unit;
                e.object_target = s->targets.game_object;
                e.destination = s->targets.destination;
                // The hit and miss lists are moved, so the record's own lists must not be read
                // after this.
                e.hits = std::move(s->hits);
                e.misses = std::move(s->misses);
                e.ammo = s->ammo;
                e.spell = s->spell;
                e.cast_flags = s->cast_flags;
                // When no caster was sent, the casting object stands in for it. With caster 0 and
                // object 7, the event's caster is 7.
                e.caster = s->caster != 0 ? s->caster : s->cast_object;
                // Compared with the caster just settled, not with the one sent, so this must
                // follow the line above. Caster 5 with object 9 gives source item 9. Caster 0 with
                // object 7 gives none, since 7 has already become the caster, and an object equal
                // to the caster gives none either.
                if (s->cast_object != e.caster) e.source_item = s->cast_object;
                out.emplace_back(E::SpellGo, std::move(e));
            }
            return;
        case P::ActionButtons: return pass<msg::spells::ActionButtons>(out, p, E::ActionButtons);
        case P::LearnedSpell: return pass<msg::spells::LearnedSpell>(out, p, E::SpellLearned);
        case P::RemovedSpell: return pass<msg::spells::RemovedSpell>(out, p, E::SpellRemoved);
        case P::CastResult: return pass<msg::spells::CastResult>(out, p, E::CastResult);
        case P::SpellUpdateChainTargets: return pass<msg::spells::SpellChainTargets>(out, p, E::SpellChainTargets);
        case P::SpellDelayed: return pass<msg::spells::SpellDelayed>(out, p, E::SpellDelayed);
        case P::SpellCooldowns: return pass<msg::spells::SpellCooldowns>(out, p, E::SpellCooldowns);
        case P::ItemCooldown: return pass<msg::spells::ItemCooldown>(out, p, E::ItemCooldown);
        case P::SetSpellModifier: return pass<msg::spells::SpellModifier>(out, p, E::SpellModifier);
        case P::CooldownEvent: return pass<msg::spells::CooldownEvent>(out, p, E::CooldownEvent);
        case P::CooldownCheat: return pass<msg::spells::CooldownCheat>(out, p, E::CooldownCheat);
        case P::ChannelStart: return pass<msg::spells::ChannelStart>(out, p, E::ChannelStart);
        case P::ChannelUpdate: return pass<msg::spells::ChannelUpdate>(out, p, E::ChannelUpdate);
        case P::UpdateAuraDuration: return pass<msg::spells::UpdateAuraDuration>(out, p, E::AuraDuration);
        // Pet, stable, duel and battlefield records are declared in `msg::pvp`, which is where to
        // look for their layout.
        case P::PetSpells: return pass<msg::pvp::PetSpells>(out, p, E::PetSpells);
        case P::PetCastFailed: return pass<msg::pvp::PetCastFailed>(out, p, E::PetCastFailed);
        case P::PetTameFailure: return pass<msg::pvp::PetTameFailure>(out, p, E::PetTameFailure);
        case P::PetDismissSound: return pass<msg::pvp::PetDismissSound>(out, p, E::PetDismissSound);
        case P::ListStabledPets: return pass<msg::pvp::ListStabledPets>(out, p, E::ListStabledPets);
        case P::StableResult: return pass<msg::pvp::StableResult>(out, p, E::StableResult);
        case P::DuelRequested: return pass<msg::pvp::DuelRequested>(out, p, E::DuelRequested);
        case P::DuelComplete: return pass<msg::pvp::DuelComplete>(out, p, E::DuelComplete);
        case P::DuelWinner: return pass<msg::pvp::DuelWinner>(out, p, E::DuelWinner);
        case P::DuelCountdown: return pass<msg::pvp::DuelCountdown>(out, p, E::DuelCountdown);
        case P::InspectHonorStats: return pass<msg::pvp::InspectHonorStats>(out, p, E::InspectHonorStats);
        case P::PvpCredit: return pass<msg::pvp::PvpCredit>(out, p, E::PvpCredit);
        case P::BattlefieldStatus: return pass<msg::pvp::BattlefieldStatus>(out, p, E::BattlefieldStatus);
        case P::PvpLogData: return pass<msg::pvp::PvpLogData>(out, p, E::PvpLogData);
        case P::BattlefieldList: return pass<msg::pvp::BattlefieldList>(out, p, E::BattlefieldList);
        // The packet kind says battleground, while the record and the event say battlefield; they
        // belong together.
        case P::BattlegroundPlayerPositions: return pass<msg::pvp::BattlefieldPositions>(out, p, E::BattlefieldPositions);
        case P::GroupInvite: return pass<msg::group::GroupInvite>(out, p, E::GroupInvite);
        case P::GroupList: return pass<msg::group::GroupList>(out, p, E::GroupList);
        case P::PartyCommandResult: return pass<msg::group::PartyCommandResult>(out, p, E::PartyCommandResult);
        case P::PartyMemberStats: return pass<msg::group::PartyMemberStats>(out, p, E::PartyMemberStats);
        case P::MinimapPing: return pass<msg::group::MinimapPing>(out, p, E::MinimapPing);
        case P::RaidTargetSet: return pass<msg::group::RaidTargetSet>(out, p, E::RaidTargetSet);
        case P::RaidTargetList: return pass<msg::group::RaidTargetList>(out, p, E::RaidTargetList);
        // The request is signalled by its kind alone, and the packet is not looked into. The
        // answers below do carry a record.
        case P::ReadyCheckRequest: out.emplace_back(E::ReadyCheckRequest); return;
        case P::ReadyCheckAnswer: return pass<msg::group::ReadyCheckAnswer>(out, p, E::ReadyCheckAnswer);
        case P::RaidInstanceInfo: return pass<msg::group::RaidInstanceInfo>(out, p, E::RaidInstanceInfo);
        case P::InitWorldStates:
            // The full set for a place, sent together with its map and zone. The filled-in pair
            // marks the event as such, in contrast to the single change in the next case.
            if (auto* w = p.get<msg::progression::InitWorldStates>())
                out.emplace_back(E::WorldStates, WorldStates{std::move(w->states), std::pair{w->map, w->zone}});
            return;
        case P::UpdateWorldState:
            // A single change uses the same event as the full set: a list holding one pair, with
            // no map and zone. State 10 changing to 1 arrives as the list {10, 1} with an empty
            // place, which tells the consumer to update that one state and keep the others.
            if (auto* w = p.get<msg::progression::UpdateWorldState>())
                out.emplace_back(E::WorldStates, WorldStates{{{w->state, w->value}}, std::nullopt});
            return;
        case P::TutorialFlags: return pass<msg::progression::TutorialFlags>(out, p, E::TutorialFlags);
        case P::PlayerBound: return pass<msg::progression::PlayerBound>(out, p, E::PlayerBound);
        case P::ResurrectRequest: return pass<msg::progression::ResurrectRequest>(out, p, E::ResurrectRequest);
        case P::LogXpGain: return pass<msg::progression::XpGain>(out, p, E::XpGain);
        case P::LevelUpInfo: return pass<msg::progression::LevelUpInfo>(out, p, E::LevelUp);
        case P::StartMirrorTimer: return pass<msg::progression::MirrorTimerStart>(out, p, E::MirrorTimerStart);
        case P::PauseMirrorTimer: return pass<msg::progression::MirrorTimerPause>(out, p, E::MirrorTimerPause);
        case P::StopMirrorTimer: return pass<msg::progression::MirrorTimerStop>(out, p, E::MirrorTimerStop);
        case P::ExplorationExperience: return pass<msg::progression::ExplorationXp>(out, p, E::ExplorationXp);
        case P::CorpseQuery: return pass<msg::progression::CorpseQuery>(out, p, E::CorpseQuery);
        case P::SpiritHealerConfirm: return pass<msg::progression::SpiritHealerConfirm>(out, p, E::SpiritHealerConfirm);
        case P::CorpseReclaimDelay: return pass<msg::progression::CorpseReclaimDelay>(out, p, E::CorpseReclaimDelay);
        case P::RaidGroupOnly: return pass<msg::progression::RaidGroupOnly>(out, p, E::RaidGroupOnly);
        case P::ServerMessage: return pass<msg::progression::ServerMessage>(out, p, E::ServerMessage);
        case P::StandstateUpdate: return pass<msg::progression::StandStateUpdate>(out, p, E::StandStateUpdate);
        case P::TalentWipeConfirm: return pass<msg::progression::TalentWipeConfirm>(out, p, E::TalentWipeConfirm);
        case P::SummonRequest: return pass<msg::progression::SummonRequest>(out, p, E::SummonRequest);
        case P::AreaTriggerMessage: return pass<msg::progression::AreaTriggerMessage>(out, p, E::AreaTriggerMessage);
        case P::RaidInstanceMessage: return pass<msg::progression::RaidInstanceMessage>(out, p, E::RaidInstanceMessage);
        case P::DefenseMessage: return pass<msg::progression::DefenseMessage>(out, p, E::DefenseMessage);
        case P::InventoryChangeFailure:
            // An error of 0 means that nothing failed, so no event is sent and the consumer need
            // not test for it.
            if (auto* f = p.get<msg::items::InventoryChangeFailure>(); f && f->error != 0)
                out.emplace_back(E::InventoryFailure, std::move(*f));
            return;
        case P::ItemQuerySingleResponse: return pass<msg::items::ItemQueryResponse>(out, p, E::ItemTemplate);
        case P::ItemPushResult: return pass<msg::items::ItemPushResult>(out, p, E::ItemPushResult);
        case P::ItemTimeUpdate: return pass<msg::items::ItemTime>(out, p, E::ItemTime);
        case P::ItemEnchantTimeUpdate: return pass<msg::items::ItemEnchantTime>(out, p, E::ItemEnchantTime);
        case P::TradeStatus: return pass<msg::loot::TradeStatus>(out, p, E::TradeStatus);
        case P::TradeStatusExtended: return pass<msg::loot::TradeStatusExtended>(out, p, E::TradeStatusExtended);
        case P::LootResponse: return pass<msg::loot::LootResponse>(out, p, E::LootResponse);
        // A failed loot has its own packet kind and event, so LootResponse handlers do not have to
        // deal with LootError records.
        case P::LootResponseError: return pass<msg::loot::LootError>(out, p, E::LootError);
        case P::LootReleaseResponse: return pass<msg::loot::LootReleaseResponse>(out, p, E::LootReleaseResponse);
        case P::LootMoneyNotify: return pass<msg::loot::LootMoneyNotify>(out, p, E::LootMoneyNotify);
        case P::ListInventory: return pass<msg::loot::ListInventory>(out, p, E::VendorInventory);
        // Passed on under a name that speaks of failure, without a test of the record's content,
        // unlike InventoryChangeFailure above.
        case P::SellItem: return pass<msg::loot::SellItem>(out, p, E::VendorSellFailed);
        case P::BuyItem: return pass<msg::loot::BuyItem>(out, p, E::VendorBuyResult);
        case P::BuyFailed: return pass<msg::loot::BuyFailed>(out, p, E::VendorBuyFailed);
        case P::ShowBank: return pass<msg::loot::ShowBank>(out, p, E::ShowBank);
        case P::BuyBankSlotResult: return pass<msg::loot::BuyBankSlotResult>(out, p, E::BuyBankSlotResult);
        case P::LootAllPassed: return pass<msg::loot::LootAllPassed>(out, p, E::LootAllPassed);
        case P::LootRollWon: return pass<msg::loot::LootRollWon>(out, p, E::LootRollWon);
        case P::LootStartRoll: return pass<msg::loot::LootStartRoll>(out, p, E::LootStartRoll);
        case P::LootRoll: return pass<msg::loot::LootRoll>(out, p, E::LootRoll);
        case P::LootMasterList: return pass<msg::loot::LootMasterList>(out, p, E::LootMasterList);
        case P::MailListResult: return pass<msg::mail::MailListResult>(out, p, E::MailList);
        case P::SendMailResult: return pass<msg::mail::SendMailResult>(out, p, E::SendMailResult);
        case P::ItemTextQueryResponse: return pass<msg::mail::ItemTextQueryResponse>(out, p, E::MailItemText);
        case P::ReceivedMail: return pass<msg::mail::ReceivedMail>(out, p, E::ReceivedMail);
        case P::AuctionHello: return pass<msg::mail::AuctionHello>(out, p, E::AuctionHello);
        case P::AuctionCommandResult: return pass<msg::mail::AuctionCommandResult>(out, p, E::AuctionCommandResult);
        // Three packet kinds, for the general, the owner's and the bidder's list, share one record
        // type. The list does not say which it is, so the event kind has to be kept when the
        // record is stored.
        case P::AuctionListResult: return pass<msg::mail::AuctionListResult>(out, p, E::AuctionListResult);
        case P::AuctionOwnerListResult: return pass<msg::mail::AuctionListResult>(out, p, E::AuctionOwnerListResult);
        case P::AuctionBidderListResult: return pass<msg::mail::AuctionListResult>(out, p, E::AuctionBidderListResult);
        case P::AuctionBidderNotification:
            return pass<msg::mail::AuctionBidderNotification>(out, p, E::AuctionBidderNotification);
        case P::AuctionOwnerNotification:
            return pass<msg::mail::AuctionOwnerNotification>(out, p, E::AuctionOwnerNotification);
        case P::AuctionRemovedNotification:
            return pass<msg::mail::AuctionRemovedNotification>(out, p, E::AuctionRemovedNotification);
        case P::QuestUpdateAddKill:
            // The four values are given by position, so their order must match the members of
            // QuestObjectiveKill: quest, entry, count, required. Exchanging the last two would
            // turn 3 of 8 kills into 8 of 3.
            if (auto* k = p.get<msg::quest::QuestUpdateAddKill>())
                out.emplace_back(E::QuestObjectiveKill, QuestObjectiveKill{k->quest, k->entry, k->count, k->required});
            return;
        case P::QuestQueryResponse: return pass<msg::quest::QuestTemplate>(out, p, E::QuestTemplate);
        // The quest giver's rows give events named after the stage of the conversation:
        // QuestGreeting, QuestDetail, QuestProgress and QuestOffer.
        case P::QuestGiverQuestList: return pass<msg::quest::QuestGiverList>(out, p, E::QuestGreeting);
        case P::QuestGiverQuestDetails: return pass<msg::quest::QuestDetails>(out, p, E::QuestDetail);
        case P::QuestGiverRequestItems: return pass<msg::quest::QuestRequestItems>(out, p, E::QuestProgress);
        case P::QuestGiverOfferReward: return pass<msg::quest::QuestOfferReward>(out, p, E::QuestOffer);
        case P::QuestGiverQuestInvalid: return pass<msg::quest::QuestGiverQuestInvalid>(out, p, E::QuestGiverInvalid);
        case P::QuestGiverQuestComplete: return pass<msg::quest::QuestComplete>(out, p, E::QuestComplete);
        case P::QuestUpdateAddItem: return pass<msg::quest::QuestUpdateAddItem>(out, p, E::QuestObjectiveItem);
        case P::QuestConfirmAccept: return pass<msg::quest::QuestConfirmAccept>(out, p, E::QuestConfirmAccept);
        case P::QuestPushResult: return pass<msg::quest::QuestPushResult>(out, p, E::QuestPushResult);
        case P::ShowTaxiNodes:
            // The event stands for a map being shown, so a packet whose `show` is 0 is dropped,
            // and the flag itself is not passed on.
            if (auto* t = p.get<msg::gossip::TaxiNodes>(); t && t->show != 0)
                out.emplace_back(E::TaxiNodesShown, TaxiNodesShown{t->flight_master, t->current_node, t->mask});
            return;
        case P::PageTextQueryResponse: return pass<msg::gossip::PageText>(out, p, E::PageText);
        case P::GameobjectQueryResponse: return pass<msg::gossip::GameObjectQueryResponse>(out, p, E::GameObjectInfo);
        case P::GameobjectCustomAnim: return pass<msg::gossip::GameObjectCustomAnim>(out, p, E::GameObjectCustomAnim);
        case P::GameobjectDespawnAnim: return pass<msg::gossip::GameObjectDespawnAnim>(out, p, E::GameObjectDespawnAnim);
        // The menu and the NPC's greeting text come in separate packets and stay separate events,
        // so a consumer showing both has to bring them together.
        case P::GossipMessage: return pass<msg::gossip::GossipMenu>(out, p, E::GossipMenu);
        case P::NpcTextUpdate: return pass<msg::gossip::NpcText>(out, p, E::NpcGreeting);
        case P::TaxiNodeStatus: return pass<msg::gossip::TaxiNodeStatus>(out, p, E::TaxiNodeStatus);
        case P::ActivateTaxiReply: return pass<msg::gossip::ActivateTaxiReply>(out, p, E::ActivateTaxiReply);
        case P::TrainerList: return pass<msg::gossip::TrainerList>(out, p, E::TrainerList);
        case P::TrainerBuySucceeded: return pass<msg::gossip::TrainerBuySucceeded>(out, p, E::TrainerBuySucceeded);
        case P::TrainerBuyFailed: return pass<msg::gossip::TrainerBuyFailed>(out, p, E::TrainerBuyFailed);
        case P::GossipPoi: return pass<msg::gossip::GossipPoi>(out, p, E::GossipPoi);
        case P::GuildQueryResponse: return pass<msg::guild::GuildQueryResponse>(out, p, E::GuildQueryResponse);
        case P::GuildRoster: return pass<msg::guild::GuildRoster>(out, p, E::GuildRoster);
        // The record is called GuildEventNotice, unlike the packet kind and the event kind, which
        // share the name GuildEvent.
        case P::GuildEvent: return pass<msg::guild::GuildEventNotice>(out, p, E::GuildEvent);
        case P::GuildCommandResult: return pass<msg::guild::GuildCommandResult>(out, p, E::GuildCommandResult);
        case P::GuildInvite: return pass<msg::guild::GuildInvite>(out, p, E::GuildInvite);
        case P::GuildDecline: return pass<msg::guild::GuildDecline>(out, p, E::GuildDecline);
        case P::GuildInfo: return pass<msg::guild::GuildInfo>(out, p, E::GuildInfo);
        case P::PetitionShowList: return pass<msg::guild::PetitionShowList>(out, p, E::PetitionShowList);
        case P::PetitionShowSignatures:
            return pass<msg::guild::PetitionShowSignatures>(out, p, E::PetitionShowSignatures);
        case P::PetitionSignResults: return pass<msg::guild::PetitionSignResults>(out, p, E::PetitionSignResults);
        case P::PetitionQueryResponse: return pass<msg::guild::PetitionQueryResponse>(out, p, E::PetitionQueryResponse);
        case P::PetitionDecline: return pass<msg::guild::PetitionDecline>(out, p, E::PetitionDeclined);
        case P::PetitionRename: return pass<msg::guild::PetitionRename>(out, p, E::PetitionRenamed);
        case P::SaveGuildEmblem: return pass<msg::guild::SaveGuildEmblem>(out, p, E::SaveGuildEmblemResult);
        case P::TabardVendorActivate: return pass<msg::guild::TabardVendorActivate>(out, p, E::TabardVendorActivate);
        case P::Who: return pass<msg::social::WhoResults>(out, p, E::WhoResults);
        case P::FriendList: return pass<msg::social::FriendList>(out, p, E::FriendList);
        case P::FriendStatus: return pass<msg::social::FriendStatus>(out, p, E::FriendStatus);
        case P::IgnoreList: return pass<msg::social::IgnoreList>(out, p, E::IgnoreList);
        // Chat goes through as parsed; no filtering, for instance against the ignore list, happens
        // at this stage.
        case P::MessageChat: return pass<msg::social::ChatMessage>(out, p, E::Chat);
        case P::ChannelNotify: return pass<msg::social::ChannelNotify>(out, p, E::ChannelNotify);
        case P::ChannelList: return pass<msg::social::ChannelList>(out, p, E::ChannelList);
        case P::Notification: return pass<msg::social::Notification>(out, p, E::Notification);
        case P::PlayedTime: return pass<msg::social::PlayedTime>(out, p, E::PlayedTime);
        case P::RandomRoll: return pass<msg::social::RandomRoll>(out, p, E::RandomRoll);
        case P::GmTicketGetTicket: return pass<msg::social::GmTicketGetTicket>(out, p, E::GmTicket);
        case P::GmTicketSystemStatus: return pass<msg::social::GmTicketSystemStatus>(out, p, E::GmTicketSystemStatus);
        case P::MeetingStoneSetQueue: return pass<msg::social::MeetingStoneSetQueue>(out, p, E::MeetingStoneSetQueue);
        // Kinds that carry nothing.
        case P::LogoutComplete: out.emplace_back(E::LoggedOut); return;
        // In these rows the packet is not opened: the event is built from its kind alone and has
        // no record for a consumer to fetch.
        case P::LogoutCancelAck: out.emplace_back(E::LogoutCancelled); return;
        case P::FishNotHooked: out.emplace_back(E::FishNotHooked); return;
        case P::FishEscaped: out.emplace_back(E::FishEscaped); return;
        case P::PetNameInvalid: out.emplace_back(E::PetNameInvalid); return;
        case P::PetBroken: out.emplace_back(E::PetBroken); return;
        case P::ChatWrongFaction: out.emplace_back(E::ChatWrongFaction); return;
        case P::ChatRestricted: out.emplace_back(E::ChatRestricted); return;
        case P::CancelCombat: out.emplace_back(E::CancelCombat); return;
        case P::FeignDeathResisted: out.emplace_back(E::FeignDeathResisted); return;
        case P::CancelAutoRepeat: out.emplace_back(E::CancelAutoRepeat); return;
        case P::QuestLogFull: out.emplace_back(E::QuestLogFull); return;
        case P::GossipComplete: out.emplace_back(E::GossipComplete); return;
        case P::LootClearMoney: out.emplace_back(E::LootClearMoney); return;
        case P::DurabilityDamageDeath: out.emplace_back(E::DurabilityDamageDeath); return;
        // Being removed and the group being dissolved are told apart by kind, GroupUninvited here
        // and GroupDestroyed in the next row.
        case P::GroupUninvite: out.emplace_back(E::GroupUninvited); return;
        case P::GroupDestroyed: out.emplace_back(E::GroupDestroyed); return;
        case P::DuelOutOfBounds: out.emplace_back(E::DuelOutOfBounds); return;
        case P::DuelInBounds: out.emplace_back(E::DuelInBounds); return;
        case P::NewTaxiPath: out.emplace_back(E::NewTaxiPath); return;

        // The session reads these itself; they give no event.
        case P::AuthChallenge:
        // Named one by one although they do nothing. Since the switch has no default, leaving one
        // out would raise the same warning as a forgotten kind, and adding a default would silence
        // that warning for new kinds too.
        case P::AuthResponse:
        case P::CharCreate:
        case P::CharDelete:
        case P::Inspect:
        case P::AddonInfo: return;
    }
    // No default: a kind without a row is a compile-time warning.
}

}  // namespace

// The way in for a whole packet. The packet is consumed, because its record is moved into the
// events, so the caller must take what it needs beforehand. An empty result is normal, not an
// error: it is what the kinds read by the session give, as well as an inventory failure with error
// 0. An update with one create block that has a position and one Near block gives a single event.
std::vector<SessionEvent> decode(ServerPacket&& packet) {
    std::vector<SessionEvent> out;
    decode_into(out, std::move(packet));
    return out;
}

// The way in for object blocks that are at hand without their packet; they get the same treatment
// as those of an UpdateObject packet.
std::vector<SessionEvent> decode_objects(std::vector<Object>&& blocks) {
    std::vector<SessionEvent> out;
    // One slot per block is enough, since a block yields at most one event; the vector does not
    // have to grow while it is filled.
    out.reserve(blocks.size());
    objects_into(out, std::move(blocks));
    return out;
}

}  // namespace quarnel_protocol::events::decode
