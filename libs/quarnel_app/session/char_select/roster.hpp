// The character screen's model: the account's characters on the chosen realm as the server listed
// them, the selected row, the character a login request is in flight for, the names to enter or to
// select when a list arrives, and the realm the list belongs to.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/session/character_identity.hpp"
#include "quarnel_protocol/messages/roster.hpp"
#include "quarnel_protocol/realm_info.hpp"

namespace quarnel_app::net {
struct CharPick;
}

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
    // The first row with that name (ASCII case ignored).
    [[nodiscard]] std::optional<size_t> row_named(std::string_view name) const;
    // Selects `row` (none for no selection) and raises the revision, even when the row is unchanged,
    // so the preview shows the list that just arrived.
    void assign_selection(std::optional<size_t> row);
};

// The character a login was sent for, as (realm, character); the realm is "Realm" when the roster
// holds none. None when no login is pending or the list lacks it. Every per-character and per-realm
// file of the program is named after it.
[[nodiscard]] std::optional<CharacterIdentity> entered_identity(const Roster& roster);

// Names of characters match when they are equal after folding A-Z onto a-z; other bytes must be equal.
[[nodiscard]] bool same_name(std::string_view a, std::string_view b);

// The row the "lastCharacterIndex" setting names: its text without surrounding white space as an
// unsigned decimal with an optional "+"; a missing or damaged value, or one past the list, gives row 0.
[[nodiscard]] size_t remembered_row(const std::optional<std::string>& setting, size_t rows);

// Marks the login of `guid` as in flight, then offers the request to the network thread without
// waiting. Without a channel (no network plug-in), or when it is full or closed, the request is
// dropped and `pending` stays set, so the next character list sends it again.
void send_pick(Roster& roster, net::CharPick* pick, uint64_t guid);
// Offers the login request for `guid` again; a request the channel does not take is dropped.
void resend_pick(net::CharPick* pick, uint64_t guid);

}  // namespace quarnel_app::char_select
