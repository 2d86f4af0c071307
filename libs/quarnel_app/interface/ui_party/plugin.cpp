#include "quarnel_app/interface/ui_party/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/game/area/area_table.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/sound/message.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/interface/ui_party/feed.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_app/interface/ui_party/requests.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_app/interface/ui_party/net.hpp"  // last: its namespace hides the session's `net`

namespace quarnel_app::ui_party {

void UiPartyPlugin::build(engine::App& app) {
    // 1. The fourteen group events of the session.
    net::register_handlers(app);
    // 2. The group state and the queues its handlers fill.
    app.init_resource<GroupState>();
    app.init_resource<sound::message::MessageSounds>();
    app.init_resource<ui_action::UiErrorKeys>();
    app.add_message<::quarnel_app::net::FieldChanged>();
    // 3. The party feed, with the unit feeds so that its ready-check lines reach the chat feed in the
    // same frame; the interface's party requests, once its input has run.
    app.add_systems(engine::Update,
                    engine::system<&feed::feed_party>("quarnel_app::ui_party::feed::feed_party").in_set(UnitFeed));
    app.add_systems(engine::Update,
                    engine::system<&drain_party>("quarnel_app::ui_party::drain_party").after(UiInput));
}

}  // namespace quarnel_app::ui_party
