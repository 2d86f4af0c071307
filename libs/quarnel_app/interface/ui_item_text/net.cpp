/*
 * Stores each page text the server sends in the PageTexts cache under the page's id, together with
 * the id of the page after it, which is where the reader's feed and drain look pages up.
 */
#include "quarnel_app/interface/ui_item_text/net.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/gossip.hpp"

namespace quarnel_app::ui_item_text::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;

void on_page_text(engine::In<ev::SessionEvent> e, engine::ResMut<query_cache::PageTexts> pages) {
    // The kind is checked before the payload is fetched, and an event without a page payload
    // changes nothing.
    const auto* page = e->kind() == K::PageText ? e->get<msg::gossip::PageText>() : nullptr;
    if (!page) return;
    pages->insert(page->id, page->text, page->next);
}

}  // namespace

void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app).net_handler(K::PageText, "quarnel_app::ui_item_text::net::on_page_text",
                                                   &on_page_text);
}

}  // namespace quarnel_app::ui_item_text::net
