// The social panels as the game side stores them (friends, ignores, the last who results with
// their sort order) and the requests the interface leaves for it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "quarnel_ui/script/who_sort/who_sort.hpp"

namespace quarnel_ui::script::social {

// One friends-list row.
struct FriendInfo {
    std::string name{};
    uint32_t level = 0;
    std::string class_name{};
    std::string area{};  // where the friend is
    bool connected = false;
    std::string status{};  // shown beside an online friend; empty when none
    bool operator==(const FriendInfo&) const = default;
};

// One who-result row.
struct WhoInfo {
    std::string name{};
    std::string guild{};  // empty when none
    uint32_t level = 0;
    std::string race{};
    std::string class_name{};
    std::string zone{};
    bool operator==(const WhoInfo&) const = default;
};

// The snapshot, replaced whole.
struct SocialState {
    std::vector<FriendInfo> friends{};  // in display order
    std::vector<std::string> ignores{};  // in display order
    std::vector<WhoInfo> who{};          // kept sorted by `who_sort`
    uint32_t selected_friend = 0;        // 1-based; 0: none
    uint32_t selected_ignore = 0;        // 1-based; 0: none
    uint32_t who_total = 0;              // matches the server counted; may exceed the rows held
    who_sort::WhoSortChain who_sort{};
    bool operator==(const SocialState&) const = default;
};

// The three looking-for-group slot words: the slot type (0-5) in the top 8 bits OR'd with the entry
// number modulo 2^32; 0 for a slot without a valid type.
using LfgSlots = std::array<uint32_t, 3>;

// One social verb for the game side.
struct SocialRequest {
    struct ShowFriends {  // a fresh list, announced with "FRIENDLIST_SHOW"
        bool operator==(const ShowFriends&) const = default;
    };
    struct AddFriend {
        std::string name{};
        bool operator==(const AddFriend&) const = default;
    };
    struct RemoveFriendAt {  // 1-based position in the current list
        uint32_t position = 0;
        bool operator==(const RemoveFriendAt&) const = default;
    };
    struct RemoveFriend {
        std::string name{};
        bool operator==(const RemoveFriend&) const = default;
    };
    struct AddIgnore {
        std::string name{};
        bool operator==(const AddIgnore&) const = default;
    };
    struct DelIgnore {
        std::string name{};
        bool operator==(const DelIgnore&) const = default;
    };
    struct ToggleIgnore {  // remove when ignored, add otherwise
        std::string name{};
        bool operator==(const ToggleIgnore&) const = default;
    };
    struct SetLookingForGroup {  // the whole state to send
        std::string comment{};
        LfgSlots slots{};
        bool operator==(const SetLookingForGroup&) const = default;
    };
    struct SelectFriend {  // 0: none
        uint32_t position = 0;
        bool operator==(const SelectFriend&) const = default;
    };
    struct SelectIgnore {  // 0: none
        uint32_t position = 0;
        bool operator==(const SelectIgnore&) const = default;
    };
    struct SendWho {
        std::string filter{};  // possibly empty
        bool operator==(const SendWho&) const = default;
    };
    struct SortWho {  // promote the word's key in the game side's own chain
        std::string sort_type{};  // as the script gave it
        bool operator==(const SortWho&) const = default;
    };
    struct SetWhoToUi {  // every who result to the panel rather than small sets to chat
        bool to_ui = false;
        bool operator==(const SetWhoToUi&) const = default;
    };
    using Kind = std::variant<ShowFriends, AddFriend, RemoveFriendAt, RemoveFriend, AddIgnore, DelIgnore, ToggleIgnore,
                              SetLookingForGroup, SelectFriend, SelectIgnore, SendWho, SortWho, SetWhoToUi>;
    Kind kind;
    bool operator==(const SocialRequest&) const = default;
};

}  // namespace quarnel_ui::script::social
