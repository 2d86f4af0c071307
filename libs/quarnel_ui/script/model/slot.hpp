// Owning handles through which the script model holds the features' records. The model's header
// only declares a record's type, so editing one record recompiles the sources that read it rather
// than every source that sees the model. The model's constructor (model/compose.cpp, which sees every
// record) allocates the handles; a source that reads a record includes that record's header.
#pragma once

#include <memory>
#include <optional>
#include <utility>

namespace quarnel_ui::script::model {

// A record that always exists: value-initialised with its handle and reached with `->` or `*` (there
// is no `get()`, which a record may have itself). Constness follows the handle, so a shared borrow
// of the model can only read its records. The handle is not copied or moved (neither is the
// model); assigning a record replaces the contents.
template <class T>
class Slot {
public:
    Slot() : record_(std::make_unique<T>()) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() = default;

    Slot& operator=(const T& value) {
        *record_ = value;
        return *this;
    }
    Slot& operator=(T&& value) {
        *record_ = std::move(value);
        return *this;
    }

    T* operator->() noexcept { return record_.get(); }
    const T* operator->() const noexcept { return record_.get(); }
    T& operator*() noexcept { return *record_; }
    const T& operator*() const noexcept { return *record_; }
    // The record where a reference to it is asked for, so `const Record& r = model.record;` and
    // passing `model.record` to a function taking the record read as before.
    operator T&() noexcept { return *record_; }
    operator const T&() const noexcept { return *record_; }

    // Handles compare their records.
    bool operator==(const Slot& other) const requires requires(const T& a) { a == a; } {
        return *record_ == *other.record_;
    }
    bool operator==(const T& value) const requires requires(const T& a) { a == a; } { return *record_ == value; }

    // Iteration and indexing of a container record, so `for (auto& x : model.record)` and
    // `model.record[key]` read as before.
    auto begin() requires requires(T& record) { record.begin(); } { return record_->begin(); }
    auto end() requires requires(T& record) { record.end(); } { return record_->end(); }
    auto begin() const requires requires(const T& record) { record.begin(); } {
        return std::as_const(*record_).begin();
    }
    auto end() const requires requires(const T& record) { record.end(); } {
        return std::as_const(*record_).end();
    }
    template <class Key>
    decltype(auto) operator[](Key&& key) requires requires(T& record) { record[std::forward<Key>(key)]; } {
        return (*record_)[std::forward<Key>(key)];
    }
    template <class Key>
    decltype(auto) operator[](Key&& key) const
        requires requires(const T& record) { record[std::forward<Key>(key)]; } {
        return std::as_const(*record_)[std::forward<Key>(key)];
    }

private:
    std::unique_ptr<T> record_;
};

// A record that may be absent, with the interface of std::optional (absent at first, `->`, `*`,
// emplace, reset, assignment from a record or an optional, comparison by contents) but kept on the
// heap, so its holder needs only the record's declaration. Copies copy the record, as an optional's
// do, and a move leaves the source holding a moved-from record, also as an optional's does.
template <class T>
class OptionalSlot {
public:
    OptionalSlot() noexcept = default;
    OptionalSlot(std::nullopt_t) noexcept {}
    OptionalSlot(const OptionalSlot& other) : record_(other ? std::make_unique<T>(*other) : nullptr) {}
    OptionalSlot(OptionalSlot&& other) : record_(other ? std::make_unique<T>(std::move(*other)) : nullptr) {}
    ~OptionalSlot() = default;

    OptionalSlot& operator=(std::nullopt_t) noexcept {
        record_.reset();
        return *this;
    }
    OptionalSlot& operator=(const OptionalSlot& other) {
        if (other) return *this = *other;
        record_.reset();
        return *this;
    }
    OptionalSlot& operator=(OptionalSlot&& other) {
        if (other) return *this = std::move(*other);
        record_.reset();
        return *this;
    }
    OptionalSlot& operator=(const T& value) {
        if (record_) *record_ = value;
        else record_ = std::make_unique<T>(value);
        return *this;
    }
    OptionalSlot& operator=(T&& value) {
        if (record_) *record_ = std::move(value);
        else record_ = std::make_unique<T>(std::move(value));
        return *this;
    }
    OptionalSlot& operator=(const std::optional<T>& value) {
        if (value) return *this = *value;
        record_.reset();
        return *this;
    }
    OptionalSlot& operator=(std::optional<T>&& value) {
        if (value) return *this = std::move(*value);
        record_.reset();
        return *this;
    }

    template <class... Args>
    T& emplace(Args&&... args) {
        record_.reset();
        record_ = std::make_unique<T>(std::forward<Args>(args)...);
        return *record_;
    }
    void reset() noexcept { record_.reset(); }

    [[nodiscard]] bool has_value() const noexcept { return record_ != nullptr; }
    explicit operator bool() const noexcept { return record_ != nullptr; }

    T* operator->() noexcept { return record_.get(); }
    const T* operator->() const noexcept { return record_.get(); }
    T& operator*() & noexcept { return *record_; }
    const T& operator*() const& noexcept { return *record_; }
    T&& operator*() && noexcept { return std::move(*record_); }
    T& value() & {
        if (!record_) throw std::bad_optional_access();
        return *record_;
    }
    const T& value() const& {
        if (!record_) throw std::bad_optional_access();
        return *record_;
    }
    template <class U>
    T value_or(U&& fallback) const& {
        return record_ ? *record_ : static_cast<T>(std::forward<U>(fallback));
    }

    // A copy of the record as a plain optional.
    operator std::optional<T>() const& { return record_ ? std::optional<T>(*record_) : std::nullopt; }

    bool operator==(std::nullopt_t) const noexcept { return !record_; }
    bool operator==(const OptionalSlot& other) const {
        if (!record_ || !other.record_) return !record_ && !other.record_;
        return *record_ == *other.record_;
    }
    bool operator==(const std::optional<T>& other) const {
        if (!record_ || !other) return !record_ && !other;
        return *record_ == *other;
    }
    bool operator==(const T& value) const { return record_ && *record_ == value; }

private:
    std::unique_ptr<T> record_;
};

}  // namespace quarnel_ui::script::model
