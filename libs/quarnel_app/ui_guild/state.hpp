// The guilds the client knows: each guild's identity (name, rank names, emblem) as the server
// answered it, asked once per guild id, with a count of the answers that changed it, and the
// lookups of a unit's or a corpse's guild emblem.
#pragma once

#include <cstdint>
#include <optional>

#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/query_cache/owners.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_ui/script/guild/unit_guild.hpp"

namespace quarnel_app::ui_guild {

using quarnel_formats::characters::sections::GuildEmblem;
using quarnel_protocol::messages::guild::GuildQueryResponse;
using quarnel_protocol::messages::update_object::fields::ObjectFields;

struct GuildState {
    query_cache::GuildIdentities identities;
    // Raised by every stored answer; readers compare it to notice that an emblem may have changed.
    uint64_t identity_changes = 0;

    // Asks the server once for a guild not yet answered; nothing for guild 0.
    void request_identity(uint32_t guild, quarnel_app::net::NetCommands* commands) const;
    // The answer of a known guild. An answer without a name stays cached (it is not asked again) but
    // counts as unknown.
    [[nodiscard]] const GuildQueryResponse* identity(uint32_t guild) const;
    void apply_query_response(GuildQueryResponse answer);
    void clear_pending() { identities.clear_pending(); }
};

// The five emblem parts as the tabard textures number them (an unset part is −1).
GuildEmblem emblem_of(const GuildQueryResponse& identity);

// The emblem of a player's guild when the guild is known and its design complete; asks for the
// guild once when it is not.
std::optional<GuildEmblem> unit_guild_emblem(const ObjectFields& player, const GuildState& guilds,
                                             quarnel_app::net::NetCommands* commands);
// The guild facts of a player unit (guild name, rank name, rank index); none outside a guild and
// while the guild is not known yet, which is asked for once.
std::optional<quarnel_ui::script::guild::UnitGuild> unit_guild(const ObjectFields& player, const GuildState& guilds,
                                                               quarnel_app::net::NetCommands* commands);
// The same for the owner of a corpse.
std::optional<GuildEmblem> corpse_guild_emblem(const ObjectFields& corpse, const GuildState& guilds,
                                               quarnel_app::net::NetCommands* commands);

}  // namespace quarnel_app::ui_guild
