// The interface file loader: walks a parsed FrameXML document inside the script host's Lua state. It
// follows includes and script files through a file provider, runs Lua files and inline scripts,
// keeps templates and fonts in the model, and builds every frame element by calling the interface's
// own CreateFrame and the frames' own script methods by name, exactly as a script would. Nothing a
// document holds stops the walk: every failing item becomes one line of the load report.
//
// Everything here runs on the main thread that owns the Lua state, never while the model is borrowed
// (the loader borrows it itself for single steps).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/status.hpp"

struct lua_State;

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_ui::loader {

using framexml::Element;
using framexml::ParsedDocument;

// The file reader of one load: the bytes of the file at a forward-slash path relative to the
// interface root, or nothing when there is no such file. The loader never writes.
using Provider = std::function<std::optional<std::string>(std::string_view path)>;

// A Lua value (a frame's or region's table) held in the registry for as long as the C++ side needs
// it, independent of the Lua stack. Move-only. An empty (default or moved-from) reference knows no
// state and pushes nothing.
class LuaRef {
public:
    LuaRef() noexcept = default;
    // A reference to the value at `index` (left on the stack). Allocates: raises a Lua error on
    // exhaustion, so call it inside Lua code or a protected step.
    static LuaRef at(lua_State* L, int index);
    // Pops the top value into a reference.
    static LuaRef pop(lua_State* L);
    ~LuaRef();
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef&& other) noexcept;
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    // Pushes the value; nothing for an empty reference.
    void push() const;
    // A second reference to the same value.
    [[nodiscard]] LuaRef share() const;
    [[nodiscard]] bool empty() const noexcept { return L_ == nullptr; }
    [[nodiscard]] lua_State* state() const noexcept { return L_; }

private:
    lua_State* L_ = nullptr;
    int ref_ = 0;
};

// Everything one load produced; the caller owns it and turns it into log lines.
struct LoadReport {
    std::vector<std::string> warnings;        // soft problems
    std::vector<std::string> errors;          // Lua errors, failing calls, unparsable includes
    std::vector<std::string> missing;         // references the provider could not supply
    std::vector<std::string> creation_trace;  // "-- Creating ..." while FrameXML debug logging is on
    status::Status status;                    // load-log lines and level of the document walked
    uint64_t frames_materialized = 0;         // frames CreateFrame returned
};

// One <Anchor> ready to apply to a frame or region.
struct DeferredAnchor {
    std::string point;                       // as written
    std::string relative_point;              // as written; the point when the element has none
    std::optional<std::string> relative_to;  // "$parent" resolved; none: the target's parent
    float x = 0;
    float y = 0;
    std::string label;  // of the frame being decorated
    LuaRef target;      // the frame or region to anchor
    bool is_region = false;
};

// Colour components of a <Color>-like element.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    bool operator==(const Rgba&) const = default;
};

// Texture coordinates of a <TexCoords> element.
struct TexRect {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    bool operator==(const TexRect&) const = default;
};

// The names of a frame for "$parent": its own, and the nearest named ancestor's ("Top" without one).
struct FrameNames {
    std::optional<std::string> own;
    std::string inherited = "Top";
    bool operator==(const FrameNames&) const = default;
};

// Frames one load may create: a base, and this many more for each element of the documents it
// walks, so that templates whose children inherit templates that multiply again cannot build
// without end from a small file.
inline constexpr uint64_t kFrameAllowanceBase = 4096;
inline constexpr uint64_t kFramesPerElement = 64;

class Loader {
public:
    // A loader over the state (which must hold its model) with the document path and the prefix
    // of load-log paths.
    Loader(lua_State* L, Provider provider, std::string current_path, std::string root_prefix);

    // ---- the document walk ------------------------------------------------------------------------
    // Takes the document's items in order, each with every file it pulls in, before the next.
    void load_doc(const ParsedDocument& document);
    // Runs the code as a Lua chunk named "@" + path with backslashes.
    static script::Step run(lua_State* L, std::string_view code, std::string_view path);
    // The root prefix and the path, with backslashes: every path shown in the load log.
    [[nodiscard]] std::string status_path(std::string_view path) const;
    // Appends the message to the warnings the first time the key is given in this load.
    void warn_once(std::string key, std::string message);

