// The Model and PlayerModel method tables, the accessor they share, the world map arrow's helpers
// and the dress-up frames' re-dress.
#include <lua.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/dressup/dressup.hpp"
#include "quarnel_ui/script/modelframe/modelframe.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::modelframe {

// Both checks rely on raise not returning, since the pointer is dereferenced right after. The
// result refers into the frame's own record, so use it within the current borrow and do not keep
// it.
ModelState& model_state_or_raise(lua_State* L, model::Model& model, FrameHandle frame) {
    widget::Frame* record = model.arena.frame_mut(frame);
    if (record == nullptr) object::raise(L, stale_message);
    auto* state = std::get_if<ModelState>(&record->state);
    if (state == nullptr) object::raise(L, not_model_message);
    return *state;
}

namespace {

// The facts of the frame's model file (asking for them when unknown); none without a file or while
// the facts are unknown.
std::shared_ptr<const ModelFileFacts> facts_of_pane(model::Model& model, const ModelState& state) {
    // Callers pass `.get()` of the returned pointer straight into a call; the temporary lives to
    // the end of that full expression, which keeps the facts alive for the call but no longer.
    return state.file ? model.model_facts_for(*state.file) : std::shared_ptr<const ModelFileFacts>{};
}

// The arrow's position: half the facts' extent in x and y, an inverted box giving 0. A NaN extent
// stays NaN rather than reading as an empty box.
std::array<float, 3> arrow_position(const ModelFileFacts* facts) {
    if (facts == nullptr) return {0, 0, 0};
    // Bounds from -2 to 4 have an extent of 6 and give 3; bounds from 4 to -2 have an extent of -6
    // and give 0.
    auto half = [&](size_t axis) {
        const float extent = facts->bounds_max[axis] - facts->bounds_min[axis];
        return std::isnan(extent) ? extent : (extent > 0 ? extent : 0.0f) * 0.5f;
    };
    return {half(0), half(1), 0};
}

// Gives the frame its file as SetModel does: the facts (when known) seed it at once, and the frame
// takes its implicit rectangle.
void model_methods_set_file(model::Model& model, FrameHandle frame, ModelState& state, std::string file,
                            const ModelFileFacts* facts) {
    // A frame shows either a file or a unit, so giving it a file drops the unit; set_unit does the
    // reverse.
    state.set_file(std::move(file), facts);
    state.unit.reset();
    model.apply_implicit_rect(frame);
}

int set_model(lua_State* L) {
    static_cast<void>(object::check_frame(L, 1));  // a receiver that is no frame fails before the file
    std::optional<std::string> file = string_arg(L, 2);
    if (!file) usage(L, 1, "SetModel(\"file\")");
    with_model(L, 1, [&](model::Model& model, FrameHandle frame, ModelState& state) {
        // The facts are looked up before `file` is moved from on the next line; swapping the two
        // would look up an emptied name.
        const auto facts = model.model_facts_for(*file);
        model_methods_set_file(model, frame, state, std::move(*file), facts.get());
    });
    return 0;
}

int get_model(lua_State* L) {
    // The lambda returns the optional by value, so the push below works on a copy and not on the
    // frame's state.
    const auto file = with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.file; });
    if (file) lua_pushlstring(L, file->data(), file->size());
    else lua_pushnil(L);
    return 1;
}

int clear_model(lua_State* L) {
    with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) {
        state.clear_file();
        state.unit.reset();
    });
    return 0;
}

// Arms the sequence with the offset; a negative id is kept as the requested one and plays nothing.
void model_methods_arm(lua_State* L, int32_t id, int64_t offset) {
    with_model(L, 1, [&](model::Model& model, FrameHandle, ModelState& state) {
        // The facts may be null here, when the frame has no file or its facts are not yet known.
        // An id of -1 reaches arm as 4294967295.
        state.arm(static_cast<uint32_t>(id), offset, facts_of_pane(model, state).get());
        // Written after arm, so the signed id is what remains: -1 stays -1 although arm was given
        // the wrapped value.
        state.requested = id;
    });
}

int set_sequence(lua_State* L) {
    // The same path as SetSequenceTime with an offset of 0, so both keep the requested id in the
    // same way.
    model_methods_arm(L, int_arg(L, 2), 0);
    return 0;
}

int set_sequence_time(lua_State* L) {
    model_methods_arm(L, int_arg(L, 2), int_arg(L, 3));
    return 0;
}

// The field is a template argument, so each instance is a plain C function that fits the method
// table. The argument is read before with_model, which keeps that Lua work outside the access to
// the model.
template <float ModelState::* Field>
int set_float(lua_State* L) {
    const float value = num(L, 2);
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) { state.*Field = value; });
    return 0;
}

