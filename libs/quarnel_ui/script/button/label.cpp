// A button's label: the font string made by SetText or adopted with SetFontString, its anchor by
// the normal justification, the normal font applied to it, and the fonts, colours and
// justifications per state that the draw extraction composes into the label's look.
#include <lua.hpp>

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "quarnel_ui/justify.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/button/button.hpp"
#include "quarnel_ui/script/button/methods.hpp"
#include "quarnel_ui/script/font.hpp"
#include "quarnel_ui/script/font_object.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/region/layout.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"
#include "quarnel_ui/widget/kinds.hpp"
#include "quarnel_ui/layout.hpp"

namespace quarnel_ui::script::button {

namespace label_detail {

using widget::kinds::ButtonState;

// The usage text covers a path or height that is absent, of a wrong type, or a string that does
// not parse fully. Flags never raise it.
constexpr std::string_view set_font_usage = "Usage: <Button>:SetFont(\"font\", fontHeight [, flags])";

// Gives null both for a dead frame and for a live frame whose state is not a button, so a caller
// here treats the two alike and returns without an error. with_button is the route that tells them
// apart.
ButtonState* label_button(model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    return record != nullptr ? std::get_if<ButtonState>(&record->state) : nullptr;
}

// The slot can still hold a handle after its region has died, so a filled slot alone proves
// nothing. The liveness test makes a dead label read as no label.
std::optional<RegionHandle> live_label(const model::Model& model, const ButtonState& state) {
    const auto label = state.texture_slots[ButtonState::text];
    if (label && model.arena.is_live(*label)) return label;
    return std::nullopt;
}

// Bridges the Step results of the shared helpers to the Lua functions: a failed Step becomes a Lua
// error, a good one passes through with nothing pushed.
void raise_if(lua_State* L, Step step) { object::value_or_raise(L, std::move(step)); }

// A colour component: a number narrowed to 32 bits, anything else 0.
float colour_component(lua_State* L, int index) {
    // The type test is strict, so a numeric string does not count here: "0.5" reads as 0, not 0.5.
    // The gettop test covers arguments that were not passed.
    if (lua_gettop(L) < index || lua_type(L, index) != LUA_TNUMBER) return 0.0f;
    return static_cast<float>(lua_tonumber(L, index));
}

// Alpha follows other rules than the three components. Absent or nil it is 1, a numeric string is
// accepted because lua_isnumber allows it, and anything else raises. The arguments (0.5, "0.5",
// nil) therefore give red 0.5, green 0, blue 0 and alpha 1.
widget::kinds::Rgba read_colour(lua_State* L) {
    float alpha = 1.0f;
    if (lua_gettop(L) >= 5 && !lua_isnil(L, 5)) {
        if (!lua_isnumber(L, 5)) {
            object::raise(L, fmt::format("bad argument #5 (number expected, got {})", luaL_typename(L, 5)));
        }
        alpha = static_cast<float>(lua_tonumber(L, 5));
    }
    return widget::kinds::Rgba{colour_component(L, 2), colour_component(L, 3), colour_component(L, 4), alpha};
}

// The colour is read before the receiver is checked, so a bad alpha is reported first. Only the
// look is changed; the label's region data is left alone.
int set_look_colour(lua_State* L, size_t look) {
    const widget::kinds::Rgba colour = read_colour(L);
    raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) { s.looks[look].color = colour; }));
    return 0;
}

// Resolves the font in argument 2 before the button is looked up, so a bad font is reported ahead
// of a bad receiver. Dereferencing name afterwards relies on object::raise not returning.
int set_look_font(lua_State* L, size_t look, std::string_view method) {
    auto name = font::resolve(L, method, 2);
    if (!name) object::raise(L, name.error());
    raise_if(L, with_button(L, 1, [&](model::Model& model, FrameHandle frame, ButtonState& s) {
                 s.looks[look].font_object = std::move(*name);
                 // Only the normal font is pushed into the live label at once. A highlight or
                 // disabled font is just stored in its look.
                 if (look == ButtonState::look_normal) apply_normal_font(model, frame);
             }));
    return 0;
}

