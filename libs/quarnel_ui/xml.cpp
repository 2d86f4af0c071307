// The XML reader over expat: the document's events handed to a sink, and the owned tree built from
// them. The parser is namespace-aware (names arrive as "uri\nlocal"), reads the text as UTF-8
// whatever its declaration says (callers hand over decoded text), and is stopped from its handlers
// by a document type declaration or by nesting past the depth bound.

#include "xml.hpp"
#include "xml_events.hpp"

#include <expat.h>
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quarnel_ui::xml {

namespace xml_reader_detail {

// Separates the namespace URI from the local name in the names expat reports. A line feed cannot
// occur in a local name, and the local name is taken after the last one.
constexpr char ns_separator = '\n';

// Ties the parser's lifetime to the owning pointer, so each way out of parse_events frees it,
// early error returns included.
struct ExpatParserDeleter {
    void operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }
};
using ExpatParser = std::unique_ptr<XML_ParserStruct, ExpatParserDeleter>;

// The namespace URI and the local name of a name as expat reports it.
std::pair<std::string_view, std::string_view> split_name(const XML_Char* full) {
    // "urn:a", a line feed and "Frame" give {"urn:a", "Frame"}; a plain "Frame" gives an empty
    // namespace. Both views point into expat's own string, so they hold only while the handler
    // runs.
    const std::string_view name(full);
    const auto cut = name.rfind(ns_separator);
    if (cut == std::string_view::npos) return {{}, name};
    return {name.substr(0, cut), name.substr(cut + 1)};
}

// expat counts lines from 1 but columns from 0, hence the + 1 on the column alone. The column is
// capped at UINT32_MAX - 1 before the addition, so the sum still fits 32 bits instead of wrapping
// to 0.
Position position_of(XML_Parser parser) {
    return {static_cast<uint32_t>(std::min<XML_Size>(XML_GetCurrentLineNumber(parser), UINT32_MAX)),
            static_cast<uint32_t>(std::min<XML_Size>(XML_GetCurrentColumnNumber(parser), UINT32_MAX - 1) + 1)};
}

// The expat handlers' state: the refusals, the nesting depth and the namespace prefixes in scope,
// around the sink that receives the events.
struct EventReader {
    // Borrowed; parse_events owns the parser and keeps it alive for as long as this reader is in
    // use.
    XML_Parser parser = nullptr;
    EventSink* sink = nullptr;
    uint32_t depth = 0;  // elements open
    bool root_closed = false;
    bool in_cdata = false;
    // expat may still deliver a few events after XML_StopParser, so the handlers that feed the
    // sink test this flag first.
    bool stopped = false;
    std::optional<ParseError> stop_reason;
    // Namespace prefixes in scope, by how many open declarations bind them.
    std::map<std::string, uint32_t, std::less<>> bound_prefixes;
    std::vector<AttributeView> attributes;  // of the start tag being handed over, reused

    // Records the refusal before stopping, while the parser still stands at the offending event.
    // XML_FALSE makes the stop final: XML_Parse then returns an error, and parse_events prefers
    // stop_reason over expat's own code.
    void stop(ParseError::Kind kind, std::string what) {
        ParseError error;
        error.kind = kind;
        error.position = position_of(parser);
        const auto index = XML_GetCurrentByteIndex(parser);
        // expat answers -1 when it has no byte position; that becomes 0 rather than a huge
        // unsigned number.
        error.byte_offset = index < 0 ? 0 : static_cast<uint64_t>(index);
        error.description = fmt::format("{} at line {}, column {}", what, error.position.line,
                                        error.position.column);
        stop_reason = std::move(error);
        stopped = true;
        XML_StopParser(parser, XML_FALSE);
    }

    void start_element(const XML_Char* name, const XML_Char** attribute_pairs) {
        if (stopped) return;
        // Tested before counting, so exactly max_depth elements may be open at once and the next
        // one is refused without reaching the sink.
        if (depth >= max_depth) {
            stop(ParseError::Kind::too_deep, fmt::format("elements nested deeper than {}", max_depth));
            return;
        }
        ++depth;
        attributes.clear();
        // expat passes names and values alternately in one array that ends with a null pointer, so
        // the walk moves two entries at a time.
        for (const XML_Char** at = attribute_pairs; at[0] != nullptr && at[1] != nullptr; at += 2) {
            const auto [ns, local] = split_name(at[0]);
            attributes.push_back({ns, local, std::string_view(at[1])});
        }
        const auto [ns, local] = split_name(name);
        // The views handed over refer to expat's memory and to the reused vector; a sink that
        // wants to keep them must copy, as TreeBuilder does.
        sink->start_element(ns, local, attributes);
    }

    void end_element() {
        if (stopped || depth == 0) return;
        --depth;
        // Set only when the outermost element ends. parse_events requires it before it reports
        // success.
        if (depth == 0) root_closed = true;
        sink->end_element();
    }

    // One run of text may arrive in several calls, because expat splits it at line ends,
    // references and buffer edges. Joining the pieces is left to the sink.
    void character_data(const XML_Char* data, int length) {
        if (stopped || depth == 0 || length <= 0) return;
        sink->character_data(std::string_view(data, static_cast<std::size_t>(length)), in_cdata);
    }

    void start_cdata() {
        if (stopped) return;
        // Set before the sink is told, and kept until end_cdata, so that the text in between is
        // passed on as belonging to the section.
        in_cdata = true;
        if (depth > 0) sink->start_cdata();
    }

    void end_cdata() { in_cdata = false; }

    void start_namespace(const XML_Char* prefix) {
        // A null prefix means the default namespace, which no prefixed name can refer to, so it is
        // not counted. A prefix redeclared on an inner element goes to 2 and falls back to 1 when
        // that element ends, so it stays bound for the outer one.
        if (prefix != nullptr) ++bound_prefixes[std::string(prefix)];
    }

    void end_namespace(const XML_Char* prefix) {
        if (prefix == nullptr) return;
        const auto found = bound_prefixes.find(std::string_view(prefix));
        // The count drops inside the condition; the entry is erased at 0 because unbound_prefix_at
        // takes mere presence in the map as being bound.
        if (found != bound_prefixes.end() && --found->second == 0) bound_prefixes.erase(found);
    }
};

// The functions from here to on_doctype are the plain callbacks expat needs. The user pointer is
// the EventReader that parse_events registered with XML_SetUserData.
void XMLCALL on_start_element(void* user, const XML_Char* name, const XML_Char** attributes) {
    static_cast<EventReader*>(user)->start_element(name, attributes);
}
void XMLCALL on_end_element(void* user, const XML_Char*) { static_cast<EventReader*>(user)->end_element(); }
void XMLCALL on_character_data(void* user, const XML_Char* data, int length) {
    static_cast<EventReader*>(user)->character_data(data, length);
}
void XMLCALL on_start_cdata(void* user) { static_cast<EventReader*>(user)->start_cdata(); }
void XMLCALL on_end_cdata(void* user) { static_cast<EventReader*>(user)->end_cdata(); }
void XMLCALL on_start_namespace(void* user, const XML_Char* prefix, const XML_Char*) {
    static_cast<EventReader*>(user)->start_namespace(prefix);
}
void XMLCALL on_end_namespace(void* user, const XML_Char* prefix) {
    static_cast<EventReader*>(user)->end_namespace(prefix);
}
// Called as the declaration starts, before its internal subset is read, so entity declarations
// inside it are not processed. A reason that is already recorded is kept.
void XMLCALL on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* reader = static_cast<EventReader*>(user);
    if (!reader->stopped) reader->stop(ParseError::Kind::doctype, "document type declaration refused");
}

