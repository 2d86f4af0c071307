// The query caches of the answers the interface windows read: page texts, guild identities, petition
// records, quest templates and mail item texts. Each owner asks once per key through its own query
// message and forgets its pending asks at every completed world login; the windows' modules hold them
// as resources and register them with `register_owner`.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/query_cache/query_cache.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_protocol/messages/gossip.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_protocol/messages/quest.hpp"

namespace quarnel_app::query_cache {

struct PageTexts {
    QueryCache<uint32_t, quarnel_protocol::messages::gossip::PageText> cache;
    // The page an object or item shows.
    const quarnel_protocol::messages::gossip::PageText* get_or_ask(uint32_t page, uint64_t object,
                                                                   net::NetCommands* commands) const;
    // One answer of the server (next page 0: the last page).
    void insert(uint32_t page, std::string text, uint32_t next_page) {
        cache.insert(page, quarnel_protocol::messages::gossip::PageText{page, std::move(text), next_page});
    }
    void clear_pending() { cache.clear_pending(); }
};

// One guild as its query answer describes it.
struct GuildIdentity {
    std::string name;
    std::array<std::string, 10> rank_names;  // by rank index, 0 = guild master
    quarnel_formats::characters::sections::GuildEmblem emblem;
    bool operator==(const GuildIdentity&) const = default;
};

struct GuildIdentities {
    QueryCache<uint32_t, GuildIdentity> cache;
    const GuildIdentity* request_identity(uint32_t guild, net::NetCommands* commands) const;
    void clear_pending() { cache.clear_pending(); }
    // A new server session knows nothing of the last one's guilds.
    void on_session_end() { cache = {}; }
};

struct PetitionRecords {
    QueryCache<uint32_t, quarnel_protocol::messages::guild::PetitionQueryResponse> cache;
    const quarnel_protocol::messages::guild::PetitionQueryResponse* request_record(uint32_t petition, uint64_t item,
                                                                                   net::NetCommands* commands) const;
    void clear_pending() { cache.clear_pending(); }
};

struct QuestTemplates {
    QueryCache<uint32_t, quarnel_protocol::messages::quest::QuestTemplate> cache;
    const quarnel_protocol::messages::quest::QuestTemplate* template_of(uint32_t quest,
                                                                        net::NetCommands* commands) const;
    [[nodiscard]] bool template_answered_unknown(uint32_t quest) const { return cache.answered_negative(quest); }
    void clear_pending() { cache.clear_pending(); }
    void on_session_end() { cache.clear(); }
};

// Mail item texts share the text-answer cache type with pet names. The mailbox (ui_mail::MailOpen)
// owns them; a letter's text is asked with the mail it belongs to.
struct MailItemTexts {
    QueryCache<uint32_t, std::string> cache;
    const std::string* feed_item_text(uint32_t text, net::NetCommands* commands, uint32_t mail = 0) const;
    void clear_pending() { cache.clear_pending(); }
    // The mailbox closed (or the player walked away from it): its texts are asked afresh next time.
    void clear_session() { cache.clear(); }
};

}  // namespace quarnel_app::query_cache
