/*
 * Server answers become edits of the cached lists here, and a changed list raises its flag instead
 * of touching the interface. A full list replaces the old one, while a single status result
 * patches one entry and is then queued in `pending_results`. The row orders are not rebuilt along
 * with the lists, so they describe the previous push until the rows are pushed again. Within this
 * code only `clear_session` lowers the flags.
 */
#include "quarnel_app/session/ui_social/state.hpp"

#include <algorithm>
#include <utility>

namespace quarnel_app::ui_social {

namespace {

// The pointer leads into the vector, so it holds only until an entry is added or erased; use it at
// once.
FriendEntry* entry_of(std::vector<FriendEntry>& friends, uint64_t guid) {
    const auto it = std::ranges::find(friends, guid, &FriendEntry::guid);
    return it == friends.end() ? nullptr : &*it;
}

}  // namespace

void SocialState::apply_friend_list(std::vector<FriendEntry> list) {
    friends = std::move(list);
    friends_changed = true;
}

void SocialState::apply_ignore_list(std::vector<uint64_t> list) {
    ignores = std::move(list);
    ignores_changed = true;
}

void SocialState::apply_friend_status(const FriendStatus& status) {
    namespace r = friend_result;
    switch (status.result) {
        case r::kOnline:
            // An online result for a GUID that is not listed adds no entry; only the add codes do
            // that.
            if (FriendEntry* f = entry_of(friends, status.guid); f && status.online) {
                f->status = status.online->status;
                f->area = status.online->area;
                f->level = status.online->level;
                f->class_ = status.online->class_;
            }
            friends_changed = true;
            break;
        case r::kOffline:
            // Rebuilding the entry from its GUID alone puts every other field back to its default,
            // so no old area or level lingers.
            if (FriendEntry* f = entry_of(friends, status.guid)) *f = FriendEntry{.guid = status.guid};
            friends_changed = true;
            break;
        case r::kRemoved:
            std::erase_if(friends, [&](const FriendEntry& f) { return f.guid == status.guid; });
            // Otherwise the selection would go on naming a friend who is no longer listed.
            if (selected_friend == status.guid) selected_friend = 0;
            friends_changed = true;
            break;
        case r::kAddedOnline:
        case r::kAddedOffline:
            // A repeated add leaves the existing entry as it is, which keeps each GUID from being
            // appended twice. Both codes share this path because the presence of `online`, not the
            // code, decides whether the details are filled in.
            if (!entry_of(friends, status.guid)) {
                FriendEntry added{.guid = status.guid};
                if (status.online) {
                    added.status = status.online->status;
                    added.area = status.online->area;
                    added.level = status.online->level;
                    added.class_ = status.online->class_;
                }
                friends.push_back(added);
            }
            friends_changed = true;
            break;
        case r::kIgnoreAdded:
            if (std::ranges::find(ignores, status.guid) == ignores.end()) ignores.push_back(status.guid);
            ignores_changed = true;
            break;
        case r::kIgnoreRemoved:
            std::erase(ignores, status.guid);
            if (selected_ignore == status.guid) selected_ignore = 0;
            ignores_changed = true;
            break;
        default: break;
    }
    // Codes that edit no list reach this too, so their message is still queued.
    pending_results.push_back(status);
}

void SocialState::apply_who(const WhoResults& results) {
    who = results.entries;
    who_total = results.matched;
    who_changed = true;
}

bool SocialState::is_friend(uint64_t guid) const {
    return guid != 0 && std::ranges::find(friends, guid, &FriendEntry::guid) != friends.end();
}

bool SocialState::is_ignored(uint64_t guid) const {
    return guid != 0 && std::ranges::find(ignores, guid) != ignores.end();
}

// The flags are lowered rather than raised, so emptying the lists does not itself signal a change.
void SocialState::clear_session() {
    friends.clear();
    ignores.clear();
    friend_order.clear();
    ignore_order.clear();
    who.clear();
    pending_results.clear();
    selected_friend = 0;
    selected_ignore = 0;
    who_total = 0;
    who_to_ui = false;
    friends_changed = false;
    show_friends = false;
    ignores_changed = false;
    who_changed = false;
}

int name_pushes(std::string_view key) noexcept {
    // The suffixes exclude each other, since "_SS" ends in "SS" and not in "_S": "X_SS" gives 2
    // and "X_S" gives 1.
    if (key.size() > 2 && key.ends_with("_SS")) return 2;
    return key.ends_with("_S") ? 1 : 0;
}

}  // namespace quarnel_app::ui_social
