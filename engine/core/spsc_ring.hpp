// A lock-free ring of fixed capacity between exactly one producer thread and one consumer thread
// (the audio render thread and the device callback, a tap and its writer). Neither side blocks,
// locks or allocates after creation; each end may move to another thread by being moved.
//
//   auto [producer, consumer] = engine::spsc_ring<float>(10624);
//   producer.push(sample);                  // false when full: the caller decides what to drop
//   while (auto s = consumer.pop()) use(*s);
//
// Either end can tell when the other end is gone (is_abandoned).
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace engine {

template <class T>
class SpscProducer;
template <class T>
class SpscConsumer;
template <class T>
std::pair<SpscProducer<T>, SpscConsumer<T>> spsc_ring(std::size_t capacity);

namespace detail {

// Keeps the producer's and the consumer's indices on separate cache lines.
inline constexpr std::size_t SPSC_LINE = 64;

template <class T>
class SpscBuffer {
public:
    explicit SpscBuffer(std::size_t capacity)
        : capacity_(capacity), slots_(std::make_unique<Slot[]>(capacity == 0 ? 1 : capacity)) {}
    ~SpscBuffer() {
        // Both ends are gone: destroy what was pushed and never popped.
        const std::size_t head = head_.load(std::memory_order_relaxed);
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        for (std::size_t pos = head; pos != tail; ++pos) std::destroy_at(at(pos));
    }
    SpscBuffer(const SpscBuffer&) = delete;
    SpscBuffer& operator=(const SpscBuffer&) = delete;

    struct alignas(T) Slot {
        unsigned char bytes[sizeof(T)];
    };

    T* at(std::size_t pos) { return std::launder(reinterpret_cast<T*>(slots_[pos % capacity_].bytes)); }
    void* raw(std::size_t pos) { return slots_[pos % capacity_].bytes; }

    const std::size_t capacity_;
    std::unique_ptr<Slot[]> slots_;
    // Positions count up without wrapping back (2^64 pushes are out of reach); a slot is pos % capacity.
    alignas(SPSC_LINE) std::atomic<std::size_t> head_{0};  // next to pop; written by the consumer
    alignas(SPSC_LINE) std::atomic<std::size_t> tail_{0};  // next to push; written by the producer
    alignas(SPSC_LINE) std::atomic<int> ends_{2};
};

}  // namespace detail

template <class T>
class SpscProducer {
public:
    SpscProducer(SpscProducer&& o) noexcept
        : buf_(std::move(o.buf_)), cached_head_(o.cached_head_), tail_(o.tail_) {}
    SpscProducer& operator=(SpscProducer&& o) noexcept {
        if (this != &o) {
            release();
            buf_ = std::move(o.buf_);
            cached_head_ = o.cached_head_;
            tail_ = o.tail_;
        }
        return *this;
    }
    ~SpscProducer() { release(); }

    [[nodiscard]] std::size_t capacity() const { return buf_->capacity_; }
    // Free slots (exact for the producer: the consumer can only add to them).
    [[nodiscard]] std::size_t slots() {
        cached_head_ = buf_->head_.load(std::memory_order_acquire);
        return buf_->capacity_ - (tail_ - cached_head_);
    }
    [[nodiscard]] bool is_full() { return slots() == 0; }
    [[nodiscard]] bool is_abandoned() const { return buf_->ends_.load(std::memory_order_acquire) < 2; }

    // False, and `value` untouched, when the ring is full.
    bool push(T&& value) { return emplace(std::move(value)); }
    bool push(const T& value) { return emplace(value); }
    template <class... A>
    bool emplace(A&&... args) {
        if (!room(1)) return false;
        ::new (buf_->raw(tail_)) T(std::forward<A>(args)...);
        ++tail_;
        buf_->tail_.store(tail_, std::memory_order_release);
        return true;
    }
    // Pushes as many leading values as fit; returns how many.
    std::size_t push_slice(std::span<const T> values) {
        std::size_t n = std::min(values.size(), free_now());
        for (std::size_t i = 0; i < n; ++i) ::new (buf_->raw(tail_ + i)) T(values[i]);
        tail_ += n;
        if (n) buf_->tail_.store(tail_, std::memory_order_release);
        return n;
    }

private:
    template <class U>
    friend std::pair<SpscProducer<U>, SpscConsumer<U>> spsc_ring(std::size_t);
    explicit SpscProducer(std::shared_ptr<detail::SpscBuffer<T>> b) : buf_(std::move(b)) {}

    std::size_t free_now() {
        const std::size_t cap = buf_->capacity_;
        if (tail_ - cached_head_ >= cap) cached_head_ = buf_->head_.load(std::memory_order_acquire);
        return cap - (tail_ - cached_head_);
    }
    bool room(std::size_t n) { return free_now() >= n; }
    void release() {
        if (buf_) buf_->ends_.fetch_sub(1, std::memory_order_acq_rel);
        buf_.reset();
    }

    std::shared_ptr<detail::SpscBuffer<T>> buf_;
    std::size_t cached_head_ = 0;  // last head seen; the real one is never behind it
    std::size_t tail_ = 0;         // own copy of the shared tail
};

template <class T>
class SpscConsumer {
public:
    SpscConsumer(SpscConsumer&& o) noexcept
        : buf_(std::move(o.buf_)), cached_tail_(o.cached_tail_), head_(o.head_) {}
    SpscConsumer& operator=(SpscConsumer&& o) noexcept {
        if (this != &o) {
            release();
            buf_ = std::move(o.buf_);
            cached_tail_ = o.cached_tail_;
            head_ = o.head_;
        }
        return *this;
    }
    ~SpscConsumer() { release(); }

    [[nodiscard]] std::size_t capacity() const { return buf_->capacity_; }
    // Values ready to pop (exact for the consumer: the producer can only add to them).
    [[nodiscard]] std::size_t slots() {
        cached_tail_ = buf_->tail_.load(std::memory_order_acquire);
        return cached_tail_ - head_;
    }
    [[nodiscard]] bool is_empty() { return slots() == 0; }
    [[nodiscard]] bool is_abandoned() const { return buf_->ends_.load(std::memory_order_acquire) < 2; }

    std::optional<T> pop() {
        if (available_now() == 0) return std::nullopt;
        T* p = buf_->at(head_);
        std::optional<T> out(std::move(*p));
        std::destroy_at(p);
        ++head_;
        buf_->head_.store(head_, std::memory_order_release);
        return out;
    }
    // The next value without taking it (valid until the next pop), or null.
    const T* peek() {
        if (available_now() == 0) return nullptr;
        return buf_->at(head_);
    }
    // Moves up to out.size() values into `out`; returns how many.
    std::size_t pop_into(std::span<T> out) {
        std::size_t n = std::min(out.size(), available_now());
        for (std::size_t i = 0; i < n; ++i) {
            T* p = buf_->at(head_ + i);
            out[i] = std::move(*p);
            std::destroy_at(p);
        }
        head_ += n;
        if (n) buf_->head_.store(head_, std::memory_order_release);
        return n;
    }

private:
    template <class U>
    friend std::pair<SpscProducer<U>, SpscConsumer<U>> spsc_ring(std::size_t);
    explicit SpscConsumer(std::shared_ptr<detail::SpscBuffer<T>> b) : buf_(std::move(b)) {}

    std::size_t available_now() {
        if (cached_tail_ == head_) cached_tail_ = buf_->tail_.load(std::memory_order_acquire);
        return cached_tail_ - head_;
    }
    void release() {
        if (buf_) buf_->ends_.fetch_sub(1, std::memory_order_acq_rel);
        buf_.reset();
    }

    std::shared_ptr<detail::SpscBuffer<T>> buf_;
    std::size_t cached_tail_ = 0;  // last tail seen; the real one is never behind it
    std::size_t head_ = 0;         // own copy of the shared head
};

// A ring with room for `capacity` values (0 is taken as 1).
template <class T>
std::pair<SpscProducer<T>, SpscConsumer<T>> spsc_ring(std::size_t capacity) {
    auto buf = std::make_shared<detail::SpscBuffer<T>>(capacity == 0 ? 1 : capacity);
    return {SpscProducer<T>(buf), SpscConsumer<T>(buf)};
}

}  // namespace engine
