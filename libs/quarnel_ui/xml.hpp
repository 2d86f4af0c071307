// A small owned XML tree read through a namespace-aware streaming parser. The layout documents and
// the binding files of the interface are read through it. A document type declaration is refused
// (nothing in those formats needs one, and refusing it shuts out entity expansion), elements nested
// deeper than `max_depth` make the document malformed, and an undeclared namespace prefix is told
// apart from other faults, naming the prefix, because the callers repair exactly that case.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"

namespace quarnel_ui::xml {

// Line and column, both counted from 1; columns count characters, not bytes.
struct Position {
    uint32_t line = 1;
    uint32_t column = 1;

    bool operator==(const Position&) const = default;
};

struct Attribute {
    std::string ns;     // namespace URI; empty for an attribute without a prefix
    std::string name;   // local name, the prefix dropped
    std::string value;  // as the parser normalised it

    bool operator==(const Attribute&) const = default;
};

enum class NodeKind : uint8_t { element, text, cdata };

// One node of the tree. Elements carry a name, attributes and children; text and CDATA nodes carry
// only `text`. Adjacent character data outside CDATA sections is one text node.
struct Node {
    NodeKind kind = NodeKind::element;
    std::string ns;                    // element namespace URI; empty without one
    std::string name;                  // element local name
    std::vector<Attribute> attributes; // in document order
    std::vector<Node> children;        // in document order
    std::string text;                  // text and CDATA nodes
    Position position;                 // where the node starts (a CDATA node: its "<![CDATA[")

    bool operator==(const Node&) const = default;
};

// Elements may nest this deep (the root counts as 1); one more makes the document malformed.
inline constexpr uint32_t max_depth = 256;

struct ParseError {
    enum class Kind : uint8_t {
        malformed,       // any fault the parser itself reports
        unbound_prefix,  // a namespace prefix used without a declaration; `prefix` names it
        doctype,         // a document type declaration
        too_deep,        // elements nested deeper than `max_depth`
    };
    Kind kind = Kind::malformed;
    std::string prefix;  // the undeclared prefix (unbound_prefix only; may be empty if unreadable)
    Position position;
    uint64_t byte_offset = 0;  // of the fault in the text
    std::string description;   // the parser's wording, with the line and column

    bool operator==(const ParseError&) const = default;
};

// The document's root element, or why the text is not a well-formed document.
[[nodiscard]] std::expected<Node, ParseError> parse(std::string_view text);

// The node's first attribute without a namespace whose local name equals `name` ignoring ASCII
// letter case; nullptr when there is none.
[[nodiscard]] const Attribute* find_attribute(const Node& element, std::string_view name) noexcept;

// A copy of that attribute's value; none when there is no such attribute.
[[nodiscard]] std::optional<std::string> attribute_value(const Node& element, std::string_view name);

// The element's direct character data and CDATA sections joined in order; text inside child
// elements is not part of it.
[[nodiscard]] std::string direct_text(const Node& element);

// Whether the two names are equal ignoring ASCII letter case.
[[nodiscard]] constexpr bool equals_ignoring_case(std::string_view a, std::string_view b) noexcept {
    return quarnel_bytes::ascii_iequals(a, b);
}

}  // namespace quarnel_ui::xml
