/*
 * Puts the chat feature together: build registers the message handlers and a cvar observer,
 * creates the resources the chat systems share, and then places those systems in the schedules.
 * Tables are loaded at start-up. In a frame the language, channel, broadcast and combat systems
 * run ahead of feed_chat, which hands the queued lines to the interface. The input side is a chain
 * that starts after UiInput and ends before the channel clean-up, the zone walk and the
 * recruitment cascade. Leaving the world runs end_session_chat along with the channel clean-up.
 * Most of what can break here is order, because the systems meet through shared resources and not
 * through calls.
 */
#include "quarnel_app/interface/ui_chat/plugin.hpp"

#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/game/creature_anim/gesture.hpp"
#include "quarnel_app/game/creature_anim/plugin.hpp"
#include "quarnel_app/game/bindings/script_input.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/game/player/approach.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/game/sound/emote.hpp"
#include "quarnel_app/interface/text_filter.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/addon_sends.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_app/interface/ui_chat/broadcast_feed.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/game/ui_chat/combat.hpp"
#include "quarnel_app/interface/ui_chat/commands.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_chat/frames.hpp"
#include "quarnel_app/interface/ui_chat/idle.hpp"
#include "quarnel_app/interface/ui_chat/input.hpp"
#include "quarnel_app/interface/ui_chat/language.hpp"
#include "quarnel_app/interface/ui_chat/logging.hpp"
#include "quarnel_app/interface/ui_chat/recruitment.hpp"
#include "quarnel_app/interface/ui_chat/watch.hpp"
#include "quarnel_app/interface/ui_chat/zone_walk.hpp"
// After the other chat headers: its namespace is the chat module's own `net`.
#include "quarnel_app/interface/ui_chat/net.hpp"
#include "quarnel_app/interface/ui_chat/settings.hpp"
#include "quarnel_app/interface/ui_logout/state.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_script/lifecycle/entry_load.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_app/interface/ui_unit/languages.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/plugin.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::ui_chat {

// Bound to the exit from InWorld. The interface is optional, the log is not: the log is emptied
// before the host is tested, so lines still queued for one character cannot reach the next one
// even when no interface is loaded at that moment.
void end_session_chat(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                      engine::ResMut<feed::ChatLog> log) {
    log.edit().clear();
    if (!host) return;
    for (std::string_view frame : {"ChatFrame1", "ChatFrame2"}) {
        // A chunk that fails is logged and the loop goes on, so an error in the first frame's
        // Clear does not keep the second frame from being cleared.
        if (auto ran = (*host)->run(std::string(frame) + ":Clear()"); !ran)
            engine::log::warn("ui_script: chunk failed: {}", ran.error().message);
    }
}

