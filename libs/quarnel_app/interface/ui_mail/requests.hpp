// The mailbox requests the interface queued: inbox checks (one every 60 seconds of engine time),
// reading letters (marked read at once, their texts asked once), taking items and money, deleting,
// returning, copying a letter into the bags, sending mail and closing the mailbox.
#pragma once

#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/interface/ui_mail/pending.hpp"
#include "quarnel_app/interface/ui_mail/state.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::net {
struct NetCommands;
}

namespace quarnel_app::ui_mail {

// The least time between two inbox checks that go out.
inline constexpr double kInboxCheckEvery = 60.0;

// Takes every queued mailbox request once per frame, in the order the steps list; while the mailbox
// is closed only the close, inbox-check, read and send requests are taken (and dropped). Without an
// interface it does nothing.
// What the send request reads of the player's bags.
struct MailBagSources {
    engine::Option<engine::Res<::quarnel_app::net::GuidIndex>> index;
    engine::Query<const ::quarnel_app::net::ObjectStore&> stores;
    engine::Query<engine::Entity, engine::With<::quarnel_app::net::SelfPlayer>> self_entity;
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player;
    using bundle = engine::Bundle<decltype(index), decltype(stores), decltype(self_entity), decltype(player)>;
};

// Takes every queued mailbox request once per frame, in the order the steps list; while the mailbox
// is closed only the close, inbox-check, read and send requests are taken (and dropped). Without an
// interface it does nothing. The inbox check reads the engine's frame clock (none reads as 0).
void drain_mail(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host, engine::ResMut<MailOpen> mail,
                engine::ResMut<pending::MailPending> pending,
                engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands,
                engine::Option<engine::Res<engine::FrameTime>> clock, MailBagSources bags);

// Each frame in which a world login completed: the next-mail countdown is forgotten and the server
// is asked for it once.
void send_query_next_mail_time_on_enter(engine::MessageReader<::quarnel_app::net::EnteredWorldMessage> entered,
                                        engine::ResMut<pending::MailPending> pending,
                                        engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands);

}  // namespace quarnel_app::ui_mail
