/*
 * Stores the server's guild answers and reads names, ranks and emblems out of them for players and
 * corpses. Each lookup first asks for the guild and then reads the cache, so an unknown guild
 * yields nothing until apply_query_response has stored its answer and a later lookup finds it.
 */
#include "quarnel_app/ui_guild/state.hpp"

namespace quarnel_app::ui_guild {

namespace {

std::optional<GuildEmblem> designed_emblem(uint32_t guild, const GuildState& guilds,
                                           quarnel_app::net::NetCommands* commands) {
    guilds.request_identity(guild, commands);
    const GuildQueryResponse* identity = guilds.identity(guild);
    if (!identity) return std::nullopt;
    const GuildEmblem emblem = emblem_of(*identity);
    // A known guild without a complete design gives the same empty result as an unknown one.
    if (!emblem.is_designed()) return std::nullopt;
    return emblem;
}

}  // namespace

void GuildState::request_identity(uint32_t guild, quarnel_app::net::NetCommands* commands) const {
    if (guild != 0) (void)identities.request_identity(guild, commands);
}

const GuildQueryResponse* GuildState::identity(uint32_t guild) const {
    const GuildQueryResponse* answer = identities.cache.get(guild);
    // The pointer leads into the cache, so use it at once rather than keep it across a later
    // insert.
    return answer && !answer->name.empty() ? answer : nullptr;
}

void GuildState::apply_query_response(GuildQueryResponse answer) {
    // The id is copied out first because the order in which arguments are evaluated is not fixed:
    // the answer could be moved from before its id was read.
    const uint32_t guild = answer.id;
    identities.cache.insert(guild, std::move(answer));
    // Counts an answer even when it equals the one it replaces.
    ++identity_changes;
}

// The conversion to signed turns 0xFFFFFFFF into −1 and leaves a small number such as 5 as it is.
// The parts are given by position, so their order must match GuildEmblem's.
GuildEmblem emblem_of(const GuildQueryResponse& identity) {
    // The wire carries the parts unsigned; an unset part arrives as 0xFFFFFFFF.
    return GuildEmblem{int32_t(identity.emblem_style), int32_t(identity.emblem_color), int32_t(identity.border_style),
                       int32_t(identity.border_color), int32_t(identity.background_color)};
}

std::optional<GuildEmblem> unit_guild_emblem(const ObjectFields& player, const GuildState& guilds,
                                             quarnel_app::net::NetCommands* commands) {
    return designed_emblem(player.player_guild_id(), guilds, commands);
}

std::optional<quarnel_ui::script::guild::UnitGuild> unit_guild(const ObjectFields& player, const GuildState& guilds,
                                                               quarnel_app::net::NetCommands* commands) {
    const uint32_t guild = player.player_guild_id();
    guilds.request_identity(guild, commands);
    const GuildQueryResponse* identity = guild != 0 ? guilds.identity(guild) : nullptr;
    if (!identity) return std::nullopt;
    const uint32_t rank = player.player_guild_rank();
    // A rank past the guild's ten has no name of its own.
    std::string rank_name = rank < identity->ranks.size() ? identity->ranks[rank] : std::string();
    // The guild name is copied because the cache keeps its own; the rank index is passed on even
    // when its name is empty.
    return quarnel_ui::script::guild::UnitGuild{identity->name, std::move(rank_name), rank};
}

std::optional<GuildEmblem> corpse_guild_emblem(const ObjectFields& corpse, const GuildState& guilds,
                                               quarnel_app::net::NetCommands* commands) {
    return designed_emblem(corpse.corpse_guild(), guilds, commands);
}

}  // namespace quarnel_app::ui_guild
