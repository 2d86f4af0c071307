/*
 * Applies guild messages to the roster, the texts, the invitation and the identity cache, and
 * looks up the guilds of units and corpses. Changes to what is shown raise `dirty`, while
 * `roster_update` tells a mere redraw from a need to ask for the roster again. The lookups ask for
 * an identity first and then read the cache, so an unknown guild gives nothing until
 * apply_query_response has stored its answer; callers have to look again later.
 */
#include "quarnel_app/game/ui_guild/state.hpp"

#include <algorithm>

#include "quarnel_bytes/decimal.hpp"

namespace quarnel_app::ui_guild {

namespace {

constexpr uint8_t kEventMotd = 2;
constexpr uint8_t kEventRankName = 10;
constexpr uint8_t kLastRosterEvent = 11;

std::optional<GuildEmblem> designed_emblem(uint32_t guild, const GuildState& guilds,
                                           quarnel_app::net::NetCommands* commands) {
    guilds.request_identity(guild, commands);
    const Identity* identity = guilds.identity(guild);
    // An unfinished design counts as no emblem here, whereas own_emblem_record hands it out as
    // stored.
    if (!identity || !identity->emblem.is_designed()) return std::nullopt;
    return identity->emblem;
}

}  // namespace

void GuildState::apply_roster(GuildRoster roster) {
    motd = std::move(roster.motd);
    info_text = std::move(roster.info);
    rank_rights = std::move(roster.rank_rights);
    // Only ever shortens: 12 entries become 10, but 4 stay 4, since growing would invent ranks
    // without rights.
    if (rank_rights.size() > kGuildRanks) rank_rights.resize(kGuildRanks);
    // `order` keeps the rows of the last push, so until the next one it can name GUIDs missing
    // from the new list; member_at_mut copes with that.
    members = std::move(roster.members);
    // Does not lower a pending true, so a roster marked stale before this answer is still asked
    // for again.
    request_redraw();
    dirty = true;
}

void GuildState::mark_roster_stale() {
    next_roster_request = 0.0;
    dirty = true;
    // Overrides a pending bare redraw, which request_redraw cannot do in the other direction.
    roster_update = true;
}

void GuildState::apply_event(const GuildEventNotice& notice) {
    const auto& texts = notice.texts;
    // A notice without texts empties the message of the day.
    if (notice.event == kEventMotd) motd = texts.empty() ? std::string() : texts.front();
    if (notice.event == kEventRankName && !texts.empty()) {
        // The first text is the rank index in decimal, the second the new name: "3" and "Veteran"
        // set rank_names[3]. The index is checked before use, and a missing second text clears the
        // name.
        const std::optional<uint32_t> index = quarnel_bytes::decimal_u32(texts.front());
        // Null when the own guild is not cached; the rename is then skipped, but the roster is
        // still marked stale below.
        Identity* own = index && *index < kGuildRanks ? identities.cache.get_mut(guild_id) : nullptr;
        if (own) {
            own->rank_names[*index] = texts.size() > 1 ? texts[1] : std::string();
            dirty = true;
        }
    }
    // Covers events 2 and 10 as well, so both also lead to a new roster request.
    if (notice.event <= kLastRosterEvent) mark_roster_stale();
}

void GuildState::apply_invite(std::string inviter, std::string guild) {
    // A newer invitation replaces one still waiting.
    invite = GuildInvitation{std::move(inviter), std::move(guild)};
    dirty = true;
}

void GuildState::clear_invite() {
    // Leaves `dirty` alone when there was nothing to clear.
    if (!invite) return;
    invite.reset();
    dirty = true;
}

bool GuildState::mirror_self(uint32_t guild, uint32_t new_rank) {
    if (guild == guild_id && new_rank == rank) return false;
    // Has to be worked out before `guild_id` is overwritten below.
    const bool guild_changed = guild != guild_id;
    // Coming from no guild, nothing is emptied, so a roster or message applied before the guild id
    // changed is kept.
    if (guild_changed && guild_id != 0) {
        motd.clear();
        info_text.clear();
        rank_rights.clear();
        members.clear();
        selected = 0;
    }
    guild_id = guild;
    rank = new_rank;
    // A change of rank alone raises `dirty` but no roster event.
    if (guild_changed) request_redraw();
    dirty = true;
    return true;
}

size_t GuildState::num_members() const {
    if (show_offline) return members.size();
    return size_t(std::ranges::count_if(members, [](const GuildRosterMember& m) { return m.online != 0; }));
}

GuildRosterMember* GuildState::member_at_mut(size_t row) {
    if (row == 0 || row > order.size()) return nullptr;
    const uint64_t guid = order[row - 1];
    // Searched by GUID because `members` is in server order while the row counts in the sorted
    // `order`; the row number is no index into `members`. The pointer leads into `members` and
    // must not be kept across apply_roster or a change of guild.
    auto it = std::ranges::find(members, guid, &GuildRosterMember::guid);
    return it != members.end() ? &*it : nullptr;
}

void GuildState::sort_by(std::string_view key) {
    // Giving the same word twice reverses the order, as SortStack::select flips the top key.
    sort.select(sort::parse_sort_field(key));
    // The new order needs only the rows already held, hence a redraw and no roster request.
    request_redraw();
    dirty = true;
}

void GuildState::request_identity(uint32_t guild, quarnel_app::net::NetCommands* commands) const {
    if (guild != 0) (void)identities.request_identity(guild, commands);
}

const Identity* GuildState::identity(uint32_t guild) const {
    const Identity* answer = identities.cache.get(guild);
    return answer && !answer->name.empty() ? answer : nullptr;
}

std::optional<GuildEmblem> GuildState::own_emblem_record(uint32_t guild,
                                                         quarnel_app::net::NetCommands* commands) const {
    request_identity(guild, commands);
    const Identity* known = identity(guild);
    if (!known) return std::nullopt;
    return known->emblem;
}

void GuildState::evict_own_identity() {
    // When nothing was cached, the counter stays as it is and readers do not refresh for nothing.
    if (!identities.cache.evict(guild_id)) return;
    ++identity_changes;
    dirty = true;
}

void GuildState::apply_query_response(const GuildQueryResponse& answer) {
    identities.cache.insert(answer.id, identity_of(answer));
    ++identity_changes;
    dirty = true;
    // Roster rows carry rank names, which come from the own guild's identity; answers about other
    // guilds do not touch them.
    if (answer.id == guild_id) request_redraw();
}

Identity identity_of(const GuildQueryResponse& answer) {
    // The wire carries the parts unsigned; an unset part arrives as 0xFFFFFFFF.
    return Identity{answer.name, answer.ranks,
                    GuildEmblem{int32_t(answer.emblem_style), int32_t(answer.emblem_color),
                                int32_t(answer.border_style), int32_t(answer.border_color),
                                int32_t(answer.background_color)}};
}

std::optional<quarnel_ui::script::guild::UnitGuild> unit_guild(const ObjectFields& player, const GuildState& guilds,
                                                               quarnel_app::net::NetCommands* commands) {
    const uint32_t guild = player.player_guild_id();
    guilds.request_identity(guild, commands);
    const Identity* identity = guild != 0 ? guilds.identity(guild) : nullptr;
    if (!identity) return std::nullopt;
    const uint32_t rank = player.player_guild_rank();
    // A rank past the guild's ten has no name of its own.
    std::string rank_name = rank < kGuildRanks ? identity->rank_names[rank] : std::string();
    // The rank is passed on unchanged even without a name: rank 12 gives an empty rank name and
    // the number 12.
    return quarnel_ui::script::guild::UnitGuild{identity->name, std::move(rank_name), rank};
}

std::optional<std::string_view> unit_guild_name(const ObjectFields& player, const GuildState& guilds,
                                                quarnel_app::net::NetCommands* commands) {
    const uint32_t guild = player.player_guild_id();
    guilds.request_identity(guild, commands);
    const Identity* identity = guild != 0 ? guilds.identity(guild) : nullptr;
    if (!identity) return std::nullopt;
    // The view points into the cached identity, so it must be used or copied before that entry is
    // replaced or evicted.
    return std::string_view(identity->name);
}

std::optional<GuildEmblem> unit_guild_emblem(const ObjectFields& player, const GuildState& guilds,
                                             quarnel_app::net::NetCommands* commands) {
    // Nothing can mean a guild not yet answered, an answer without a name or an unfinished design;
    // the caller cannot tell which.
    return designed_emblem(player.player_guild_id(), guilds, commands);
}

std::optional<GuildEmblem> corpse_guild_emblem(const ObjectFields& corpse, const GuildState& guilds,
                                               quarnel_app::net::NetCommands* commands) {
    // The corpse has a guild field of its own, so the owner's player object is not needed.
    return designed_emblem(corpse.corpse_guild(), guilds, commands);
}

}  // namespace quarnel_app::ui_guild
