// The realm-list dialog: a modal panel over the login or character-select screen with its title,
// four sortable column headers, 18 realm rows, a highlight bar, up to eight category tabs, OK,
// Cancel and a close button; built while the dialog is open and filled from `Realms` every frame.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quarnel_app/realm_select/realms.hpp"

namespace quarnel_app::realm_select {

// What a button of the dialog does: Row (slot 0–17), Ok, Cancel, Close, Sort (a column) or Tab
// (number 1–8).
struct RealmAction {
    enum Kind : uint8_t { Row = 0, Ok = 1, Cancel = 2, Close = 3, Sort = 4, Tab = 5 };
    Kind kind = Row;
    size_t slot = 0;                         // Row
    SortColumn column = SortColumn::Name;    // Sort
    size_t tab = 1;                          // Tab
    static RealmAction row(size_t s) { return {Row, s, SortColumn::Name, 1}; }
    static RealmAction ok() { return {Ok, 0, SortColumn::Name, 1}; }
    static RealmAction cancel() { return {Cancel, 0, SortColumn::Name, 1}; }
    static RealmAction close() { return {Close, 0, SortColumn::Name, 1}; }
    static RealmAction sort_by(SortColumn c) { return {Sort, 0, c, 1}; }
    static RealmAction tab_number(size_t k) { return {Tab, 0, SortColumn::Name, k}; }
    bool operator==(const RealmAction&) const = default;
};

}  // namespace quarnel_app::realm_select