// The views returned point at string literals, so they stay valid after the call and can be pushed
// to Lua later. No outline gives an empty string, not nil.
std::string_view outline_text(types::Outline outline) {
    switch (outline.value()) {
        case types::Outline::Thick: return "THICKOUTLINE";
        case types::Outline::Normal: return "OUTLINE";
        case types::Outline::None: break;
    }
    return "";
}

// The point a label is anchored at by its justification (0 left, 1 centre, 2 right).
uint8_t justify_point(uint8_t justify_h) {
    // Any value other than 0 and 2 falls to the centre, so an out-of-range justification still
    // yields a usable point.
    if (justify_h == 0) return layout::point::Left;
    if (justify_h == 2) return layout::point::Right;
    return layout::point::Center;
}

}  // namespace label_detail

// Expects the label to be in the button's text slot already, because apply_normal_font at the end
// finds the label through that slot and not through the argument. Both callers call set_texture
// first.
void adopt_label(model::Model& model, FrameHandle button, RegionHandle label) {
    const auto* state = label_detail::label_button(model, button);
    if (state == nullptr) return;
    // The justification comes from the first source that has one: the normal look's own value,
    // then its font object's, then 1 for centre. With a look value of 2 and a font object saying
    // 0, the label is anchored at the right.
    uint8_t justify_h = 1;
    const widget::kinds::ButtonLook& normal = state->looks[widget::kinds::ButtonState::look_normal];
    if (normal.justify_h) {
        justify_h = *normal.justify_h;
    } else if (normal.font_object) {
        if (const font::FontObject* object = model.font_object(*normal.font_object); object && object->justify_h) {
            justify_h = static_cast<uint8_t>(*object->justify_h);
        }
    }
    region::anchor_unanchored_at(model, label, label_detail::justify_point(justify_h));
    apply_normal_font(model, button);
}

// Copies the normal look into the label's region data. It does nothing without a live label, so it
// may be called at any time; a font set before the label exists is applied when adopt_label runs.
void apply_normal_font(model::Model& model, FrameHandle button) {
    const auto* state = label_detail::label_button(model, button);
    if (state == nullptr) return;
    const auto label = label_detail::live_label(model, *state);
    if (!label) return;
    const widget::kinds::ButtonLook& normal = state->looks[widget::kinds::ButtonState::look_normal];
    types::RegionData& data = model.region_data[*label];
    if (!normal.font_object) {
        // Without a normal font object only the reference is dropped. What an earlier repaint
        // wrote into the data is not undone here. A name that finds no font object changes neither
        // the reference nor the painted values.
        data.font_object.reset();
    } else if (const font::FontObject* object = model.font_object(*normal.font_object)) {
        data.font_object = *normal.font_object;
        font::repaint(data, *object);
    }
    // Runs after the repaint, so the look's justification has the last word over the font
    // object's. A label whose justify_h_mark is set keeps its own, and the bound of 2 keeps the
    // cast within the three known values.
    if (normal.justify_h && !data.justify_h_mark && *normal.justify_h <= 2) {
        data.justify.horizontal = static_cast<justify::Horizontal>(*normal.justify_h);
    }
    model.touch_measure(*label);
}

// Reports errors as a Step instead of raising. The range check comes first because which indexes
// looks directly and justify_h is later cast to an enum; both must be 0 to 2. Only a change to the
// normal font reaches the live label, the others are stored.
Step set_label_font_justify_h_lua(lua_State* L, int self, uint8_t which, uint8_t justify_h) {
    if (which > 2 || justify_h > 2) return std::unexpected(LuaError{"label font or justification out of range"});
    return with_button(L, self, [&](model::Model& model, FrameHandle frame, widget::kinds::ButtonState& s) {
        s.looks[which].justify_h = justify_h;
        if (which == kNormalFont) apply_normal_font(model, frame);
    });
}

