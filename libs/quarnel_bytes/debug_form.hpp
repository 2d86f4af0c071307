// The debug form of composite values, as diagnostic lines print them: a record "Name { a: 1, b: 2 }",
// an optional "Some(x)" or "None", a pair "(a, b)" and a list "[a, b]". Their members are written by
// the caller's writer (a callable taking the text and one value), so that each file keeps its own
// forms of the plain values.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quarnel_bytes::debug_form {

// Writes the name at once and the closing brace when it goes; each member as it is added.
template <class Put>
class Record {
public:
    Record(std::string& o, std::string_view name, Put put = {}) : o_(o), put_(std::move(put)) {
        o_ += name;
        o_ += " { ";
    }
    Record(const Record&) = delete;
    Record& operator=(const Record&) = delete;
    ~Record() { o_ += " }"; }
    template <class T>
    Record& field(std::string_view name, const T& v) {
        if (!first_) o_ += ", ";
        first_ = false;
        o_ += name;
        o_ += ": ";
        put_(o_, v);
        return *this;
    }

private:
    std::string& o_;
    Put put_;
    bool first_ = true;
};

template <class Put, class T>
void optional(std::string& o, const std::optional<T>& v, const Put& put) {
    if (!v) {
        o += "None";
        return;
    }
    o += "Some(";
    put(o, *v);
    o += ")";
}

template <class Put, class A, class B>
void pair(std::string& o, const std::pair<A, B>& v, const Put& put) {
    o += "(";
    put(o, v.first);
    o += ", ";
    put(o, v.second);
    o += ")";
}

template <class Put, class Range>
void list(std::string& o, const Range& v, const Put& put) {
    o += "[";
    bool first = true;
    for (const auto& e : v) {
        if (!first) o += ", ";
        first = false;
        put(o, e);
    }
    o += "]";
}

}  // namespace quarnel_bytes::debug_form
