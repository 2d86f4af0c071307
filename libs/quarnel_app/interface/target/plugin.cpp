/*
 * Registers what targeting needs and fixes the order in which its per-frame systems run. The table
 * kChain pairs each system's name with a function that makes it, and build turns the table into
 * one strictly ordered chain in Update. Within a frame, control passes from the press latch to
 * hover and cursor, then to the clicks, the scripted and named requests, and last the selection
 * ring. The steps share their state through resources registered here, such as Selection, Hovered
 * and PressPick. Drawing of the ring and the reticle and the model highlight follow in PostUpdate,
 * once the chain is done.
 */
#include "quarnel_app/interface/target/plugin.hpp"

#include <vector>

#include "quarnel_app/game/creature_anim/auto_attack.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/interface/script_calls/apply.hpp"
#include "quarnel_app/game/target/by_name.hpp"
#include "quarnel_app/interface/target/click.hpp"
#include "quarnel_app/game/target/cursor_ladder.hpp"
#include "quarnel_app/game/target/cursor_sources.hpp"
#include "quarnel_app/game/target/flash.hpp"
#include "quarnel_app/game/target/highlight.hpp"
#include "quarnel_app/game/target/hover.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/reticle.hpp"
#include "quarnel_app/game/target/ring.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/interface/ui_action/drain.hpp"
#include "quarnel_app/interface/ui_action/drop_item.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/game/ui_merchant/repair_mode.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::target {

namespace detail {

// The system function is a template argument, so the lambdas in kChain capture nothing and convert
// to the plain function pointer that ChainMember::make holds. A capturing lambda would not compile
// there.
template <auto F>
engine::SystemConfigs make_member(std::string_view name) {
    // The name is copied into a string of its own, so the system does not depend on the view
    // passed in.
    return engine::system(std::string(name), F);
}

// Each name serves twice in kChain, as the member's name and as the name given to its system, so
// one constant keeps the two equal. The order of these constants has no effect; the table decides.
// For example, kRing is declared thirteenth and runs last. The latch runs before the hover
// systems, so it takes the pick that was left by the frame before.
constexpr std::string_view kLatch = "quarnel_app::target::latch_press_pick";
constexpr std::string_view kOcclusion = "quarnel_app::target::hover::update_pick_occlusion";
constexpr std::string_view kHover = "quarnel_app::target::hover::update_hover";
constexpr std::string_view kHoverObject = "quarnel_app::target::hover::update_hovered_object";
// Classification runs behind the occlusion and both hover steps and ahead of the click systems, so
// the clicks find the cursor of the current frame.
constexpr std::string_view kCursor = "quarnel_app::target::cursor_mode::classify_cursor";
// Script calls run behind the mouse clicks and the clearing of target requests, and ahead of
// targeting by name, assist and follow.
constexpr std::string_view kScriptCalls = "quarnel_app::script_calls::apply_script_calls";
constexpr std::string_view kByName = "quarnel_app::target::by_name::target_by_name_requests";
constexpr std::string_view kAssist = "quarnel_app::target::by_name::assist_requests";
constexpr std::string_view kFollow = "quarnel_app::target::by_name::follow_requests";
constexpr std::string_view kAutoAcquire = "quarnel_app::target::scan::auto_acquire_attacker";
// Placed near the end, behind the clicks, script calls, named targeting and automatic acquisition,
// so that changes of target made by those steps come before it in the same frame.
constexpr std::string_view kRemember = "quarnel_app::target::scan::remember_last_enemy";
constexpr std::string_view kFlash = "quarnel_app::target::flash::drive_flash";
// Last in the chain: a system added behind it that changes the selection would show in the ring
// one frame late.
constexpr std::string_view kRing = "quarnel_app::target::ring::update_ring";
constexpr std::string_view kPayload = "quarnel_app::target::click::world_right_click_payload";
constexpr std::string_view kSelectClick = "quarnel_app::target::click::select_on_click";
constexpr std::string_view kArrival = "quarnel_app::target::click::act_on_arrival";
constexpr std::string_view kRightClick = "quarnel_app::target::click::act_on_right_click";
constexpr std::string_view kPlateClick = "quarnel_app::target::click::select_on_plate_click";
constexpr std::string_view kInteract = "quarnel_app::target::click::act_on_interact";
constexpr std::string_view kClearRequests = "quarnel_app::target::click::clear_target_requests";
// Cancelling a pending spell pick and ending repair mode on a right press both run before the
// payload and right-click systems. Moving them behind those would change which mode the same press
// meets.
constexpr std::string_view kCancelPick = "quarnel_app::spell::targeting::cancel_targeting_on_right_press";
constexpr std::string_view kEndRepair = "quarnel_app::ui_merchant::end_repair_mode_on_right_press";
constexpr std::string_view kSpellCursor = "quarnel_app::spell::targeting::drive_targeting_cursor";
constexpr std::string_view kReticle = "quarnel_app::target::reticle::update_reticle";
// The two cast commits run after the selecting clicks and before the arrival and right-click
// steps; ground comes before object.
constexpr std::string_view kGroundCast = "quarnel_app::spell::targeting::commit_ground_cast_on_click";
constexpr std::string_view kObjectCast = "quarnel_app::spell::targeting::commit_object_cast_on_click";
constexpr std::string_view kDropItem = "quarnel_app::ui_action::drop_item_on_unit";
constexpr std::string_view kAttackNearest = "quarnel_app::ui_action::attack_nearest_probe";

// The chain in its running order; a group that runs as one element keeps its members' order.
const ChainMember kChain[] = {
    {kLatch, [] { return make_member<&latch_press_pick>(kLatch); }},
    {kOcclusion, [] { return make_member<&hover::update_pick_occlusion>(kOcclusion); }},
    {kHover, [] { return make_member<&hover::update_hover>(kHover); }},
    {kHoverObject, [] { return make_member<&hover::update_hovered_object>(kHoverObject); }},
    {kCursor, [] { return make_member<&cursor_mode::classify_cursor>(kCursor); }},
    {kCancelPick, [] { return make_member<&spell::targeting::cancel_targeting_on_right_press>(kCancelPick); }},
    {kEndRepair, [] { return make_member<&ui_merchant::end_repair_mode_on_right_press>(kEndRepair); }},
    {kSpellCursor, [] { return make_member<&spell::targeting::drive_targeting_cursor>(kSpellCursor); }},
    {kReticle, [] { return make_member<&reticle::update_reticle>(kReticle); }},
    {kPayload, [] { return make_member<&click::world_right_click_payload>(kPayload); }},
    {kPlateClick, [] { return make_member<&click::select_on_plate_click>(kPlateClick); }},
    {kSelectClick, [] { return make_member<&click::select_on_click>(kSelectClick); }},
    {kGroundCast, [] { return make_member<&spell::targeting::commit_ground_cast_on_click>(kGroundCast); }},
    {kObjectCast, [] { return make_member<&spell::targeting::commit_object_cast_on_click>(kObjectCast); }},
    {kArrival, [] { return make_member<&click::act_on_arrival>(kArrival); }},
    {kRightClick, [] { return make_member<&click::act_on_right_click>(kRightClick); }},
    {kInteract, [] { return make_member<&click::act_on_interact>(kInteract); }},
    {kClearRequests, [] { return make_member<&click::clear_target_requests>(kClearRequests); }},
    {kScriptCalls, [] { return make_member<&script_calls::apply_script_calls>(kScriptCalls); }},
    {kDropItem, [] { return make_member<&ui_action::drop_item_on_unit>(kDropItem); }},
    {kByName, [] { return make_member<&by_name::target_by_name_requests>(kByName); }},
    {kAssist, [] { return make_member<&by_name::assist_requests>(kAssist); }},
    {kFollow, [] { return make_member<&by_name::follow_requests>(kFollow); }},
    {kAutoAcquire, [] { return make_member<&scan::auto_acquire_attacker>(kAutoAcquire); }},
    {kAttackNearest, [] { return make_member<&ui_action::attack_nearest_probe>(kAttackNearest); }},
    {kFlash, [] { return make_member<&flash::drive_flash>(kFlash); }},
    {kRemember, [] { return make_member<&scan::remember_last_enemy>(kRemember); }},
    {kRing, [] { return make_member<&ring::update_ring>(kRing); }},
};

}  // namespace detail

