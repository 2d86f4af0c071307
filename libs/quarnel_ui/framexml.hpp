// FrameXML layout documents as plain owned records: the items under the root element (includes,
// scripts, fonts, templates and frames) and template inheritance between elements. No file access
// and no frames are made here; the loader reads the files and walks the items.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "xml.hpp"

namespace quarnel_ui::framexml {

// One layout element with its whole subtree. Attribute names keep their letter case and are
// looked up ignoring it; of two equal names the first counts.
struct Element {
    std::string tag;                                          // local name
    std::vector<std::pair<std::string, std::string>> attrs;   // without a namespace, in order
    std::vector<Element> children;                            // element children, in order
    std::string text;                                         // direct text and CDATA, untrimmed

    [[nodiscard]] std::optional<std::string_view> attr(std::string_view attr_name) const noexcept;
    // True only for the value "true" in any letter case (not "1", not "yes").
    [[nodiscard]] bool attr_bool(std::string_view attr_name) const noexcept;
    [[nodiscard]] std::optional<bool> attr_bool_opt(std::string_view attr_name) const noexcept;
    [[nodiscard]] std::optional<std::string_view> name() const noexcept;

    bool operator==(const Element&) const = default;
};

struct Include {
    std::string file;  // as written

    bool operator==(const Include&) const = default;
};

// A script reference: a file path, or inline Lua with the position where its text starts.
struct Script {
    std::optional<std::string> file;
    std::string text;       // inline Lua (empty with a file)
    xml::Position start;    // of the element's first direct text child, else of the element

    bool operator==(const Script&) const = default;
};

struct Font {
    Element element;
    bool operator==(const Font&) const = default;
};

struct Template {
    Element element;
    bool operator==(const Template&) const = default;
};

struct Frame {
    Element element;
    bool operator==(const Frame&) const = default;
};

using TopLevel = std::variant<Include, Script, Font, Template, Frame>;

// Named elements that others may inherit, borrowed from their documents. Lookup is exact first;
// failing that, by name ignoring ASCII letter case (the first element so inserted counts).
class TemplateMap {
public:
    // A later element of the same exact name replaces the earlier one.
    void insert(std::string name, const Element* element);
    [[nodiscard]] const Element* find(std::string_view name) const;
    [[nodiscard]] const Element* find_exact(std::string_view name) const;
    [[nodiscard]] std::size_t size() const noexcept { return exact_.size(); }
    [[nodiscard]] bool empty() const noexcept { return exact_.empty(); }

private:
    std::map<std::string, const Element*, std::less<>> exact_;
    std::map<std::string, std::string, std::less<>> folded_;  // lower-cased name -> exact key
};

struct ParsedDocument {
    std::vector<TopLevel> items;        // in document order
    std::vector<std::string> warnings;  // in the order found

    // The named templates of this document; borrows its elements.
    [[nodiscard]] TemplateMap templates() const;
};

struct Error {
    std::string description;  // the XML reader's own wording, with line and column

    // "malformed FrameXML document: " and the description.
    [[nodiscard]] std::string message() const;
    bool operator==(const Error&) const = default;
};

using KnownNames = std::set<std::string, std::less<>>;

// The document's items and warnings, or the parse error left after the prefix repair.
[[nodiscard]] std::expected<ParsedDocument, Error> parse(std::string_view text);

// The element with everything it inherits through its own `inherits` chain merged in. Cycles and
// missing templates are appended to `errors` and that link is left out.
[[nodiscard]] Element expand(const Element& element, const TemplateMap& templates,
                             std::vector<std::string>& errors);
// As `expand`; a missing name that is in `known` (exact) is skipped without a message.
[[nodiscard]] Element expand_known(const Element& element, const TemplateMap& templates,
                                   const KnownNames& known, std::vector<std::string>& errors);
// The inheriting element over the expanded template: the template's attributes first (the
// element's values winning), then the element's own; the template's children, then the element's.
[[nodiscard]] Element merge(const Element& expanded_template, const Element& inheriting);
// The name with a leading "$parent" (any letter case) replaced by the parent's name.
[[nodiscard]] std::string resolve_name(std::string_view name, std::string_view parent_name);
// An element of that tag whose only attribute is `inherits` = the template name.
[[nodiscard]] Element inherits_node(std::string_view tag, std::string_view template_name);

// Declares each undeclared namespace prefix on the root element, one per round, for at most
// `max_prefix_rounds` rounds; the text comes back unchanged when it parses, fails for another
// reason, or its root start tag cannot be found.
inline constexpr int max_prefix_rounds = 8;
[[nodiscard]] std::string bind_undeclared_prefixes(std::string_view text);

}  // namespace quarnel_ui::framexml
