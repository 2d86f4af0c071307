// A queue of deferred world edits. Closures are placed back to back in one byte buffer, so queuing a
// command costs no allocation once the buffer has grown. Growth moves each closure with its own move
// constructor (closures may hold self-referencing members such as short strings).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/ecs/fwd.hpp"

namespace engine {

class CommandQueue {
public:
    CommandQueue() = default;
    CommandQueue(CommandQueue&& o) noexcept
        : buf_(std::move(o.buf_)),
          size_(std::exchange(o.size_, 0)),
          cap_(std::exchange(o.cap_, 0)),
          last_(std::exchange(o.last_, kNone)) {}
    CommandQueue& operator=(CommandQueue&& o) noexcept;
    ~CommandQueue();

    template <class F>
    void push(F&& f) {
        using Fn = std::decay_t<F>;
        static_assert(alignof(Fn) <= kAlign, "over-aligned command");
        size_t need = round_up(sizeof(Header)) + round_up(sizeof(Fn));
        std::byte* at = reserve(need);
        new (at + round_up(sizeof(Header))) Fn(std::forward<F>(f));
        new (at) Header{&run<Fn>, &relocate<Fn>, uint32_t(need)};
        last_ = size_;
        size_ += need;
    }
    // The command queued last, when it is of type Fn (and not yet running): commands of one kind
    // queued back to back gather into one batch this way.
    template <class Fn>
    Fn* back_as() {
        if (last_ == kNone) return nullptr;
        auto* h = reinterpret_cast<Header*>(buf_.get() + last_);
        if (h->fn != &run<Fn>) return nullptr;
        return std::launder(reinterpret_cast<Fn*>(buf_.get() + last_ + round_up(sizeof(Header))));
    }
    bool empty() const { return size_ == 0; }
    // Runs every queued command in order; commands queued meanwhile run too, after them.
    void apply(World& w);
    // Moves the other queue's commands behind this queue's.
    void append(CommandQueue&& other);

private:
    static constexpr size_t kAlign = alignof(std::max_align_t);
    static constexpr size_t round_up(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }
    struct Header {
        void (*fn)(void* obj, World* w);  // w == nullptr: destroy without running
        void (*move_to)(void* from, void* to);
        uint32_t size;
    };
    template <class Fn>
    static void run(void* obj, World* w) {
        auto* f = static_cast<Fn*>(obj);
        struct Destroy {
            Fn* f;
            ~Destroy() { f->~Fn(); }
        } d{f};
        if (w) (*f)(*w);
    }
    template <class Fn>
    static void relocate(void* from, void* to) {
        auto* f = static_cast<Fn*>(from);
        new (to) Fn(std::move(*f));
        f->~Fn();
    }
    // Room for `need` more bytes at the end; moves entries into a larger buffer when full.
    std::byte* reserve(size_t need);
    static void run_range(std::byte* buf, size_t size, World* w);

    static constexpr size_t kNone = ~size_t(0);
    std::unique_ptr<std::byte[]> buf_;  // operator new[] gives max_align_t alignment
    size_t size_ = 0, cap_ = 0;
    size_t last_ = kNone;  // offset of the last command's header
};

}  // namespace engine
