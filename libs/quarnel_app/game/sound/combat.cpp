/*
 * Turns reported swings, strikes and animation sound events into kit sounds. combat_sounds reads
 * the world: it copies the new messages, resolves entities into CombatUnit values and gathers the
 * tables and callbacks, then asks exertion_play, whoosh_play and strike_plays what should sound.
 * Those answer with CombatPlay values, which one lambda hands to the kit player. A swing has to be
 * remembered before the animation event that sounds it, so CombatMemory keeps the latest one per
 * attacker across frames. The chance rolls draw from the kit player's own generator.
 */
#include "quarnel_app/game/sound/combat.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/world_units.hpp"
#include "quarnel_app/session/items/item_sub_classes.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/sound/creature.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/creature_tables.hpp"
#include "quarnel_formats/itemsubclass.hpp"
#include "quarnel_formats/material.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::sound {

// Follows the chest slot to the item's id, the id to its replicated object, the object to its
// entry and the entry to the item template. The command queue is passed along for the template
// lookup, so a call that answers nothing can succeed later.
std::optional<std::uint32_t> worn_chest_material(
    const quarnel_protocol::messages::update_object::fields::ObjectFields& store, const net::Objects& objects,
    const items::Items& items, net::NetCommands* net) {
    constexpr std::uint8_t kChestSlot = 4;
    const auto item = store.player_inv_slot(kChestSlot);
    if (!item) return std::nullopt;
    const net::ObjectStore* object = objects.object(*item);
    if (!object) return std::nullopt;
    const auto entry = object->fields.object_entry();
    if (!entry) return std::nullopt;
    const items::ItemInfo* info = items.template_of(*entry, *item, net);
    if (!info) return std::nullopt;
    return info->material;
}

}  // namespace quarnel_app::sound