// The owned tree, built from the events.
struct TreeBuilder final : EventSink {
    // Elements are held by value and move into their parent only once they end, so no pointer into
    // a growing vector has to survive.
    std::vector<Node> open;  // the elements being read, innermost last
    std::optional<Node> root;

    void start_element(std::string_view ns, std::string_view name, std::span<const AttributeView> attributes) override {
        Node node;
        node.kind = NodeKind::element;
        // Asked for during the event, while the parser still points at this start tag.
        node.position = here();
        node.ns.assign(ns);
        node.name.assign(name);
        node.attributes.reserve(attributes.size());
        for (const AttributeView& view : attributes) {
            Attribute attribute;
            attribute.ns.assign(view.ns);
            attribute.name.assign(view.name);
            attribute.value.assign(view.value);
            node.attributes.push_back(std::move(attribute));
        }
        open.push_back(std::move(node));
    }

    void end_element() override {
        if (open.empty()) return;
        // Moved out before the pop, since the parent to attach it to is the new last entry.
        // Children end up in document order: <a>x<b/>y</a> gives text x, element b, text y.
        Node done = std::move(open.back());
        open.pop_back();
        if (open.empty()) {
            root = std::move(done);
        } else {
            open.back().children.push_back(std::move(done));
        }
    }

    void character_data(std::string_view piece, bool in_cdata) override {
        if (open.empty()) return;
        auto& children = open.back().children;
        if (in_cdata) {
            // The section's node was opened by its start handler.
            if (!children.empty() && children.back().kind == NodeKind::cdata) children.back().text.append(piece);
            return;
        }
        // Pieces of one run are joined: a&amp;b arrives as "a", "&" and "b" and becomes a single
        // node "a&b" with the position of its first piece. Text after a section or an element
        // starts a new node, since the last child is then of another kind.
        if (!children.empty() && children.back().kind == NodeKind::text) {
            children.back().text.append(piece);
            return;
        }
        Node text;
        text.kind = NodeKind::text;
        text.position = here();
        text.text.assign(piece);
        children.push_back(std::move(text));
    }

