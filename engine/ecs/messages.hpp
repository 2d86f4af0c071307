// Buffered messages: written during a frame, readable for two frames, each reader with its own cursor.
// The buffers swap once a frame (First); a message written in frame N is dropped by the swap at the
// start of frame N+2, so a reader that runs every frame sees it exactly once wherever it runs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// Sequence number of the next message a reader has not seen.
struct MessageCursor {
    uint64_t next = 0;
};

class MessageBuffer {
public:
    virtual ~MessageBuffer() = default;
    virtual void update() = 0;
};

// One frame's messages, in chunks of a fixed count (the first grows up to it): a burst (a despawn of
// thousands, logged as removals) never copies what it wrote before, and touches only the memory it
// fills. A cleared run keeps its first chunk for the next frame. A write is a store through a cursor
// into the current chunk; only reaching the chunk's end takes the slow path.
template <class M>
class MessageRun {
public:
    static constexpr size_t kChunk = std::bit_floor(std::max<size_t>(16, 32768 / sizeof(M)));
    static constexpr size_t kShift = std::countr_zero(kChunk);

    MessageRun() = default;
    MessageRun(const MessageRun& o) {
        for (size_t i = 0; i < o.size(); ++i) push_back(M(o[i]));
    }
    MessageRun(MessageRun&& o) noexcept { swap(o); }
    MessageRun& operator=(MessageRun o) noexcept {
        swap(o);
        return *this;
    }
    ~MessageRun() {
        clear();
        if (!chunks_.empty()) deallocate(chunks_[0], first_cap_);
    }

    size_t size() const { return size_; }
    M& operator[](size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    const M& operator[](size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    [[gnu::always_inline]] void push_back(M&& m) {
        if (next_ == limit_) [[unlikely]]
            grow();
        ::new (static_cast<void*>(next_)) M(std::move(m));
        ++next_;
        ++size_;
    }
    void clear() {
        if constexpr (!std::is_trivially_destructible_v<M>)
            for (size_t i = 0; i < size_; ++i) (*this)[i].~M();
        while (chunks_.size() > 1) {
            deallocate(chunks_.back(), kChunk);
            chunks_.pop_back();
        }
        next_ = chunks_.empty() ? nullptr : chunks_[0];
        limit_ = chunks_.empty() ? nullptr : chunks_[0] + first_cap_;
        size_ = 0;
    }
    void swap(MessageRun& o) noexcept {
        chunks_.swap(o.chunks_);
        std::swap(next_, o.next_);
        std::swap(limit_, o.limit_);
        std::swap(size_, o.size_);
        std::swap(first_cap_, o.first_cap_);
    }

private:
    // The cursor reached the end of its chunk (or there is none yet): the first chunk doubles up to
    // the full count, moving what it holds; after it, whole chunks follow.
    [[gnu::noinline]] void grow() {
        if (size_ < kChunk) {
            const size_t cap = chunks_.empty() ? 4 : std::min(kChunk, first_cap_ * 2);
            M* fresh = allocate(cap);
            if (!chunks_.empty()) {
                M* old = chunks_[0];
                for (size_t i = 0; i < size_; ++i) {
                    ::new (static_cast<void*>(fresh + i)) M(std::move(old[i]));
                    old[i].~M();
                }
                deallocate(old, first_cap_);
                chunks_[0] = fresh;
            } else {
                chunks_.push_back(fresh);
            }
            first_cap_ = cap;
            next_ = fresh + size_;
            limit_ = fresh + cap;
            return;
        }
        chunks_.push_back(allocate(kChunk));  // size_ is a whole number of chunks here
        next_ = chunks_.back();
        limit_ = next_ + kChunk;
    }
    static constexpr bool kOverAligned = alignof(M) > __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    static M* allocate(size_t n) {
        if constexpr (kOverAligned)
            return static_cast<M*>(::operator new(n * sizeof(M), std::align_val_t(alignof(M))));
        else
            return static_cast<M*>(::operator new(n * sizeof(M)));
    }
    static void deallocate(M* p, size_t n) {
        if constexpr (kOverAligned)
            ::operator delete(static_cast<void*>(p), n * sizeof(M), std::align_val_t(alignof(M)));
        else
            ::operator delete(static_cast<void*>(p), n * sizeof(M));
    }

    std::vector<M*> chunks_;
    M *next_ = nullptr, *limit_ = nullptr;  // where the next write goes, and the end of its chunk
    size_t size_ = 0, first_cap_ = 0;
};

template <class M>
class Messages final : public MessageBuffer {
public:
    void write(M m) { newer_.push_back(std::move(m)); }
    template <class It>
    void write_batch(It first, It last) {
        for (; first != last; ++first) newer_.push_back(M(*first));
    }
    // Drops the older buffer; this frame's messages become the older ones.
    void update() override {
        older_start_ = newer_start_;
        older_.swap(newer_);
        newer_.clear();
        newer_start_ = older_start_ + older_.size();
    }
    void clear() {
        older_start_ = newer_start_ = end_id();
        older_.clear();
        newer_.clear();
    }
    size_t len() const { return older_.size() + newer_.size(); }
    bool is_empty() const { return len() == 0; }
    uint64_t end_id() const { return newer_start_ + newer_.size(); }

    // The message with this sequence number, or nullptr when it is gone or not written yet.
    const M* at_id(uint64_t id) const {
        if (id >= newer_start_) return id < end_id() ? &newer_[id - newer_start_] : nullptr;
        if (id >= older_start_) return &older_[id - older_start_];
        return nullptr;
    }
    size_t unread(const MessageCursor& c) const {
        return size_t(end_id() - std::max(c.next, older_start_));
    }
    const M* next(MessageCursor& c) const {
        c.next = std::max(c.next, older_start_);
        const M* m = at_id(c.next);
        if (m) ++c.next;
        return m;
    }
    // Pointers stay valid until the next write of this message type.
    std::vector<const M*> read(MessageCursor& c) const {
        std::vector<const M*> out;
        out.reserve(unread(c));
        while (const M* m = next(c)) out.push_back(m);
        return out;
    }

private:
    MessageRun<M> older_, newer_;
    uint64_t older_start_ = 0, newer_start_ = 0;
};

}  // namespace engine
