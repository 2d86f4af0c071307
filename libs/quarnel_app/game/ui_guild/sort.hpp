// The order of the guild roster: a stack of all eight roster keys, the most recently chosen first.
// Choosing a key moves it to the top; choosing the top key again reverses it. With offline members
// hidden the online ones always come first, since the interface reads only as many rows as are
// online.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quarnel_app::ui_guild::sort {

// One roster row as the interface shows it, built from a roster member.
struct RosterRow {
    std::string name;
    std::string rank_name;   // empty while the guild's rank names are not known
    std::string class_name;  // empty for an unknown class
    std::string zone_name;   // empty for a zone without a name
    std::string public_note;
    std::string officer_note;
    std::string status;  // "<AFK>", "<DND>" or empty
    // Time since the member was last online; all 0 for a member online now.
    uint32_t years = 0;
    uint32_t months = 0;
    uint32_t days = 0;
    uint32_t hours = 0;
    uint32_t rank = 0;  // 0: the guild master
    uint32_t level = 0;
    bool online = false;
    uint64_t guid = 0;
    float offline_days = 0;  // as the server sent it
    bool operator==(const RosterRow&) const = default;
};

enum class SortField : uint8_t { Rank = 0, Level = 1, Name = 2, Zone = 3, Class = 4, Group = 5, Online = 6, Note = 7 };

// The key a SortGuildRoster word names, letters compared without case; any other word (an empty
// one included) names Name.
[[nodiscard]] SortField parse_sort_field(std::string_view word) noexcept;

struct SortKey {
    SortField field = SortField::Rank;
    uint8_t reversed = 0;  // 1 reverses the key's order
    bool operator==(const SortKey&) const = default;
};

inline constexpr size_t kSortKeys = 8;

// Every key exactly once, the primary key first; the default is rank, level, name, zone, class,
// group, online, note, none reversed.
struct SortStack {
    std::array<SortKey, kSortKeys> keys{{
        {SortField::Rank, 0},
        {SortField::Level, 0},
        {SortField::Name, 0},
        {SortField::Zone, 0},
        {SortField::Class, 0},
        {SortField::Group, 0},
        {SortField::Online, 0},
        {SortField::Note, 0},
    }};

    // The top key flips its direction; any other moves to the top with its direction, and the keys
    // it passes move one place down.
    void select(SortField field) noexcept;

    // The first key under which the rows differ decides, reversed when that key is reversed. With
    // `show_offline` false an online row precedes an offline one before any key is asked.
    [[nodiscard]] std::weak_ordering compare(const RosterRow& a, const RosterRow& b, bool show_offline) const noexcept;

    // Sorts by `compare`; rows that compare equal may end in any order.
    void order(std::vector<RosterRow>& rows, bool show_offline) const;

    bool operator==(const SortStack&) const = default;
};

// Byte-wise order with A–Z folded to a–z (other bytes, UTF-8 ones included, as they are); a proper
// prefix comes first.
[[nodiscard]] std::weak_ordering icmp(std::string_view a, std::string_view b) noexcept;

}  // namespace quarnel_app::ui_guild::sort
