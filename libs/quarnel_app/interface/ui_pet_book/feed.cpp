/*
 * Rebuilds the pet's book on each run that has a script host and the spell table, and pushes it
 * only when it differs from the copy remembered for that interpreter. The order of the last steps
 * matters: the listing is compared while the old copy still exists, the host gets the book before
 * it is moved into memory, and the event goes last so that its handlers find the new book.
 */
#include "quarnel_app/interface/ui_pet_book/feed.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_pet_book/book.hpp"
#include "quarnel_app/interface/ui_spellbook/book.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_pet_book {

namespace feed_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_pet_book"};

}  // namespace feed_detail

void feed_pet_book(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm, engine::Res<ui_pet::PetBar> bar,
                   engine::Option<engine::Res<ui_action::Spells>> spells,
                   engine::Option<engine::Res<entities::chr_classes::ChrClassTable>> classes,
                   engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player,
                   ui_pet::PetUnit unit, engine::Option<engine::Res<ui_script::UiClock>> clock,
                   engine::Local<ui_script::VmMemo<FeedMemory>> memo) {
    using namespace feed_detail;
    if (!vm) return;
    quarnel_ui::script::UiScript& host = **vm;
    FeedMemory& memory = memo->get(host);
    if (!spells) return;

    const ObjectFields* me = nullptr;
    // Only the first match is used; with no player `me` stays null and the token comes out as
    // none.
    for (auto [store] : player) {
        me = &store.fields;
        break;
    }
    // Keeps no slots when there is no pet, which differs from a book with spells pushed earlier
    // and so clears it.
    quarnel_ui::script::spellbook::PetBookState book;
    if (classes) book.token = pet_name_token((*classes)->table, me);
    const ui_pet::PetBar& state = *bar;
    if (state.pet_guid != 0) {
        const auto now = spell::cooldowns::Clock::now();
        // Without the clock resource, interface time 0.0 is paired with this same `now`.
        const ui_script::UiClock ui_clock = clock ? **clock : ui_script::UiClock{0.0, now};
        book.slots = pet_book_slots(state.spells, (*spells)->catalog, state.pet_cooldowns, unit.store(state.pet_guid),
                                    ui_clock, now);
    }
    if (book == memory.book) return;

    engine::log::debug(kLog, "ui_pet_book: fed {} pet spell(s)", book.slots.size());
    const bool contents = book.token != memory.book.token || ui_spellbook::listing_changed(memory.book.slots, book.slots);
    host.set_pet_book(book);
    memory.book = std::move(book);
    if (contents) host.fire_event("SPELLS_CHANGED", {});
}

}  // namespace quarnel_app::ui_pet_book
