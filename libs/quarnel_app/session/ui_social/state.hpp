// The friends, ignore and who lists as the server last told them, with the interface side's
// bookkeeping: the row orders the feed last pushed, the selections, the who sort chain and the
// one-shot change flags. Chat, emotes, duels, trade and charters read the ignore list through
// `is_ignored`; the guild reads the friend list through `is_friend`.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "quarnel_protocol/messages/social.hpp"
#include "quarnel_ui/script/who_sort/who_sort.hpp"

namespace quarnel_app::ui_social {

using quarnel_protocol::messages::social::FriendEntry;
using quarnel_protocol::messages::social::FriendStatus;
using quarnel_protocol::messages::social::WhoEntry;
using quarnel_protocol::messages::social::WhoResults;

// The served game's friend-status result codes that edit the lists.
namespace friend_result {
inline constexpr uint8_t kOnline = 2, kOffline = 3, kRemoved = 5, kAddedOnline = 6, kAddedOffline = 7;
inline constexpr uint8_t kIgnoreAdded = 15, kIgnoreRemoved = 16;
}  // namespace friend_result

struct SocialState {
    std::vector<FriendEntry> friends{};     // server order
    std::vector<uint64_t> ignores{};        // server order
    std::vector<uint64_t> friend_order{};   // friend GUIDs as the rows were last pushed
    std::vector<uint64_t> ignore_order{};   // ignored GUIDs as the rows were last pushed
    std::vector<WhoEntry> who{};            // the last who answer, server order
    std::vector<FriendStatus> pending_results{};  // waiting to become message lines
    uint64_t selected_friend = 0;         // 0: none
    uint64_t selected_ignore = 0;         // 0: none
    uint32_t who_total = 0;
    quarnel_ui::script::who_sort::WhoSortChain who_sort{};
    bool who_to_ui = false;
    bool friends_changed = false;
    bool show_friends = false;
    bool ignores_changed = false;
    bool who_changed = false;

    void apply_friend_list(std::vector<FriendEntry> list);
    void apply_ignore_list(std::vector<uint64_t> list);
    // Edits the lists by the result code, then queues the whole result for its message line.
    void apply_friend_status(const FriendStatus& status);
    void apply_who(const WhoResults& results);

    // False for GUID 0 whatever the lists hold: 0 names nobody.
    [[nodiscard]] bool is_friend(uint64_t guid) const;
    [[nodiscard]] bool is_ignored(uint64_t guid) const;

    // Everything but the who sort chain, which the player chose and keeps across sessions.
    void clear_session();
};

// How many player names the text of a friend-status key takes: 2 for "..._SS", 1 for "..._S",
// 0 otherwise.
[[nodiscard]] int name_pushes(std::string_view key) noexcept;

}  // namespace quarnel_app::ui_social