void UiChatPlugin::build(engine::App& app) {
    using engine::system;
    using char_select::ClientState;

    // Inside this namespace `net` is the chat's own handler module, not the session's network
    // types.
    net::register_handlers(app);
    // An observer is called when its event fires, so a cvar change reaches the combat code without
    // a system that polls for it.
    app.add_observer("quarnel_app::ui_chat::combat::on_cvar", &combat::on_cvar);

    // The resources are created here, before any system can run, because systems take them without
    // engine::Option: end_session_chat needs ChatLog, and the recruitment cascade needs
    // GuildRecruitmentCascade, ChannelState and ZoneChannelWalk. Dropping one of these lines
    // leaves such a system without its parameter.
    app.init_resource<feed::ChatLog>();
    app.init_resource<away::AfkMirror>();
    app.init_resource<away::AfkMirrorMemo>();
    app.init_resource<idle::LastInput>();
    app.init_resource<frames::ChatWindows>();
    app.init_resource<channels::ChannelState>();
    app.init_resource<channels::ZoneChannelWalk>();
    app.init_resource<channels::GuildRecruitmentCascade>();
    app.init_resource<language::ChatLanguages>();
    app.init_resource<combat::CombatLogRanges>();
    app.init_resource<combat::LogPeriodicSpells>();
    // Works on the world directly while the app is being built, so it is done before the first
    // schedule runs.
    feed::install_handler_lines(app.world());

    // The loaders wait for AssetSet because they read from the assets it sets up. No order is
    // declared among the three, so none of them may count on another's result.
    app.add_systems(engine::Startup,
                    engine::group(system<&channels::load_chat_channels>(
                                      "quarnel_app::ui_chat::channels::load_chat_channels"),
                                  system<&feed::load_emote_texts>("quarnel_app::ui_chat::feed::load_emote_texts"),
                                  system<&broadcast::load_server_messages>(
                                      "quarnel_app::ui_chat::broadcast::load_server_messages"))
                        .after(quarnel_assets::AssetSet));
    // PostStartup follows the whole of Startup, so the loaders above have finished when the slash
    // command table is built.
    app.add_systems(engine::PostStartup,
                    system<&commands::build_slash_commands>("quarnel_app::ui_chat::commands::build_slash_commands"));

    // What a line needs to be delivered is fed first: the languages and the channel slots.
    app.add_systems(engine::Update,
                    engine::group(system<&language::load_language_words>("quarnel_app::ui_chat::language::load_language_words"),
                                  system<&language::feed_language_skills>(
                                      "quarnel_app::ui_chat::language::feed_language_skills"),
                                  system<&language::feed_default_language>(
                                      "quarnel_app::ui_chat::language::feed_default_language"))
                        .before<&feed::feed_chat>());
    // The point the other feeds order themselves against: a line queued before it shows in the
    // same frame, a line queued after it waits for the next. The run condition belongs to this
    // system alone, so the systems registered around it still run while the in-game interface is
    // not up. UnitFeed and GuildFeed come first so that the interface already holds this frame's
    // units and guild when a chat line arrives.
    app.add_systems(engine::Update, system<&feed::feed_chat>("quarnel_app::ui_chat::feed::feed_chat")
                                        .in_set(UiFeed)
                                        .after(UnitFeed)
                                        .after(GuildFeed)
                                        .run_if(ui_script::lifecycle::ingame_ui_up()));
    // Ordered before the feed for the same reason as the combat lines below: what it queues is
    // shown without a frame of delay.
    app.add_systems(engine::Update, system<&broadcast::feed_broadcasts>("quarnel_app::ui_chat::broadcast::feed_broadcasts")
                                        .in_set(UiFeed)
                                        .before<&feed::feed_chat>());
    // The combat lines of auras, deaths and pet loyalty, queued before the feed so they show the same frame.
    app.add_systems(engine::Update,
                    engine::group(system<&combat::watch::aura_lines>("quarnel_app::ui_chat::combat::watch::aura_lines"),
                                  system<&combat::watch::death_lines>("quarnel_app::ui_chat::combat::watch::death_lines"),
                                  system<&combat::watch::pet_loyalty_lines>(
                                      "quarnel_app::ui_chat::combat::watch::pet_loyalty_lines"))
                        .in_set(UiFeed)
                        .before<&feed::feed_chat>());
    // Shares the UiFeed set but has no order relative to feed_chat, so neither may depend on the
    // other having run.
    app.add_systems(engine::Update, system<&feed::played_time_bridge>("quarnel_app::ui_chat::feed::played_time_bridge")
                                        .in_set(UiFeed));
    // Stamped before UiInput, while idle_handler runs after it, so the idle rules see input of the
    // current frame and do not judge by last frame's stamp.
    app.add_systems(engine::Update,
                    system<&idle::stamp_input>("quarnel_app::ui_chat::idle::stamp_input").before(UiInput));
    // Not gated on being in the world, unlike the channel systems further down; its order before
    // feed_chat has the slots filled when lines are delivered.
    app.add_systems(engine::Update, system<&channels::seed_channels>("quarnel_app::ui_chat::channels::seed_channels")
                                        .in_set(UiFeed)
                                        .before<&feed::feed_chat>());
    // The away mirror and the idle rules, then the chat input and the interface's sends, before a disconnection's
    // channel clean-up.
    app.add_systems(
        engine::Update,
        engine::group(system<&away::reconcile_afk_mirror>("quarnel_app::ui_chat::away::reconcile_afk_mirror"),
                      system<&away::movement_clears_afk>("quarnel_app::ui_chat::away::movement_clears_afk"),
                      system<&idle::idle_handler>("quarnel_app::ui_chat::idle::idle_handler"),
                      system<&input::drain_chat_input>("quarnel_app::ui_chat::input::drain_chat_input").in_set(ChatDrain),
                      system<&addon_sends::drain_addon_chat_sends>(
                          "quarnel_app::ui_chat::addon_sends::drain_addon_chat_sends"),
                      system<&addon_sends::drain_addon_message_sends>(
                          "quarnel_app::ui_chat::addon_sends::drain_addon_message_sends"))
            .chain()
            .after(UiInput)
            .before<&channels::end_session_channels_on_disconnect>()
            .in_set(char_select::InWorldGated));
    // The animation chain reads what the chat input drained this frame (typed emotes and gestures).
    app.configure_sets(engine::Update, engine::sets({ChatDrain}).before(creature_anim::AnimChain));
    // A lost connection ends the channel session before the zone walk and the recruitment cascade look at it.
    app.add_systems(engine::Update, system<&channels::end_session_channels_on_disconnect>(
                                        "quarnel_app::ui_chat::channels::end_session_channels_on_disconnect")
                                        .after(quarnel_world::terrain::AreaAuthoritySet));
    // Chained so that the cascade runs after the zone walk. Together with the constraints above,
    // one frame goes: chat input, clean-up after a disconnection, zone walk, cascade. A bit that
    // cascade_leave clears in the zone mask is therefore first seen by the walk in the next frame.
    app.add_systems(engine::Update,
                    engine::group(system<&channels::auto_join_zone_channels>(
                                      "quarnel_app::ui_chat::channels::auto_join_zone_channels"),
                                  system<&recruitment::guild_recruitment_cascade>(
                                      "quarnel_app::ui_chat::recruitment::guild_recruitment_cascade"))
                        .chain()
                        .after<&channels::end_session_channels_on_disconnect>()
                        .after(quarnel_world::terrain::AreaAuthoritySet)
                        .in_set(char_select::InWorldGated));

    // Tied to the transition and not to a frame, so it runs once for each entry into the world,
    // also when a second character enters during the same run.
    app.add_systems(engine::OnEnter(ClientState::InWorld),
                    system<&language::rearm_language_words>("quarnel_app::ui_chat::language::rearm_language_words"));
    // Covers a normal departure from the world as well, which the per-frame disconnection system
    // above is not meant for. The two systems have no declared order and handle separate state:
    // one the channels, the other the log and the frames.
    app.add_systems(engine::OnExit(ClientState::InWorld),
                    engine::group(system<&channels::end_session_channels>(
                                      "quarnel_app::ui_chat::channels::end_session_channels"),
                                  system<&end_session_chat>("quarnel_app::ui_chat::end_session_chat")));

    // These two parts register their own systems. They come last, so the resources created above
    // already exist on the app when they are called.
    settings::plugin(app);
    logging::plugin(app);
}

}  // namespace quarnel_app::ui_chat
