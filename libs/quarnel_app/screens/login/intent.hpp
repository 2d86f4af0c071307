// One logon attempt: what was sent to the network thread, whether its outcome is still out, and the
// credentials kept for automatic resubmits; `Attempt` sends it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/session/realmlist/realmlist.hpp"

namespace quarnel_app::login {

struct Credentials {
    std::string account, password;
    bool operator==(const Credentials&) const = default;
};

struct LoginIntent {
    std::optional<Credentials> credentials;
    std::optional<float> resubmit_at;  // frame clock seconds
    bool pending = false;              // sent, outcome not arrived
    bool interactive = false;          // the player asked (Login button or Enter)
    bool at_roster = false;            // the character list arrived after the last attempt
    bool env_checked = false;          // the QUARNEL_USER / QUARNEL_PASS fast path was considered
};

// The logon request's road to the network thread. Without the network plug-in the channel is absent
// and a send only updates the intent.
struct Attempt {
    engine::ResMut<LoginIntent> intent;
    engine::Option<engine::Res<net::LoginSubmit>> submit;
    engine::Option<engine::Res<net::LoginAbandon>> abandon;
    engine::Res<realmlist::Realmlist> realmlist;
    using bundle = engine::Bundle<engine::ResMut<LoginIntent>, engine::Option<engine::Res<net::LoginSubmit>>,
                                  engine::Option<engine::Res<net::LoginAbandon>>, engine::Res<realmlist::Realmlist>>;

    // Records the attempt (pending, credentials kept) and offers the request without waiting; a
    // request the channel does not take is dropped, and the attempt stays recorded as sent.
    void send(std::string_view account, std::string_view password, bool interactive);
};

}  // namespace quarnel_app::login