namespace methods {

using widget::kinds::ButtonState;

int set_text(lua_State* L) {
    // Three outcomes are told apart: an error, which raises, an empty optional for no text, and a
    // string.
    auto text = binding_abi::text_arg(L, 2);
    if (!text) object::raise(L, text.error());
    if (!*text) {
        // No text: nothing changes, and no label is made; the receiver is still checked.
        label_detail::raise_if(L, with_button(L, 1, [](model::Model&, FrameHandle, ButtonState&) {}));
        return 0;
    }
    // ensure_slot makes the label on first use and borrows the model itself, so it has to finish
    // before the borrow below is taken. It hands back an id, not a handle, which is why the region
    // is looked up again.
    const ScriptId id = object::value_or_raise(L, ensure_slot(L, 1, ButtonSlot::Label));
    model::ModelMut model = model::borrow_mut(L);
    const auto label = model->regions_by_id.get(id);
    if (!label || !model->arena.is_live(*label)) return 0;
    model->region_data[*label].text = std::move(**text);
    model->touch_measure(*label);
    return 0;
}

// The text is copied out under the borrow and pushed after with_button has returned. A missing
// label, a label without a data entry and an empty text all come back as nil, so a script cannot
// tell them apart.
int get_text(lua_State* L) {
    std::optional<std::string> text;
    label_detail::raise_if(L, with_button(L, 1, [&](model::Model& model, FrameHandle, ButtonState& s) {
                               const auto label = label_detail::live_label(model, s);
                               if (!label) return;
                               const auto data = model.region_data.find(*label);
                               if (data != model.region_data.end()) text = data->second.text;
                           }));
    if (text && !text->empty()) {
        lua_pushlstring(L, text->data(), text->size());
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// The label is an ordinary slot for reading: nil when it is empty or its region is dead, otherwise
// the region's wrapper. Asking does not create a label.
int get_font_string(lua_State* L) {
    label_detail::raise_if(L, get_slot_texture(L, 1, ButtonSlot::Label));
    return 1;
}

int set_font_string(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, "expected a button");
    const FrameHandle frame = object::value_or_raise(L, object::frame_handle_of(L, 1));
    // The name is needed only for error texts. It is copied in a scope of its own so that the
    // shared borrow is gone before the mutable one further down.
    std::string name;
    {
        const model::ModelRef model = model::borrow(L);
        name = frame_name_or_unnamed(*model, frame);
    }
    if (lua_gettop(L) < 2 || lua_type(L, 2) != LUA_TTABLE) {
        object::raise(L, fmt::format("Usage: {}:SetFontString(fontstring)", name));
    }
    const auto id = object::decode_id(L, 2);
    const std::string not_found = fmt::format("{}:SetFontString(): Couldn't find 'this' in fontstring", name);
    const std::string wrong_type = fmt::format("{}:SetFontString(): Wrong object type, expected fontstring", name);
    if (!id) object::raise(L, not_found);

    std::optional<RegionHandle> previous;
    std::optional<RegionHandle> adopted;
    {
        model::ModelMut model = model::borrow_mut(L);
        const auto region = model->regions_by_id.get(*id);
        if (!region) {
            // An id that belongs to a frame is a real object of the wrong kind, so it gets the
            // type message; an id known to neither table gets the not-found one.
            if (model->frames_by_id.get(*id)) object::raise(L, wrong_type);
            object::raise(L, not_found);
        }
        const widget::Region* record = model->arena.region(*region);
        if (record == nullptr || record->kind != widget::region_kind::font_string) object::raise(L, wrong_type);
        widget::Frame* owner = model->arena.frame_mut(frame);
        if (owner == nullptr) object::raise(L, "stale frame handle");
        auto* state = std::get_if<ButtonState>(&owner->state);
        if (state == nullptr) object::raise(L, "not a Button");
        // Setting the label the button already has ends here, before any owner, layer or anchor is
        // touched.
        if (state->texture_slots[ButtonState::text] == *region) return 0;
        previous = state->texture_slots[ButtonState::text];
        // The slot is filled before adopt_label runs, since the normal font is applied to whatever
        // the slot holds. The old handle was saved just above, because this line overwrites it.
        state->set_texture(ButtonState::text, *region);
        adopted = *region;
        model->arena.set_region_owner(*region, frame);
        // An adopted font string is moved to the artwork layer, while a label made by ensure_slot
        // starts in the overlay layer.
        if (widget::Region* moved = model->arena.region_mut(*region)) moved->layer = widget::draw_layer::artwork;
        adopt_label(*model, frame, *region);
        model->give_up_naming();
        model->bump_layout_epoch();
        model->touch_measure(*region);
    }
    // The replaced label is freed only after the block has ended the mutable borrow, because
    // free_outgoing takes its own.
    free_outgoing(L, previous, adopted);
    return 0;
}

// Answers by calling a method of the label's own wrapper, named by the upvalue. Only the id is
// taken under the borrow: the call runs Lua code, which may need the model itself. Without a live
// label the answer is 0.
int label_measure(lua_State* L) {
    std::optional<ScriptId> id;
    label_detail::raise_if(L, with_button(L, 1, [&](model::Model& model, FrameHandle, ButtonState& s) {
                               if (const auto label = label_detail::live_label(model, s)) id = model.region_id(*label);
                           }));
    if (!id) {
        lua_pushnumber(L, 0);
        return 1;
    }
    size_t length = 0;
    const char* method = lua_tolstring(L, lua_upvalueindex(1), &length);
    object::value_or_raise(L, region::region_wrapper(L, *id));
    const int wrapper = lua_gettop(L);
    lua_getfield(L, wrapper, method);
    // The method is looked up by name on the wrapper at each call, so a script may have replaced
    // it. A value that is not a function raises with its type and the method's name.
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        object::raise(L, fmt::format("attempt to call a {} value (function '{}')", luaL_typename(L, -1),
                                     std::string_view(method, length)));
    }
    lua_pushvalue(L, wrapper);
    lua_call(L, 1, 1);
    // lua_tonumber turns a result that is not numeric into 0, so the caller gets a number whatever
    // the method returned.
    lua_pushnumber(L, lua_tonumber(L, -1));
    return 1;
}

int set_text_font_object(lua_State* L) {
    return label_detail::set_look_font(L, ButtonState::look_normal, "SetTextFontObject");
}

int set_highlight_font_object(lua_State* L) {
    return label_detail::set_look_font(L, ButtonState::look_highlight, "SetHighlightFontObject");
}

int set_disabled_font_object(lua_State* L) {
    return label_detail::set_look_font(L, ButtonState::look_disabled, "SetDisabledFontObject");
}

// All arguments are parsed before the button is touched, so a usage error leaves the look
// unchanged. The result is stored as the normal look's own font, which get_font prefers to the
// font object; the label's region data is not repainted.
int set_font(lua_State* L) {
    std::string path;
    switch (lua_gettop(L) >= 2 ? lua_type(L, 2) : LUA_TNONE) {
        case LUA_TSTRING: path = object::text_argument(L, 2); break;
        // A number is accepted as a path, narrowed to 32 bits before it is written out as text.
        case LUA_TNUMBER: path = fmt::format("{}", static_cast<float>(lua_tonumber(L, 2))); break;
        default: object::raise(L, label_detail::set_font_usage);
    }
    float height = 0;
    switch (lua_gettop(L) >= 3 ? lua_type(L, 3) : LUA_TNONE) {
        case LUA_TNUMBER: height = static_cast<float>(lua_tonumber(L, 3)); break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* bytes = lua_tolstring(L, 3, &length);
            const auto [end, error] = std::from_chars(bytes, bytes + length, height);
            // The whole string must be a number. "12.5" passes, while "12px" stops at the p, and "
            // 12" fails because from_chars does not skip blanks.
            if (length == 0 || error != std::errc{} || end != bytes + length) object::raise(L, label_detail::set_font_usage);
            break;
        }
        default: object::raise(L, label_detail::set_font_usage);
    }
    types::Outline outline = types::Outline::None;
    // Flags that are absent or not a string count as no outline and raise nothing.
    if (lua_gettop(L) >= 4 && lua_type(L, 4) == LUA_TSTRING) {
        size_t length = 0;
        const char* bytes = lua_tolstring(L, 4, &length);
        outline = types::Outline::flags(std::string_view(bytes, length));
    }
    widget::kinds::ButtonFont font{std::move(path), height, static_cast<uint8_t>(outline)};
    label_detail::raise_if(L, with_button(L, 1, [&](model::Model&, FrameHandle, ButtonState& s) {
                               s.looks[ButtonState::look_normal].font = std::move(font);
                           }));
    return 0;
}

