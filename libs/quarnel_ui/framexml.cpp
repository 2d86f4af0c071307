// Reading FrameXML documents into owned records, built straight from the XML reader's events, the
// repair of undeclared namespace prefixes, and template inheritance. Inheritance is followed as a
// chain and merged from its far end inwards, so a long chain neither recurses nor copies its
// growing result at every link.

#include "framexml.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/framexml_expand.hpp"
#include "quarnel_ui/xml_events.hpp"

namespace quarnel_ui::framexml {

namespace framexml_detail {

std::string folded(std::string_view text) { return quarnel_bytes::ascii_lower(text); }

// The words naming the other program's loader are left out of this line.
std::string root_warning(std::string_view tag) {
    return "root element is <" + std::string(tag) +
           ">, not <Ui>; tolerated (the file loader walks the root's children regardless "
           "of the root's own tag)";
}

std::string unnamed_template_warning(std::string_view tag) {
    return "virtual <" + std::string(tag) +
           "> without a name \u2014 a load error in the real client (\"Unnamed virtual node\"); kept "
           "but unregistered, so nothing can inherit it";
}

// Where the root element's start tag ends: the offset of its closing '>', skipping the prolog's
// declarations, comments and other "<!" constructs. None when the text gives no such tag.
std::optional<std::size_t> root_tag_end(std::string_view text) {
    std::size_t at = 0;
    while (true) {
        at = text.find('<', at);
        if (at == std::string_view::npos) return std::nullopt;
        const auto rest = text.substr(at);
        std::string_view closing;
        if (rest.starts_with("<?")) {
            closing = "?>";
        } else if (rest.starts_with("<!--")) {
            closing = "-->";
        } else if (rest.starts_with("<!")) {
            closing = ">";
        } else {
            break;
        }
        const auto skip_from = at + (closing == "-->" ? 4 : 2);
        const auto end = text.find(closing, skip_from);
        if (end == std::string_view::npos) return std::nullopt;
        at = end + closing.size();
    }
    char quote = 0;
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i;
        }
    }
    return std::nullopt;
}

// Builds the document's items straight from the reader's events: each element child of the root
// becomes one item as its end tag closes it, its subtree owned elements, with no intermediate tree.
struct DocumentBuilder final : xml::EventSink {
    enum class Item : uint8_t { none, include, script, font, element };

    ParsedDocument document;
    uint32_t depth = 0;         // elements open, the root at 1
    Item item = Item::none;     // the root's child being read
    std::vector<Element> open;  // a font's or element's subtree: the item first, innermost last
    std::optional<std::string> file;
    Script script;
    bool script_started = false;  // the script's first direct text or CDATA section was seen

    static std::optional<std::string> file_attribute(std::span<const xml::AttributeView> attributes) {
        for (const auto& attribute : attributes) {
            if (attribute.ns.empty() && xml::equals_ignoring_case(attribute.name, "file"))
                return std::string(attribute.value);
        }
        return std::nullopt;
    }

    static Element element_of(std::string_view name, std::span<const xml::AttributeView> attributes) {
        Element element;
        element.tag.assign(name);
        std::size_t plain = 0;
        for (const auto& attribute : attributes) plain += attribute.ns.empty() ? 1 : 0;
        element.attrs.reserve(plain);
        for (const auto& attribute : attributes) {
            if (attribute.ns.empty()) element.attrs.emplace_back(attribute.name, attribute.value);
        }
        return element;
    }

    void start_element(std::string_view, std::string_view name, std::span<const xml::AttributeView> attributes) override {
        ++depth;
        if (depth == 1) {
            if (!xml::equals_ignoring_case(name, "Ui")) document.warnings.push_back(root_warning(name));
            return;
        }
        if (depth > 2) {
            if (!open.empty()) open.push_back(element_of(name, attributes));
            return;
        }
        if (xml::equals_ignoring_case(name, "Include")) {
            item = Item::include;
            file = file_attribute(attributes);
        } else if (xml::equals_ignoring_case(name, "Script")) {
            item = Item::script;
            script = Script{};
            script.start = here();
            script.file = file_attribute(attributes);
            script_started = false;
        } else {
            item = xml::equals_ignoring_case(name, "Font") ? Item::font : Item::element;
            open.push_back(element_of(name, attributes));
        }
    }

