#pragma once
// A work budget that bounds what a reader builds from one input, so that many records pointing at
// the same bytes cannot make a small file allocate gigabytes.
//
// A whole asset load (a model, or a building with its group files) runs many readers over the same
// bytes, and a building may name one stored file for every group. While a LoadBudget is open on a
// thread, every Budget::for_input made there draws on the load's one budget, which grows only with
// the distinct bytes the load has read: the readers of one load together stay within what one
// reader of those bytes may build.
#include <cstdint>
#include <span>
#include <unordered_set>

namespace quarnel_bytes {

inline constexpr uint64_t kBudgetUnitsPerByte = 4;
inline constexpr uint64_t kBudgetAllowance = 65536;

class LoadBudget {
public:
    // Opens on this thread with the fixed allowance, granting `units_per_byte` for each distinct
    // byte read; closes (restoring an outer one) when destroyed.
    explicit LoadBudget(uint64_t units_per_byte = kBudgetUnitsPerByte);
    ~LoadBudget();
    LoadBudget(const LoadBudget&) = delete;
    LoadBudget& operator=(const LoadBudget&) = delete;

    // The load read these bytes: content it has not read before adds its units and its size to
    // the load's input (true); the same content read again adds nothing (false).
    bool add_input(std::span<const uint8_t> bytes);
    // The distinct bytes read so far.
    [[nodiscard]] uint64_t input_bytes() const { return input_bytes_; }

    bool take(uint64_t n) {
        if (n > left_) {
            left_ = 0;
            exhausted_ = true;
            return false;
        }
        left_ -= n;
        return true;
    }
    [[nodiscard]] uint64_t remaining() const { return left_; }
    [[nodiscard]] bool exhausted() const { return exhausted_; }

    // The load open on this thread, or nullptr.
    static LoadBudget* current();

private:
    uint64_t units_per_byte_;
    uint64_t left_ = kBudgetAllowance;
    bool exhausted_ = false;
    uint64_t input_bytes_ = 0;
    std::unordered_set<uint64_t> seen_;  // fingerprints of the contents read
    LoadBudget* outer_ = nullptr;
};

// The units an input of `bytes` may build: four a byte plus a fixed allowance.
constexpr uint64_t budget_units_for(uint64_t bytes) { return kBudgetUnitsPerByte * bytes + kBudgetAllowance; }

class Budget {
public:
    explicit Budget(uint64_t units) : left_(units) {}
    // Four units per input byte plus a fixed allowance: real files stay far below it. Inside an
    // open LoadBudget, the load's budget instead (whatever `bytes` says).
    static Budget for_input(uint64_t bytes) {
        if (LoadBudget* load = LoadBudget::current()) return Budget(load);
        return Budget(budget_units_for(bytes));
    }
    // Takes n units; false (and the budget spent) when fewer remain.
    bool take(uint64_t n) {
        if (load_ != nullptr) return load_->take(n);
        if (n > left_) { left_ = 0; exhausted_ = true; return false; }
        left_ -= n;
        return true;
    }
    uint64_t remaining() const { return load_ != nullptr ? load_->remaining() : left_; }
    bool exhausted() const { return load_ != nullptr ? load_->exhausted() : exhausted_; }
private:
    explicit Budget(LoadBudget* load) : left_(0), load_(load) {}
    uint64_t left_;
    bool exhausted_ = false;
    LoadBudget* load_ = nullptr;
};
}  // namespace quarnel_bytes
