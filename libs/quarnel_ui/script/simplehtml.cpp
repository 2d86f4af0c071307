/*
 * Gives SimpleHTML frames their Lua methods and turns a markup text into a column of regions. The
 * model keeps a state per frame: four text styles, a hyperlink format and the regions of the last
 * layout. Setters check their arguments, then change one style through html_edit; the style
 * getters answer the look resolve_font works out from the font object and the style's own parts.
 * Changing a style leaves regions already laid out as they are: set_text reads the styles and the
 * format while it builds the column, so they have to be set before it.
 */
#include "quarnel_ui/script/simplehtml.hpp"

#include <fmt/format.h>
#include <lua.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/font_block.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/simplehtml/parse.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::script::simplehtml {

namespace html_detail {

using widget::FrameHandle;
using widget::RegionHandle;

// The position is the style number used to index a state's `fonts`, so the order must match the
// tag list in element_of_xml_tag. Number 0, the paragraph, is also what is used when no style is
// named.
constexpr std::string_view kElementNames[kElementCount] = {"P", "H1", "H2", "H3"};

// A float as its shortest decimal text that reads back to the same float, never with an exponent.
std::string html_float_text(float value) {
    // 128 characters are ample for the fixed form: the largest float has 39 digits, and tiny ones
    // need a few dozen zeros after the point.
    std::array<char, 128> buffer{};
    const auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (ec != std::errc{}) return "0";
    return std::string(buffer.data(), end);
}

// A number argument (numeric strings accepted), else the conversion error.
float html_number(lua_State* L, int index) {
    // The index in the message is the stack position, with the receiver as 1. For SetSpacing("P",
    // "x") the style name is stepped over, so the message speaks of argument #3.
    if (lua_isnumber(L, index) == 0) {
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                     lua_type(L, index) == LUA_TNONE ? "no value" : luaL_typename(L, index)));
    }
    return float(lua_tonumber(L, index));
}

// The receiver of a method, raised as an error when it is no live SimpleHTML frame.
FrameHandle html_self(lua_State* L) {
    // The general frame check comes first; html_handle then checks that the frame still exists in
    // the arena and is of the SimpleHTML kind.
    object::check_frame(L, 1);
    return object::value_or_raise(L, html_handle(L, 1));
}

// The text style named by the argument at `*index` (stepping past it), else the paragraph.
uint32_t html_element(lua_State* L, int* index) { return take_element(L, index); }

// Applies `edit` to one text style of the receiver, the model held exclusively.
template <class Edit>
void html_edit(lua_State* L, FrameHandle frame, uint32_t element, Edit&& edit) {
    // The model stays borrowed until `edit` returns, so an edit must not borrow it again. Callers
    // parse and check their arguments beforehand, which also means a bad argument raises before
    // anything has changed.
    auto model = model::borrow_mut(L);
    edit(state_of(*model, frame).fonts[element]);
}

// Shared start of the style getters: checks the receiver, steps `*index` past an optional style
// name and answers the resolved look. It goes through read_font, so asking creates no state for a
// frame that has none.
BlockPaint html_look(lua_State* L, int* index) {
    const FrameHandle frame = html_self(L);
    const uint32_t element = html_element(L, index);
    (void)frame;
    return object::value_or_raise(L, read_font(L, 1, element));
}

void html_push_optional_string(lua_State* L, const std::optional<std::string>& text) {
    if (text) {
        lua_pushlstring(L, text->data(), text->size());
    } else {
        lua_pushnil(L);
    }
}

// ---- the methods ---------------------------------------------------------------------------