    void end_element() override {
        if (depth > 2 && open.size() > 1) {
            Element done = std::move(open.back());
            open.pop_back();
            open.back().children.push_back(std::move(done));
        }
        if (depth-- == 2) finish_item();
    }

    // The first direct text or CDATA section of an inline script is where its code starts.
    void note_script_text() {
        if (script_started) return;
        script_started = true;
        script.start = here();
    }

    void character_data(std::string_view piece, bool) override {
        if (depth < 2) return;
        if (!open.empty()) {
            open.back().text.append(piece);
        } else if (depth == 2 && item == Item::script && !script.file) {
            note_script_text();
            script.text.append(piece);
        }
    }

    void start_cdata() override {
        if (depth == 2 && item == Item::script && !script.file) note_script_text();
    }

    void finish_item() {
        switch (item) {
            case Item::none: break;
            case Item::include:
                if (file) document.items.emplace_back(Include{std::move(*file)});
                else document.warnings.emplace_back("<Include> without a file attribute; skipped");
                break;
            case Item::script: document.items.emplace_back(std::move(script)); break;
            case Item::font: {
                Font font{std::move(open.back())};
                if (!font.element.name()) document.warnings.emplace_back("<Font> without a name attribute");
                document.items.emplace_back(std::move(font));
                break;
            }
            case Item::element: {
                Element element = std::move(open.back());
                if (element.attr_bool("virtual")) {
                    if (!element.name()) document.warnings.push_back(unnamed_template_warning(element.tag));
                    document.items.emplace_back(Template{std::move(element)});
                } else {
                    document.items.emplace_back(Frame{std::move(element)});
                }
                break;
            }
        }
        open.clear();
        file.reset();
        item = Item::none;
    }
};

// Folds the inheriting element's attributes into `base`'s: a name already there (ignoring letter
// case) takes the inheriting value, a new one is appended.
void merge_attrs(Element& base, const Element& inheriting) {
    // Small lists are searched directly; long ones through an index so that a hostile tag with
    // thousands of attributes over a template with as many stays linear.
    const bool indexed = base.attrs.size() * inheriting.attrs.size() > 256;
    std::unordered_map<std::string, std::size_t> index;
    if (indexed) {
        for (std::size_t i = 0; i < base.attrs.size(); ++i) index.try_emplace(folded(base.attrs[i].first), i);
    }
    for (const auto& [name, value] : inheriting.attrs) {
        std::optional<std::size_t> found;
        if (indexed) {
            const auto hit = index.find(folded(name));
            if (hit != index.end()) found = hit->second;
        } else {
            for (std::size_t i = 0; i < base.attrs.size(); ++i) {
                if (xml::equals_ignoring_case(base.attrs[i].first, name)) {
                    found = i;
                    break;
                }
            }
        }
        if (found) {
            base.attrs[*found].second = value;
        } else {
            if (indexed) index.try_emplace(folded(name), base.attrs.size());
            base.attrs.emplace_back(name, value);
        }
    }
}

// Folds the inheriting element into `base` (the expanded template) in place.
void merge_into(Element& base, const Element& inheriting) {
    base.tag = inheriting.tag;
    merge_attrs(base, inheriting);
    base.children.insert(base.children.end(), inheriting.children.begin(), inheriting.children.end());
    if (!inheriting.text.empty()) base.text = inheriting.text;
}

// The names of one inheritance chain. Real chains are a few links long and are searched in a list
// without allocating a tree; a hostile chain through thousands of templates moves to a set once it
// is long, so that checking it for a cycle stays n log n.
class NameSet {
public:
    [[nodiscard]] bool contains(std::string_view name) const {
        if (!tree_.empty()) return tree_.contains(name);
        const std::string_view* end = list_.data() + listed_;
        return std::find(list_.data(), end, name) != end;
    }
    void insert(std::string_view name) {
        if (tree_.empty() && listed_ < list_.size()) {
            list_[listed_++] = name;
            return;
        }
        if (tree_.empty()) tree_.insert(list_.begin(), list_.end());
        tree_.insert(name);
    }

private:
    std::array<std::string_view, 16> list_{};
    std::size_t listed_ = 0;
    std::set<std::string_view> tree_;
};