namespace quarnel_app::sound::combat {

namespace {

using creature_anim::ItemKind;
using creature_anim::kWeaponClass;
using creature_anim::Wielded;
// Only the item class is compared, not the subclass, so whatever has class 4 in the off hand
// counts as a shield here.
constexpr std::uint8_t kShieldClass = 4;

// The hand that swings, as it fights (a disarm may have taken its weapon).
std::optional<ItemKind> swinging_hand(const Wielded* wielded, bool off_hand) {
    if (!wielded) return std::nullopt;
    return off_hand ? wielded->armed_off() : wielded->armed_main();
}

// Gives the stored material without asking whether the hand is armed, so the caller checks
// swinging_hand first.
std::uint8_t hand_material(const Wielded& wielded, bool off_hand) {
    return off_hand ? wielded.material_off : wielded.material_main;
}

// Without the material table everything counts as not metal.
bool metal(const quarnel_formats::material::MaterialCatalog* materials, std::uint32_t material) {
    return materials && materials->is_metal(material);
}

// Null when the unit, its display or the voice table is missing, or when the display has no set.
// Callers turn that into kit 0, which is not played, or into armour slot 0.
const quarnel_formats::creature_sound::CreatureVoice* sound_set(const MeleeTables& tables, const CombatUnit* unit) {
    if (!unit || !unit->display || !tables.voices) return nullptr;
    return tables.voices->for_display(*unit->display);
}

bool state_is(std::uint32_t state, std::initializer_list<std::uint32_t> any) {
    return std::find(any.begin(), any.end(), state) != any.end();
}

// Lifts a cue 2 units along y from the victim's position: a victim at height 10 sounds at 12. The
// clang, deflect and absorb cues use it.
constexpr glm::vec3 kOverhead{0.0f, 2.0f, 0.0f};

// The weapon or natural impact of a strike that landed.
void add_impact(std::vector<CombatPlay>& out, const creature_anim::SwingImpact& strike, const CombatUnit* attacker,
                const CombatUnit* victim, const MeleeTables& tables, const StrikeContext& context,
                const quarnel_formats::weapon_impact::WeaponImpactRow* row, glm::vec3 at) {
    const bool critical = (strike.hit_info & HIT_CRITICAL) != 0;
    // A natural strike takes its sound from the attacker's own set and needs no impact row. It
    // returns before the parry and block test, so it sounds in those states too; a hand number
    // above 3 gives kit 0.
    if (strike.hand_hit) {
        const auto* set = sound_set(tables, attacker);
        const std::uint32_t kit = set && strike.hand <= 3 ? set->attack(strike.hand) : 0;
        out.push_back({"natural impact", kit, at, 10, 1.0f});
        return;
    }
    // A parried or blocked weapon makes no impact on armour; strike_plays adds the clang from the
    // same row instead.
    if (!row || state_is(strike.victim_state, {victim_states::PARRY, victim_states::BLOCK})) return;
    // Slot 0 stands when there is no victim, no chest material or no sound set. Critical sounds
    // lie 10 places further on: a creature of impact type 1 has slot 8, so a normal hit reads
    // index 8 and a critical one index 18.
    std::uint32_t slot = 0;
    if (victim) {
        // Without the material table a player victim falls to the branch below and is judged by
        // its display's sound set, as a creature is.
        if (tables.materials && victim->player) {
            const auto material = context.chest_material ? context.chest_material(*victim) : std::nullopt;
            slot = material ? tables.materials->armor_impact_slot(*material) : 0;
        } else if (const auto* set = sound_set(tables, victim)) {
            slot = creature_armor_slot(set->impact_type());
        }
    }
    // A slot past the row (only a hostile table could give one) plays nothing.
    const std::size_t index = (critical ? 10 : 0) + slot;
    out.push_back({"impact", index < row->size() ? (*row)[index] : 0, at, 10, 1.0f});
}

// The victim's cry of pain; none when it stays quiet.
std::optional<CombatPlay> injury_play(const creature_anim::SwingImpact& strike, const CombatUnit& victim,
                                      const MeleeTables& tables, const StrikeContext& context) {
    const bool crushing = (strike.hit_info & HIT_CRUSHING) != 0;
    const bool critical = (strike.hit_info & HIT_CRITICAL) != 0;
    // A crushing blow skips both reasons to stay quiet, the object sound and the roll.
    if (!crushing) {
        // Tested before the critical case, so a creature whose object sound is still playing stays
        // quiet on a critical hit too. Players are not held back by it.
        if (!victim.player && context.object_sound_playing && context.object_sound_playing(victim.entity))
            return std::nullopt;
        if (!critical) {
            // The bounds are inclusive: a player cries out on 0 to 30, which is 31 of 101 values,
            // and a creature on 0 to 60, which is 61. Without a generator the roll is 0 and the
            // cry always passes.
            const std::uint32_t r = context.random ? voice_roll(*context.random) : 0;
            if (r > (victim.player ? 30u : 60u)) return std::nullopt;
        }
    }
    const auto* set = sound_set(tables, &victim);
    // Crushing outranks critical when both bits are set, so the index is 2 and not 1.
    const std::uint32_t kit = !set ? 0 : set->injury(crushing ? 2 : critical ? 1 : 0);
    return CombatPlay{"injury", kit, victim.position, kit::Bus(victim.embodied ? 8 : 7), 1.0f};
}

}  // namespace

// Scales a 32-bit draw to 0..100 by multiplying and keeping the upper half: 0x80000000 gives 50
// and 0xFFFFFFFF gives 100. The widening to 64 bits must come before the multiplication, or the
// upper half would be lost.
std::uint32_t voice_roll(kit::KitRandom& random) {
    return std::uint32_t((std::uint64_t(random.next()) * 101u) >> 32);
}

// These numbers have meaning only within the weapon class, so the caller checks the class first.
bool two_handed_subclass(std::uint32_t subclass) {
    constexpr std::array<std::uint32_t, 6> kTwoHanded{1, 5, 6, 8, 10, 17};
    return std::find(kTwoHanded.begin(), kTwoHanded.end(), subclass) != kTwoHanded.end();
}

// Always names a kit: an empty hand, a missing Wielded and an item that is no weapon all get the
// one-handed whoosh.
std::uint32_t miss_whoosh_kit(const Wielded* wielded, bool off_hand) {
    const auto hand = swinging_hand(wielded, off_hand);
    return hand && hand->first == kWeaponClass && two_handed_subclass(hand->second) ? KIT_MISS_TWO_HANDED
                                                                                     : KIT_MISS_ONE_HANDED;
}

std::optional<std::uint32_t> connecting_swing_kit(const Wielded* wielded, bool off_hand, bool critical,
                                                  const quarnel_formats::weapon_swing::WeaponSwingCatalog& swings,
                                                  const quarnel_formats::itemsubclass::ItemSubClassCatalog& subclasses) {
    // Size 0 stays for an empty hand or a missing Wielded, so an unarmed blow uses the sounds of
    // the smallest size number.
    std::uint32_t size = 0;
    if (const auto hand = swinging_hand(wielded, off_hand)) {
        if (hand->first != kWeaponClass) return std::nullopt;
        const auto swing_size = subclasses.weapon_swing_size(kWeaponClass, hand->second);
        // Keeps the index into the table at 0 to 2. The second index picks the critical sound, so
        // a critical swing of size 2 reads sounds[2][1].
        if (!swing_size || *swing_size >= 3) return std::nullopt;
        size = *swing_size;
    }
    const std::uint32_t kit = swings.sounds[size][critical ? 1 : 0];
    if (kit == 0) return std::nullopt;
    return kit;
}

std::pair<std::uint32_t, bool> impact_key(const Wielded* wielded, bool off_hand,
                                          const quarnel_formats::material::MaterialCatalog* materials) {
    const auto hand = swinging_hand(wielded, off_hand);
    if (!hand || hand->first != kWeaponClass) return {UNARMED_SUBCLASS, false};
    // An answer from swinging_hand means wielded is not null, so it can be dereferenced here.
    return {hand->second, metal(materials, hand_material(*wielded, off_hand))};
}

// Creature slots are 7, 8 and 9, apart from the 3 to 6 that defense_clang_slot answers. An impact
// type not listed shares slot 0 with a victim whose armour is unknown.
std::uint32_t creature_armor_slot(std::uint32_t impact_type) {
    switch (impact_type) {
        case 1: return 8;
        case 2: return 7;
        case 3: return 9;
        default: return 0;
    }
}

// A parry is answered by the main-hand weapon if there is one and otherwise falls through to the
// off hand; a block looks at the off hand alone. Metal lowers the slot by one: a weapon gives 6,
// or 5 in metal, and a shield gives 4, or 3 in metal.
std::optional<std::uint32_t> defense_clang_slot(const Wielded& wielded, std::uint32_t victim_state,
                                                const quarnel_formats::material::MaterialCatalog* materials) {
    if (victim_state == victim_states::PARRY) {
        if (const auto main = wielded.armed_main(); main && main->first == kWeaponClass)
            return 6 - std::uint32_t(metal(materials, wielded.material_main));
    }
    // armed_off leaves out an off-hand weapon that the disarm took.
    const auto off = wielded.armed_off();
    if (!off || (off->first != kWeaponClass && off->first != kShieldClass)) return std::nullopt;
    const std::uint32_t base = off->first == kShieldClass ? 4 : 6;
    return base - std::uint32_t(metal(materials, wielded.material_off));
}

std::optional<CombatPlay> exertion_play(const CombatUnit& attacker, bool critical, const MeleeTables& tables,
                                        const StrikeContext& context) {
    // Comes before the roll, so a creature kept quiet by its object sound uses up no random
    // number, and it stays quiet on a critical swing as well.
    if (!attacker.player && context.object_sound_playing && context.object_sound_playing(attacker.entity))
        return std::nullopt;
    if (!critical) {
        // Inclusive bounds again: 36 of 101 rolls let a player grunt and 71 of 101 a creature. A
        // critical swing always passes without drawing.
        const std::uint32_t r = context.random ? voice_roll(*context.random) : 0;
        if (r > (attacker.player ? 35u : 70u)) return std::nullopt;
    }
    const auto* set = sound_set(tables, &attacker);
    // A missing sound set still gives a play, with kit 0, which combat_sounds drops.
    return CombatPlay{"exertion", set ? set->exertion(critical ? 1 : 0) : 0, attacker.position, 5, 1.0f};
}

// Chooses between two sounds placed differently: the miss whoosh at the weapon hand's attachment
// point, and the connecting swing where the animation event happened, or at the unit if the event
// has no place.
std::optional<CombatPlay> whoosh_play(const creature_anim::SwingMessage& swing, const CombatUnit& unit,
                                      std::optional<glm::vec3> event_at, glm::vec3 attach_point,
                                      const MeleeTables& tables) {
    const bool off_hand = (swing.hit_info & HIT_OFF_HAND) != 0;
    // Decided by the victim's state and not by the miss bit. This branch reads no table, so it
    // works even when the swing or subclass table did not load.
    if (state_is(swing.victim_state, {victim_states::UNAFFECTED, victim_states::DODGE, victim_states::EVADE}))
        return CombatPlay{"miss whoosh", miss_whoosh_kit(unit.wielded, off_hand), attach_point, 0, 1.0f};
    if (!tables.swings || !tables.subclasses) return std::nullopt;
    const auto kit = connecting_swing_kit(unit.wielded, off_hand, (swing.hit_info & HIT_CRITICAL) != 0, *tables.swings,
                                          *tables.subclasses);
    if (!kit) return std::nullopt;
    // A swing with the miss bit whose state is not one of the three above still plays its
    // connecting sound, at half gain: hit info 0x10 with state NORMAL gives 0.5.
    const float gain = (swing.hit_info & HIT_MISS) != 0 ? 0.5f : 1.0f;
    return CombatPlay{"connecting swing", *kit, event_at.value_or(unit.position), 6, gain};
}

// Each sound has its own conditions, so one strike may give several. A critical, partly absorbed
// hit (hit info 0xA0, state NORMAL, damage 5) yields the impact and the absorb cue but no cry of
// pain.
std::vector<CombatPlay> strike_plays(const creature_anim::SwingImpact& strike, const CombatUnit* attacker,
                                     const CombatUnit* victim, const MeleeTables& tables, const StrikeContext& context) {
    std::vector<CombatPlay> out;
    if (strike.flushed) return out;
    // The impact takes the strike's own place first, then the attacker's, then the victim's. With
    // none of the three nothing is played.
    std::optional<glm::vec3> at = strike.at;
    if (!at && attacker) at = attacker->position;
    if (!at && victim) at = victim->position;
    if (!at) return out;
    const std::uint32_t state = strike.victim_state;
    // Covers only the impact and the clang. Deflect and immune strikes have no contact sound but
    // still reach their own cues below.
    if ((strike.hit_info & HIT_MISS) == 0 && !state_is(state, {victim_states::DODGE, victim_states::EVADE, victim_states::IMMUNE, victim_states::DEFLECT})) {
        // An attacker that can no longer be found counts as unarmed.
        const auto key =
            impact_key(attacker ? attacker->wielded : nullptr, (strike.hit_info & HIT_OFF_HAND) != 0, tables.materials);
        const auto* row = tables.impacts ? tables.impacts->get(key.first, key.second) : nullptr;
        add_impact(out, strike, attacker, victim, tables, context, row, *at);
        // The row belongs to the attacker's weapon and the slot to the defender's item, so the
        // clang depends on both. Without a row there is no clang.
        if (victim && victim->wielded && row && state_is(state, {victim_states::PARRY, victim_states::BLOCK}))
            if (const auto slot = defense_clang_slot(*victim->wielded, state, tables.materials))
                out.push_back({"defense clang", (*row)[*slot], victim->position + kOverhead, 10, 1.0f});
    }
    if (victim && state == victim_states::DEFLECT) out.push_back({"deflect", KIT_DEFLECT, victim->position + kOverhead, 0, 1.0f});
    if (victim && ((strike.hit_info & (HIT_ABSORBED | HIT_RESISTED)) != 0 || state == victim_states::IMMUNE))
        out.push_back({"absorb", KIT_ABSORB, victim->position + kOverhead, 0, 1.0f});
    // Any absorbed or resisted part silences the cry, even when some damage got through.
    if (victim && strike.damage != 0 && (strike.hit_info & (HIT_ABSORBED | HIT_RESISTED)) == 0 &&
        !state_is(state, {victim_states::PARRY, victim_states::BLOCK}))
        if (auto injury = injury_play(strike, *victim, tables, context)) out.push_back(*injury);
    return out;
}

// ---- the systems -------------------------------------------------------------------------------

namespace {

// Copies the messages out, so the later steps hold no pointers into the message store. The cursor
// moves on with the read, so a message is handed out once.
template <class M>
std::vector<M> take_new(const engine::World& w, engine::MessageCursor& cursor) {
    std::vector<M> out;
    const auto* messages = w.res<engine::Messages<M>>();
    if (!messages) return out;
    for (const M* m : messages->read(cursor)) out.push_back(*m);
    return out;
}

// Lets several plugins ask for the same message type without adding it twice.
template <class M>
void add_message_once(engine::App& app) {
    if (!app.world().has_resource<engine::Messages<M>>()) app.add_message<M>();
}

bool is_tag(const std::array<std::uint8_t, 4>& tag, std::string_view name) {
    // The length test must come first, since std::equal reads four characters from name.
    return name.size() == 4 && std::equal(tag.begin(), tag.end(), name.begin(),
                                           [](std::uint8_t a, char b) { return a == std::uint8_t(b); });
}

// A unit of the unit query: a transform and a replicated object.
std::optional<CombatUnit> combat_unit(const engine::World& w, engine::Entity e) {
    if (!w.alive(e)) return std::nullopt;
    const auto* transform = w.get<engine::Transform>(e);
    const auto* body = w.get<net::NetEntity>(e);
    if (!transform || !body) return std::nullopt;
    // The unit holds a pointer to the Wielded component, which may be null, so it is built anew
    // each frame and not kept in CombatMemory.
    return CombatUnit{e,
                      transform->translation,
                      w.get<creature_anim::Wielded>(e),
                      body->display,
                      body->kind == net::EntityKind::Player,
                      w.has<net::Embodied>(e)};
}

}  // namespace

// The limit triggers a clean-up and is no hard cap: 128 entries are left alone, 129 start a sweep,
// and attackers that are still units stay however many there are.
void forget_departed(std::map<engine::Entity, creature_anim::SwingMessage>& last_swing,
                     const std::function<bool(engine::Entity)>& is_unit) {
    if (last_swing.size() > LAST_SWING_LIMIT)
        std::erase_if(last_swing, [&](const auto& entry) { return !is_unit(entry.first); });
}

// Does nothing when the table is already there or no archives are open. If it fails to load, only
// the connecting swings fall silent.
void load_weapon_swings(engine::World& w) {
    if (w.has_resource<WeaponSwings>()) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::weapon_swing::load_weapon_swing_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("sound: weapon swing sounds failed to load: {}", catalog.error());
        return;
    }
    w.insert_resource(WeaponSwings{*catalog});
}