// Both candidates are copied under the borrow, so the pushes below run without it. The look's own
// font wins over the font object, and with neither the result is nil, nil and an empty string;
// three values are returned on each path.
int get_font(lua_State* L) {
    std::optional<widget::kinds::ButtonFont> own;
    std::optional<font::FontObject> object;
    label_detail::raise_if(L, with_button(L, 1, [&](model::Model& model, FrameHandle, ButtonState& s) {
                               const widget::kinds::ButtonLook& normal = s.looks[ButtonState::look_normal];
                               own = normal.font;
                               if (!own && normal.font_object) {
                                   if (const font::FontObject* found = model.font_object(*normal.font_object)) object = *found;
                               }
                           }));
    if (own) {
        lua_pushlstring(L, own->path.data(), own->path.size());
        lua_pushnumber(L, own->height);
        // The stored outline is a plain byte, so it is capped at 2 before the cast to the enum: a
        // 5 would be read as 2.
        const auto flags = label_detail::outline_text(types::Outline(static_cast<types::Outline::Value>(own->outline > 2 ? 2 : own->outline)));
        lua_pushlstring(L, flags.data(), flags.size());
        return 3;
    }
    if (object) {
        // A font object may lack a path or a height. Each gap is filled with nil so that the flags
        // stay the third result.
        if (object->font) {
            lua_pushlstring(L, object->font->data(), object->font->size());
        } else {
            lua_pushnil(L);
        }
        if (object->height) {
            lua_pushnumber(L, *object->height);
        } else {
            lua_pushnil(L);
        }
        const auto flags = label_detail::outline_text(object->outline);
        lua_pushlstring(L, flags.data(), flags.size());
        return 3;
    }
    lua_pushnil(L);
    lua_pushnil(L);
    lua_pushstring(L, "");
    return 3;
}

