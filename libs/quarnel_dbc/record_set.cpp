/*
 * Holds the table's storage, its copy and move operations and the metered lookup of texts. The
 * constructor sets a text budget from the table's size, and get_string lowers it through a const
 * set, so the readers of one set share it. Copies and moves carry over what is left, not a fresh
 * allowance.
 */
#include "quarnel_dbc/record_set.hpp"

#include <cstring>
#include <utility>

#include "quarnel_bytes/budget.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_dbc {

RecordSet::RecordSet(std::vector<std::string> column_names, size_t rows, std::vector<Value> values,
                     std::vector<uint8_t> strings)
    : column_names_(std::move(column_names)), values_(std::move(values)), strings_(std::move(strings)), rows_(rows) {
    // record() cuts rows out of the flat array without a check, so a count that doesn't match the
    // values makes the set empty.
    if (values_.size() != rows_ * column_names_.size()) rows_ = 0;
    // A 20-byte header, 4 bytes per value and the string block: the file's size, or more where its
    // records are narrower than their fields (the parser bounds those cells by the file's size).
    const uint64_t file_bytes = 20 + 4 * uint64_t(values_.size()) + strings_.size();
    string_budget_total_ = quarnel_bytes::Budget::for_input(file_bytes).remaining();
    string_budget_.store(string_budget_total_, std::memory_order_relaxed);
}

RecordSet::RecordSet(const RecordSet& o)
    : column_names_(o.column_names_), values_(o.values_), strings_(o.strings_), rows_(o.rows_),
      string_budget_total_(o.string_budget_total_), string_budget_(o.string_budget_left()) {}

// Written by hand because an atomic can't be moved. Zeroing the source's row count keeps it from
// claiming rows whose values are gone.
RecordSet::RecordSet(RecordSet&& o) noexcept
    : column_names_(std::move(o.column_names_)), values_(std::move(o.values_)), strings_(std::move(o.strings_)),
      rows_(std::exchange(o.rows_, 0)), string_budget_total_(o.string_budget_total_),
      string_budget_(o.string_budget_left()) {}

RecordSet& RecordSet::operator=(const RecordSet& o) {
    // The copy is made in full before anything here changes, so a failed allocation leaves this
    // set as it was.
    if (this != &o) *this = RecordSet(o);
    return *this;
}

RecordSet& RecordSet::operator=(RecordSet&& o) noexcept {
    column_names_ = std::move(o.column_names_);
    values_ = std::move(o.values_);
    strings_ = std::move(o.strings_);
    rows_ = std::exchange(o.rows_, 0);
    string_budget_total_ = o.string_budget_total_;
    string_budget_.store(o.string_budget_left(), std::memory_order_relaxed);
    return *this;
}

std::expected<std::string, Error> RecordSet::get_string(uint32_t offset) const {
    if (offset > strings_.size()) return std::unexpected(Error::string_ref_out_of_bounds(offset));
    const size_t left = strings_.size() - offset;
    if (left == 0) return std::string();
    const uint8_t* begin = strings_.data() + offset;
    const void* nul = std::memchr(begin, 0, left);
    // Without a zero byte the text runs to the block's end.
    const size_t len = nul ? size_t(static_cast<const uint8_t*>(nul) - begin) : left;
    uint64_t budget = string_budget_.load(std::memory_order_relaxed);
    do {
        if (len > budget) {
            // One text too long uses up the rest: with 10 bytes left, a 12-byte text fails and
            // sets the budget to 0, and a later 1-byte text fails too. Empty texts still pass, as
            // 0 is not above 0.
            string_budget_.store(0, std::memory_order_relaxed);
            return std::unexpected(Error::over_budget(string_budget_total_));
        }
    } while (!string_budget_.compare_exchange_weak(budget, budget - len, std::memory_order_relaxed));
    return quarnel_bytes::utf8_lossy({begin, len});
}

}  // namespace quarnel_dbc