// combat_sounds requires this table: without it no melee sound plays at all, the grunts and miss
// whooshes included.
void load_weapon_impacts(engine::World& w) {
    if (w.has_resource<WeaponImpacts>()) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::weapon_impact::load_weapon_impact_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("sound: weapon impacts failed to load: {}", catalog.error());
        return;
    }
    engine::log::info("sound: {} weapon impact rows", catalog->size());
    w.insert_resource(WeaponImpacts{std::move(*catalog)});
}

void combat_sounds(engine::World& w, engine::Local<CombatMemory> memory) {
    CombatMemory& mem = *memory;
    // All three queues are read before any early return. Messages that arrive while a needed
    // resource is missing are used up then and do not sound late.
    const auto swings = take_new<creature_anim::SwingMessage>(w, mem.swings);
    const auto strikes = take_new<creature_anim::SwingImpact>(w, mem.strikes);
    const auto events = take_new<creature_anim::AnimSoundEvent>(w, mem.events);

    // 1. Remember each attacker's latest swing; a swing that reached its victim may grunt.
    std::vector<std::pair<engine::Entity, bool>> exertions;
    for (const auto& swing : swings) {
        // Every swing is remembered, even one that left the victim unaffected, because the whoosh
        // needs it at the later swing frame. Of two swings by one attacker in a frame the second
        // is kept, though both may grunt.
        mem.last_swing.insert_or_assign(swing.attacker, swing);
        if (swing.victim_state != victim_states::UNAFFECTED)
            exertions.emplace_back(swing.attacker, (swing.hit_info & HIT_CRITICAL) != 0);
    }
    // 2. Forget the attackers that are gone once there are many.
    forget_departed(mem.last_swing, [&](engine::Entity e) { return combat_unit(w, e).has_value(); });

    // 3. Only a frame with something to sound, and with the tables and the player, goes on.
    if (strikes.empty() && events.empty() && exertions.empty()) return;
    const auto* impacts = w.res<WeaponImpacts>();
    const auto* voices = w.res<creature::CreatureVoices>();
    auto* kits = w.res_mut<kit::SoundKits>();
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    auto* output = w.non_send_mut<SoundOutput>();
    const auto* config = w.res<SoundConfig>();
    const auto* listener = w.res<AudioListener>();
    if (!impacts || !voices || !kits || !assets || !output || !config || !listener) return;

    MeleeTables tables;
    tables.impacts = &impacts->catalog;
    tables.voices = &voices->catalog;
    // These three tables may be missing: without swings or subclasses there is no connecting
    // swing, and without materials nothing counts as metal.
    if (const auto* s = w.res<WeaponSwings>()) tables.swings = &s->catalog;
    if (const auto* m = w.res<Materials>()) tables.materials = &m->catalog;
    if (const auto* s = w.res<items::ItemSubClasses>()) tables.subclasses = &s->catalog;

    const auto* items = w.res<items::Items>();
    const auto* index = w.res<net::GuidIndex>();
    StrikeContext context;
    // The context and its callbacks refer to this call's locals and resources, so they must not
    // outlive it.
    context.random = &kits->random;
    context.object_sound_playing = [&](engine::Entity e) { return kit::object_sound_playing(*output, e); };
    // When this stays unset, a player victim's armour counts as slot 0.
    if (items && index)
        context.chest_material = [&](const CombatUnit& unit) -> std::optional<std::uint32_t> {
            const auto* store = w.get<net::ObjectStore>(unit.entity);
            if (!store) return std::nullopt;
            const net::Objects objects(*index, w.query<const net::ObjectStore&>(),
                                       w.query<engine::Entity, engine::With<net::SelfPlayer>>());
            // Taken only here: asking for a template is the one write to the command queue.
            return worn_chest_material(store->fields, objects, *items, w.res_mut<net::NetCommands>());
        };

    const auto play = [&](const CombatPlay& p) {
        // Kit 0 means that a table had no sound, so it is passed over without a warning.
        if (p.kit == 0) return;
        kit::KitPlayOptions options;
        options.gain = p.gain;
        options.bus = p.bus;
        auto played = kit::play_kit_ext(*kits, *assets, *output, *config, listener->position, kit::KitRef::id(p.kit), p.at,
                                        kit::SoundCategory::Sfx, options);
        // A failed sound is only logged, and the ones after it still play.
        if (!played) engine::log::warn("combat {} (kit {}): {}", p.label, p.kit, played.error());
    };

    // 4. Exertions.
    for (const auto& [attacker, critical] : exertions) {
        const auto unit = combat_unit(w, attacker);
        if (!unit) continue;
        if (const auto p = exertion_play(*unit, critical, tables, context)) play(*p);
    }
    // 5. Whooshes at the swing frame.
    const entities::world_units::AttachPoints points{w};
    for (const auto& event : events) {
        if (!is_tag(event.tag, "$CSS")) continue;
        // The entry stays in the map after use, so a further swing event before the next report
        // sounds the same swing again. An entity with no remembered swing is silent.
        const auto swing = mem.last_swing.find(event.entity);
        const auto unit = combat_unit(w, event.entity);
        if (swing == mem.last_swing.end() || !unit) continue;
        const glm::vec3 hand_point = points.point(event.entity, 1, unit->position);
        if (const auto p = whoosh_play(swing->second, *unit, event.at, hand_point, tables)) play(*p);
    }
    // 6. Strikes.
    for (const auto& strike : strikes) {
        if (strike.flushed) continue;
        const auto attacker = combat_unit(w, strike.attacker);
        // A victim that is gone, or a strike without one, becomes null. The impact can still
        // sound, but the clang, deflect, absorb and injury sounds need the victim.
        const auto victim = strike.victim ? combat_unit(w, *strike.victim) : std::nullopt;
        for (const CombatPlay& p :
             strike_plays(strike, attacker ? &*attacker : nullptr, victim ? &*victim : nullptr, tables, context))
            play(p);
    }
}

void plugin(engine::App& app) {
    add_message_once<creature_anim::SwingMessage>(app);
    add_message_once<creature_anim::SwingImpact>(app);
    add_message_once<creature_anim::AnimSoundEvent>(app);
    // Both loaders read the archives at start-up and do not try again, so they must run after the
    // asset set.
    app.add_systems(engine::Startup, engine::system<&load_weapon_swings>("sound::combat::load_weapon_swings")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, engine::system<&load_weapon_impacts>("sound::combat::load_weapon_impacts")
                                         .after(quarnel_assets::AssetSet));
    // Needs no run condition, since combat_sounds checks its resources itself and has to read its
    // messages even when some are missing.
    app.add_systems(engine::Update, engine::system<&combat_sounds>("sound::combat::combat_sounds")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::sound::combat