int set_text_color(lua_State* L) { return label_detail::set_look_colour(L, ButtonState::look_normal); }

int get_text_color(lua_State* L) {
    // White is the fallback. A colour set on the look replaces it, otherwise the font object's
    // colour does if there is one; a look colour hides the font object's entirely, alpha included.
    widget::kinds::Rgba colour{1, 1, 1, 1};
    label_detail::raise_if(L, with_button(L, 1, [&](model::Model& model, FrameHandle, ButtonState& s) {
                               const widget::kinds::ButtonLook& normal = s.looks[ButtonState::look_normal];
                               if (normal.color) {
                                   colour = *normal.color;
                               } else if (normal.font_object) {
                                   const font::FontObject* object = model.font_object(*normal.font_object);
                                   if (object && object->color) {
                                       colour = {object->color->r, object->color->g, object->color->b, object->color->a};
                                   }
                               }
                           }));
    for (const float c : colour) lua_pushnumber(L, c);
    return 4;
}

int set_highlight_text_color(lua_State* L) { return label_detail::set_look_colour(L, ButtonState::look_highlight); }

int set_disabled_text_color(lua_State* L) { return label_detail::set_look_colour(L, ButtonState::look_disabled); }

}  // namespace methods

}  // namespace quarnel_ui::script::button