// The recursive step of expansion, followed as a loop: the elements of the chain from the given
// one to the last template reached.
std::vector<const Element*> inheritance_chain(const Element& element, const TemplateSource& source,
                                              std::vector<std::string>& errors) {
    std::vector<const Element*> chain{&element};
    NameSet expanding;  // names being expanded
    while (true) {
        const auto inherits = chain.back()->attr("inherits");
        if (!inherits || inherits->empty()) break;
        const std::string_view name = *inherits;
        if (expanding.contains(name)) {
            errors.push_back("inheritance cycle detected at template '" + std::string(name) +
                             "'; skipping this reference");
            break;
        }
        const Element* found = source.find(source.context, name);
        if (found == nullptr) {
            if (source.known == nullptr || !source.known(source.context, name)) {
                errors.push_back("unknown template '" + std::string(name) +
                                 "' referenced by inherits; skipping");
            }
            break;
        }
        expanding.insert(name);
        chain.push_back(found);
    }
    return chain;
}

// `out` becomes the chain merged from its last template to its first element, as `merge_into` folds
// one link after the other: the first element's tag, the attributes merged in that order, the
// children of every link from the last template's on, and the last non-empty text. It is written by
// assignment, so the strings and lists `out` already holds are reused where the shapes agree (a
// loader expanding many frames of one template allocates almost nothing after the first).
void assemble_chain(Element& out, const std::vector<const Element*>& chain) {
    const Element& last = *chain.back();
    out.tag = last.tag;
    out.attrs = last.attrs;
    out.text = last.text;
    std::size_t children = 0;
    for (const Element* link : chain) children += link->children.size();
    if (out.children.size() > children) out.children.erase(out.children.begin() + std::ptrdiff_t(children), out.children.end());
    out.children.reserve(children);
    std::size_t k = 0;
    for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
        for (const Element& child : (*link)->children) {
            if (k < out.children.size()) out.children[k] = child;
            else out.children.push_back(child);
            ++k;
        }
    }
    for (std::size_t i = chain.size() - 1; i-- > 0;) {
        out.tag = chain[i]->tag;
        merge_attrs(out, *chain[i]);
        if (!chain[i]->text.empty()) out.text = chain[i]->text;
    }
}

Element expand_inner(const Element& element, const TemplateSource& source, std::vector<std::string>& errors) {
    Element result;
    assemble_chain(result, inheritance_chain(element, source, errors));
    return result;
}

// A TemplateMap and the set of names known without being templates, as a source.
struct MapSource {
    const TemplateMap& templates;
    const KnownNames* known;
};

TemplateSource map_source(const MapSource& maps) {
    TemplateSource source;
    source.context = &maps;
    source.find = [](const void* context, std::string_view name) {
        return static_cast<const MapSource*>(context)->templates.find(name);
    };
    if (maps.known != nullptr) {
        source.known = [](const void* context, std::string_view name) {
            return static_cast<const MapSource*>(context)->known->contains(name);
        };
    }
    return source;
}

}  // namespace framexml_detail

std::optional<std::string_view> Element::attr(std::string_view attr_name) const noexcept {
    for (const auto& [key, value] : attrs) {
        if (xml::equals_ignoring_case(key, attr_name)) return std::string_view(value);
    }
    return std::nullopt;
}

bool Element::attr_bool(std::string_view attr_name) const noexcept {
    const auto value = attr(attr_name);
    return value && xml::equals_ignoring_case(*value, "true");
}

std::optional<bool> Element::attr_bool_opt(std::string_view attr_name) const noexcept {
    const auto value = attr(attr_name);
    if (!value) return std::nullopt;
    return xml::equals_ignoring_case(*value, "true");
}

std::optional<std::string_view> Element::name() const noexcept { return attr("name"); }

