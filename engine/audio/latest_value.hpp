// A lock-free slot that carries the latest value from one writer thread to one reader thread
// (triple buffering): writing never waits, reading takes the newest value once, and a value written
// twice before the reader looks is seen only in its second form.
#pragma once

#include <atomic>
#include <cstdint>
#include <type_traits>

namespace engine::audio::detail {

template <class T>
class LatestValue {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    LatestValue() = default;
    LatestValue(const LatestValue&) = delete;
    LatestValue& operator=(const LatestValue&) = delete;

    // Writer side.
    void write(const T& value) {
        slots_[back_] = value;
        const std::uint8_t old = middle_.exchange(static_cast<std::uint8_t>(back_ | FRESH), std::memory_order_acq_rel);
        back_ = old & INDEX;
    }

    // Reader side: true, with `out` set, when a value was written since the last read.
    bool read(T& out) {
        if ((middle_.load(std::memory_order_acquire) & FRESH) == 0) return false;
        const std::uint8_t old = middle_.exchange(front_, std::memory_order_acq_rel);
        front_ = old & INDEX;
        out = slots_[front_];
        return true;
    }

private:
    static constexpr std::uint8_t INDEX = 0x3;
    static constexpr std::uint8_t FRESH = 0x4;
    T slots_[3]{};
    std::atomic<std::uint8_t> middle_{1};
    std::uint8_t back_ = 0;   // the writer's own
    std::uint8_t front_ = 2;  // the reader's own
};

}  // namespace engine::audio::detail
