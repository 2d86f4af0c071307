// The XML tree reader over expat. The parser is namespace-aware (names arrive as "uri\nlocal"),
// reads the text as UTF-8 whatever its declaration says (callers hand over decoded text), and is
// stopped from its handlers by a document type declaration or by nesting past the depth bound.

#include "xml.hpp"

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

struct ExpatParserDeleter {
    void operator()(XML_ParserStruct* parser) const noexcept { XML_ParserFree(parser); }
};
using ExpatParser = std::unique_ptr<XML_ParserStruct, ExpatParserDeleter>;

void split_name(const XML_Char* full, std::string& ns, std::string& local) {
    const std::string_view name(full);
    const auto cut = name.rfind(ns_separator);
    if (cut == std::string_view::npos) {
        ns.clear();
        local.assign(name);
        return;
    }
    ns.assign(name.substr(0, cut));
    local.assign(name.substr(cut + 1));
}

struct TreeBuilder {
    XML_Parser parser = nullptr;
    std::vector<Node> open;  // the elements being read, innermost last
    std::optional<Node> root;
    bool in_cdata = false;
    bool stopped = false;
    std::optional<ParseError> stop_reason;
    // Namespace prefixes in scope, by how many open declarations bind them.
    std::map<std::string, uint32_t, std::less<>> bound_prefixes;

    Position here() const {
        return {static_cast<uint32_t>(std::min<XML_Size>(XML_GetCurrentLineNumber(parser), UINT32_MAX)),
                static_cast<uint32_t>(
                    std::min<XML_Size>(XML_GetCurrentColumnNumber(parser), UINT32_MAX - 1) + 1)};
    }

    void stop(ParseError::Kind kind, std::string what) {
        ParseError error;
        error.kind = kind;
        error.position = here();
        const auto index = XML_GetCurrentByteIndex(parser);
        error.byte_offset = index < 0 ? 0 : static_cast<uint64_t>(index);
        error.description = fmt::format("{} at line {}, column {}", what, error.position.line,
                                        error.position.column);
        stop_reason = std::move(error);
        stopped = true;
        XML_StopParser(parser, XML_FALSE);
    }

    void start_element(const XML_Char* name, const XML_Char** attributes) {
        if (stopped) return;
        if (open.size() >= max_depth) {
            stop(ParseError::Kind::too_deep, fmt::format("elements nested deeper than {}", max_depth));
            return;
        }
        Node node;
        node.kind = NodeKind::element;
        node.position = here();
        split_name(name, node.ns, node.name);
        for (const XML_Char** at = attributes; at[0] != nullptr && at[1] != nullptr; at += 2) {
            Attribute attribute;
            split_name(at[0], attribute.ns, attribute.name);
            attribute.value.assign(at[1]);
            node.attributes.push_back(std::move(attribute));
        }
        open.push_back(std::move(node));
    }

    void end_element() {
        if (stopped || open.empty()) return;
        Node done = std::move(open.back());
        open.pop_back();
        if (open.empty()) {
            root = std::move(done);
        } else {
            open.back().children.push_back(std::move(done));
        }
    }

