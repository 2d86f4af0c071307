// A process-wide value decided once and then read from any thread without a lock: concurrent first
// writers are serialised so that exactly one value wins and the others see it. Tests get a reset
// seam (never called by the program) so that each case can decide afresh.
#pragma once

#include <atomic>
#include <mutex>
#include <optional>
#include <utility>

namespace quarnel_assets {

template <class T>
class WriteOnce {
public:
    constexpr WriteOnce() = default;

    // The value when it has been set.
    [[nodiscard]] const T* get() const noexcept { return ready_.load(std::memory_order_acquire) ? &*value_ : nullptr; }

    // Sets the value when the cell is still empty; true when this call set it.
    bool set(T value) {
        std::lock_guard lock(mutex_);
        if (ready_.load(std::memory_order_relaxed)) return false;
        value_.emplace(std::move(value));
        ready_.store(true, std::memory_order_release);
        return true;
    }

    // The value, computing it with `make` when the cell is empty (one computation wins).
    template <class F>
    const T& get_or_init(F&& make) {
        if (const T* v = get()) return *v;
        std::lock_guard lock(mutex_);
        if (!ready_.load(std::memory_order_relaxed)) {
            value_.emplace(make());
            ready_.store(true, std::memory_order_release);
        }
        return *value_;
    }

    // Tests only: forgets the value. No reader may hold a reference across this.
    void reset_for_tests() {
        std::lock_guard lock(mutex_);
        ready_.store(false, std::memory_order_release);
        value_.reset();
    }

private:
    std::mutex mutex_;
    std::atomic<bool> ready_{false};
    std::optional<T> value_;
};

}  // namespace quarnel_assets