    // Opening the node here, not at the first text, keeps an empty section as a node with empty
    // text and keeps two adjacent sections apart.
    void start_cdata() override {
        if (open.empty()) return;
        Node section;
        section.kind = NodeKind::cdata;
        section.position = here();
        open.back().children.push_back(std::move(section));
    }
};

// A loose test that only finds where a name ends. Colons and the bytes of multi-byte UTF-8
// characters count as part of the name.
bool is_name_byte(char c) {
    return c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '=' && c != '>' && c != '/' &&
           c != '"' && c != '\'' && c != '<';
}

bool is_blank_byte(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The prefix of a qualified name; empty without one.
std::string_view prefix_of(std::string_view qname) {
    const auto colon = qname.find(':');
    return colon == std::string_view::npos ? std::string_view{} : qname.substr(0, colon);
}

// Reads the start tag at `offset` (expat points an unbound-prefix fault at its '<') and names the
// first prefix of the element or of an attribute that no declaration in scope, nor one in the tag
// itself, binds. Empty when the tag cannot be read that way.
std::string unbound_prefix_at(std::string_view text, uint64_t offset,
                              const std::map<std::string, uint32_t, std::less<>>& bound) {
    // expat reports the fault without the prefix, so the raw tag is read again. For <p:a
    // xmlns:q="u" r:x="1"> the names are p:a and r:x and the declared prefix is q; with nothing
    // else in scope the answer is "p".
    if (offset >= text.size() || text[offset] != '<') return {};
    std::size_t at = static_cast<std::size_t>(offset) + 1;
    std::vector<std::string_view> qnames;
    std::vector<std::string_view> declared;
    auto read_name = [&] {
        const std::size_t begin = at;
        while (at < text.size() && is_name_byte(text[at])) ++at;
        return text.substr(begin, at - begin);
    };
    // The element's name goes in first, so its prefix is reported ahead of one from an attribute.
    qnames.push_back(read_name());
    while (at < text.size()) {
        while (at < text.size() && is_blank_byte(text[at])) ++at;
        if (at >= text.size() || text[at] == '>' || text[at] == '/') break;
        const auto name = read_name();
        if (name.empty()) break;
        while (at < text.size() && is_blank_byte(text[at])) ++at;
        if (at >= text.size() || text[at] != '=') break;
        ++at;
        while (at < text.size() && is_blank_byte(text[at])) ++at;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) break;
        // Jumps to the matching quote, so a '>' or '/' inside a value does not end the tag early.
        const auto close = text.find(text[at], at + 1);
        if (close == std::string_view::npos) break;
        at = close + 1;
        // Declarations are gathered over the whole tag before any name is checked, because xmlns:q
        // may stand after the attribute that uses q. A plain xmlns binds no prefix and is passed
        // over.
        if (name.starts_with("xmlns:")) {
            declared.push_back(name.substr(6));
        } else if (name != "xmlns") {
            qnames.push_back(name);
        }
    }
    for (const auto qname : qnames) {
        const auto prefix = prefix_of(qname);
        // The prefixes xml and xmlns are reserved by the namespace standard and need no
        // declaration.
        if (prefix.empty() || prefix == "xml" || prefix == "xmlns") continue;
        if (bound.contains(prefix)) continue;
        if (std::find(declared.begin(), declared.end(), prefix) != declared.end()) continue;
        return std::string(prefix);
    }
    return {};
}

}  // namespace xml_reader_detail

// Reaches the sink's untyped parser pointer: parse_events sets it for the length of the parse, and
// here() reads it.
struct EventSinkAccess {
    static void attach(EventSink& sink, void* parser) { sink.parser_ = parser; }
    static void* parser(const EventSink& sink) { return sink.parser_; }
};

// Meaningful only inside an event, since parse_events sets the pointer back to null when the parse
// ends.
Position EventSink::here() const {
    return xml_reader_detail::position_of(static_cast<XML_Parser>(EventSinkAccess::parser(*this)));
}

