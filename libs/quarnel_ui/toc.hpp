// Tables of contents: the manifest of an addon or of the stock interface, naming its source files in
// load order beside "## Key: value" directive lines. A `Toc` is read from already decoded text and
// never touches the file system; file entries come back exactly as written, so joining them to the
// manifest's folder is the caller's business.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_ui::toc {

// The text begins with the prefix, letters A-Z folded (false when the text is shorter).
[[nodiscard]] constexpr bool starts_with_ci(std::string_view text, std::string_view prefix) noexcept {
    return quarnel_bytes::ascii_starts_with_ci(text, prefix);
}
// Same length and equal with letters A-Z folded.
[[nodiscard]] constexpr bool equals_ci(std::string_view a, std::string_view b) noexcept {
    return quarnel_bytes::ascii_iequals(a, b);
}
// The text without Unicode white space at either end (blanks, tabs, carriage returns, no-break
// spaces and the like); bytes that are not well-formed UTF-8 are never taken for white space.
[[nodiscard]] std::string_view trim(std::string_view text) noexcept;
// The length in bytes of the white space character (by the same rule) that begins at byte `at`,
// or 0 when none does there.
[[nodiscard]] std::size_t white_space_at(std::string_view text, std::size_t at) noexcept;
// Appends the pieces of a list-valued directive: cut at every ',' and every blank (tabs do not
// cut), each piece trimmed, empty pieces dropped, duplicates kept.
void append_split_value(std::string_view value, std::vector<std::string>& out);

struct Directive {
    std::string key;
    std::string value;
    bool operator==(const Directive&) const = default;
};

class Toc {
public:
    // Never fails: lines that are neither directives nor file entries are skipped.
    [[nodiscard]] static Toc parse(std::string_view text);

    // Every well-formed directive line in file order, repeated keys included.
    [[nodiscard]] const std::vector<Directive>& directives() const noexcept { return directives_; }
    // Every file entry, trimmed but otherwise as written.
    [[nodiscard]] const std::vector<std::string>& files() const noexcept { return files_; }

    // The value of the last directive with this key (letter case ignored).
    [[nodiscard]] std::optional<std::string_view> directive(std::string_view key) const;
    // The split values of every directive with this key, in file order.
    [[nodiscard]] std::vector<std::string> list(std::string_view key) const;
    // Keys beginning with "Dep" or "RequiredDep": addons that must load first.
    [[nodiscard]] std::vector<std::string> dependencies() const;
    // Keys beginning with "OptionalDep": addons loaded first when present.
    [[nodiscard]] std::vector<std::string> optional_dependencies() const;
    // The last LoadOnDemand is exactly "1".
    [[nodiscard]] bool load_on_demand() const;
    // The leading digits of the last Interface value; 0 when there are none or they overflow.
    [[nodiscard]] std::uint32_t interface_version() const;
    // The comma-separated versions of the last Interface value ("+"-prefixed allowed); pieces
    // that are not a 32-bit number are dropped.
    [[nodiscard]] std::vector<std::uint32_t> interface_versions() const;
    // False only when the last DefaultState is "disabled" (any letter case).
    [[nodiscard]] bool default_state() const;

    // The split values of every directive whose key satisfies `keep`, in file order.
    template <class Predicate>
    [[nodiscard]] std::vector<std::string> list_where(Predicate&& keep) const {
        std::vector<std::string> out;
        for (const Directive& d : directives_)
            if (keep(std::string_view(d.key))) append_split_value(d.value, out);
        return out;
    }

private:
    // The last directive with this key; the earlier ones are never consulted.
    [[nodiscard]] const Directive* last(std::string_view key) const;

    std::vector<Directive> directives_;
    std::vector<std::string> files_;
};

}  // namespace quarnel_ui::toc
