// The guild as the game side stores it (the roster, the ranks, the texts and the player's own
// rights), the rights table the rank editor and the capability functions number, and the requests
// the guild functions leave for the game side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/guild/unit_guild.hpp"

namespace quarnel_ui::script::guild {

// ---- the snapshot -------------------------------------------------------------------------------

// One roster row.
struct GuildMemberInfo {
    std::string name;
    std::string rank_name;  // empty while the rank's name is not known
    std::string klass;       // the class's display name (`class` is a keyword)
    std::string zone;
    std::string note;  // the public note
    std::string officer_note;
    std::string status;  // "<AFK>", "<DND>" or empty
    // Time since the member was last online, in whole years, then the months, days and hours
    // left over; all 0 for a member online now.
    uint32_t years = 0;
    uint32_t months = 0;
    uint32_t days = 0;
    uint32_t hours = 0;
    uint32_t rank_index = 0;  // 0: the leader's rank
    uint32_t level = 0;
    bool online = false;
    bool operator==(const GuildMemberInfo&) const = default;
};

struct GuildRankInfo {
    std::string name;
    uint32_t flags = 0;  // the rank's rights bits
    bool operator==(const GuildRankInfo&) const = default;
};

// The guild snapshot, replaced whole. Empty before the first one: no guild.
struct GuildState {
    std::string guild_name;  // empty while the guild's identity is not known
    std::string rank_name;   // the player's own rank
    std::string motd;
    std::string info_text;
    // Every member in the game side's display order; with offline members hidden, the online ones
    // come first.
    std::vector<GuildMemberInfo> members;
    std::vector<GuildRankInfo> ranks;  // rank order: the first is rank 0, the leader's
    // The rows the roster shows: all of `members` when offline members are shown, else the online
    // ones (rows 1 to num_members).
    uint64_t num_members = 0;
    uint32_t rank_index = 0;   // the player's own rank
    uint32_t rank_rights = 0;  // the rights bits of the player's rank
    uint32_t selection = 0;    // the selected roster row from 1; 0: none
    bool in_guild = false;
    bool is_leader = false;  // in a guild and holding rank 0
    bool show_offline = false;
    bool operator==(const GuildState&) const = default;
};

// ---- the rights table ---------------------------------------------------------------------------

// The rights bits in the order the rank editor numbers them (entry 1 first). Entries 5 to 13 are
// the ones the capability functions test.
inline constexpr size_t kRightsEntries = 13;
inline constexpr std::array<uint32_t, kRightsEntries> kRightsBits{
    0x1, 0x2, 0x4, 0x8, 0x80, 0x100, 0x10, 0x20, 0x1000, 0x2000, 0x4000, 0x8000, 0x10000,
};
// All thirteen together; a rank's other bits pass through a save untouched.
inline constexpr uint32_t kRightsMask = 0x1F1BF;

// The rank editor's pending rights, one per entry of the rights table.
using RankEditFlags = std::array<bool, kRightsEntries>;

// ---- requests for the game side -----------------------------------------------------------------
// Names and texts are the script's as given; the game side looks members and rows up itself (a note
// request also names the member its row held at the call).

namespace request {

struct Roster {
    bool operator==(const Roster&) const = default;
};
struct Info {
    bool operator==(const Info&) const = default;
};
struct Invite {
    std::string name;
    bool operator==(const Invite&) const = default;
};
struct Uninvite {
    std::string name;
    bool operator==(const Uninvite&) const = default;
};
struct Promote {
    std::string name;
    bool operator==(const Promote&) const = default;
};
struct Demote {
    std::string name;
    bool operator==(const Demote&) const = default;
};
struct SetLeader {
    std::string name;
    bool operator==(const SetLeader&) const = default;
};
struct Accept {
    bool operator==(const Accept&) const = default;
};
struct Decline {
    bool operator==(const Decline&) const = default;
};
struct Leave {
    bool operator==(const Leave&) const = default;
};
struct Disband {
    bool operator==(const Disband&) const = default;
};
struct SetMotd {
    std::string text;
    bool operator==(const SetMotd&) const = default;
};
struct SetInfoText {
    std::string text;
    bool operator==(const SetInfoText&) const = default;
};
// A note on a roster row. The row alone names whichever member sits there when the game side gets
// to it, and the roster may have been sorted or refreshed meanwhile; `member` is the name the row
// held when the script asked, and the note belongs to that member. It is none only for a row past
// the roster the script could see, which the game side may look up by row or drop.
struct SetPublicNote {
    uint32_t row = 0;  // from 1
    std::string note;
    std::optional<std::string> member;
    bool operator==(const SetPublicNote&) const = default;
};
struct SetOfficerNote {
    uint32_t row = 0;  // from 1
    std::string note;
    std::optional<std::string> member;
    bool operator==(const SetOfficerNote&) const = default;
};
struct SaveRank {
    uint32_t rank = 0;  // the rank index from 0
    uint32_t rights = 0;
    std::string name;
    bool operator==(const SaveRank&) const = default;
};
struct AddRank {
    std::string name;
    bool operator==(const AddRank&) const = default;
};
struct DelRank {
    bool operator==(const DelRank&) const = default;
};
struct SetSelection {
    uint32_t row = 0;  // from 1; 0: none
    bool operator==(const SetSelection&) const = default;
};
struct SetShowOffline {
    bool show = false;
    bool operator==(const SetShowOffline&) const = default;
};
struct Sort {
    std::string key;  // unchecked: the game side knows the roster's keys
    bool operator==(const Sort&) const = default;
};

}  // namespace request

// One guild request, queued by the guild functions in call order.
struct GuildRequest {
    using Kind = std::variant<request::Roster, request::Info, request::Invite, request::Uninvite, request::Promote,
                              request::Demote, request::SetLeader, request::Accept, request::Decline, request::Leave,
                              request::Disband, request::SetMotd, request::SetInfoText, request::SetPublicNote,
                              request::SetOfficerNote, request::SaveRank, request::AddRank, request::DelRank,
                              request::SetSelection, request::SetShowOffline, request::Sort>;
    Kind kind;
    bool operator==(const GuildRequest&) const = default;
};

}  // namespace quarnel_ui::script::guild