int html_set_font_object(lua_State* L) {
    // With a registered name the style is tied to that font object. Without a name the tie is
    // dropped, but the look it gave is first copied into the style, so the text looks the same
    // afterwards.
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    const auto name = object::value_or_raise(L, font::resolve(L, "SetFontObject", index));
    if (name) {
        bool known = false;
        {
            // The inner scope ends this borrow before the error is raised or html_edit borrows the
            // model exclusively.
            const auto model = model::borrow(L);
            known = model->font_object(*name) != nullptr;
        }
        if (!known) object::raise(L, fmt::format("SetFontObject: no font object named '{}' is registered", *name));
        // Just the tie changes. Parts the style has marked as its own stay marked and go on
        // overriding the new object: after SetFont with height 18, an object of height 12 still
        // gives 18.
        html_edit(L, frame, element, [&](ElementFont& font) { font.font_object = *name; });
        return 0;
    }
    // Must be read before the edit, while the font object is still tied; resolve_font can no
    // longer see its parts once the name is reset.
    const BlockPaint look = object::value_or_raise(L, read_font(L, 1, element));
    html_edit(L, frame, element, [&](ElementFont& font) {
        font.font = look.font;
        font.height = look.height;
        font.outline = look.outline;
        font.color = look.color;
        font.shadow = look.shadow;
        font.justify = look.justify;
        // A part is marked as the style's own when the look has a value for it. Outline and
        // justification have a value in every look, so they are marked outright. Spacing needs no
        // copy, as it does not come from the font object.
        if (look.font) font.marks.font = true;
        if (look.height) font.marks.height = true;
        if (look.color) font.marks.color = true;
        if (look.shadow) font.marks.shadow = true;
        font.marks.outline = true;
        font.marks.justify_h = true;
        font.marks.justify_v = true;
        font.font_object.reset();
    });
    return 0;
}

int html_get_font_object(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    bool known = false;
    // A style can name a font object the model does not know. The look then still carries the
    // name, so registration is checked here and nil is answered instead of a wrapper.
    if (look.font_object) {
        const auto model = model::borrow(L);
        known = model->font_object(*look.font_object) != nullptr;
    }
    if (!known) {
        lua_pushnil(L);
        return 1;
    }
    font::wrapper(L, *look.font_object);
    return 1;
}

