/*
 * Turns the game's plugin group into engine plugins. A static table pairs each member's name with
 * a maker, a function that takes the group and returns a new plugin object; GamePlugins::build
 * walks the table from top to bottom and adds what the makers return to a PluginGroupBuilder. Most
 * rows use the make template, which default-constructs the plugin and ignores the group. The
 * others have makers of their own: the network and character selection rows carry settings over
 * from the group, and four rows wrap a function in an FnPlugin. A new plugin needs its include and
 * a row, placed where it belongs in the order.
 */
#include "quarnel_app/game_plugins.hpp"

#include "quarnel_app/game/area/plugin.hpp"
#include "quarnel_app/game/area_poi/area_poi.hpp"
#include "quarnel_app/game/area_trigger/plugin.hpp"
#include "quarnel_app/interface/bindings/plugin.hpp"
#include "quarnel_app/game/blob_shadow/plugin.hpp"
#include "quarnel_app/game/bowstring/plugin.hpp"
#include "quarnel_app/game/camera_shake/plugin.hpp"
#include "quarnel_app/game/chat_bubble/plugin.hpp"
#include "quarnel_app/interface/combat_log/plugin.hpp"
#include "quarnel_app/interface/console.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/game/entities/plugin.hpp"
#include "quarnel_app/game/fishing_line/plugin.hpp"
#include "quarnel_app/screens/game_tip/game_tip.hpp"
#include "quarnel_app/game/footprints/plugin.hpp"
#include "quarnel_app/screens/glue.hpp"
#include "quarnel_app/game/go_anim/plugin.hpp"
#include "quarnel_app/screens/loading_screen.hpp"
#include "quarnel_app/screens/login/plugin.hpp"
#include "quarnel_app/interface/cursor/display.hpp"
#include "quarnel_app/session/cvars/plugin.hpp"
#include "quarnel_app/interface/death/feed.hpp"
#include "quarnel_app/game/doodad_events/plugin.hpp"
#include "quarnel_app/session/name_persist/name_persist.hpp"
#include "quarnel_app/game/net/motion/systems.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/pipe_warm.hpp"
#include "quarnel_app/game/poi_marker/poi_marker.hpp"
#include "quarnel_app/game/portrait/plugin.hpp"
#include "quarnel_app/interface/ui_models/plugin.hpp"
#include "quarnel_app/game/quest_markers/plugin.hpp"
#include "quarnel_app/game/nameplates/plugin.hpp"
#include "quarnel_app/game/raid_marks/raid_marks.hpp"
#include "quarnel_app/interface/ui_layout/plugin.hpp"
#include "quarnel_app/screens/realm_select/plugin.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"
#include "quarnel_app/screens/char_create/plugin.hpp"
#include "quarnel_app/screens/char_select/plugin.hpp"
#include "quarnel_app/interface/cinematic/systems.hpp"
#include "quarnel_app/game/combat_text/plugin.hpp"
#include "quarnel_app/interface/minimap/plugin.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/screen_fade/plugin.hpp"
#include "quarnel_app/interface/screenshot.hpp"
#include "quarnel_app/render2d/shaders/plugin.hpp"
#include "quarnel_app/game/spell/plugin.hpp"
#include "quarnel_app/interface/target/plugin.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_app/game/swing_refusal/plugin.hpp"
#include "quarnel_app/interface/text_filter.hpp"
#include "quarnel_app/interface/text_reshape.hpp"
#include "quarnel_app/interface/textinput/textinput.hpp"
#include "quarnel_app/game/transport/plugin.hpp"
#include "quarnel_app/interface/tutorial/plugin.hpp"
#include "quarnel_app/interface/ui_action/plugin.hpp"
#include "quarnel_app/interface/ui_auction/plugin.hpp"
#include "quarnel_app/interface/ui_aura/plugin.hpp"
#include "quarnel_app/interface/ui_bank/plugin.hpp"
#include "quarnel_app/interface/ui_battlefield/plugin.hpp"
#include "quarnel_app/interface/ui_battlefield_positions/plugin.hpp"
#include "quarnel_app/interface/ui_battlefield_score/plugin.hpp"
#include "quarnel_app/interface/ui_binder/plugin.hpp"
#include "quarnel_app/interface/ui_cast/plugin.hpp"
#include "quarnel_app/interface/ui_char/plugin.hpp"
#include "quarnel_app/interface/ui_chat/plugin.hpp"
#include "quarnel_app/interface/ui_craft/plugin.hpp"
#include "quarnel_app/interface/ui_follow/plugin.hpp"
#include "quarnel_app/interface/ui_gm_ticket/plugin.hpp"
#include "quarnel_app/interface/ui_instance/plugin.hpp"
#include "quarnel_app/interface/ui_logout/plugin.hpp"
#include "quarnel_app/interface/ui_gossip/plugin.hpp"
#include "quarnel_app/interface/ui_guild/plugin.hpp"
#include "quarnel_app/interface/ui_honor/plugin.hpp"
#include "quarnel_app/interface/ui_inspect/plugin.hpp"
#include "quarnel_app/interface/ui_item_text/plugin.hpp"
#include "quarnel_app/interface/ui_items/plugin.hpp"
#include "quarnel_app/interface/ui_loot/plugin.hpp"
#include "quarnel_app/interface/ui_macro/plugin.hpp"
#include "quarnel_app/interface/ui_merchant/plugin.hpp"
#include "quarnel_app/interface/ui_mirror/plugin.hpp"
#include "quarnel_app/interface/ui_dialog_verbs/plugin.hpp"
#include "quarnel_app/interface/ui_dressup/plugin.hpp"
#include "quarnel_app/interface/ui_duel/plugin.hpp"
#include "quarnel_app/interface/ui_party/plugin.hpp"
#include "quarnel_app/render2d/ui_pass/plugin.hpp"
#include "quarnel_app/interface/ui_loot_roll/plugin.hpp"
#include "quarnel_app/interface/ui_mail/plugin.hpp"
#include "quarnel_app/interface/ui_net/plugin.hpp"
#include "quarnel_app/interface/ui_pet/plugin.hpp"
#include "quarnel_app/interface/ui_pet_book/plugin.hpp"
#include "quarnel_app/interface/ui_pet_doll/plugin.hpp"
#include "quarnel_app/interface/ui_pet_stats/plugin.hpp"
#include "quarnel_app/interface/ui_petition/plugin.hpp"
#include "quarnel_app/interface/ui_quest/plugin.hpp"
#include "quarnel_app/interface/ui_quest_log/plugin.hpp"
#include "quarnel_app/interface/ui_quest_share/plugin.hpp"
#include "quarnel_app/interface/ui_reputation/plugin.hpp"
#include "quarnel_app/interface/ui_saved/plugin.hpp"
#include "quarnel_app/interface/ui_script/plugin.hpp"
#include "quarnel_app/interface/ui_social/plugin.hpp"
#include "quarnel_app/interface/ui_session/session.hpp"
#include "quarnel_app/interface/ui_shapeshift/plugin.hpp"
#include "quarnel_app/interface/ui_taxi/plugin.hpp"
#include "quarnel_app/interface/ui_unit/plugin.hpp"
#include "quarnel_app/game/vplates/plugin.hpp"
#include "quarnel_app/interface/ui_spellbook/plugin.hpp"
#include "quarnel_app/interface/ui_stable/plugin.hpp"
#include "quarnel_app/interface/ui_summon/plugin.hpp"
#include "quarnel_app/interface/ui_tabard/plugin.hpp"
#include "quarnel_app/interface/ui_talent/plugin.hpp"
#include "quarnel_app/interface/ui_talent_wipe/plugin.hpp"
#include "quarnel_app/interface/ui_tooltip/plugin.hpp"
#include "quarnel_app/interface/ui_trade/plugin.hpp"
#include "quarnel_app/interface/ui_trainer/plugin.hpp"
#include "quarnel_app/interface/ui_tradeskill/plugin.hpp"
#include "quarnel_app/interface/ui_world_map/plugin.hpp"
#include "quarnel_app/render2d/ui_text/engine/gpu.hpp"
#include "quarnel_app/interface/video/plugin.hpp"
#include "quarnel_app/game/weapon_trail/plugin.hpp"
#include "quarnel_app/game/world_backdrop/plugin.hpp"
#include "quarnel_app/interface/world_state_ui/plugin.hpp"

