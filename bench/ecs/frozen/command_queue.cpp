#include "bench/ecs/frozen/command_queue.hpp"

namespace engine::frozen {

CommandQueue& CommandQueue::operator=(CommandQueue&& o) noexcept {
    if (this != &o) {
        run_range(buf_.get(), size_, nullptr);
        buf_ = std::move(o.buf_);
        size_ = std::exchange(o.size_, 0);
        cap_ = std::exchange(o.cap_, 0);
    }
    return *this;
}

CommandQueue::~CommandQueue() { run_range(buf_.get(), size_, nullptr); }

std::byte* CommandQueue::reserve(size_t need) {
    if (size_ + need > cap_) {
        size_t cap = std::max<size_t>(cap_ * 2, std::max<size_t>(size_ + need, 1024));
        auto fresh = std::make_unique<std::byte[]>(cap);
        size_t at = 0;
        while (at < size_) {
            auto* h = reinterpret_cast<Header*>(buf_.get() + at);
            size_t off = round_up(sizeof(Header));
            h->move_to(buf_.get() + at + off, fresh.get() + at + off);
            new (fresh.get() + at) Header(*h);
            at += h->size;
        }
        buf_ = std::move(fresh);
        cap_ = cap;
    }
    return buf_.get() + size_;
}

void CommandQueue::run_range(std::byte* buf, size_t size, World* w) {
    size_t at = 0;
    try {
        while (at < size) {
            auto* h = reinterpret_cast<Header*>(buf + at);
            at += h->size;
            h->fn(buf + at - h->size + round_up(sizeof(Header)), w);
        }
    } catch (...) {
        // A fatal error unwinds through here: destroy what did not run, then let it go on.
        run_range(buf + at, size - at, nullptr);
        throw;
    }
}

void CommandQueue::apply(World& w) {
    // A command may queue more commands into this queue (through hooks or observers): take the
    // buffer first so the loop never walks a buffer that grows under it.
    while (size_ != 0) {
        auto buf = std::move(buf_);
        size_t size = std::exchange(size_, 0);
        size_t cap = std::exchange(cap_, 0);
        run_range(buf.get(), size, &w);
        if (!buf_) {  // nothing new was queued: keep the grown buffer
            buf_ = std::move(buf);
            cap_ = cap;
        }
    }
}

void CommandQueue::append(CommandQueue&& other) {
    if (other.size_ == 0) return;
    std::byte* to = reserve(other.size_);
    size_t at = 0;
    while (at < other.size_) {
        auto* h = reinterpret_cast<Header*>(other.buf_.get() + at);
        size_t off = round_up(sizeof(Header));
        h->move_to(other.buf_.get() + at + off, to + at + off);
        new (to + at) Header(*h);
        at += h->size;
    }
    size_ += other.size_;
    other.size_ = 0;
}

}  // namespace engine::frozen
