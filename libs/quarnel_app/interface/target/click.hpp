// What a click does. A left click selects the unit that was under the cursor when the button went
// down; a right click acts on it: loots, takes a corpse's insignia, skins, opens the melee swing,
// opens an NPC's service or uses a game object. Out of reach with automatic interaction allowed,
// the approach walk goes there first and the same verb runs again on arrival. A selection ends
// through scan::clear and scan::deselect.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/death/net.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/go_templates/go_templates.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/motion/facing.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/sound/greeting.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/rule_inputs.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_action/go_opener_casts.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_binder/state.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_app/game/ui_item_text/state.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_app/game/world_touch/props.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::target::cursor_mode {
struct CursorSources;
}
namespace quarnel_app::spell::targeting {
struct SpellTargeting;
}

namespace quarnel_app::target::click {

using player::approach::ApproachVerb;

// Reaches of the approach walk, in yards.
inline constexpr float kTalkReach = 2.7777777f;
inline constexpr float kCorpseLootReach = 2.236068f;  // the square root of 5
inline constexpr float kInsigniaReach = 4.5f;
inline constexpr float kObjectReach = 4.9999838f;
inline constexpr float kChairReach = 2.7f;
// Squared reaches of the range tests.
inline constexpr float kInteractReach2 = 30.864f;
inline constexpr float kChairReach2 = 9.0f;
inline constexpr float kFishingReach2 = 10000.0f;
inline constexpr float kCorpseLootReach2 = 25.0f;

inline constexpr uint32_t kGoDoor = 0, kGoButton = 1, kGoChair = 7, kGoText = 9, kGoBobber = 17, kGoMailbox = 19,
                          kGoMeetingStone = 23;
inline constexpr uint8_t kNotMounted = 0x39;  // SPELL_FAILED_NOT_MOUNTED

// The NPC service `talk` chose.
enum class ServiceArm : uint8_t {
    Gossip,
    Questgiver,
    Vendor,
    FlightMaster,
    Trainer,
    SpiritHealer,
    SpiritGuide,
    Innkeeper,
    Banker,
    Petitioner,
    TabardDesigner,
    Battlemaster,
    Auctioneer,
    StableMaster,
};
std::string_view arm_name(ServiceArm arm);

// The square of the range limit for using an object of a game-object type (-1: no update fields).
float use_limit2(int64_t type);

// Everything the verbs read and change.
struct Dispatch {
    engine::ResMut<Selection> selection;
    creature_anim::AttackSeam seam;
    engine::Query<engine::Entity, const net::Guid&, engine::Opt<const net::ObjectStore>,
                  engine::Opt<const creature_anim::Engaged>, engine::With<net::SelfPlayer>>
        self;
    engine::Query<engine::Opt<const net::Guid>, engine::Opt<const net::ObjectStore>, engine::Opt<const engine::Transform>,
                  engine::Opt<const net::NetEntity>>
        objects;
    engine::Option<engine::Res<net::GuidIndex>> index;
    player::approach::AutoMove auto_move;
    engine::Option<engine::ResMut<creature_anim::gesture::GestureQueue>> gestures;
    engine::Option<engine::ResMut<ui_action::UiErrorKeys>> errors;
    engine::Option<engine::ResMut<ui_action::CastErrors>> cast_errors;
    engine::Option<engine::ResMut<ui_action::GoOpenerCasts>> openers;
    engine::Option<engine::Res<ui_action::LearnedAbilities>> learned;
    engine::Option<engine::Res<ui_action::PlayerActions>> actions;
    engine::Option<engine::Res<go_templates::GameObjectTemplates>> templates;
    // The lock catalogs with the spell and skill-line catalogs the lock ladder reads.
    GoLockInputs lock_rules;
    engine::Option<engine::Res<net::motion::facing::InteractNpc>> interact_npc;
    engine::Option<engine::ResMut<ui_mail::MailOpen>> mail;
    engine::Option<engine::ResMut<ui_item_text::ItemTextOpen>> item_text;
    engine::MessageWriter<ui_dialog_verbs::MeetingStoneUse> stone_uses;
    engine::Query<engine::Entity, engine::With<net::SelfPlayer>> self_entity;
    engine::Query<const net::ObjectStore&> stores;
    engine::Option<engine::ResMut<death::DeathNet>> death;
    engine::Option<engine::Res<items::Items>> items;
    engine::Option<engine::ResMut<ui_dialog_verbs::AreaSpiritHealer>> spirit_healer;
    engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm;
    engine::Option<engine::ResMut<ui_binder::BinderState>> binder;
    engine::Option<engine::Res<ui_quest::QuestGiver>> quest;
    engine::Query<const world_touch::GoAnim&> go_anims;
    using bundle = engine::Bundle<decltype(selection), decltype(seam), decltype(self), decltype(objects),
                                  decltype(index), decltype(auto_move), decltype(gestures), decltype(errors),
                                  decltype(cast_errors), decltype(openers), decltype(learned), decltype(actions),
                                  decltype(templates), decltype(lock_rules),
                                  decltype(interact_npc), decltype(mail), decltype(item_text),
                                  decltype(stone_uses), decltype(self_entity), decltype(stores),
                                  decltype(death),
                                  decltype(items), decltype(spirit_healer), decltype(vm), decltype(binder),
                                  decltype(quest), decltype(go_anims)>;

