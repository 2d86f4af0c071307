// Guilds, guild charters (petitions) and the tabard designer. Codes pass through as sent.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::guild {

// The date is stored as three separate numbers in the order sent, day first, and they are not
// checked to form a valid date.
struct GuildInfo { std::string name; uint32_t day = 0, month = 0, year = 0, members = 0, accounts = 0; };
// The GUID comes with the online and offline notices (event types 12 and 13).
struct GuildEventNotice { uint8_t event = 0; std::vector<std::string> texts; std::optional<uint64_t> player; };
// To tell whether a member is offline, test online and not days_offline: an offline row may carry
// 0.0 as well, which is also the default left in an online row.
struct GuildRosterMember {
    uint64_t guid = 0;
    // Kept as the raw byte; 0 means offline, and any other value makes the reader skip the
    // days_offline float.
    uint8_t online = 0;
    std::string name;
    uint32_t rank = 0;
    uint8_t level = 0, class_ = 0;
    uint32_t zone = 0;
    float days_offline = 0;  // 0.0 for a member online
    std::string public_note, officer_note;
};
// Member ranks are stored as sent, without comparison to the size of rank_rights, so using one as
// an index needs a range check first.
struct GuildRoster {
    std::string motd, info;
    std::vector<uint32_t> rank_rights;  // rank 0 first
    std::vector<GuildRosterMember> members;
};
struct GuildQueryResponse {
    uint32_t id = 0;
    std::string name;
    // All ten places are filled by position, so an empty string keeps its place and the later
    // ranks do not move up.
    std::array<std::string, 10> ranks;
    uint32_t emblem_style = 0, emblem_color = 0, border_style = 0, border_color = 0, background_color = 0;
};
struct GuildCommandResult { uint32_t command = 0; std::string name; uint32_t result = 0; };
struct GuildInvite { std::string inviter, guild; };
struct GuildDecline { std::string name; };

// The members mirror the 20-byte wire entry; a new one needs a read in read_petition_show_list and
// a new entry size there.
struct PetitionShowListEntry { uint32_t index = 0, item = 0, display_id = 0, cost = 0, extra = 0; };
struct PetitionShowList { uint64_t vendor = 0; std::vector<PetitionShowListEntry> entries; };
struct PetitionSignature { uint64_t signer = 0; uint32_t value = 0; };
// The petition is 32 bits wide here and in PetitionQueryResponse, but 64 bits in
// PetitionSignResults and PetitionRename. The widths match the reads, so making them uniform would
// misplace the fields after them.
struct PetitionShowSignatures { uint64_t item = 0, owner = 0; uint32_t petition = 0; std::vector<PetitionSignature> signatures; };
struct PetitionSignResults { uint64_t petition = 0, signer = 0; uint32_t result = 0; };
struct PetitionDecline { uint64_t player = 0; };
// Limits are handed over as sent: the reader does not check that a minimum is below its maximum.
// The gender field is 16 bits wide among 32-bit neighbours.
struct PetitionQueryResponse {
    uint32_t petition = 0;
    uint64_t owner = 0;
    std::string guild_name, body;
    uint32_t flags = 0, min_signatures = 0, max_signatures = 0, deadline = 0, issue_date = 0, allowed_guild = 0,
             allowed_classes = 0, allowed_races = 0;
    uint16_t allowed_genders = 0;
    uint32_t min_level = 0, max_level = 0;
    // The length of this list is the count from the message; choices is a separate number read
    // after it and is not compared to that length.
    std::vector<std::string> answers;
    uint32_t choices = 0;
};
struct PetitionRename { uint64_t petition = 0; std::string name; };
struct SaveGuildEmblem { uint32_t result = 0; };
struct TabardVendorActivate { uint64_t vendor = 0; };

ParseResult<GuildQueryResponse> read_guild_query_response(wire::ReadCursor& c);
ParseResult<GuildInvite> read_guild_invite(wire::ReadCursor& c);
ParseResult<GuildDecline> read_guild_decline(wire::ReadCursor& c);
ParseResult<GuildInfo> read_guild_info(wire::ReadCursor& c);
ParseResult<GuildRoster> read_guild_roster(wire::ReadCursor& c);
ParseResult<GuildEventNotice> read_guild_event(wire::ReadCursor& c);
ParseResult<GuildCommandResult> read_guild_command_result(wire::ReadCursor& c);
ParseResult<PetitionShowList> read_petition_show_list(wire::ReadCursor& c);
ParseResult<PetitionShowSignatures> read_petition_show_signatures(wire::ReadCursor& c);
ParseResult<PetitionSignResults> read_petition_sign_results(wire::ReadCursor& c);
ParseResult<PetitionDecline> read_petition_decline(wire::ReadCursor& c);
ParseResult<PetitionQueryResponse> read_petition_query_response(wire::ReadCursor& c);
ParseResult<SaveGuildEmblem> read_save_guild_emblem_result(wire::ReadCursor& c);
ParseResult<TabardVendorActivate> read_tabard_vendor_activate(wire::ReadCursor& c);
ParseResult<PetitionRename> read_petition_rename(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::guild
