// The error of the M2 container reader. Its display texts are part of the interface: callers
// embed them in their own messages ("parsing M2: truncated M2").
#pragma once

#include <cstdint>
#include <string>

namespace quarnel_m2 {

class Error {
public:
    enum class Kind : uint8_t { NotMd20, UnsupportedVersion, Truncated };

    static Error not_md20() { return Error(Kind::NotMd20, 0); }
    static Error unsupported_version(uint32_t v) { return Error(Kind::UnsupportedVersion, v); }
    static Error truncated() { return Error(Kind::Truncated, 0); }

    [[nodiscard]] Kind kind() const { return kind_; }
    // The rejected version (UnsupportedVersion only).
    [[nodiscard]] uint32_t version() const { return version_; }
    [[nodiscard]] std::string to_string() const;

    bool operator==(const Error&) const = default;

private:
    Error(Kind k, uint32_t v) : kind_(k), version_(v) {}
    Kind kind_;
    uint32_t version_;
};

}  // namespace quarnel_m2
