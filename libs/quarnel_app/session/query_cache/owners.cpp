/*
 * Each lookup passes its cache a callback that builds the matching query, and the cache runs it
 * only on the first miss for a key. The callbacks capture by reference, which holds because they
 * run before get_or_ask returns. A null result means either not answered yet or answered
 * negatively.
 */
#include "quarnel_app/session/query_cache/owners.hpp"

#include "engine/core/log.hpp"

namespace quarnel_app::query_cache {

namespace msg = quarnel_protocol::messages;
using net::ClientCommand;
using net::ClientCommandKind;

namespace {
// A refused send (no writer) leaves the key pending until the next world login.
void send(net::NetCommands* commands, ClientCommand c) {
    // With null commands nothing is sent, yet the key is already pending, because the cache marks
    // it before running the callback.
    if (commands) [[maybe_unused]] bool sent = commands->send(std::move(c));
}
}  // namespace

// Only the page is the key; the object just travels in the query, so another object showing the
// same page shares the answer.
const msg::gossip::PageText* PageTexts::get_or_ask(uint32_t page, uint64_t object, net::NetCommands* commands) const {
    return cache.get_or_ask(page, [&] {
        engine::log::debug("page text: asking page {} (object {:#x})", page, object);
        send(commands, ClientCommand::make<ClientCommandKind::PageTextQuery>(page, object));
    });
}

const GuildIdentity* GuildIdentities::request_identity(uint32_t guild, net::NetCommands* commands) const {
    return cache.get_or_ask(guild, [&] { send(commands, ClientCommand::make<ClientCommandKind::GuildQuery>(guild)); });
}

const msg::guild::PetitionQueryResponse* PetitionRecords::request_record(uint32_t petition, uint64_t item,
                                                                         net::NetCommands* commands) const {
    return cache.get_or_ask(petition, [&] {
        send(commands, ClientCommand::make<ClientCommandKind::PetitionQuery>(petition, item));
    });
}

const msg::quest::QuestTemplate* QuestTemplates::template_of(uint32_t quest, net::NetCommands* commands) const {
    return cache.get_or_ask(quest, [&] {
        // Logged inside the callback, so a window that looks the quest up every frame writes one
        // line per ask.
        engine::log::debug(engine::log::Target{"quarnel_app::ui_quest_log"}, "ui_quest_log: asking quest template (quest {})",
                           quest);
        send(commands, ClientCommand::make<ClientCommandKind::QuestQuery>(quest));
    });
}

// The mail id is not part of the key either: a text already asked for one mail is not asked again
// for another.
const std::string* MailItemTexts::feed_item_text(uint32_t text, net::NetCommands* commands, uint32_t mail) const {
    return cache.get_or_ask(text,
                            [&] { send(commands, ClientCommand::make<ClientCommandKind::ItemTextQuery>(text, mail)); });
}

}  // namespace quarnel_app::query_cache