template <float ModelState::* Field>
int get_float(lua_State* L) {
    // Fields are floats, so a script that sets 0.1 reads back the nearest float, about
    // 0.10000000149.
    lua_pushnumber(L, with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.*Field; }));
    return 1;
}

int set_camera(lua_State* L) {
    const int32_t index = int_arg(L, 2);
    with_model(L, 1, [&](model::Model& model, FrameHandle, ModelState& state) {
        state.install_camera(index, facts_of_pane(model, state).get());
    });
    return 0;
}

int set_position(lua_State* L) {
    // Braces fix the reading order to arguments 2, 3, 4, and all three are read before anything is
    // stored, so a position is never half replaced.
    const std::array<float, 3> position{num(L, 2), num(L, 3), num(L, 4)};
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) { state.position = position; });
    return 0;
}

int get_position(lua_State* L) {
    const auto position = with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.position; });
    for (const float c : position) lua_pushnumber(L, c);
    return 3;
}

int set_light(lua_State* L) {
    if (lua_type(L, 1) != LUA_TTABLE) object::raise(L, expected_model_message);
    std::vector<std::optional<float>> arguments;
    const int top = lua_gettop(L);
    // Starts at 2 because 1 is the receiver. Every argument gets an entry, even one without a
    // number, so later arguments keep their places for the parser.
    for (int i = 2; i <= top; ++i) arguments.push_back(number(L, i));
    const SetLightOutcome outcome = parse_set_light(arguments);
    // Bad arguments are raised only inside with_model, so a receiver that is no model is reported
    // before the usage message.
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) {
        if (std::holds_alternative<LightBadArguments>(outcome)) object::raise(L, set_light_usage);
        // A light switched off is stored as such, its other settings kept: a script that turns the
        // light off reads it back off, and the pane renderer gets it off.
        if (std::holds_alternative<LightDisabled>(outcome)) state.light.enabled = false;
        else state.light = std::get<ModelLight>(outcome);
    });
    return 0;
}

int get_light(lua_State* L) {
    const auto light = with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.light; });
    const std::vector<double> results = light_results(light);
    for (const double v : results) lua_pushnumber(L, v);
    // The count comes from the list, so a change in light_results changes what scripts receive
    // without an edit here.
    return int(results.size());
}

int set_fog_color(lua_State* L) {
    const float r = num(L, 2), g = num(L, 3), b = num(L, 4);
    // Only a missing or nil alpha becomes opaque; an explicit 0 is kept.
    const float a = lua_isnoneornil(L, 5) ? 1.0f : num(L, 5);
    const uint32_t packed = pack_fog_color(r, g, b, a);
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) {
        state.fog.color = packed;
        // Setting a colour is what turns the fog on; SetFogNear and SetFogFar store their distance
        // and leave this flag alone.
        state.fog.enabled = true;
    });
    return 0;
}

int get_fog_color(lua_State* L) {
    const uint32_t packed = with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.fog.color; });
    // The shifts take red, green, blue and then alpha from the top byte: 0xFF804020 gives about
    // 0.502, 0.251, 0.125 and 1. Eight bits a channel means 0.5 cannot read back exactly.
    for (const int shift : {16, 8, 0, 24}) lua_pushnumber(L, double((packed >> shift) & 255u) / 255.0);
    return 4;
}

int set_fog_near(lua_State* L) {
    const float value = num(L, 2);
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) { state.fog.near = value; });
    return 0;
}

int get_fog_near(lua_State* L) {
    lua_pushnumber(L, with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.fog.near; }));
    return 1;
}

int set_fog_far(lua_State* L) {
    const float value = num(L, 2);
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) { state.fog.far = value; });
    return 0;
}

int get_fog_far(lua_State* L) {
    lua_pushnumber(L, with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { return state.fog.far; }));
    return 1;
}

int clear_fog(lua_State* L) {
    // Colour and distances survive, so a later SetFogColor brings the fog back with the old near
    // and far values.
    with_model(L, 1, [](model::Model&, FrameHandle, ModelState& state) { state.fog.enabled = false; });
    return 0;
}

// The clock runs by the host's tick; the call only checks its receiver.
int advance_time(lua_State* L) {
    with_model(L, 1, [](model::Model&, FrameHandle, ModelState&) {});
    return 0;
}

int replace_icon_texture(lua_State* L) {
    // Checked ahead of the string, so a wrong receiver is reported before a missing path. A valid
    // path on a frame without a file is dropped silently and is not kept for a later SetModel.
    static_cast<void>(object::check_frame(L, 1));
    std::optional<std::string> path = string_arg(L, 2);
    if (!path) usage(L, 1, "ReplaceIconTexture(\"texture\")");
    with_model(L, 1, [&](model::Model&, FrameHandle, ModelState& state) {
        if (state.file) state.texture = std::move(*path);
    });
    return 0;
}

