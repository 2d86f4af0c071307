// Buffered messages: written during a frame, readable for two frames, each reader with its own cursor.
// The buffers swap once a frame (First); a message written in frame N is dropped by the swap at the
// start of frame N+2, so a reader that runs every frame sees it exactly once wherever it runs.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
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
// fills. A cleared run keeps its first chunk for the next frame.
template <class M>
class MessageRun {
public:
    // 32 KiB chunks fit in the value pages a store gives back as a mass despawn empties it, so the
    // removal logs that despawn writes mostly reuse memory instead of faulting in new pages.
    static constexpr size_t kChunk = std::bit_floor(std::max<size_t>(16, 32768 / sizeof(M)));
    static constexpr size_t kShift = std::countr_zero(kChunk);

    size_t size() const { return size_; }
    M& operator[](size_t i) { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    const M& operator[](size_t i) const { return chunks_[i >> kShift][i & (kChunk - 1)]; }
    void push_back(M&& m) {
        if ((size_ & (kChunk - 1)) == 0 && (size_ >> kShift) == chunks_.size()) [[unlikely]] {
            chunks_.emplace_back();
            if (chunks_.size() > 1) chunks_.back().reserve(kChunk);
        }
        std::vector<M>& last = chunks_[size_ >> kShift];
        if (last.size() == last.capacity()) [[unlikely]]
            last.reserve(std::min(kChunk, std::max<size_t>(4, last.capacity() * 2)));
        last.push_back(std::move(m));
        ++size_;
    }
    void clear() {
        if (chunks_.size() > 1) chunks_.resize(1);
        if (!chunks_.empty()) chunks_[0].clear();
        size_ = 0;
    }
    void swap(MessageRun& o) noexcept {
        chunks_.swap(o.chunks_);
        std::swap(size_, o.size_);
    }

private:
    std::vector<std::vector<M>> chunks_;
    size_t size_ = 0;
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
