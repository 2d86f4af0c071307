// The character screen's model: the account's characters on the chosen realm as the server listed
// them, the selected row, the character a login request is in flight for, the names to enter or to
// select when a list arrives, and the realm the list belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_protocol/realm_info.hpp"

namespace quarnel_app::char_select {

using Character = quarnel_protocol::messages::roster::Character;

struct Roster {
    std::optional<size_t> selected;  // an index at or past the end reads as no selection
    std::optional<uint64_t> pending;  // a login was sent for this GUID and has no answer yet
    std::vector<Character> characters;
    std::optional<std::string> wanted;   // enter this character as soon as the first list arrives
    std::optional<std::string> created;  // select this character when the next list arrives
    std::optional<quarnel_protocol::RealmInfo> realm;
    uint64_t revision = 0;  // raised each time a selection is assigned
    bool wanted_resolved = false;

    // Selects the first row named `created` (ASCII case ignored), raising the revision and clearing
    // `created`; without a match nothing changes.
    void select_created_by_name();
    // The selected row's character, if the selection is in range.
    [[nodiscard]] const Character* selected_character() const;
    // The character the pending login is for, when the list holds it.
    [[nodiscard]] const Character* pending_character() const;
};

}  // namespace quarnel_app::char_select
