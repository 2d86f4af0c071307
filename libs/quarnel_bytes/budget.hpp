// A work budget for one input: the total a reader may build from one file or packet. Counts are
// capped by the bytes that remain, but many records of one input can point at the same bytes, so
// only a bound on the sum keeps what a hostile input makes proportional to its size.
#pragma once

#include <cstdint>
#include <limits>

namespace quarnel_bytes {

class Budget {
public:
    explicit Budget(uint64_t units) : left_(units) {}

    // 4 units per input byte plus a fixed allowance for tiny inputs; real files stay far below it.
    static Budget for_input(uint64_t bytes) {
        constexpr uint64_t allowance = 65536;
        constexpr uint64_t max = std::numeric_limits<uint64_t>::max();
        if (bytes > (max - allowance) / 4) return Budget(max);
        return Budget(4 * bytes + allowance);
    }

    // Takes n units; false (and the budget exhausted) when fewer remain.
    bool take(uint64_t n) {
        if (n > left_) {
            left_ = 0;
            return false;
        }
        left_ -= n;
        return true;
    }

    [[nodiscard]] uint64_t remaining() const { return left_; }
    [[nodiscard]] bool exhausted() const { return left_ == 0; }

private:
    uint64_t left_;
};

}  // namespace quarnel_bytes
