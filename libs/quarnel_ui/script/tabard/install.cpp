// The tabard designer's methods and globals. Each method resolves its tabard model frame first;
// the design being edited lives per frame in the model, and the verbs queue requests that the game
// side takes. Nothing here fires an event: the game side announces the designer's window, its saves
// and changes of whether a save is possible.
#include "quarnel_ui/script/tabard/tabard.hpp"

#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <expected>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"
#include "quarnel_ui/script/region.hpp"
#include "quarnel_ui/script/types.hpp"
#include "quarnel_ui/widget.hpp"

namespace quarnel_ui::script::tabard {

namespace tabard_detail {

using object::raise;
using widget::FrameHandle;
using widget::RegionHandle;

constexpr std::string_view wrong_object_type = "Wrong object type for member function";

// The receiver: a live frame of the tabard model kind, else the designer's own messages.
FrameHandle tabard_self(lua_State* L) {
    // The checks run from the outside in, so the message tells a plain value from a table without
    // an object id, and both from an object of the wrong kind.
    if (lua_type(L, 1) != LUA_TTABLE) raise(L, "Attempt to find 'this' in non-table object (used '.' instead of ':' ?)");
    if (!object::decode_id(L, 1)) raise(L, "Attempt to find 'this' in non-framescript object");
    const std::expected<FrameHandle, LuaError> handle = object::frame_handle_of(L, 1);
    bool tabard_frame = false;
    if (handle) {
        // The borrow ends with this block, before the raise below and before the caller borrows
        // the model itself.
        const model::ModelRef model = model::borrow(L);
        const widget::Frame* record = model->arena.frame(*handle);
        tabard_frame = record != nullptr && record->kind == widget::FrameKind::TabardModel;
    }
    if (!tabard_frame) raise(L, wrong_object_type);
    return *handle;
}

// The character-texture code's own name of the layer's file, without its extension.
std::string layer_file_name(quarnel_formats::characters::sections::EmblemLayer layer, const EmblemDesign& design,
                            TabardHalf half) {
    std::string path =
        quarnel_formats::characters::sections::emblem_layer_path(layer, design, half == TabardHalf::Upper ? "TU" : "TL");
    // Drops the last four characters without looking at them, so the path must end in the
    // extension.
    path.resize(path.size() - std::string_view(".blp").size());
    return path;
}

// Starts the frame's design from the guild's emblem or a random one. A seed state set in the model
// takes the place of the clock, which makes the random design repeatable.
int initialize_tabard_colors(lua_State* L) {
    const FrameHandle frame = tabard_self(L);
    // Taken only after tabard_self has returned, because that function borrows the model too.
    const model::ModelMut model = model::borrow_mut(L);
    if (!model->player_exists()) return 0;
    const uint64_t state = model->tabard_seed_state.value_or(clock_seed_state());
    store_design(*model, frame, seed_design(model->tabard_host->guild_emblem, state));
    return 0;
}

// The request holds a copy of the design as it stands now, so later cycling doesn't alter a save
// already queued. Without a player nothing is queued and no error is raised.
int save(lua_State* L) {
    const FrameHandle frame = tabard_self(L);
    const model::ModelMut model = model::borrow_mut(L);
    if (model->player_exists()) model->tabard_intents.push_back(TabardIntent{TabardIntent::Save{design_of(*model, frame)}});
    return 0;
}

// Moves one value of the frame's design by delta options; the Lua index starts at 1 and the
// position in the design at 0.
int cycle_variation(lua_State* L) {
    const FrameHandle frame = tabard_self(L);
    if (!lua_isnumber(L, 2) || !lua_isnumber(L, 3)) raise(L, "Usage: CycleVariation(variationIndex, delta)");
    const double index = std::trunc(lua_tonumber(L, 2));
    // Truncated first, so 1.9 selects option 1 and 0.5 is refused. Written as a negated range test
    // so that NaN, which fails both comparisons, is refused too.
    if (!(index >= 1 && index <= double(kOptions.size()))) raise(L, "Invalid variationIndex in CycleVariation");
    // Saturated at the 32-bit range: a huge delta stays at least every value's number of options.
    const int64_t wide = binding_abi::saturating_i64(lua_tonumber(L, 3));
    const auto delta = int32_t(std::clamp<int64_t>(wide, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
    const model::ModelMut model = model::borrow_mut(L);
    if (const std::optional<EmblemDesign> next = cycled(design_of(*model, frame), size_t(index) - 1, delta))
        store_design(*model, frame, *next);
    return 0;
}

// A C function registered with Lua takes only the state, so the layer and the half are template
// arguments and one body serves four methods.
template <std::string (*Name)(const EmblemDesign&, TabardHalf), TabardHalf Half>
int file_name(lua_State* L) {
    const FrameHandle frame = tabard_self(L);
    // The borrow is a temporary that ends with this statement, so it is released before
    // lua_pushlstring, which may raise when memory runs out.
    const std::string name = Name(design_of(*model::borrow(L), frame), Half);
    lua_pushlstring(L, name.data(), name.size());
    return 1;
}

// GetUpperEmblemTexture and GetLowerEmblemTexture: the texture shows the emblem's alpha mask.
template <TabardHalf Half>
int emblem_texture(lua_State* L) {
    constexpr std::string_view method = Half == TabardHalf::Upper ? "GetUpperEmblemTexture" : "GetLowerEmblemTexture";
    const FrameHandle frame = tabard_self(L);
    if (lua_type(L, 2) != LUA_TTABLE) raise(L, fmt::format("Usage: TabardModel:{}(texture)", method));
    if (!object::decode_id(L, 2)) raise(L, fmt::format("TabardModel:{}(): Couldn't find 'this' in texture object", method));
    const std::expected<RegionHandle, LuaError> texture = region::region_handle_of(L, 2);
    // A handle that can't be resolved, a region no longer in the arena and a region of another
    // kind all leave this false. The raise for them waits until the mutable borrow has ended.
    bool shown = false;
    if (texture) {
        const model::ModelMut model = model::borrow_mut(L);
        const widget::Region* record = model->arena.region(*texture);
        if (record != nullptr && record->kind == region::kind::texture) {
            types::RegionData& paint = model->region_data[*texture];
            // The prefix marks the path as a mask; emblem_mask_path recognises it and returns the
            // file name behind it.
            paint.texture = std::string(kEmblemMaskPrefix) + emblem_file_name(design_of(*model, frame), Half);
            // What a new texture file must not inherit from the region's earlier fill.
            paint.solid_color.reset();
            paint.portrait_unit.reset();
            paint.circular = false;
            model->touch_layout_fill(*texture);
            shown = true;
        }
    }
    if (!shown) raise(L, fmt::format("TabardModel:{}(): Wrong object type, expected texture", method));
    return 0;
}

// Ignores its arguments, the receiver included.
int can_save_tabard_now(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    // It is enough that the guild emblem is present: unlike seed_design, this doesn't ask whether
    // it is designed.
    char_stats::args::push_flag(L, model->player_exists() && model->tabard_host->guild_emblem.has_value() &&
                                       !model->tabard_host->save_pending);
    return 1;
}

int get_tabard_creation_cost(lua_State* L) {
    char_stats::args::push_integer(L, kTabardCreationCost);
    return 1;
}

int close_tabard_creation(lua_State* L) {
    model::borrow_mut(L)->tabard_intents.push_back(TabardIntent{TabardIntent::Close{}});
    return 0;
}

}  // namespace tabard_detail

// Positions must keep the order of kOptions, which random_design and cycled index with the same
// number. Any position from 4 up yields the background color.
int32_t& value_at(EmblemDesign& design, size_t position) {
    switch (position) {
        case 0: return design.emblem_style;
        case 1: return design.emblem_color;
        case 2: return design.border_style;
        case 3: return design.border_color;
        default: return design.background_color;
    }
}

// A frame with nothing stored reads as all zeros, so saving, cycling and the file names work
// before InitializeTabardColors.
EmblemDesign design_of(const model::Model& model, widget::FrameHandle frame) {
    const auto found = model.tabard_designs->find(frame);
    if (found != model.tabard_designs.end()) return found->second;
    return EmblemDesign{0, 0, 0, 0, 0};
}

// Writes the frame's own design and the last design together; the latter is what
// UiScript::tabard_design returns, so changes must pass through here to keep it current.
void store_design(model::Model& model, widget::FrameHandle frame, const EmblemDesign& design) {
    model.tabard_designs->insert_or_assign(frame, design);
    model.tabard_last_design = design;
}

// The lowest bit is set because random_design can't leave a zero state. A clock set before the
// epoch gives a negative count and takes the fixed state instead.
uint64_t clock_seed_state() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const int64_t nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
    if (nanos < 0) return 0x9E3779B97F4A7C15ull;
    return uint64_t(nanos) | 1u;
}

// Each position advances a xorshift generator and scales its upper 32 bits to the range 0 to
// options - 1: with 10 options, an upper half of 0x80000000 gives 5. A zero state would stay zero
// and yield 0 everywhere.
EmblemDesign random_design(uint64_t state) {
    EmblemDesign design{};
    for (size_t position = 0; position < kOptions.size(); ++position) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        value_at(design, position) = int32_t(((state >> 32) * uint64_t(kOptions[position])) >> 32);
    }
    return design;
}

// An emblem that is present but not designed is passed over in favour of a random design.
EmblemDesign seed_design(const std::optional<EmblemDesign>& guild_emblem, uint64_t state) {
    if (guild_emblem && guild_emblem->is_designed()) return *guild_emblem;
    return random_design(state);
}

// Wraps around at both ends: with 10 options, 9 moved by 1 gives (9 + 1 + 10) % 10 = 0, and 0
// moved by -3 gives 7. A delta of 10 or more either way returns none, and the caller then stores
// nothing.
std::optional<EmblemDesign> cycled(EmblemDesign design, size_t position, int32_t delta) {
    const int64_t options = kOptions[position];
    // Widened before std::abs, since the lowest 32-bit value has no positive counterpart in 32
    // bits.
    if (std::abs(int64_t(delta)) >= options) return std::nullopt;
    int32_t& value = value_at(design, position);
    // In 64 bits: a stored value near the 32-bit limits must not overflow; the remainder fits.
    value = int32_t((int64_t(value) + delta + options) % options);
    return design;
}

std::string emblem_file_name(const EmblemDesign& design, TabardHalf half) {
    return tabard_detail::layer_file_name(quarnel_formats::characters::sections::EmblemLayer::Emblem, design, half);
}

std::string background_file_name(const EmblemDesign& design, TabardHalf half) {
    return tabard_detail::layer_file_name(quarnel_formats::characters::sections::EmblemLayer::Background, design, half);
}

// Returns none for a texture without the mask prefix, so ordinary paths can be told apart from
// emblem masks.
std::optional<std::string> emblem_mask_path(std::string_view texture) {
    if (!texture.starts_with(kEmblemMaskPrefix)) return std::nullopt;
    return std::string(texture.substr(kEmblemMaskPrefix.size()));
}

Step install(lua_State* L) {
    using namespace tabard_detail;
    // Creating and filling the table can raise, so it runs protected. The finished table is kept
    // in the registry under tabardmodel_methods_key.
    Step stored = protect(L, [](lua_State* state) {
        constexpr object::Method methods[] = {
            {"InitializeTabardColors", &initialize_tabard_colors},
            {"Save", &save},
            {"CycleVariation", &cycle_variation},
            {"GetUpperBackgroundFileName", &file_name<&background_file_name, TabardHalf::Upper>},
            {"GetLowerBackgroundFileName", &file_name<&background_file_name, TabardHalf::Lower>},
            {"GetUpperEmblemFileName", &file_name<&emblem_file_name, TabardHalf::Upper>},
            {"GetLowerEmblemFileName", &file_name<&emblem_file_name, TabardHalf::Lower>},
            {"GetUpperEmblemTexture", &emblem_texture<TabardHalf::Upper>},
            {"GetLowerEmblemTexture", &emblem_texture<TabardHalf::Lower>},
            {"CanSaveTabardNow", &can_save_tabard_now},
        };
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), methods);
        lua_setfield(state, LUA_REGISTRYINDEX, tabardmodel_methods_key);
    });
    // A failure here leaves the globals unset; a failure among the globals leaves the method table
    // and the earlier globals in place.
    if (!stored) return stored;
    static constexpr GlobalFunction globals[] = {
        {"GetTabardCreationCost", &get_tabard_creation_cost},
        {"CloseTabardCreation", &close_tabard_creation},
    };
    return set_global_functions(L, globals);
}

}  // namespace quarnel_ui::script::tabard