namespace quarnel_app::game_plugins {

namespace {

// The maker for plugins that need nothing from the group. The parameter is unnamed and is there
// only to give make<P> the same signature as the makers that do read the group. P must be
// default-constructible and derive from engine::Plugin, or the row that names it doesn't compile.
// A plugin with a setting to take from the group can't use this template, because the setting
// would silently stay at its default; it needs a maker like make_net or the CharSelectPlugin
// lambda.
template <class P>
std::unique_ptr<engine::Plugin> make(const GamePlugins&) {
    // The pointer converts to one to the base class on return, so from here on the plugin is owned
    // through engine::Plugin.
    return std::make_unique<P>();
}

// The network threads start only in the online client (not in the arena, not in capture runs).
std::unique_ptr<engine::Plugin> make_net(const GamePlugins& group) {
    // Starts from the default options and changes the motion hook alone, so anything else the
    // options hold keeps its default.
    net::NetPluginOptions options;
    // Stores just the function's address; this line registers no motion systems. The plugin gets
    // the hook together with its options.
    options.motion = &net::motion::register_motion_systems;
    // The maker doesn't test group.network, so the plugin is made and added whatever the value is,
    // and the group has the same members in every kind of run. Any decision that hangs on the
    // value is left to NetPlugin. The options are a local with no further use and can be moved,
    // whereas the group is const and keeps its value for another build.
    return std::make_unique<net::NetPlugin>(group.network, std::move(options));
}

}  // namespace

// The table is a function-local static: it is built on the first call, once even when several
// threads call together, and every caller shares it by const reference. Row order matters, because
// build adds the plugins in exactly this order, so sorting the rows or moving one changes how the
// group is put together. The name in a row is a label that build doesn't read, and a name or
// plugin entered twice isn't caught here: both rows would be made and added.
const std::vector<Member>& members() {
    // Every member has its maker; one without (none now) would be left out of the group.
    static const std::vector<Member> table = {
        {"shaders::plugin",
         [](const GamePlugins&) -> std::unique_ptr<engine::Plugin> {
             // shaders::plugin is a function, not a type that make could construct, so FnPlugin
             // wraps its address under a name. Here that name is the same as the row's label; the
             // other three FnPlugin rows put quarnel_app:: in front of theirs.
             return std::make_unique<engine::FnPlugin>("shaders::plugin", &shaders::plugin);
         }},
        {"BowstringPlugin", make<bowstring::BowstringPlugin>},
        {"WeaponTrailPlugin", make<weapon_trail::WeaponTrailPlugin>},
        {"FishingLinePlugin", make<fishing_line::FishingLinePlugin>},
        {"QuestMarkersPlugin", make<quest_markers::QuestMarkersPlugin>},
        {"pipe_warm::plugin",
         [](const GamePlugins&) -> std::unique_ptr<engine::Plugin> {
             // The row's label and the plugin's own name differ here: the label is
             // pipe_warm::plugin, while FnPlugin is given the longer
             // quarnel_app::pipe_warm::plugin. When renaming, treat them as two separate strings,
             // since nothing here ties one to the other.
             return std::make_unique<engine::FnPlugin>("quarnel_app::pipe_warm::plugin", &pipe_warm::plugin);
         }},
        {"EntitiesPlugin", make<entities::EntitiesPlugin>},
        {"CombatLogPlugin", make<combat_log::CombatLogPlugin>},
        {"CreatureAnimPlugin", make<creature_anim::CreatureAnimPlugin>},
        {"BlobShadowPlugin", make<blob_shadow::BlobShadowPlugin>},
        {"CameraShakePlugin", make<camera_shake::CameraShakePlugin>},
        {"FootprintsPlugin", make<footprints::FootprintsPlugin>},
        {"go_anim::plugin",
         [](const GamePlugins&) -> std::unique_ptr<engine::Plugin> {
             // The function's address is taken but the function isn't called here; making the
             // plugin object and running what it wraps are separate steps.
             return std::make_unique<engine::FnPlugin>("quarnel_app::go_anim::plugin", &go_anim::plugin);
         }},
        {"doodad_events::plugin",
         [](const GamePlugins&) -> std::unique_ptr<engine::Plugin> {
             // Like the other lambdas in the table, this one captures nothing. The table outlives
             // any single GamePlugins, so whatever a maker needs from the group has to come
             // through its parameter at the time of the call.
             return std::make_unique<engine::FnPlugin>("quarnel_app::doodad_events::plugin", &doodad_events::plugin);
         }},
        {"PlayerPlugin", make<player::PlayerPlugin>},
        {"ScreenFadePlugin", make<screen_fade::ScreenFadePlugin>},
        {"CinematicPlugin", make<cinematic::CinematicPlugin>},
        {"CursorPlugin", make<cursor::CursorPlugin>},
        {"NetPlugin", make_net},
        {"DeathPlugin", make<death::DeathPlugin>},
        {"GluePlugin", make<glue::GluePlugin>},
        {"CharSelectPlugin",
         [](const GamePlugins& group) -> std::unique_ptr<engine::Plugin> {
             // Held as the concrete type for now, because initial can't be reached through a
             // pointer to engine::Plugin.
             auto p = std::make_unique<char_select::CharSelectPlugin>();
             // The value is taken while the group is being built. It must be set on the group
             // before build is called; assigning a new one to the group afterwards doesn't reach a
             // plugin that has already been made.
             p->initial = group.initial;
             // Returning the local moves it and converts it to the base pointer, so ownership
             // passes to the caller without a copy of the plugin.
             return p;
         }},
        {"LoginPlugin", make<login::LoginPlugin>},
        {"RealmSelectPlugin", make<realm_select::RealmSelectPlugin>},
        {"CharCreatePlugin", make<char_create::CharCreatePlugin>},
        {"SoundPlugin", make<sound::SoundPlugin>},
        {"TargetPlugin", make<target::TargetPlugin>},
        {"TransportPlugin", make<transport::TransportPlugin>},
        {"LoadingScreenPlugin", make<loading_screen::LoadingScreenPlugin>},
        {"PlayerUiPlugin", make<ui_pass::PlayerUiPlugin>},
        {"WorldBackdropPlugin", make<world_backdrop::WorldBackdropPlugin>},
        {"MinimapPlugin", make<minimap::MinimapPlugin>},
        {"UiModelsPlugin", make<ui_models::UiModelsPlugin>},
        {"AreaPlugin", make<area::AreaPlugin>},
        {"AreaPoiPlugin", make<area_poi::AreaPoiPlugin>},
        {"WorldStateUiPlugin", make<world_state_ui::WorldStateUiPlugin>},
        {"AreaTriggerPlugin", make<area_trigger::AreaTriggerPlugin>},
        {"WorldMapUiPlugin", make<ui_world_map::WorldMapUiPlugin>},
        {"PoiMarkerPlugin", make<poi_marker::PoiMarkerPlugin>},
        {"UiTextPlugin", make<ui_text::engine::gpu::UiTextPlugin>},
        {"UiSessionPlugin", make<ui_session::UiSessionPlugin>},
        {"PortraitPlugin", make<portrait::PortraitPlugin>},
        {"TextInputPlugin", make<textinput::TextInputPlugin>},
        {"UiScriptPlugin", make<ui_script::UiScriptPlugin>},
        {"VideoPlugin", make<video::VideoPlugin>},
        {"RealmlistPlugin", make<realmlist::RealmlistPlugin>},
        {"CvarPlugin", make<cvars::CvarPlugin>},
        {"ConsolePlugin", make<console::ConsolePlugin>},
        {"BindingsPlugin", make<bindings::BindingsPlugin>},
        {"UiUnitPlugin", make<ui_unit::UiUnitPlugin>},
        {"UiPartyPlugin", make<ui_party::UiPartyPlugin>},
        {"UiDuelPlugin", make<ui_duel::UiDuelPlugin>},
        {"UiBinderPlugin", make<ui_binder::UiBinderPlugin>},
        {"UiDialogVerbsPlugin", make<ui_dialog_verbs::UiDialogVerbsPlugin>},
        {"BattlefieldScorePlugin", make<ui_battlefield_score::BattlefieldScorePlugin>},
        {"BattlefieldPlugin", make<ui_battlefield::BattlefieldPlugin>},
        {"BattlefieldPositionsPlugin", make<ui_battlefield_positions::BattlefieldPositionsPlugin>},
        {"GameTipPlugin", make<game_tip::GameTipPlugin>},
        {"TextFilterPlugin", make<text_filter::TextFilterPlugin>},
        {"TextReshapePlugin", make<text_reshape::TextReshapePlugin>},
        {"TutorialPlugin", make<tutorial::TutorialPlugin>},
        {"SwingRefusalPlugin", make<swing_refusal::SwingRefusalPlugin>},
        {"UiSummonPlugin", make<ui_summon::UiSummonPlugin>},
        {"UiGmTicketPlugin", make<ui_gm_ticket::UiGmTicketPlugin>},
        {"UiFollowPlugin", make<ui_follow::UiFollowPlugin>},
        {"UiInstancePlugin", make<ui_instance::UiInstancePlugin>},
        {"UiLogoutPlugin", make<ui_logout::UiLogoutPlugin>},
        {"UiSocialPlugin", make<ui_social::UiSocialPlugin>},
        {"UiGuildPlugin", make<ui_guild::UiGuildPlugin>},
        {"UiPetitionPlugin", make<ui_petition::UiPetitionPlugin>},
        {"UiTooltipPlugin", make<ui_tooltip::UiTooltipPlugin>},
        {"UiCharPlugin", make<ui_char::UiCharPlugin>},
        {"UiReputationPlugin", make<ui_reputation::UiReputationPlugin>},
        {"InspectUiPlugin", make<ui_inspect::InspectUiPlugin>},
        {"UiHonorPlugin", make<ui_honor::UiHonorPlugin>},
        {"DressUpUiPlugin", make<ui_dressup::DressUpUiPlugin>},
        {"UiActionPlugin", make<ui_action::UiActionPlugin>},
        {"SpellPlugin", make<spell::SpellPlugin>},
        {"UiAuraPlugin", make<ui_aura::UiAuraPlugin>},
        {"UiSpellbookPlugin", make<ui_spellbook::UiSpellbookPlugin>},
        {"UiMacroPlugin", make<ui_macro::UiMacroPlugin>},
        {"UiTalentPlugin", make<ui_talent::UiTalentPlugin>},
        {"UiTalentWipePlugin", make<ui_talent_wipe::UiTalentWipePlugin>},
        {"UiShapeshiftPlugin", make<ui_shapeshift::UiShapeshiftPlugin>},
        {"UiPetPlugin", make<ui_pet::UiPetPlugin>},
        {"ChrClassesPlugin", make<entities::chr_classes::ChrClassesPlugin>},
        {"UiPetBookPlugin", make<ui_pet_book::UiPetBookPlugin>},
        {"UiPetStatsPlugin", make<ui_pet_stats::UiPetStatsPlugin>},
        {"UiPetDollPlugin", make<ui_pet_doll::UiPetDollPlugin>},
        {"UiNetPlugin", make<ui_net::UiNetPlugin>},
        {"UiCastPlugin", make<ui_cast::UiCastPlugin>},
        {"UiMirrorPlugin", make<ui_mirror::UiMirrorPlugin>},
        {"CombatTextPlugin", make<combat_text::CombatTextPlugin>},
        {"NameplatesPlugin", make<nameplates::NameplatesPlugin>},
        {"RaidMarksPlugin", make<raid_marks::RaidMarksPlugin>},
        {"VPlatesPlugin", make<vplates::VPlatesPlugin>},
        {"ChatBubblePlugin", make<chat_bubble::ChatBubblePlugin>},
        {"UiItemsPlugin", make<ui_items::UiItemsPlugin>},
        {"UiGossipPlugin", make<ui_gossip::UiGossipPlugin>},
        {"UiMerchantPlugin", make<ui_merchant::UiMerchantPlugin>},
        {"UiAuctionPlugin", make<ui_auction::UiAuctionPlugin>},
        {"UiBankPlugin", make<ui_bank::UiBankPlugin>},
        {"UiMailPlugin", make<ui_mail::UiMailPlugin>},
        {"UiTradePlugin", make<ui_trade::UiTradePlugin>},
        {"UiItemTextPlugin", make<ui_item_text::UiItemTextPlugin>},
        {"UiSavedPlugin", make<ui_saved::UiSavedPlugin>},
        {"NamePersistPlugin", make<name_persist::NamePersistPlugin>},
        {"UiStablePlugin", make<ui_stable::UiStablePlugin>},
        {"TabardUiPlugin", make<ui_tabard::TabardUiPlugin>},
        {"UiTrainerPlugin", make<ui_trainer::UiTrainerPlugin>},
        {"UiTaxiPlugin", make<ui_taxi::UiTaxiPlugin>},
        {"UiTradeSkillPlugin", make<ui_tradeskill::UiTradeSkillPlugin>},
        {"UiCraftPlugin", make<ui_craft::UiCraftPlugin>},
        {"UiLootPlugin", make<ui_loot::UiLootPlugin>},
        {"UiLootRollPlugin", make<ui_loot_roll::UiLootRollPlugin>},
        {"UiQuestPlugin", make<ui_quest::UiQuestPlugin>},
        {"UiQuestLogPlugin", make<ui_quest_log::UiQuestLogPlugin>},
        {"QuestSharePlugin", make<ui_quest_share::QuestSharePlugin>},
        {"UiChatPlugin", make<ui_chat::UiChatPlugin>},
        {"UiLayoutPlugin", make<ui_layout::UiLayoutPlugin>},
        {"ScreenshotPlugin", make<screenshot::ScreenshotPlugin>},
    };
    // Returning a reference is sound because the static outlives the call; callers can read the
    // rows but not change them.
    return table;
}

// Makes new plugin objects on every call and leaves the group itself unchanged, so two calls give
// two separate sets. The makers read network and initial during the call, which is why both have
// to be in place beforehand.
engine::PluginGroupBuilder GamePlugins::build() const {
    engine::PluginGroupBuilder group("quarnel_app::GamePlugins");
    // Goes through the rows in table order: shaders::plugin first, then BowstringPlugin, then
    // WeaponTrailPlugin, and so on to ScreenshotPlugin. Makers run one at a time, each result
    // being added before the next maker is called, so a maker can't count on the plugin of a later
    // row. The test on m.make has to come before the call, as an empty maker can't be called; such
    // a row is passed over without a message, and the rows after it are still added.
    for (const auto& m : members())
        if (m.make) group.add(m.make(*this));
    return group;
}

}  // namespace quarnel_app::game_plugins