    // ---- expansion and creation -------------------------------------------------------------------
    // The element with its templates merged in; the expansion's warnings go to the report.
    [[nodiscard]] Element expand(const Element& element);
    // For a texture or font string: expanded only when its `inherits` names one registered template
    // (exactly, else ignoring ASCII case); otherwise an unchanged copy, without a warning.
    [[nodiscard]] Element expand_region(const Element& element);
    // As `expand` and `expand_region`, without copying an element that inherits nothing: the element
    // itself, or its expansion kept in `held`.
    [[nodiscard]] const Element& expanded(const Element& element, std::optional<Element>& held);
    [[nodiscard]] const Element& expanded_region(const Element& element, std::optional<Element>& held);
    // Creates the (expanded) element through CreateFrame and decorates it. `parent` null: no parent
    // frame. Returns the frame's table, or none when the element made no frame.
    std::optional<LuaRef> materialize(const Element& element, const LuaRef* parent, std::string_view parent_name);
    // The frame's own name (GetName) and its inherited name (nearest named ancestor, else "Top").
    [[nodiscard]] FrameNames frame_names(const LuaRef& frame);
    // The GlobalStrings string the text names, else the text (warning once when it looks like a key).
    [[nodiscard]] std::string resolve_text(std::string_view text, std::string_view label);

    // ---- decoration -----------------------------------------------------------------------------
    // Applies every attribute and child element the loader knows, in its fixed order, ending in
    // OnLoad. `child_name_context`: what "$parent" means for the frame's children and regions;
    // `parent_name`: what it means in the frame's own anchors.
    void decorate(const Element& element, const LuaRef& frame, std::string_view child_name_context,
                  std::string_view parent_name, std::string_view label);
    // The model kinds' attributes and <FogColor> (a section of `decorate`, before the frame's id).
    void decorate_model_attributes(const Element& element, const LuaRef& frame, std::string_view label);
    // The elements of the frame's kind (a section of `decorate`, after the title region and before
    // the scripts): status bars, sliders, colour pickers, buttons, edit boxes, message frames,
    // SimpleHTML and the minimap.
    void decorate_kind_elements(const Element& element, const LuaRef& frame, std::string_view child_name_context,
                                std::string_view label);

    // ---- fonts ------------------------------------------------------------------------------------
    // A top-level <Font>: the font object in the model, its element kept for inheritance, and the
    // global of its name.
    void do_font(const Element& element);
    // Whether a <Font> element of that name has been loaded.
    [[nodiscard]] static bool is_font_object(lua_State* L, std::string_view name);
    // The name of the font object reached from the name through templates, if any.
    [[nodiscard]] static std::optional<std::string> font_object_through_templates(lua_State* L, std::string_view name);

    // ---- anchors ----------------------------------------------------------------------------------
    // Applies one anchor; with `defer`, an anchor whose relative frame does not exist yet is kept in
    // `deferred_anchors` instead of being reported.
    void apply_anchor(DeferredAnchor anchor, bool defer);

    // ---- widget calls: the target's own method by name, failures into `errors` ---------------------
    // Frame calls report "{label}: {method}: {error}".
    void call(const LuaRef& target, std::string_view method, std::string_view label);
    void call_bool(const LuaRef& target, std::string_view method, bool value, std::string_view label);
    void call_int(const LuaRef& target, std::string_view method, int64_t value, std::string_view label);
    void call_float(const LuaRef& target, std::string_view method, float value, std::string_view label);
    void call_float2(const LuaRef& target, std::string_view method, float a, float b, std::string_view label);
    void call_float4(const LuaRef& target, std::string_view method, float a, float b, float c, float d,
                     std::string_view label);
    void call_string(const LuaRef& target, std::string_view method, std::string_view value, std::string_view label);
    void call_table(const LuaRef& target, std::string_view method, const LuaRef& table, std::string_view label);
    void call_string_opt(const LuaRef& target, std::string_view method, std::string_view value,
                         std::optional<std::string_view> second, std::string_view label);
    // A styled text frame's methods: the fixed style name first.
    void call_style_string(const LuaRef& target, std::string_view method, std::string_view style,
                           std::string_view value, std::string_view label);
    void call_style_float4(const LuaRef& target, std::string_view method, std::string_view style, float a, float b,
                           float c, float d, std::string_view label);
    // Region calls report "{label}: region {method}: {error}".
    void call_region(const LuaRef& target, std::string_view method, std::string_view label);
    void call_region_string(const LuaRef& target, std::string_view method, std::string_view value,
                            std::string_view label);
    void call_region_float(const LuaRef& target, std::string_view method, float value, std::string_view label);
    void call_region_float4(const LuaRef& target, std::string_view method, float a, float b, float c, float d,
                            std::string_view label);
    // One button state texture: every child of `child_tag` (`NormalTexture`, ...) through the setter
    // (`SetNormalTexture`, ...) and the region its getter gives back. `child_name_context`: what
    // "$parent" means for the button's children.
    void apply_button(const Element& button, const LuaRef& frame, std::string_view child_tag, std::string_view setter,
                      std::string_view child_name_context, std::string_view label);

