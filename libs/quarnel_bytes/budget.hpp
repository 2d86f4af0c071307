#pragma once
// A work budget that bounds what a reader builds from one input, so that many records pointing at
// the same bytes cannot make a small file allocate gigabytes.
#include <cstdint>
namespace quarnel_bytes {
class Budget {
public:
    explicit Budget(uint64_t units) : left_(units) {}
    // Four units per input byte plus a fixed allowance: real files stay far below it.
    static Budget for_input(uint64_t bytes) { return Budget(4 * bytes + 65536); }
    // Takes n units; false (and the budget spent) when fewer remain.
    bool take(uint64_t n) { if (n > left_) { left_ = 0; exhausted_ = true; return false; } left_ -= n; return true; }
    uint64_t remaining() const { return left_; }
    bool exhausted() const { return exhausted_; }
private:
    uint64_t left_;
    bool exhausted_ = false;
};
}  // namespace quarnel_bytes
