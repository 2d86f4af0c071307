/*
 * Looks characters up by row index or by GUID; both results point into `characters` and hold only
 * until that vector changes.
 */
#include "quarnel_app/char_select/roster.hpp"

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

}  // namespace quarnel_app::char_select