int html_set_font(lua_State* L) {
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    // Font and height sit at `index` and `index + 1`, so SetFont("H1", font, 14) reads them from
    // positions 3 and 4, and the outline from 5.
    auto args = object::value_or_raise(L, font_block::set_font_args(L, index, index + 1, "SimpleHTML"));
    std::optional<types::Outline> outline;
    // An outline argument that is no string, a missing one included, leaves the style's outline
    // and its mark as they were.
    if (lua_type(L, index + 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, index + 2, &length);
        outline = types::Outline::flags(std::string_view(bytes, length));
    }
    const bool has_font = !args.font.empty();
    // An empty font keeps the former one, yet the height is still applied and marked. The result
    // tells the two cases apart: 1 when a font was given, nil otherwise.
    html_edit(L, frame, element, [&](ElementFont& font) {
        if (has_font) {
            font.font = args.font;
            font.marks.font = true;
        }
        font.height = args.height;
        font.marks.height = true;
        if (outline) {
            font.outline = *outline;
            font.marks.outline = true;
        }
    });
    if (has_font) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

int html_get_font(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    html_push_optional_string(L, look.font);
    if (look.height) {
        lua_pushnumber(L, double(*look.height));
    } else {
        lua_pushnil(L);
    }
    // The outline comes back as one word, and as an empty string for values other than these two.
    // Font and height may each be nil before it, so there are three results in any case.
    switch (look.outline.value()) {
        case types::Outline::Normal: lua_pushliteral(L, "OUTLINE"); break;
        case types::Outline::Thick: lua_pushliteral(L, "THICKOUTLINE"); break;
        default: lua_pushliteral(L, ""); break;
    }
    return 3;
}

types::Color html_rgba_at(lua_State* L, int index) { return rgba(L, index); }

int html_set_text_color(lua_State* L) {
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    // Reads and checks the colour before html_edit, so a bad component raises with the style
    // unchanged.
    const types::Color color = html_rgba_at(L, index);
    html_edit(L, frame, element, [&](ElementFont& font) {
        font.color = color;
        font.marks.color = true;
    });
    return 0;
}

void html_push_color(lua_State* L, const types::Color& color) {
    lua_pushnumber(L, double(color.r));
    lua_pushnumber(L, double(color.g));
    lua_pushnumber(L, double(color.b));
    lua_pushnumber(L, double(color.a));
}

int html_get_text_color(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    // A look without a colour reads as opaque white, the same default set_text gives to the font
    // strings it makes.
    html_push_color(L, look.color.value_or(types::Color{1, 1, 1, 1}));
    return 4;
}

int html_set_shadow_color(lua_State* L) {
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    const types::Color color = html_rgba_at(L, index);
    html_edit(L, frame, element, [&](ElementFont& font) {
        // Colour and offset share one shadow entry and one mark. The offset is kept from the
        // style's own entry, so setting the colour after an offset of 1, -1 keeps 1, -1; with no
        // entry it starts at 0, 0.
        const ElementShadow old = font.shadow.value_or(ElementShadow{types::Color{0, 0, 0, 1}, 0, 0});
        font.shadow = ElementShadow{color, old.x, old.y};
        font.marks.shadow = true;
    });
    return 0;
}

int html_get_shadow_color(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    // Without a shadow the answer is opaque black, matching the colour SetShadowOffset starts
    // from.
    html_push_color(L, look.shadow ? look.shadow->color : types::Color{0, 0, 0, 1});
    return 4;
}

int html_set_shadow_offset(lua_State* L) {
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    // Both numbers are converted before the edit, so a bad second one does not leave half an
    // offset behind.
    const float x = html_number(L, index);
    const float y = html_number(L, index + 1);
    html_edit(L, frame, element, [&](ElementFont& font) {
        // The counterpart of SetShadowColor: the colour is kept and the offset replaced, with
        // opaque black when the style has no shadow yet.
        const types::Color color = font.shadow ? font.shadow->color : types::Color{0, 0, 0, 1};
        font.shadow = ElementShadow{color, x, y};
        font.marks.shadow = true;
    });
    return 0;
}

int html_get_shadow_offset(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    lua_pushnumber(L, look.shadow ? double(look.shadow->x) : 0.0);
    lua_pushnumber(L, look.shadow ? double(look.shadow->y) : 0.0);
    return 2;
}

int html_set_spacing(lua_State* L) {
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    const float spacing = html_number(L, index);
    // Spacing has no mark because resolve_font takes it from the style in every case. set_text
    // uses it as the gap below a paragraph of this style.
    html_edit(L, frame, element, [&](ElementFont& font) { font.spacing = spacing; });
    return 0;
}

int html_get_spacing(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    lua_pushnumber(L, double(look.spacing));
    return 1;
}

// SetJustifyH and SetJustifyV: the bits of the axis (`mask`) take the parsed word's.
void html_set_justify(lua_State* L, uint32_t mask, bool horizontal) {
    const FrameHandle frame = html_self(L);
    int index = 2;
    const uint32_t element = html_element(L, &index);
    const auto usage = [&] { return horizontal ? justify::usage_h("SimpleHTML") : justify::usage_v("SimpleHTML"); };
    const int type = lua_type(L, index);
    // The type is tested before lua_tolstring, which answers null for other types. A number passes
    // here as its text and is then up to parse_bits.
    if (type != LUA_TSTRING && type != LUA_TNUMBER) object::raise(L, usage());
    size_t length = 0;
    const char* bytes = lua_tolstring(L, index, &length);
    const auto bits = justify::parse_bits(std::string_view(bytes, length));
    if (!bits) object::raise(L, usage());
    html_edit(L, frame, element, [&](ElementFont& font) {
        // Clearing with `~mask` and masking the new bits confines the change to one axis: setting
        // the horizontal word leaves the vertical bits alone. The mark is set per axis too, so the
        // other axis can still follow the font object.
        font.justify = (font.justify & ~mask) | (*bits & mask);
        if (horizontal) {
            font.marks.justify_h = true;
        } else {
            font.marks.justify_v = true;
        }
    });
}

int html_set_justify_h(lua_State* L) {
    html_set_justify(L, justify::kHorizontalBits, true);
    return 0;
}

int html_set_justify_v(lua_State* L) {
    html_set_justify(L, justify::kVerticalBits, false);
    return 0;
}

int html_get_justify_h(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    const std::string_view name = justify::Justify::name_h(look.justify);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int html_get_justify_v(lua_State* L) {
    int index = 2;
    const BlockPaint look = html_look(L, &index);
    const std::string_view name = justify::Justify::name_v(look.justify);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

int html_set_text(lua_State* L) {
    const FrameHandle frame = html_self(L);
    // Arguments that are neither string nor number leave the text empty, so SetText(nil) lays out
    // an empty text in place of the former page.
    std::string text;
    if (lua_type(L, 2) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 2, &length);
        text = binding_abi::lossy_utf8(std::string_view(bytes, length));
    } else if (lua_type(L, 2) == LUA_TNUMBER) {
        // The number is narrowed to float before it is written: 2.50 shows as "2.5", and 16777217
        // becomes 16777216.
        text = html_float_text(float(lua_tonumber(L, 2)));
    }
    auto model = model::borrow_mut(L);
    (void)set_text(*model, frame, text);
    return 0;
}

int html_set_hyperlink_format(lua_State* L) {
    const FrameHandle frame = html_self(L);
    if (lua_type(L, 2) != LUA_TSTRING) object::raise(L, R"(Usage: <SimpleHTML>:SetHyperlinkFormat("format"))");
    size_t length = 0;
    const char* bytes = lua_tolstring(L, 2, &length);
    std::string format(bytes, length);
    // The format is refused when it is not UTF-8, whereas SetText passes its text through
    // lossy_utf8 instead of raising. The new format takes effect at the next set_text.
    if (!binding_abi::is_utf8(format)) object::raise(L, "bad argument #2 (invalid UTF-8 string)");
    auto model = model::borrow_mut(L);
    state_of(*model, frame).hyperlink_format = std::move(format);
    return 0;
}

int html_get_hyperlink_format(lua_State* L) {
    const FrameHandle frame = html_self(L);
    // Starts from the default, so a frame without a state answers the format set_text would use
    // for it, and no state is created by asking.
    std::string format(parse::kDefaultHyperlinkFormat);
    {
        const auto model = model::borrow(L);
        if (const SimpleHtmlState* state = find_state(*model, frame)) format = state->hyperlink_format;
    }
    lua_pushlstring(L, format.data(), format.size());
    return 1;
}

struct HtmlMethod {
    const char* name;
    lua_CFunction function;
};

// install walks this table, so a new method needs just an entry here.
constexpr HtmlMethod kHtmlMethods[] = {
    {"SetFontObject", &html_set_font_object},
    {"GetFontObject", &html_get_font_object},
    {"SetFont", &html_set_font},
    {"GetFont", &html_get_font},
    {"SetTextColor", &html_set_text_color},
    {"GetTextColor", &html_get_text_color},
    {"SetShadowColor", &html_set_shadow_color},
    {"GetShadowColor", &html_get_shadow_color},
    {"SetShadowOffset", &html_set_shadow_offset},
    {"GetShadowOffset", &html_get_shadow_offset},
    {"SetSpacing", &html_set_spacing},
    {"GetSpacing", &html_get_spacing},
    {"SetJustifyH", &html_set_justify_h},
    {"GetJustifyH", &html_get_justify_h},
    {"SetJustifyV", &html_set_justify_v},
    {"GetJustifyV", &html_get_justify_v},
    {"SetText", &html_set_text},
    {"SetHyperlinkFormat", &html_set_hyperlink_format},
    {"GetHyperlinkFormat", &html_get_hyperlink_format},
};

// ---- layout --------------------------------------------------------------------------------

// The previous call's regions of one kind, handed out again in their order.
struct HtmlReusePool {
    // Two queues, since a region's kind is not changed on reuse: an old texture can stand in for a
    // new image, but not for a paragraph.
    std::deque<RegionHandle> textures;
    std::deque<RegionHandle> font_strings;

    // Taking from the front pairs the nth paragraph with the nth old font string whatever lies
    // between them. A page of paragraph, image, paragraph that becomes paragraph, paragraph, image
    // reuses all three regions.
    std::optional<RegionHandle> take(uint8_t kind) {
        auto& pool = kind == region::kind::texture ? textures : font_strings;
        if (pool.empty()) return std::nullopt;
        const RegionHandle handle = pool.front();
        pool.pop_front();
        return handle;
    }
};

// A region of the kind for the next block: a reused one made like new, else a new one; none when
// the frame is gone.
std::optional<RegionHandle> html_region(model::Model& model, FrameHandle frame, uint8_t kind, HtmlReusePool& pool) {
    if (const auto reused = pool.take(kind)) {
        // Not tested for null: set_text puts a handle into the pool after finding its region in
        // the arena, and frees no pooled region before the loop is done.
        widget::Region* record = model.arena.region_mut(*reused);
        // Scripts may have changed these since the last layout, so they are put back to what a new
        // region gets. The remaining contents are replaced by set_text, which assigns a whole new
        // RegionData.
        record->layer = widget::draw_layer::artwork;
        record->sublevel = 0;
        record->detached = false;
        // Its rectangle stays: the layout pass moves it when the new inputs differ, and when they
        // are the same the old one is the right one.
        return reused;
    }
    return model.arena.create_region(frame, kind, widget::draw_layer::artwork, 0);
}

// Past this many attached regions a frame's region orders would reach the bits of the draw key that
// order sub-levels; a column that keeps changing shape creates regions on every call, so the
// frame's orders are renumbered compactly (in the same relative order) well before that.
constexpr uint32_t kHtmlOrderRenumberAt = 2048;

void html_compact_orders(widget::WidgetArena& arena, FrameHandle frame) {
    widget::Frame* record = arena.frame_mut(frame);
    // Below the limit nothing is touched, so ordinary calls skip the sort. A frame with few
    // regions can get here too, because the counter also counts regions freed since.
    if (record == nullptr || record->region_counter < kHtmlOrderRenumberAt) return;
    std::vector<widget::Region*> live;
    for (const RegionHandle handle : record->regions) {
        if (widget::Region* region = arena.region_mut(handle)) live.push_back(region);
    }
    // Sorting by the old order before numbering keeps what is drawn over what. Orders 5, 900 and
    // 2047 become 0, 1 and 2, and the counter becomes 3, one past the highest. This covers all of
    // the frame's regions, not just those made by set_text.
    std::stable_sort(live.begin(), live.end(),
                     [](const widget::Region* a, const widget::Region* b) { return a->order < b->order; });
    for (size_t i = 0; i < live.size(); ++i) live[i]->order = uint32_t(i);
    record->region_counter = uint32_t(live.size());
}

}  // namespace html_detail

using namespace html_detail;

uint32_t take_element(lua_State* L, int* index) {
    // Only real strings can name a style, so a number is left in place as the first value.
    // SetSpacing("h2", 4) moves the index from 2 to 3 and answers 2; SetSpacing(4) answers 0 with
    // the index still at 2.
    if (lua_type(L, *index) != LUA_TSTRING) return 0;
    size_t length = 0;
    const char* bytes = lua_tolstring(L, *index, &length);
    const std::string_view word(bytes, length);
    for (uint32_t element = 0; element < kElementCount; ++element) {
        if (xml::equals_ignoring_case(word, kElementNames[element])) {
            ++*index;
            return element;
        }
    }
    // An unknown word is not an error here: it stays at `*index` and the caller reads it as its
    // own argument, such as the name of a font object.
    return 0;
}

std::optional<uint32_t> element_of_xml_tag(std::string_view tag) {
    // Listed by style number, parallel to kElementNames: "FontStringHeader2" is number 2, the
    // style scripts call "H2".
    static constexpr std::string_view tags[kElementCount] = {"FontString", "FontStringHeader1", "FontStringHeader2",
                                                             "FontStringHeader3"};
    for (uint32_t element = 0; element < kElementCount; ++element) {
        if (xml::equals_ignoring_case(tag, tags[element])) return element;
    }
    return std::nullopt;
}

types::Color rgba(lua_State* L, int index) {
    types::Color color;
    color.r = html_number(L, index);
    color.g = html_number(L, index + 1);
    color.b = html_number(L, index + 2);
    // Alpha is stricter than the colour parts: the string "0.5" is converted for red but counts as
    // absent here and gives 1.
    color.a = lua_type(L, index + 3) == LUA_TNUMBER ? float(lua_tonumber(L, index + 3)) : 1.0f;
    return color;
}

SimpleHtmlState& state_of(model::Model& model, widget::FrameHandle frame) {
    // try_emplace builds a default state when the frame has none and leaves an existing one as it
    // is, so this can be called freely before an edit.
    return model.simplehtml_states->try_emplace(frame).first->second;
}

const SimpleHtmlState* find_state(const model::Model& model, widget::FrameHandle frame) {
    const auto found = model.simplehtml_states->find(frame);
    return found == model.simplehtml_states.end() ? nullptr : &found->second;
}

std::expected<widget::FrameHandle, LuaError> html_handle(lua_State* L, int index) {
    auto handle = object::frame_handle_of(L, index);
    if (!handle) return handle;
    // The borrow lasts until this function returns, so a caller must take the handle first and
    // borrow the model afterwards, as read_font and edit_font do.
    const auto model = model::borrow(L);
    const widget::Frame* frame = model->arena.frame(*handle);
    if (frame == nullptr || frame->kind != widget::FrameKind::SimpleHTML) {
        return std::unexpected(LuaError{"not a SimpleHTML"});
    }
    return handle;
}

// Built in layers: the defaults of BlockPaint, then the parts of the font object, then the parts
// marked as the style's own. With an object of height 12 and an own height of 18 the look has
// height 18 and the object's font.
BlockPaint resolve_font(const model::Model& model, const ElementFont& element) {
    BlockPaint look;
    if (element.font_object) {
        // The name is kept even if no such object is registered; the object's parts are then
        // skipped and the defaults remain beneath the style's own parts.
        look.font_object = element.font_object;
        if (const font::FontObject* object = model.font_object(*element.font_object)) {
            look.font = object->font;
            look.height = object->height;
            if (object->shadow) look.shadow = ElementShadow{object->shadow->color, object->shadow->x, object->shadow->y};
            look.color = object->color;
            look.outline = object->outline;
            // An axis the object does not set becomes centre or middle. Both axes are replaced
            // together, while the other bits of the default justification are kept.
            uint32_t horizontal = justify::kCenter;
            if (object->justify_h) {
                switch (*object->justify_h) {
                    case justify::Horizontal::Left: horizontal = justify::kLeft; break;
                    case justify::Horizontal::Right: horizontal = justify::kRight; break;
                    default: horizontal = justify::kCenter; break;
                }
            }
            uint32_t vertical = justify::kMiddle;
            if (object->justify_v) {
                switch (*object->justify_v) {
                    case justify::Vertical::Top: vertical = justify::kTop; break;
                    case justify::Vertical::Bottom: vertical = justify::kBottom; break;
                    default: vertical = justify::kMiddle; break;
                }
            }
            look.justify = (kDefaultElementJustify & ~(justify::kHorizontalBits | justify::kVerticalBits)) |
                           horizontal | vertical;
        }
    }
    // Spacing and marks are copied whatever the font object holds. The marks travel with the look
    // so that set_text can pass on which parts are the style's own.
    look.spacing = element.spacing;
    look.marks = element.marks;
    if (element.marks.font) look.font = element.font;
    if (element.marks.height) look.height = element.height;
    if (element.marks.outline) look.outline = element.outline;
    if (element.marks.color) look.color = element.color;
    if (element.marks.shadow) look.shadow = element.shadow;
    // Each axis is merged by itself, so a style that set its horizontal word alone still takes the
    // vertical one from the layer below.
    if (element.marks.justify_h) {
        look.justify = (look.justify & ~justify::kHorizontalBits) | (element.justify & justify::kHorizontalBits);
    }
    if (element.marks.justify_v) {
        look.justify = (look.justify & ~justify::kVerticalBits) | (element.justify & justify::kVerticalBits);
    }
    return look;
}

std::expected<BlockPaint, LuaError> read_font(lua_State* L, int index, uint32_t element) {
    const auto frame = html_handle(L, index);
    if (!frame) return std::unexpected(frame.error());
    // Reading falls back to the paragraph for a number out of range, whereas edit_font and
    // apply_element_font_parts answer an error and change nothing.
    if (element >= kElementCount) element = 0;
    const auto model = model::borrow(L);
    const SimpleHtmlState* state = find_state(*model, *frame);
    // A frame without a state is resolved from a default style, so the answer matches what
    // state_of would create.
    return resolve_font(*model, state ? state->fonts[element] : ElementFont{});
}

Step edit_font(lua_State* L, int index, uint32_t element, const std::function<void(ElementFont&)>& edit) {
    const auto frame = html_handle(L, index);
    if (!frame) return std::unexpected(frame.error());
    if (element >= kElementCount) return std::unexpected(LuaError{"text style out of range"});
    auto model = model::borrow_mut(L);
    edit(state_of(*model, *frame).fonts[element]);
    return {};
}

Step apply_element_font_parts(lua_State* L, int frame_index, uint32_t element, std::optional<std::string_view> font,
                              std::optional<float> height, std::optional<std::string_view> outline) {
    // Checked before state_of, so a bad style number creates no state. The frame's kind is not
    // checked here, unlike in edit_font; the caller has to pass a SimpleHTML.
    if (element >= kElementCount) return std::unexpected(LuaError{"text style out of range"});
    const auto frame = object::frame_handle_of(L, frame_index);
    if (!frame) return std::unexpected(frame.error());
    auto model = model::borrow_mut(L);
    ElementFont& entry = state_of(*model, *frame).fonts[element];
    // An empty font leaves the mark unset, so the font of a tied font object still shows through.
    if (font && !font->empty()) {
        entry.font = std::string(*font);
        entry.marks.font = true;
    }
    if (height) {
        entry.height = *height;
        entry.marks.height = true;
    }
    if (outline) {
        entry.outline = types::Outline::parse(*outline);
        entry.marks.outline = true;
    }
    return {};
}

bool set_text(model::Model& model, widget::FrameHandle frame, std::string_view text) {
    // The previous call's regions wait to be reused in their order, kind by kind. Freeing them and
    // making new ones would hand out fresh script ids at every call, and a page that scripts set
    // again and again would grow the layout graph, whose nodes are those ids, without end.
    HtmlReusePool pool;
    // The list is moved out of the state, which then holds no regions until the new list is stored
    // at the end.
    std::vector<RegionHandle> previous;
    if (const auto found = model.simplehtml_states->find(frame); found != model.simplehtml_states->end()) {
        previous = std::exchange(found->second.regions, {});
    }
    for (const RegionHandle handle : previous) {
        const widget::Region* record = model.arena.region(handle);
        if (record == nullptr) continue;
        // A region is reused only while it still belongs to this frame and has one of the two
        // kinds; others are freed. Handles whose region is already gone are skipped.
        if (record->owner == frame && record->kind == region::kind::texture) {
            pool.textures.push_back(handle);
        } else if (record->owner == frame && record->kind == region::kind::font_string) {
            pool.font_strings.push_back(handle);
        } else {
            region::free_region(model, handle);
        }
    }

    // Region creation follows, so the record is read for the name now and merely compared with
    // null later on.
    const widget::Frame* record = model.arena.frame(frame);
    const std::string frame_name = record != nullptr && record->name ? *record->name : std::string();
    const SimpleHtmlState* existing = find_state(model, frame);
    const std::string format = existing ? existing->hyperlink_format : std::string(parse::kDefaultHyperlinkFormat);

    parse::Parse parsed = parse::parse_markup(text, frame_name, format);
    for (std::string& warning : parsed.warnings) model.record_warning(std::move(warning));

    const ids::ScriptId frame_id = record != nullptr ? model.frame_id(frame) : ids::ScriptId{};
    // This is the width from the frame's layout input, 0 when it has none. It becomes the width of
    // the paragraphs made below and is not updated here if the frame is resized later.
    float frame_width = 0;
    if (const auto input = model.layout_inputs.find(frame); input != model.layout_inputs.end()) {
        frame_width = input->second.width;
    }

    std::vector<RegionHandle> made;
    // The vertical distance from the bottom of the last paragraph to the next block, negative
    // downwards. A paragraph with spacing 2 sets it to -2; an image 30 high then sits at -2 and
    // lowers it to -32, where the next paragraph starts.
    float offset = 0;
    std::optional<ids::ScriptId> previous_text;
    for (const parse::Block& block : parsed.blocks) {
        if (const auto* image = std::get_if<parse::Image>(&block)) {
            const auto handle = html_region(model, frame, region::kind::texture, pool);
            // No region could be made, so the layout stops here and keeps the blocks placed so
            // far.
            if (!handle) break;
            const ids::ScriptId id = model.region_id(*handle);
            made.push_back(*handle);
            types::RegionData data;
            // The first point is the image's own corner or edge, the second the one on the
            // paragraph above. An alignment other than these three gives no anchor.
            std::optional<std::pair<uint8_t, uint8_t>> points;
            if (image->align == justify::kLeft) points = {{layout::point::TopLeft, layout::point::BottomLeft}};
            if (image->align == justify::kCenter) points = {{layout::point::Top, layout::point::Bottom}};
            if (image->align == justify::kRight) points = {{layout::point::TopRight, layout::point::BottomRight}};
            if (points) {
                // Images hang from the last paragraph, not from an earlier image, which is why
                // `offset` has to add up the heights in between. Before any paragraph they are
                // pinned to the frame's own top.
                if (previous_text) {
                    data.anchors = {{uint32_t(*previous_text), 0, offset, points->first, points->second}};
                } else {
                    data.anchors = {{uint32_t(frame_id), 0, 0, points->first, points->first}};
                }
            }
            data.texture = image->src;
            data.size = std::array<float, 2>{image->width, image->height};
            data.justify = justify::Justify{justify::Horizontal::Center, justify::Vertical::Middle};
            model.region_data[*handle] = std::move(data);
            (void)id;
            // A floating image takes no room in the column, so the next block starts at the same
            // height beside it.
            if (!image->floats) {
                // A given height is used as it stands. With height 0 and a source, the texture's
                // own size is asked for instead; without a probe or an answer the offset does not
                // move.
                if (image->height != 0 || std::isnan(image->height) || !image->src) {
                    offset -= image->height;
                } else if (model.texture_size_probe) {
                    if (const auto size = model.texture_size_probe(*image->src)) offset -= float(size->second);
                }
            }
            continue;
        }
        const auto& paragraph = std::get<parse::Text>(block);
        const auto handle = html_region(model, frame, region::kind::font_string, pool);
        if (!handle) break;
        SimpleHtmlState& state = state_of(model, frame);
        const uint32_t level = paragraph.level < kElementCount ? paragraph.level : 0;
        BlockPaint look = resolve_font(model, state.fonts[level]);
        // A header without a font takes over the paragraph's whole look, with its height, colour,
        // spacing and marks, not just the font.
        if (!look.font || look.font->empty()) look = resolve_font(model, state.fonts[0]);
        const ids::ScriptId id = model.region_id(*handle);
        made.push_back(*handle);
        types::RegionData data;
        if (previous_text) {
            data.anchors = {{uint32_t(*previous_text), 0, offset, layout::point::TopLeft, layout::point::BottomLeft}};
        } else {
            // The first paragraph starts at the frame's top, so the heights of images before it
            // are dropped.
            offset = 0;
            data.anchors = {{uint32_t(frame_id), 0, 0, layout::point::TopLeft, layout::point::TopLeft}};
        }
        data.text = paragraph.text;
        data.font_object = look.font_object;
        data.font = look.font;
        data.font_height = look.height;
        data.text_color = look.color.value_or(types::Color{1, 1, 1, 1});
        // The marks handed to the region tell parts the style set itself from parts that came with
        // its font object.
        data.color_override = look.marks.color;
        if (look.shadow) {
            data.shadow = types::Shadow{look.shadow->color, look.shadow->x, look.shadow->y};
            data.has_shadow = true;
        }
        data.shadow_mark = look.marks.shadow;
        data.justify_h_mark = true;
        data.justify_v_mark = true;
        data.outline = look.outline;
        data.font_mark = look.marks.font;
        data.font_height_mark = look.marks.height;
        data.outline_mark = look.marks.outline;
        // The horizontal bits come from the block as parsed, the others from the style.
        data.set_justify_bits((look.justify & ~justify::kHorizontalBits) | (paragraph.justify & justify::kHorizontalBits));
        data.size = std::array<float, 2>{frame_width, 0};
        model.region_data[*handle] = std::move(data);
        model.touch_measure(*handle);
        // Later blocks hang from this paragraph, so the distance starts anew with its spacing.
        previous_text = id;
        offset = -look.spacing;
    }

    // Whatever was not reused goes.
    for (const RegionHandle handle : pool.textures) region::free_region(model, handle);
    for (const RegionHandle handle : pool.font_strings) region::free_region(model, handle);
    // Runs after the leftovers are freed, so they are not counted among the live regions.
    html_compact_orders(model.arena, frame);
    // Storing the list for a frame that is gone would create a state for it, hence the test.
    if (record != nullptr) state_of(model, frame).regions = std::move(made);
    model.give_up_naming();
    model.bump_layout_epoch();
    return parsed.is_html;
}

Step install(lua_State* L) {
    return protect(L, [](lua_State* state) {
        // An existing table is filled further rather than replaced, so entries put there by others
        // survive unless they share a name. The final lua_setfield pops the table and leaves the
        // stack as it was.
        lua_getfield(state, LUA_REGISTRYINDEX, kMethods);
        if (lua_type(state, -1) != LUA_TTABLE) {
            lua_pop(state, 1);
            lua_newtable(state);
        }
        for (const HtmlMethod& method : kHtmlMethods) {
            lua_pushcfunction(state, method.function);
            lua_setfield(state, -2, method.name);
        }
        lua_setfield(state, LUA_REGISTRYINDEX, kMethods);
    });
}

}  // namespace quarnel_ui::script::simplehtml
