// Buffered messages: written during a frame, readable for two frames, each reader with its own cursor.
// The buffers swap once a frame (First); a message written in frame N is dropped by the swap at the
// start of frame N+2, so a reader that runs every frame sees it exactly once wherever it runs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::frozen {

// Sequence number of the next message a reader has not seen.
struct MessageCursor {
    uint64_t next = 0;
};

class MessageBuffer {
public:
    virtual ~MessageBuffer() = default;
    virtual void update() = 0;
};

template <class M>
class Messages final : public MessageBuffer {
public:
    void write(M m) { newer_.push_back(std::move(m)); }
    template <class It>
    void write_batch(It first, It last) {
        newer_.insert(newer_.end(), first, last);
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
    std::vector<M> older_, newer_;
    uint64_t older_start_ = 0, newer_start_ = 0;
};

}  // namespace engine::frozen
