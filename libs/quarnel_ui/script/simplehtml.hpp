// SimpleHTML frames: a text in a small markup shown as a column of font strings and textures the
// frame makes inside itself, with four text styles (paragraph and three headers), each with its own
// font settings, optionally tied to a font object. This is the frame kind's Lua method table, the
// work of SetText, and the entry points the layout-file loader uses for the text-style children.
#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/model/fwd.hpp"
#include "quarnel_ui/script/simplehtml/state.hpp"
#include "quarnel_ui/script/step.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget/handles.hpp"

struct lua_State;

namespace quarnel_ui::script::simplehtml {

// Registry name of the method table.
inline constexpr const char* kMethods = "__quarnel_simplehtml_methods";

// Builds the method table and stores it in the registry.
Step install(lua_State* L);

// Lays `text` out as the frame's regions (the model held exclusively by the caller) and answers
// whether it was read as markup. The regions of the previous call are reused where the kinds line
// up; the result is the same as a layout made from scratch.
bool set_text(model::Model& model, widget::FrameHandle frame, std::string_view text);

// The live SimpleHTML frame behind the wrapper at `index`; "not a SimpleHTML" otherwise.
std::expected<widget::FrameHandle, LuaError> html_handle(lua_State* L, int index);

// When the argument at `*index` is a string naming a text style ("P", "H1", "H2", "H3", any case),
// steps past it and answers its number; otherwise 0 and the index stays.
uint32_t take_element(lua_State* L, int* index);

// The text style a child element of a SimpleHTML element in a layout file stands for.
std::optional<uint32_t> element_of_xml_tag(std::string_view tag);

// The font attributes of a text-style child from a layout file: a non-empty font file, a height and
// an outline word, each only when given, marked as the style's own.
Step apply_element_font_parts(lua_State* L, int frame_index, uint32_t element, std::optional<std::string_view> font,
                              std::optional<float> height, std::optional<std::string_view> outline);

// The look of a text style: its font object's parts where it names one, overridden by the parts it
// set itself.
BlockPaint resolve_font(const model::Model& model, const ElementFont& element);

// The look of one text style of the frame at `index` (the state is not created).
std::expected<BlockPaint, LuaError> read_font(lua_State* L, int index, uint32_t element);

// Applies `edit` to one text style of the live SimpleHTML frame at `index` (its state made on first
// use), the model held exclusively meanwhile; "not a SimpleHTML" and nothing changes otherwise.
Step edit_font(lua_State* L, int index, uint32_t element, const std::function<void(ElementFont&)>& edit);

// Red, green, blue from the arguments at `index` onwards (numbers or numeric strings, else the
// conversion error is raised) and alpha from the next one when it is a number, else 1.
types::Color rgba(lua_State* L, int index);

// The state of the frame, made with the defaults on first use.
SimpleHtmlState& state_of(model::Model& model, widget::FrameHandle frame);
// The state of the frame if it has one.
const SimpleHtmlState* find_state(const model::Model& model, widget::FrameHandle frame);

}  // namespace quarnel_ui::script::simplehtml