// Runs expat over the text and turns its outcome into one result. Events reach the sink as they
// are read, so on an error the sink may already hold part of the document.
std::expected<void, ParseError> parse_events(std::string_view text, EventSink& sink) {
    using namespace xml_reader_detail;
    // The text is already decoded; an encoding in its declaration must not decode it again.
    ExpatParser parser(XML_ParserCreateNS("UTF-8", ns_separator));
    if (!parser) {
        ParseError error;
        error.description = "the XML parser could not be created";
        return std::unexpected(std::move(error));
    }
    // The parser keeps a raw pointer to this local, which therefore has to outlive the XML_Parse
    // calls below.
    EventReader reader;
    reader.parser = parser.get();
    reader.sink = &sink;
    EventSinkAccess::attach(sink, parser.get());
    XML_SetUserData(parser.get(), &reader);
    XML_SetElementHandler(parser.get(), on_start_element, on_end_element);
    XML_SetCharacterDataHandler(parser.get(), on_character_data);
    XML_SetCdataSectionHandler(parser.get(), on_start_cdata, on_end_cdata);
    XML_SetNamespaceDeclHandler(parser.get(), on_start_namespace, on_end_namespace);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);

    // expat takes an int length: feed long texts in pieces.
    constexpr std::size_t piece = std::size_t{1} << 30;
    std::size_t done = 0;
    XML_Status status = XML_STATUS_OK;
    // The body runs at least once, so an empty text still gets a final call and expat can report
    // the missing root.
    do {
        const std::size_t length = std::min(piece, text.size() - done);
        // The last piece must be marked as final, or expat would wait for more input and not
        // report elements left open. A text of 2.5 GiB goes in as 1, 1 and 0.5 GiB, with only the
        // third marked.
        const bool last = done + length == text.size();
        status = XML_Parse(parser.get(), text.data() + done, static_cast<int>(length), last ? 1 : 0);
        done += length;
    } while (status == XML_STATUS_OK && done < text.size());
    // Cleared because the parser is freed on return while the sink lives on.
    EventSinkAccess::attach(sink, nullptr);

    // Must come before the status check: after a stop expat reports only an aborted parse, which
    // would hide the doctype or depth refusal.
    if (reader.stop_reason) return std::unexpected(std::move(*reader.stop_reason));
    if (status != XML_STATUS_OK) {
        const auto code = XML_GetErrorCode(parser.get());
        ParseError error;
        error.position = {
            static_cast<uint32_t>(std::min<XML_Size>(XML_GetErrorLineNumber(parser.get()), UINT32_MAX)),
            static_cast<uint32_t>(
                std::min<XML_Size>(XML_GetErrorColumnNumber(parser.get()), UINT32_MAX - 1) + 1)};
        const auto index = XML_GetErrorByteIndex(parser.get());
        error.byte_offset = index < 0 ? 0 : static_cast<uint64_t>(index);
        const char* said = XML_ErrorString(code);
        std::string what = said != nullptr ? said : "XML error";
        if (code == XML_ERROR_UNBOUND_PREFIX) {
            error.kind = ParseError::Kind::unbound_prefix;
            // Uses the prefixes still in scope where parsing failed. When no name is found, the
            // message keeps expat's wording alone.
            error.prefix = unbound_prefix_at(text, error.byte_offset, reader.bound_prefixes);
            if (!error.prefix.empty()) what = fmt::format("{} '{}'", what, error.prefix);
        }
        error.description =
            fmt::format("{} at line {}, column {}", what, error.position.line, error.position.column);
        return std::unexpected(std::move(error));
    }
    // Success depends on having seen the root close, not on expat's status alone.
    if (!reader.root_closed) {
        ParseError error;
        error.description = "no root element";
        return std::unexpected(std::move(error));
    }
    return {};
}

// Returns either the complete tree or an error; a partly built tree is dropped with the builder.
std::expected<Node, ParseError> parse(std::string_view text) {
    xml_reader_detail::TreeBuilder builder;
    if (auto read = parse_events(text, builder); !read) return std::unexpected(std::move(read.error()));
    if (!builder.root) {
        ParseError error;
        error.description = "no root element";
        return std::unexpected(std::move(error));
    }
    return std::move(*builder.root);
}

// Matches only attributes without a namespace. XML allows both "Name" and "name" on one element,
// in which case the first in document order wins. The pointer refers into the element and lasts
// only as long as its attribute list is unchanged.
const Attribute* find_attribute(const Node& element, std::string_view name) noexcept {
    for (const auto& attribute : element.attributes) {
        if (attribute.ns.empty() && equals_ignoring_case(attribute.name, name)) return &attribute;
    }
    return nullptr;
}

// Returns a copy, and keeps an absent attribute (nullopt) distinct from one that is present but
// empty.
std::optional<std::string> attribute_value(const Node& element, std::string_view name) {
    if (const Attribute* attribute = find_attribute(element, name)) return attribute->value;
    return std::nullopt;
}

// Joins text and CDATA children in order and does not descend: <a>x<b>y</b><![CDATA[z]]></a> gives
// "xz".
std::string direct_text(const Node& element) {
    std::string out;
    for (const Node& child : element.children)
        if (child.kind != NodeKind::element) out += child.text;
    return out;
}

}  // namespace quarnel_ui::xml