    struct Me {
        engine::Entity entity;
        uint64_t guid = 0;
        bool engaged = false;
    };
    [[nodiscard]] std::optional<Me> me() const;
    [[nodiscard]] const net::ObjectFields* self_store() const;
    [[nodiscard]] const net::ObjectFields* fields_of(engine::Entity entity) const;
    // The replicated-object kind the entity layer gave the entity; none for an entity without a body.
    [[nodiscard]] std::optional<net::EntityKind> kind_of(engine::Entity entity) const;
    [[nodiscard]] float melee_reach(engine::Entity entity) const;
    [[nodiscard]] std::optional<float> dist_sq(engine::Entity entity) const;
    [[nodiscard]] bool mounted() const;
    [[nodiscard]] bool standing() const;
    // The GUID of the item on the interface cursor, found at its bag position; none without a
    // script host, an item on its cursor or the player's update fields.
    [[nodiscard]] std::optional<uint64_t> cursor_item_guid();

    bool approach(ApproachVerb verb, engine::Entity entity, uint64_t guid, uint8_t target_class, float reach);
    void loot_unit(engine::Entity entity, uint64_t guid, bool allowed, bool can_approach);
    void loot_corpse(engine::Entity entity, uint64_t guid, bool unable, bool can_approach);
    void skin(engine::Entity entity, uint64_t guid, uint32_t spell, uint8_t target_class, bool in_range,
              bool can_approach);
    void talk(engine::Entity entity, uint64_t guid, bool in_range, bool can_approach);
    void use_gameobject(engine::Entity entity, uint64_t guid, bool in_range, bool can_approach);
    // The item cache's template of an entry; a first miss asks the server.
    const items::ItemInfo* ask_item(uint32_t entry, uint64_t item);
    void out_of_reach(engine::Entity entity, uint64_t guid, int64_t type, bool can_approach);
    void push_error(ui_action::UiError error);
    void push_error(std::string_view key) { push_error(ui_action::UiError{{}, key}); }
};

// The right-click ladder over a press snapshot. With `commit_on_attack_only` the selection changes
// only when the verb is an attack.
void interact(Dispatch& dispatch, const PressPick& pick, bool commit_on_attack_only);


// The chain's click systems, in their running order.
// A right click on nothing that takes a click (no unit, no game object; a corpse does not count)
// empties the interface cursor.
void world_right_click_payload(engine::MessageReader<quarnel_world::wmo_portal::pick::WorldRightClick> clicks,
                               engine::Res<PressPick> press,
                               engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm);
// Left-clicked plates select their units; a right-clicked plate whose unit is the pressed one becomes
// a right click. Every left-clicked plate of a unit asks for its greeting, whether or not the unit
// may be selected.
// While a spell waits for its target the plates' clicks are dropped: the click is the spell's pick.
void select_on_plate_click(engine::Option<engine::ResMut<vplates::PlateClicks>> plates, engine::Res<PressPick> press,
                           engine::Option<engine::Res<spell::targeting::SpellTargeting>> targeting,
                           engine::MessageWriter<quarnel_world::wmo_portal::pick::WorldRightClick> right_clicks,
                           engine::MessageWriter<sound::greeting::NpcGreetingRequest> greetings, Dispatch dispatch);
// A left click on the pressed unit asks for its greeting, then selects it where it may be selected.
// A left click off any unit deselects (with deselect-on-click on) when the press ray met world
// geometry or the interface cursor holds nothing: a click into open sky while carrying something
// keeps the selection. In inspect mode, or while a spell waits for its target, the click belongs to
// the inspection or the spell and leaves the selection alone.
void select_on_click(engine::MessageReader<quarnel_world::wmo_portal::pick::WorldClick> clicks, engine::Res<PressPick> press,
                     engine::Res<ClickConfig> config,
                     engine::Option<engine::Res<ui_script::CursorPayloadHeld>> payload,
                     engine::Option<engine::Res<ui_script::InspectMode>> inspect,
                     engine::Option<engine::Res<spell::targeting::SpellTargeting>> targeting,
                     engine::MessageWriter<sound::greeting::NpcGreetingRequest> greetings, Dispatch dispatch);
void act_on_arrival(Dispatch dispatch);
void act_on_right_click(engine::MessageReader<quarnel_world::wmo_portal::pick::WorldRightClick> clicks,
                        engine::Res<PressPick> press, Dispatch dispatch);
// Interact requests act like a right click on a snapshot naming the entity, whose cursor fields the
// world cursor's ladder gives; the selection changes only for an attack.
void act_on_interact(engine::MessageReader<Interact> requests, Dispatch dispatch,
                     cursor_mode::CursorSources sources);
void clear_target_requests(engine::MessageReader<DeselectGuid> requests, Dispatch dispatch);

}  // namespace quarnel_app::target::click
