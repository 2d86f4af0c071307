/*
 * Tracks which character is selected, which is entering the world and which was just created. The
 * three are held differently, as a row, a guid and a name, so each is looked up in the current
 * list and may find nothing. send_pick records the guid before the login request goes out, and
 * entered_identity reads it back to name the character.
 */
#include "quarnel_app/session/char_select/roster.hpp"

#include <charconv>

#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/plugin.hpp"

namespace quarnel_app::char_select {

const Character* Roster::selected_character() const {
    if (!selected || *selected >= characters.size()) return nullptr;
    return &characters[*selected];
}

const Character* Roster::pending_character() const {
    if (!pending) return nullptr;
    for (const Character& c : characters)
        if (c.guid == *pending) return &c;
    return nullptr;
}

std::optional<size_t> Roster::row_named(std::string_view name) const {
    for (size_t i = 0; i < characters.size(); ++i)
        if (same_name(characters[i].name, name)) return i;
    return std::nullopt;
}

// The revision rises even when the row is unchanged.
void Roster::assign_selection(std::optional<size_t> row) {
    selected = row;
    revision += 1;
}

// A name not in the list yet stays in created, so a later call can still find it; once found it is
// cleared and does not select again.
void Roster::select_created_by_name() {
    if (!created || characters.empty()) return;
    const std::optional<size_t> row = row_named(*created);
    if (!row) return;
    assign_selection(row);
    created.reset();
}

std::optional<CharacterIdentity> entered_identity(const Roster& roster) {
    const Character* entered = roster.pending_character();
    if (entered == nullptr) return std::nullopt;
    return CharacterIdentity{roster.realm ? roster.realm->name : std::string("Realm"), entered->name};
}

bool same_name(std::string_view a, std::string_view b) { return cvars::ascii_iequals(a, b); }

// Rows count from 0: with 5 rows "+2" gives 2, while "7" is out of range and gives 0, as does
// unreadable text.
size_t remembered_row(const std::optional<std::string>& setting, size_t rows) {
    if (!setting) return 0;
    std::string_view text = cvars::trim(*setting);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    size_t row = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), row);
    // from_chars takes no sign of its own, so "-1" and "+-1" fail here; so do overflows and tails.
    if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) return 0;
    return row < rows ? row : 0;
}

void resend_pick(net::CharPick* pick, uint64_t guid) {
    if (!pick) return;
    (void)pick->tx.try_send(net::CharRequest{net::CharRequest::Kind::Login, guid, {}});
}

void send_pick(Roster& roster, net::CharPick* pick, uint64_t guid) {
    roster.pending = guid;
    resend_pick(pick, guid);
}

}  // namespace quarnel_app::char_select