    void character_data(const XML_Char* data, int length) {
        if (stopped || open.empty() || length <= 0) return;
        auto& children = open.back().children;
        const std::string_view piece(data, static_cast<std::size_t>(length));
        if (in_cdata) {
            // The section's node was opened by its start handler.
            if (!children.empty() && children.back().kind == NodeKind::cdata) {
                children.back().text.append(piece);
            }
            return;
        }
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

    void start_cdata() {
        if (stopped) return;
        in_cdata = true;
        if (open.empty()) return;
        Node section;
        section.kind = NodeKind::cdata;
        section.position = here();
        open.back().children.push_back(std::move(section));
    }

    void end_cdata() { in_cdata = false; }

    void start_namespace(const XML_Char* prefix) {
        if (prefix != nullptr) ++bound_prefixes[std::string(prefix)];
    }

    void end_namespace(const XML_Char* prefix) {
        if (prefix == nullptr) return;
        const auto found = bound_prefixes.find(std::string_view(prefix));
        if (found != bound_prefixes.end() && --found->second == 0) bound_prefixes.erase(found);
    }
};

void XMLCALL on_start_element(void* user, const XML_Char* name, const XML_Char** attributes) {
    static_cast<TreeBuilder*>(user)->start_element(name, attributes);
}
void XMLCALL on_end_element(void* user, const XML_Char*) {
    static_cast<TreeBuilder*>(user)->end_element();
}
void XMLCALL on_character_data(void* user, const XML_Char* data, int length) {
    static_cast<TreeBuilder*>(user)->character_data(data, length);
}
void XMLCALL on_start_cdata(void* user) { static_cast<TreeBuilder*>(user)->start_cdata(); }
void XMLCALL on_end_cdata(void* user) { static_cast<TreeBuilder*>(user)->end_cdata(); }
void XMLCALL on_start_namespace(void* user, const XML_Char* prefix, const XML_Char*) {
    static_cast<TreeBuilder*>(user)->start_namespace(prefix);
}
void XMLCALL on_end_namespace(void* user, const XML_Char* prefix) {
    static_cast<TreeBuilder*>(user)->end_namespace(prefix);
}
void XMLCALL on_doctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* builder = static_cast<TreeBuilder*>(user);
    if (!builder->stopped) {
        builder->stop(ParseError::Kind::doctype, "document type declaration refused");
    }
}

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
    if (offset >= text.size() || text[offset] != '<') return {};
    std::size_t at = static_cast<std::size_t>(offset) + 1;
    std::vector<std::string_view> qnames;
    std::vector<std::string_view> declared;
    auto read_name = [&] {
        const std::size_t begin = at;
        while (at < text.size() && is_name_byte(text[at])) ++at;
        return text.substr(begin, at - begin);
    };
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
        const auto close = text.find(text[at], at + 1);
        if (close == std::string_view::npos) break;
        at = close + 1;
        if (name.starts_with("xmlns:")) {
            declared.push_back(name.substr(6));
        } else if (name != "xmlns") {
            qnames.push_back(name);
        }
    }
    for (const auto qname : qnames) {
        const auto prefix = prefix_of(qname);
        if (prefix.empty() || prefix == "xml" || prefix == "xmlns") continue;
        if (bound.contains(prefix)) continue;
        if (std::find(declared.begin(), declared.end(), prefix) != declared.end()) continue;
        return std::string(prefix);
    }
    return {};
}

}  // namespace xml_reader_detail

std::expected<Node, ParseError> parse(std::string_view text) {
    using namespace xml_reader_detail;
    // The text is already decoded; an encoding in its declaration must not decode it again.
    ExpatParser parser(XML_ParserCreateNS("UTF-8", ns_separator));
    if (!parser) {
        ParseError error;
        error.description = "the XML parser could not be created";
        return std::unexpected(std::move(error));
    }
    TreeBuilder builder;
    builder.parser = parser.get();
    XML_SetUserData(parser.get(), &builder);
    XML_SetElementHandler(parser.get(), on_start_element, on_end_element);
    XML_SetCharacterDataHandler(parser.get(), on_character_data);
    XML_SetCdataSectionHandler(parser.get(), on_start_cdata, on_end_cdata);
    XML_SetNamespaceDeclHandler(parser.get(), on_start_namespace, on_end_namespace);
    XML_SetStartDoctypeDeclHandler(parser.get(), on_doctype);

    // expat takes an int length: feed long texts in pieces.
    constexpr std::size_t piece = std::size_t{1} << 30;
    std::size_t done = 0;
    XML_Status status = XML_STATUS_OK;
    do {
        const std::size_t length = std::min(piece, text.size() - done);
        const bool last = done + length == text.size();
        status = XML_Parse(parser.get(), text.data() + done, static_cast<int>(length), last ? 1 : 0);
        done += length;
    } while (status == XML_STATUS_OK && done < text.size());

    if (builder.stop_reason) return std::unexpected(std::move(*builder.stop_reason));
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
            error.prefix = unbound_prefix_at(text, error.byte_offset, builder.bound_prefixes);
            if (!error.prefix.empty()) what = fmt::format("{} '{}'", what, error.prefix);
        }
        error.description =
            fmt::format("{} at line {}, column {}", what, error.position.line, error.position.column);
        return std::unexpected(std::move(error));
    }
    if (!builder.root) {
        ParseError error;
        error.description = "no root element";
        return std::unexpected(std::move(error));
    }
    return std::move(*builder.root);
}

const Attribute* find_attribute(const Node& element, std::string_view name) noexcept {
    for (const auto& attribute : element.attributes) {
        if (attribute.ns.empty() && equals_ignoring_case(attribute.name, name)) return &attribute;
    }
    return nullptr;
}

std::optional<std::string> attribute_value(const Node& element, std::string_view name) {
    if (const Attribute* attribute = find_attribute(element, name)) return attribute->value;
    return std::nullopt;
}

std::string direct_text(const Node& element) {
    std::string out;
    for (const Node& child : element.children)
        if (child.kind != NodeKind::element) out += child.text;
    return out;
}

}  // namespace quarnel_ui::xml