// The span views an array with static storage, so it stays valid for the whole run and callers may
// keep it.
std::span<const ChainMember> target_chain() { return detail::kChain; }

// Copies two settings into the resources the click and attack code reads, so those systems need no
// lookup by name. Changes to other settings fall through without touching either resource.
void on_cvar(engine::Trigger<cvars::CvarChanged> ev, engine::ResMut<ClickConfig> click,
             engine::ResMut<AssistAttack> assist) {
    const auto& change = ev.event();
    if (change.is("assistattack")) assist.edit().value = change.flag();
    else if (change.is("deselectonclick")) click.edit().deselect_on_click = change.flag();
}

// The snapshot is taken on the press and stays until the next lone press, so a later release can
// still act on what was under the cursor when the button went down, even if the mouse has moved
// since.
void latch_press_pick(engine::Res<engine::platform::InputState> input,
                      engine::Res<Hovered> hovered, engine::Res<HoveredObject> object,
                      engine::Res<PickOcclusion> occlusion, engine::Res<WorldCursor> cursor,
                      engine::Res<AttackFork> fork, engine::ResMut<PressPick> press) {
    using engine::platform::MouseButton;
    const auto& buttons = input->mouse;
    // This leaves early on frames without a new press. A press of some other button gets past it
    // and is stopped by the check on left and right below.
    if (buttons.get_just_pressed().empty()) return;
    // A button that went down this frame counts as held, so both at once latch nothing.
    const bool left = buttons.just_pressed(MouseButton::Left) && !buttons.pressed(MouseButton::Right);
    // Say left is held from an earlier frame and right goes down now: left is not newly pressed
    // and right is ruled out by the held left. Nothing is latched, and the snapshot from the left
    // press stays.
    const bool right = buttons.just_pressed(MouseButton::Right) && !buttons.pressed(MouseButton::Left);
    if (!left && !right) return;
    // All five parts are replaced together, so the snapshot never mixes the hover of one press
    // with the cursor or attack fork of another. The values are positional and must follow the
    // field order of PressPick.
    press.edit() = PressPick{*hovered, *object, *occlusion, *cursor, *fork};
}