int set_unit(lua_State* L) {
    std::optional<std::string> unit;
    // The strict type test treats a number as no unit, although lua_isstring would accept it. Any
    // argument that is not a string clears the unit without an error.
    if (lua_type(L, 2) == LUA_TSTRING) unit = object::text_argument(L, 2);
    with_model(L, 1, [&](model::Model& model, FrameHandle frame, ModelState& state) {
        state.unit = std::move(unit);
        // Unit and file are both settled before the re-dress, which therefore finds the frame's
        // new state.
        state.file.reset();
        dressup::redress_if_dressup(model, frame);
    });
    return 0;
}

int refresh_unit(lua_State* L) {
    with_model(L, 1, [](model::Model& model, FrameHandle frame, ModelState&) { dressup::redress_if_dressup(model, frame); });
    return 0;
}

constexpr object::Method model_methods[] = {
    {"SetModel", set_model},
    {"GetModel", get_model},
    {"ClearModel", clear_model},
    {"SetSequence", set_sequence},
    {"SetSequenceTime", set_sequence_time},
    {"SetFacing", set_float<&ModelState::facing>},
    {"GetFacing", get_float<&ModelState::facing>},
    {"SetModelScale", set_float<&ModelState::model_scale>},
    {"GetModelScale", get_float<&ModelState::model_scale>},
    {"SetCamera", set_camera},
    {"SetPosition", set_position},
    {"GetPosition", get_position},
    {"SetLight", set_light},
    {"GetLight", get_light},
    {"SetFogColor", set_fog_color},
    {"GetFogColor", get_fog_color},
    {"SetFogNear", set_fog_near},
    {"GetFogNear", get_fog_near},
    {"SetFogFar", set_fog_far},
    {"GetFogFar", get_fog_far},
    {"ClearFog", clear_fog},
    {"AdvanceTime", advance_time},
    {"ReplaceIconTexture", replace_icon_texture},
};

// SetRotation writes the same field as SetFacing, so GetFacing reads back whichever was set last.
constexpr object::Method playermodel_methods[] = {
    {"SetUnit", set_unit},
    {"RefreshUnit", refresh_unit},
    {"SetRotation", set_float<&ModelState::facing>},
};

}  // namespace

// Host-side counterpart of SetModel: a stale frame or one of another kind gives false instead of a
// Lua error, and the frame's implicit rectangle is not applied.
bool replace_model_file(model::Model& model, FrameHandle frame, std::string file) {
    widget::Frame* record = model.arena.frame_mut(frame);
    auto* state = record ? std::get_if<ModelState>(&record->state) : nullptr;
    if (state == nullptr) return false;
    const auto facts = model.model_facts_for(file);
    state->set_file(std::move(file), facts.get());
    state->unit.reset();
    return true;
}

void create_arrow(model::Model& model, FrameHandle frame, float scale, const ModelFileFacts* facts) {
    widget::Frame* record = model.arena.frame_mut(frame);
    auto* state = record ? std::get_if<ModelState>(&record->state) : nullptr;
    if (state == nullptr) return;
    // Scale and position are written after the file is set, so they are the values that stand.
    // With null facts the arrow sits at the origin until update_arrow is called with known ones.
    model_methods_set_file(model, frame, *state, std::string(arrow_model_file), facts);
    state->model_scale = scale;
    state->position = arrow_position(facts);
}

void update_arrow(model::Model& model, FrameHandle frame, const ModelFileFacts* facts, std::optional<float> facing) {
    widget::Frame* record = model.arena.frame_mut(frame);
    auto* state = record ? std::get_if<ModelState>(&record->state) : nullptr;
    if (state == nullptr) return;
    state->position = arrow_position(facts);
    // An empty facing keeps the last one, while the position is recomputed on every call; file and
    // scale stay as create_arrow left them.
    if (facing) state->facing = *facing;
}

Step playermodel_install(lua_State* L) {
    // Creating and filling a table can raise a Lua error, so the work runs inside protect and a
    // failure comes back as the Step.
    return protect(L, [](lua_State* state) {
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), playermodel_methods);
        lua_setfield(state, LUA_REGISTRYINDEX, playermodel_methods_key);
    });
}

Step install(lua_State* L) {
    Step built = protect(L, [](lua_State* state) {
        lua_newtable(state);
        object::set_methods(state, lua_gettop(state), model_methods);
        lua_setfield(state, LUA_REGISTRYINDEX, methods_key);
    });
    // A failure stops here with its own Step, before the PlayerModel table is attempted; if that
    // second table fails, the Model table is already in the registry.
    if (!built) return built;
    return playermodel_install(L);
}

}  // namespace quarnel_ui::script::modelframe
