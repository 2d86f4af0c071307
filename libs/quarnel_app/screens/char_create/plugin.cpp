/*
 * Wires the character-creation screen into the app: its resources and messages, the systems run on
 * entering and leaving the CharCreate state, and the work of each frame. The per-frame systems
 * form a single ordered chain that runs only in that state, so they can pass data through the
 * shared selection without racing each other.
 */
#include "quarnel_app/screens/char_create/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/screens/char_create/input.hpp"
#include "quarnel_app/screens/char_create/refresh.hpp"
#include "quarnel_app/screens/char_create/runs.hpp"
#include "quarnel_app/screens/char_create/screen.hpp"
#include "quarnel_app/screens/glue/art.hpp"
#include "quarnel_app/game/portrait/images.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::char_create {

void CharCreatePlugin::build(engine::App& app) {
    namespace ws = quarnel_world::schedule;
    using char_select::ClientState;
    // Inserted only when absent, so a selection that is already in the world is not overwritten.
    if (!app.world().res<CreateSelection>()) app.insert_resource(CreateSelection{});
    app.init_resource<char_select::Roster>();
    app.add_message<net::CharActionResultMessage>();
    app.add_message<sound::glue::GlueSound>();
    app.add_message<engine::platform::KeyboardInput>();
    app.add_message<engine::platform::MouseWheel>();
    app.add_systems(engine::OnEnter(ClientState::CharCreate),
                    engine::system<&enter_create>("quarnel_app::char_create::enter_create"));
    app.add_systems(engine::OnExit(ClientState::CharCreate),
                    engine::system<&exit_create>("quarnel_app::char_create::exit_create"));
    // Kept out of the chain below because it has to be able to run while another state is active.
    app.add_systems(engine::Update, engine::system<&runs::debug_enter>("quarnel_app::char_create::runs::debug_enter"));
    // The order carries meaning. Input comes before the refresh systems, so a click's change of
    // the selection is there for them in the same frame. create_result comes last, so an Enter in
    // the very frame an answer arrives still finds pending set and sends nothing; the next frame
    // may send again. The whole chain follows the network stage and UiInput, and precedes
    // GlueVisuals.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&rescale_screen>("quarnel_app::char_create::rescale_screen"),
                                  engine::system<&create_input>("quarnel_app::char_create::create_input"),
                                  engine::system<&runs::debug_auto_create>("quarnel_app::char_create::runs::debug_auto_create"),
                                  engine::system<&runs::debug_pick>("quarnel_app::char_create::runs::debug_pick"),
                                  engine::system<&runs::debug_shot>("quarnel_app::char_create::runs::debug_shot"),
                                  engine::system<&rotate_model>("quarnel_app::char_create::rotate_model"),
                                  engine::system<&refresh_dynamic>("quarnel_app::char_create::refresh_dynamic"),
                                  engine::system<&refresh_name_box>("quarnel_app::char_create::refresh_name_box"),
                                  engine::system<&refresh_hover>("quarnel_app::char_create::refresh_hover"),
                                  engine::system<&scroll_info>("quarnel_app::char_create::scroll_info"),
                                  engine::system<&scroll_drive>("quarnel_app::char_create::scroll_drive"),
                                  engine::system<&scroll_visuals>("quarnel_app::char_create::scroll_visuals"),
                                  engine::system<&create_result>("quarnel_app::char_create::create_result"))
                        .chain()
                        .run_if(engine::in_state(ClientState::CharCreate))
                        .after(ws::WorldStage::Net)
                        .after(UiInput)
                        .before(glue::GlueVisuals));
}

}  // namespace quarnel_app::char_create