// Sets up the shared state and messages first and the systems that use them after. The systems
// take resources such as Hovered and PressPick as plain parameters, not optional ones, so a new
// one needs its registration here or in another plug-in before the first frame.
void TargetPlugin::build(engine::App& app) {
    app.add_observer("quarnel_app::target::on_cvar", &on_cvar);
    app.init_resource<Selection>();
    app.init_resource<ClickConfig>();
    app.init_resource<AssistAttack>();
    app.init_resource<Hovered>();
    app.init_resource<HoveredObject>();
    app.init_resource<PickOcclusion>();
    app.init_resource<PressPick>();
    app.init_resource<WorldCursor>();
    app.init_resource<AttackFork>();
    app.init_resource<scan::TabHistory>();
    app.init_resource<scan::LastEnemy>();
    app.init_resource<CombatFlash>();
    app.init_resource<ring::RingMemory>();
    app.add_message<AttackNearestRequest>();
    app.add_message<TargetByNameRequest>();
    app.add_message<AssistRequest>();
    app.add_message<DeselectGuid>();
    app.add_message<Interact>();
    app.add_message<quarnel_world::wmo_portal::pick::WorldClick>();
    app.add_message<quarnel_world::wmo_portal::pick::WorldRightClick>();
    app.add_message<sound::greeting::NpcGreetingRequest>();
    // What the clicks write, until their panels own it.
    app.add_message<ui_dialog_verbs::MeetingStoneUse>();
    app.init_resource<ui_mail::MailOpen>();
    app.init_resource<ui_item_text::ItemTextOpen>();
    app.init_resource<ui_action::GoOpenerCasts>();
    // What the clicks' approach walk reads; the player plug-in keeps these when it is in the program.
    app.init_resource<player::Player>();
    app.init_resource<player::follow::FollowState>();
    app.init_resource<player::approach::Approach>();
    app.add_message<player::StandStateRequest>();
    // Unlike the systems below, this acts on the world directly while the plug-in is being built.
    hover::watch_pick_parts(app.world());
    // What the attack seam of the commits reads, until the loot plug-in owns it.
    app.init_resource<ui_loot::LootState>();
    app.init_resource<ui_loot::LootLatch>();

    // This and the three startup systems after it wait for AssetSet, because the factions,
    // creature types, ring and reticle are set up from loaded assets. They have no order among
    // themselves.
    app.add_systems(engine::Startup, engine::system<&relations::load_factions>("quarnel_app::target::relations::load_factions")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, engine::system<&scan::load_creature_types>("quarnel_app::target::scan::load_creature_types")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, engine::system<&ring::setup_ring>("quarnel_app::target::ring::setup_ring")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Startup, engine::system<&reticle::setup_reticle>("quarnel_app::target::reticle::setup_reticle")
                                         .after(quarnel_assets::AssetSet));
    // The ring and the reticle both push into this buffer, so it is registered before their
    // systems are added.
    app.init_resource<quarnel_world::lane::EffectQuads>();
    // The push must come behind begin_effect_frame, which opens the frame for effect quads; the
    // ring below has the same rule. Neither push is ordered against the other.
    app.add_systems(engine::PostUpdate, engine::system<&reticle::push_reticle>("quarnel_app::target::reticle::push_reticle")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>());
    app.add_systems(engine::PostUpdate, engine::system<&ring::push_ring>("quarnel_app::target::ring::push_ring")
                                            .in_set(quarnel_world::billboard::BillboardPlace)
                                            .after<&quarnel_world::lane::begin_effect_frame>());
    // Running in PostUpdate lets the highlight see the hover and selection that the Update chain
    // settled in this frame.
    app.add_systems(engine::PostUpdate,
                    engine::system<&highlight::apply_highlight>("quarnel_app::target::highlight::apply_highlight"));
    // The systems are made in table order, and the vector keeps that order for chain() below. A
    // new step therefore only needs a row at the right place in kChain.
    std::vector<engine::SystemConfigs> members;
    for (const auto& m : target_chain()) members.push_back(m.make());
    // chain() makes each member wait for the one before it, and the shared set lets other systems
    // order themselves against the whole chain at once. Coming after the input stage, the latch
    // and the clicks work with the buttons of the current frame.
    app.add_systems(engine::Update, engine::SystemConfigs(std::move(members))
                                        .chain()
                                        .in_set(TargetUpdate)
                                        .after(quarnel_world::schedule::WorldStage::Input));
}

}  // namespace quarnel_app::target