    // ---- region appliers (always in this order: layout, font, visual) -------------------------------
    // Size, anchors and justification of a texture or font string. `parent_name`: what "$parent"
    // means; `skip_justify` only for a button's label, whose justification the button applies.
    void apply_region_layout(const Element& element, const LuaRef& region, std::string_view parent_name,
                             std::string_view label, bool skip_justify);
    // A font string's font object, font parts and text.
    void apply_fontstring_font(const Element& element, const LuaRef& region, std::string_view label);
    // Texture file or colour, gradient, coordinates, blend mode, vertex colour.
    void apply_region_visual(const Element& element, const LuaRef& region, bool is_texture, std::string_view label);

    // ---- state of one load ------------------------------------------------------------------------
    std::string current_path;  // forward slashes, relative to root_prefix
    LoadReport report;
    std::vector<DeferredAnchor> deferred_anchors;
    lua_State* lua = nullptr;
    Provider provider;
    std::string root_prefix;  // "Interface/AddOns/" for an addon loaded on demand; else empty
    std::set<std::string, std::less<>> warned;

private:
    // The documents being walked, outermost first: an include of one of them is refused.
    std::vector<std::string> walking_;
    void include(const framexml::Include& item);
    void script_file(const framexml::Script& item);
    void inline_script(const framexml::Script& item);
    void register_template(const Element& element);
    // Expansion looks names up in the model's template map itself; this view of it serves only the
    // lookups ignoring letter case, built at the first such lookup and again when the map grew
    // (entries are replaced in place and never removed, so the borrowed elements stay put).
    std::optional<framexml::TemplateMap> template_view_;
    std::size_t template_view_size_ = 0;
    // The document's own frames are expanded into this one element in turn, so that its strings and
    // lists are reused from frame to frame; busy while the frame built from it is being made.
    Element top_frame_scratch_;
    bool top_frame_scratch_busy_ = false;
    // `expand` written into `out`, reusing its storage.
    void expand_into(Element& out, const Element& element);
    // A frame item of the document: expanded and made.
    void materialize_top(const Element& element);
    // How many frames this load may still create (see kFrameAllowanceBase).
    uint64_t frame_allowance_ = kFrameAllowanceBase;
    bool allowance_reported_ = false;
};

// ---- entry points: each returns the whole report --------------------------------------------------
// On the host's state, with an empty path and root prefix.
[[nodiscard]] LoadReport load(script::UiScript& host, const ParsedDocument& document, Provider provider);
// As `load`, with the document's path.
[[nodiscard]] LoadReport load_in(script::UiScript& host, const ParsedDocument& document, std::string_view path,
                                 Provider provider);
// As `load_in`, given the Lua state.
[[nodiscard]] LoadReport load_into(lua_State* L, const ParsedDocument& document, std::string_view path,
                                   Provider provider);
// The general form: `root_prefix` goes in front of every load-log path.
[[nodiscard]] LoadReport load_into_under(lua_State* L, const ParsedDocument& document, std::string_view path,
                                         Provider provider, std::string_view root_prefix);

// The path of a file referenced from a document in folder `dir`: backslashes become slashes, a
// leading "/" starts from the root, "." and empty segments go, ".." removes the segment before it
// (a ".." with nothing to remove is kept).
[[nodiscard]] std::string join_ref(std::string_view dir, std::string_view reference);

// Gives the existing frame `frame` (made by CreateFrame with the kind) the content of the template named by `inherits`. Returns the warnings, then the errors;
// the frame exists and stays usable in every case. Runs inside the Lua call of CreateFrame.
[[nodiscard]] std::vector<std::string> apply_template(lua_State* L, const LuaRef& frame, std::string_view kind,
                                                      std::string_view inherits);

// ---- value readers ---------------------------------------------------------------------------------
// x and y of the element's <AbsDimension> child, else of the element itself; each absent on its own.
[[nodiscard]] std::pair<std::optional<float>, std::optional<float>> abs_dim(const Element& element);
// `val` of the element's <AbsValue> child, else of the element itself.
[[nodiscard]] std::optional<float> abs_value(const Element& element);
// r, g, b (0 when missing or unparsable) and a (1 when missing or unparsable).
[[nodiscard]] Rgba color_of(std::span<const std::pair<std::string, std::string>> attributes);
// The first <TexCoords> child's left, right, top, bottom, present only when all four parse.
[[nodiscard]] std::optional<TexRect> tex_coords_of(std::span<const Element> children);

}  // namespace quarnel_ui::loader
