/*
 * Records a logon attempt in the intent, then offers a matching request to the network thread.
 */
#include "quarnel_app/screens/login/intent.hpp"

#include <utility>

namespace quarnel_app::login {

void Attempt::send(std::string_view account, std::string_view password, bool interactive) {
    LoginIntent& i = intent.edit();
    i.credentials = Credentials{std::string(account), std::string(password)};
    i.pending = true;
    i.interactive = interactive;
    // Clears the schedule, so the policy does not send this attempt again.
    i.resubmit_at.reset();
    if (!submit) return;
    net::io::LoginRequest request;
    request.account = std::string(account);
    request.password = std::string(password);
    request.realmlist = realmlist->address;
    // The abandon count at send time; 0 without a counter.
    request.generation = abandon ? (*abandon)->counter->load() : 0;
    engine::Sender<net::io::LoginRequest> tx = (*submit)->tx;
    (void)tx.try_send(std::move(request));
}

}  // namespace quarnel_app::login
