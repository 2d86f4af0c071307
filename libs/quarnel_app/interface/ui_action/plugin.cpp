#include "quarnel_app/interface/ui_action/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/drain.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_action/feed.hpp"
#include "quarnel_app/game/ui_action/go_opener_casts.hpp"
#include "quarnel_app/game/ui_action/learned_abilities.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/interface/ui_action/ranks.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_action/state_feed.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/game/ui_spellbook/skill_lines.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"
// Last: `ui_action::net` would hide the session's `net` from the headers above.
#include "quarnel_app/interface/ui_action/net.hpp"

namespace quarnel_app::ui_action {

void UiActionPlugin::build(engine::App& app) {
    using engine::system;
    // The mount-result handler comes first.
    net::register_handlers(app);

    // The module's resources, each only when absent (the spell handlers and every module that posts
    // interface errors share them), and the chat log and message sounds the error lines go to.
    app.init_resource<PlayerActions>();
    app.init_resource<LearnedAbilities>();
    app.init_resource<CastErrors>();
    app.init_resource<MountErrors>();
    app.init_resource<PetTameFailures>();
    app.init_resource<UiErrorKeys>();
    app.init_resource<UiErrorTexts>();
    app.init_resource<GoOpenerCasts>();
    app.init_resource<ui_chat::feed::ChatLog>();
    app.init_resource<sound::message::MessageSounds>();

    // The spell table and the mechanic names, once the game data is open.
    app.add_systems(engine::Startup,
                    engine::group(system<&load_spells>("quarnel_app::ui_action::load_spells"),
                                  system<&load_spell_mechanics>("quarnel_app::ui_action::load_spell_mechanics"))
                        .after(quarnel_assets::AssetSet));

    // The in-world feeds run with the unit feeds, under their condition: the ranks are normalised
    // before the action bar feed rebuilds the slots, the abilities follow it.
    app.add_systems(engine::Update,
                    engine::group(system<&normalize_action_ranks>("quarnel_app::ui_action::normalize_action_ranks"),
                                  system<&feed_actions>("quarnel_app::ui_action::feed_actions")
                                      .after<&normalize_action_ranks>(),
                                  system<&feed_action_state>("quarnel_app::ui_action::feed_action_state")
                                      .in_set(CooldownEvents)
                                      .after<&feed_actions>(),
                                  system<&track_learned_abilities>("quarnel_app::ui_action::track_learned_abilities")
                                      .after<&feed_actions>())
                        .in_set(UnitFeed));
    // The bar edits the interface queued run after the input set. The openings the world clicks
    // queued run after the targeting chain too: its clicks queue them. (The interface's attack calls
    // are served in queue order by the script call dispatch.)
    app.add_systems(engine::Update,
                    system<&drain_action_sets>("quarnel_app::ui_action::drain_action_sets").after(UiInput));
    app.add_systems(engine::Update, system<&drain_go_openers>("quarnel_app::ui_action::drain_go_openers")
                                        .after(UiInput)
                                        .after(target::TargetUpdate));
}

}  // namespace quarnel_app::ui_action
