// The action bar feed. For now it is the one place where the queued interface errors of every module
// are shown, once per run; the action bar views join it later.
#pragma once

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/area/area_table.hpp"
#include "quarnel_app/items/item_sub_classes.hpp"
#include "quarnel_app/items/items.hpp"
#include "quarnel_app/net/io/command.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/ui_action/errors.hpp"
#include "quarnel_app/ui_action/fail_lines.hpp"
#include "quarnel_app/ui_action/spells.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_action {

// The catalogues that name what a cast failure is about, each optional. No resource holds the spell
// focus objects yet: a failure for want of one shows its plain text.
struct FailNameTables {
    engine::Option<engine::Res<area::AreaTableRes>> areas;
    engine::Option<engine::Res<SpellMechanics>> mechanics;
    using bundle = engine::Bundle<decltype(areas), decltype(mechanics)>;

    FailNames names() const;
};

// The objects the cast-failure lines count the player's items in.
struct FailObjects {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> me;
    using bundle = engine::Bundle<decltype(index), decltype(stores), decltype(self), decltype(me)>;
};

// Does nothing without a script host; otherwise empties the six error queues into the interface
// (`drain_errors`).
void feed_actions(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, ErrorQueues queues,
                  engine::Option<engine::Res<Spells>> spells, FailObjects objects,
                  engine::Option<engine::Res<items::Items>> items,
                  engine::Option<engine::Res<items::ItemSubClasses>> subclasses, FailNameTables names,
                  engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, MessageSink sink);

}  // namespace quarnel_app::ui_action
