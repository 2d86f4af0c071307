// Script ids: the small, stable numbers by which scripts, the registry tables, the layout pass and
// the game side name frames and regions. One counter serves both, ids start at 1 and are never
// reused; the frame tree's generation handles and these ids are translated both ways by the model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quarnel_ui::script::ids {

using ScriptId = uint32_t;

// Handles of one kind by script id: a dense list, since ids are small and handed out in order.
// Entry 0 is never assigned; an entry is empty until its id is given out and again once the thing
// it named was destroyed.
template <class Handle>
class IdMap {
public:
    // Stores the handle at the id, growing the list with empty entries as needed, and returns what
    // the entry held before.
    std::optional<Handle> insert(ScriptId id, Handle handle) {
        if (id >= entries_.size()) entries_.resize(size_t(id) + 1);
        auto previous = entries_[id];
        entries_[id] = handle;
        return previous;
    }

    // Empties the entry of the id (nothing when the id was never given out) and returns what it held.
    std::optional<Handle> clear(ScriptId id) {
        if (id >= entries_.size()) return std::nullopt;
        auto previous = entries_[id];
        entries_[id].reset();
        return previous;
    }

    // The handle of the id, or none.
    [[nodiscard]] std::optional<Handle> get(ScriptId id) const {
        if (id >= entries_.size()) return std::nullopt;
        return entries_[id];
    }

    // One past the highest id the list has room for.
    [[nodiscard]] size_t size() const noexcept { return entries_.size(); }
    [[nodiscard]] const std::vector<std::optional<Handle>>& entries() const noexcept { return entries_; }

private:
    std::vector<std::optional<Handle>> entries_;
};

}  // namespace quarnel_ui::script::ids
