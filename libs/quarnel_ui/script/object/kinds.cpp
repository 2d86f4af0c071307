// The frame kind vocabulary, the "$parent" base of new names, the template names CreateFrame
// accepts, and CreateFrame's body.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <lua.hpp>

#include "quarnel_ui/framexml.hpp"
#include "quarnel_ui/layout.hpp"
#include "quarnel_ui/loader.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/xml.hpp"

namespace quarnel_ui::script::object {

namespace object_kinds_detail {

constexpr const char* world_frame_flag_key = "__quarnel_world_frame_created";

struct KindSpelling {
    std::string_view text;
    FrameKind kind;
};

constexpr std::array<KindSpelling, 21> kind_spellings{{
    {"FRAME", FrameKind::Frame},
    {"TAXIROUTEFRAME", FrameKind::Frame},
    {"WORLDFRAME", FrameKind::WorldFrame},
    {"BUTTON", FrameKind::Button},
    {"LOOTBUTTON", FrameKind::LootButton},
    {"CHECKBUTTON", FrameKind::CheckButton},
    {"EDITBOX", FrameKind::EditBox},
    {"STATUSBAR", FrameKind::StatusBar},
    {"SLIDER", FrameKind::Slider},
    {"SCROLLFRAME", FrameKind::ScrollFrame},
    {"MODEL", FrameKind::Model},
    {"PLAYERMODEL", FrameKind::PlayerModel},
    {"DRESSUPMODEL", FrameKind::DressUpModel},
    {"TABARDMODEL", FrameKind::TabardModel},
    {"MESSAGEFRAME", FrameKind::MessageFrame},
    {"SCROLLINGMESSAGEFRAME", FrameKind::ScrollingMessageFrame},
    {"COLORSELECT", FrameKind::ColorSelect},
    {"SIMPLEHTML", FrameKind::SimpleHTML},
    {"MOVIEFRAME", FrameKind::MovieFrame},
    {"GAMETOOLTIP", FrameKind::GameTooltip},
    {"MINIMAP", FrameKind::Minimap},
}};

bool is_unicode_space(uint32_t c) {
    return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x85 || c == 0xa0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 || c == 0x202f || c == 0x205f || c == 0x3000;
}

// The code point starting at `at` and its length in bytes; a malformed sequence reads as one
// byte that is no space.
std::pair<uint32_t, size_t> decode_at(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    if (length == 0 || at + length > text.size()) return {0xfffd, 1};
    uint32_t c = length == 1 ? lead : lead & (0x7f >> length);
    for (size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xc0) != 0x80) return {0xfffd, 1};
        c = (c << 6) | (next & 0x3f);
    }
    return {c, length};
}

// The text without Unicode white space at either end.
std::string_view trim_unicode_space(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        auto [c, length] = decode_at(text, begin);
        if (!is_unicode_space(c)) break;
        begin += length;
    }
    size_t end = text.size();
    while (end > begin) {
        // Step back to the start of the last code point.
        size_t start = end - 1;
        while (start > begin && (static_cast<unsigned char>(text[start]) & 0xc0) == 0x80 && end - start < 4) --start;
        auto [c, length] = decode_at(text, start);
        if (start + length != end || !is_unicode_space(c)) break;
        end = start;
    }
    return text.substr(begin, end - begin);
}

// A name starting with this, in any letter case, takes its parent's name in its place.
constexpr std::string_view parent_token = "$parent";

bool starts_with_parent_token(std::string_view name) {
    return name.size() >= parent_token.size() && xml::equals_ignoring_case(name.substr(0, parent_token.size()), parent_token);
}

}  // namespace object_kinds_detail

std::optional<FrameKind> frame_kind_from_str(std::string_view text) {
    const std::string_view word = object_kinds_detail::trim_unicode_space(text);
    // The spellings are upper-case: a match ignoring ASCII letter case is a match of the upper-cased word.
    for (const auto& spelling : object_kinds_detail::kind_spellings)
        if (xml::equals_ignoring_case(word, spelling.text)) return spelling.kind;
    return std::nullopt;
}

std::optional<FrameKind> frame_kind_from_tag(std::string_view tag) { return frame_kind_from_str(tag); }

bool world_frame_created(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, object_kinds_detail::world_frame_flag_key);
    const bool created = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return created;
}

std::optional<FrameKind> registered_frame_kind(lua_State* L, std::string_view text) {
    const auto kind = frame_kind_from_str(text);
    if (kind == FrameKind::WorldFrame && world_frame_created(L)) return std::nullopt;
    return kind;
}

std::string parent_token_base(const model::Model& model, std::optional<FrameHandle> parent) {
    // Parents form a tree, so the walk ends; the bound only guards against a broken one.
    size_t steps = model.arena.frames.slots.size() + 1;
    while (parent && steps-- > 0) {
        const widget::Frame* frame = model.arena.frame(*parent);
        if (frame == nullptr) break;
        if (frame->name && !frame->name->empty()) return *frame->name;
        parent = frame->parent;
    }
    return "Top";
}

