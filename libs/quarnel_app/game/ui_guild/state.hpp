// The player's guild as the interface knows it: the roster with its ranks and notes, the message of
// the day, the information text, a waiting invitation, the roster's sort order and selection, and the
// identities (name, rank names, emblem) of the guilds the client met, asked once per guild id; with
// the lookups of a unit's or a corpse's guild.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/query_cache/owners.hpp"
#include "quarnel_app/game/ui_guild/sort.hpp"
#include "quarnel_formats/characters/sections.hpp"
#include "quarnel_protocol/messages/fields.hpp"
#include "quarnel_protocol/messages/guild.hpp"
#include "quarnel_ui/script/guild/unit_guild.hpp"

namespace quarnel_app::ui_guild {

using quarnel_formats::characters::sections::GuildEmblem;
using quarnel_protocol::messages::guild::GuildEventNotice;
using quarnel_protocol::messages::guild::GuildInfo;
using quarnel_protocol::messages::guild::GuildQueryResponse;
using quarnel_protocol::messages::guild::GuildRoster;
using quarnel_protocol::messages::guild::GuildRosterMember;
using quarnel_protocol::messages::update_object::fields::ObjectFields;
using Identity = query_cache::GuildIdentity;

// A guild holds at most this many ranks; rights and names past it are dropped.
inline constexpr size_t kGuildRanks = 10;

struct GuildInvitation {
    std::string inviter, guild;
    bool operator==(const GuildInvitation&) const = default;
};

struct GuildState {
    std::string motd;
    std::string info_text;
    // The rights bit set of each rank by rank index (0 = guild master), at most ten.
    std::vector<uint32_t> rank_rights;
    // The last roster received, in server order.
    std::vector<GuildRosterMember> members;
    // The GUID of each roster row as the feed last pushed them (the interface's rows are 1-based
    // positions in it); written only by the feed, it may name members that have since left.
    std::vector<uint64_t> order;
    // Guild information answers not yet shown.
    std::vector<GuildInfo> info_queue;
    std::optional<GuildInvitation> invite;
    sort::SortStack sort;
    query_cache::GuildIdentities identities;
    // Raised by every change of `identities`; readers compare it to notice that an emblem may have changed.
    uint64_t identity_changes = 0;
    uint64_t selected = 0;  // the selected roster row's GUID, 0 = none
    // Seconds of the engine's real clock before which no roster request is sent; 0 once the roster is stale.
    double next_roster_request = 0.0;
    uint32_t guild_id = 0;  // the player's guild, 0 = none; mirrored from the player's update fields
    uint32_t rank = 0;
    bool show_offline = false;
    // Something the feed shows changed since it last pushed; only the feed lowers it.
    bool dirty = false;
    // A pending roster-update event: false fires it bare, true fires it asking for the roster again.
    // True is never lowered to false before the feed takes it.
    std::optional<bool> roster_update;

    // ---- roster, texts and invitation ----
    void apply_roster(GuildRoster roster);
    void apply_event(const GuildEventNotice& notice);
    void apply_invite(std::string inviter, std::string guild);
    void clear_invite();
    // Follows the player's guild and rank; leaving or changing a guild empties the old roster.
    // Whether anything changed.
    bool mirror_self(uint32_t guild, uint32_t rank);
    // The roster is out of date: the next roster request goes out at once and the interface is told to ask.
    void mark_roster_stale();
    // A bare roster-update event unless one is already pending.
    void request_redraw() {
        if (!roster_update) roster_update = false;
    }
    // The rows the roster shows: every member with offline members shown, else the online ones.
    [[nodiscard]] size_t num_members() const;
    // The member of a 1-based row of the last pushed order; nothing for row 0, a row past the end or
    // a member that has left.
    [[nodiscard]] GuildRosterMember* member_at_mut(size_t row);
    void sort_by(std::string_view key);

    // ---- guild identities ----
    // Asks the server once for a guild not yet answered; nothing for guild 0.
    void request_identity(uint32_t guild, quarnel_app::net::NetCommands* commands) const;
    // The identity of a known guild. An answer without a name stays cached (it is not asked again)
    // but counts as unknown.
    [[nodiscard]] const Identity* identity(uint32_t guild) const;
    // The player's guild's emblem whether or not its design is complete; asks once when unknown.
    [[nodiscard]] std::optional<GuildEmblem> own_emblem_record(uint32_t guild,
                                                               quarnel_app::net::NetCommands* commands) const;
    // Forgets the player's guild's identity (its emblem was just saved) so it is asked again.
    void evict_own_identity();
    void apply_query_response(const GuildQueryResponse& answer);
    void clear_pending() { identities.clear_pending(); }
};

// Whether guild members' log-ins and log-outs are announced.
struct GuildMemberNotify {
    bool on = false;
};

// The identity a guild query answer describes (an unset emblem part arrives as 0xFFFFFFFF and reads −1).
Identity identity_of(const GuildQueryResponse& answer);

// The guild facts of a player unit (guild name, rank name, rank index); none outside a guild and
// while the guild is not known yet, which is asked for once.
std::optional<quarnel_ui::script::guild::UnitGuild> unit_guild(const ObjectFields& player, const GuildState& guilds,
                                                               quarnel_app::net::NetCommands* commands);
// The name of a player unit's guild, borrowed from the cache; asks once when unknown.
std::optional<std::string_view> unit_guild_name(const ObjectFields& player, const GuildState& guilds,
                                                quarnel_app::net::NetCommands* commands);
// The emblem of a player's guild when the guild is known and its design complete; asks once when not.
std::optional<GuildEmblem> unit_guild_emblem(const ObjectFields& player, const GuildState& guilds,
                                             quarnel_app::net::NetCommands* commands);
// The same for the owner of a corpse.
std::optional<GuildEmblem> corpse_guild_emblem(const ObjectFields& corpse, const GuildState& guilds,
                                               quarnel_app::net::NetCommands* commands);

}  // namespace quarnel_app::ui_guild