void TemplateMap::insert(std::string name, const Element* element) {
    folded_.try_emplace(framexml_detail::folded(name), name);
    exact_.insert_or_assign(std::move(name), element);
}

const Element* TemplateMap::find_exact(std::string_view name) const {
    const auto hit = exact_.find(name);
    return hit == exact_.end() ? nullptr : hit->second;
}

const Element* TemplateMap::find(std::string_view name) const {
    if (const auto* exact = find_exact(name)) return exact;
    const auto hit = folded_.find(framexml_detail::folded(name));
    return hit == folded_.end() ? nullptr : find_exact(hit->second);
}

TemplateMap ParsedDocument::templates() const {
    TemplateMap map;
    for (const auto& item : items) {
        const auto* tmpl = std::get_if<Template>(&item);
        if (tmpl == nullptr) continue;
        if (const auto name = tmpl->element.name()) map.insert(std::string(*name), &tmpl->element);
    }
    return map;
}

std::string Error::message() const { return "malformed FrameXML document: " + description; }

std::string bind_undeclared_prefixes(std::string_view text) {
    std::string current(text);
    for (int round = 0; round < max_prefix_rounds; ++round) {
        const auto parsed = xml::parse(current);
        if (parsed || parsed.error().kind != xml::ParseError::Kind::unbound_prefix) return current;
        const auto& prefix = parsed.error().prefix;
        if (prefix.empty()) return current;
        const auto tag_end = framexml_detail::root_tag_end(current);
        if (!tag_end) return current;
        std::size_t insert_at = *tag_end;
        if (insert_at > 0 && current[insert_at - 1] == '/') --insert_at;
        current.insert(insert_at, " xmlns:" + prefix + "=\"urn:quarnel:undeclared:" + prefix + "\"");
    }
    return current;
}

std::expected<ParsedDocument, Error> parse(std::string_view text) {
    using namespace framexml_detail;
    const auto read = [](std::string_view document_text) -> std::expected<ParsedDocument, xml::ParseError> {
        DocumentBuilder builder;
        if (auto events = xml::parse_events(document_text, builder); !events) return std::unexpected(events.error());
        return std::move(builder.document);
    };
    auto document = read(text);
    if (!document && document.error().kind == xml::ParseError::Kind::unbound_prefix) {
        document = read(bind_undeclared_prefixes(text));
    }
    if (!document) return std::unexpected(Error{document.error().description});
    return std::move(*document);
}

Element expand_from(const Element& element, const TemplateSource& source, std::vector<std::string>& errors) {
    return framexml_detail::expand_inner(element, source, errors);
}

void expand_from_into(Element& out, const Element& element, const TemplateSource& source,
                      std::vector<std::string>& errors) {
    framexml_detail::assemble_chain(out, framexml_detail::inheritance_chain(element, source, errors));
}

Element expand(const Element& element, const TemplateMap& templates, std::vector<std::string>& errors) {
    const framexml_detail::MapSource maps{templates, nullptr};
    return framexml_detail::expand_inner(element, framexml_detail::map_source(maps), errors);
}

Element expand_known(const Element& element, const TemplateMap& templates, const KnownNames& known,
                     std::vector<std::string>& errors) {
    const framexml_detail::MapSource maps{templates, &known};
    return framexml_detail::expand_inner(element, framexml_detail::map_source(maps), errors);
}

Element merge(const Element& expanded_template, const Element& inheriting) {
    Element result = expanded_template;
    framexml_detail::merge_into(result, inheriting);
    return result;
}

std::string resolve_name(std::string_view name, std::string_view parent_name) {
    constexpr std::string_view marker = "$parent";
    if (name.size() >= marker.size() && xml::equals_ignoring_case(name.substr(0, marker.size()), marker)) {
        return std::string(parent_name) + std::string(name.substr(marker.size()));
    }
    return std::string(name);
}

Element inherits_node(std::string_view tag, std::string_view template_name) {
    Element element;
    element.tag = tag;
    element.attrs.emplace_back("inherits", template_name);
    return element;
}

}  // namespace quarnel_ui::framexml
