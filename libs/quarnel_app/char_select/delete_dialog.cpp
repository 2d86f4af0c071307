/*
 * Fills and empties the delete confirmation's state; the typed word is blanked on opening and on
 * closing, so it never carries over to another character.
 */
#include "quarnel_app/char_select/delete_dialog.hpp"

#include "quarnel_app/char_select/refresh.hpp"
#include "quarnel_app/char_select/roster.hpp"

namespace quarnel_app::char_select::delete_dialog {

bool DeleteDialog::open_for_selected(const Roster& roster) {
    const Character* c = roster.selected_character();
    if (!c) return false;
    open = true;
    // Name, GUID and level are copied, so they outlast a change of the list.
    target = DeleteTarget{c->name, c->guid, c->level, refresh::class_name(c->class_)};
    edit.set_text("");
    return true;
}

void DeleteDialog::close() {
    open = false;
    target.reset();
    edit.set_text("");
}

}  // namespace quarnel_app::char_select::delete_dialog