std::string frame_parent_token_base(const model::Model& model, FrameHandle frame) {
    const widget::Frame* record = model.arena.frame(frame);
    if (record == nullptr || !record->parent) return "Top";
    return parent_token_base(model, record->parent);
}

std::string resolve_parent_token(std::string_view name, std::string_view base) {
    return framexml::resolve_name(name, base);
}

std::optional<std::string> find_template(lua_State* L, std::string_view name) {
    const model::ModelRef model = model::borrow(L);
    if (const auto* found = model->find_template(name)) return found->first;
    return std::nullopt;
}

Step create_frame(lua_State* L, std::string_view kind_text, int name_index, int parent_index, int inherits_index) {
    // 1. The kind.
    const std::optional<FrameKind> kind = registered_frame_kind(L, kind_text);
    if (!kind) return std::unexpected(LuaError{fmt::format("CreateFrame: unknown frame type '{}'", kind_text)});

    // 2. Name and template texts.
    std::string held_name;
    std::string held_inherits;
    const std::optional<std::string_view> name = binding_abi::optional_text(L, name_index, held_name);
    const std::optional<std::string_view> inherits = binding_abi::optional_text(L, inherits_index, held_inherits);

    // 3. The parent: a frame wrapper, or a frame's name in the frame tree.
    std::optional<FrameHandle> parent;
    const int parent_type = lua_type(L, parent_index);
    if (parent_type == LUA_TTABLE) {
        if (auto id = decode_id(L, parent_index)) {
            const model::ModelRef model = model::borrow(L);
            parent = model->frames_by_id.get(*id);
        }
    } else if (parent_type == LUA_TSTRING) {
        size_t length = 0;
        const char* text = lua_tolstring(L, parent_index, &length);
        const std::string_view parent_name(text, length);
        if (binding_abi::is_utf8(parent_name)) {
            const model::ModelRef model = model::borrow(L);
            parent = model->arena.lookup(parent_name);
        }
    }

    // 4. A template argument of a type that names nothing is dropped with a warning.
    const int inherits_type = lua_type(L, inherits_index);
    if (inherits_type != LUA_TNONE && inherits_type != LUA_TNIL && !inherits) {
        const std::string warning = fmt::format(
            "CreateFrame: the 4th argument (inherits) must be a template-name string, got {}; ignored for '{}'",
            lua_typename(L, inherits_type), name.value_or("<unnamed>"));
        model::borrow_mut(L)->record_warning(warning);
    }

    // 5. The template must exist before anything is made.
    if (inherits && !inherits->empty() && !find_template(L, *inherits))
        return std::unexpected(LuaError{fmt::format("CreateFrame(): Couldn't find inherited node \"{}\"", *inherits)});

    // 6. "$parent" in the name.
    std::optional<std::string> resolved;
    if (name) {
        // The base is looked up only for a name that starts with the token.
        const std::string base = [&] {
            if (!object_kinds_detail::starts_with_parent_token(*name)) return std::string();
            const model::ModelRef model = model::borrow(L);
            return parent_token_base(*model, parent);
        }();
        resolved = resolve_parent_token(*name, base);
    }

    // 7. The frame itself.
    ScriptId id = 0;
    {
        model::ModelMut model = model::borrow_mut(L);
        widget::WidgetArena& arena = model->arena;
        const bool parent_live = parent && arena.is_live(*parent);
        const FrameHandle frame = arena.create(
            *kind, resolved ? std::optional<std::string_view>(*resolved) : std::nullopt,
            parent_live ? parent : std::nullopt);
        if (parent_live) {
            const widget::Frame* above = arena.frame(*parent);
            const uint8_t strata = above->strata;
            const uint16_t level = above->level == UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(above->level + 1);
            arena.set_frame_strata(frame, strata);
            arena.set_frame_level(frame, level, false);
        }
        id = model->frame_id(frame);
        model->layout_inputs.try_emplace(frame, layout::LayoutInput{});
    }
    if (*kind == FrameKind::WorldFrame) {
        lua_pushboolean(L, 1);
        lua_setfield(L, LUA_REGISTRYINDEX, object_kinds_detail::world_frame_flag_key);
    }

    // 8. The wrapper, which publishes the name.
    if (Step wrapped = frame_wrapper(L, id); !wrapped) return wrapped;

    // 9. The template's content, through the layout-file loader; what does not apply is reported.
    if (inherits) {
        const loader::LuaRef wrapper = loader::LuaRef::at(L, -1);
        const std::vector<std::string> lines = loader::apply_template(L, wrapper, kind_text, *inherits);
        if (!lines.empty()) {
            model::ModelMut model = model::borrow_mut(L);
            for (const std::string& line : lines) model->record_warning(line);
        }
    }

    return {};
}

}  // namespace quarnel_ui::script::object
