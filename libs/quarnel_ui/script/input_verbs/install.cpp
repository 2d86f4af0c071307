/*
 * Registers the verbs as Lua globals whose calls mostly leave records in the model instead of
 * acting themselves. Movement, zoom and stance verbs append to binding_input, targeting and attack
 * verbs to script_calls, and mouse-look verbs to mouselook_calls besides setting a flag. The host
 * takes binding_input and mouselook_calls afterwards. A depth counter in the model, held up by
 * BindingDepth, decides whether the movement, jump and run verbs record anything.
 */
#include <lua.hpp>

#include <cmath>
#include <optional>
#include <string_view>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/input_verbs/input_verbs.hpp"
#include "quarnel_ui/script/model.hpp"

namespace quarnel_ui::script::input_verbs {

namespace input_verbs_detail {

using calls::NearestMode;
using calls::ScriptCall;

// Appends without looking at the binding depth; verbs that depend on it must test it themselves.
void queue(lua_State* L, BindingInput::Kind verb) { model::borrow_mut(L)->input->binding_input.push_back(BindingInput{verb}); }

// The movement, jump and run verbs: only a binding's command moves the player.
template <class Verb>
int binding_only(lua_State* L) {
    // One borrow covers both the depth test and the push; calling queue here would borrow the
    // model again while m is held. Outside a binding the call is silently ignored and raises no
    // error.
    auto m = model::borrow_mut(L);
    if (m->input->binding_depth != 0) m->input->binding_input.push_back(BindingInput{Verb{}});
    return 0;
}

// A plain Lua C function carries no direction of its own, so each pairing of start or stop with a
// direction is a separate instantiation.
template <class Verb, Movement M>
int movement(lua_State* L) {
    auto m = model::borrow_mut(L);
    if (m->input->binding_depth != 0) m->input->binding_input.push_back(BindingInput{Verb{M}});
    return 0;
}

template <class Verb>
int anywhere(lua_State* L) {
    queue(L, Verb{});
    return 0;
}

template <class Verb>
int zoom(lua_State* L) {
    // CameraZoomIn() queues an amount of 1, CameraZoomIn("2.5") queues 2.5, and an infinite amount
    // queues nothing.
    if (const auto amount = zoom_amount(L, 1)) queue(L, Verb{*amount});
    return 0;
}

int is_mouselooking(lua_State* L) {
    bool on = false;
    {
        // The borrow ends with this block, before anything is pushed to Lua. The answer is 1 or
        // nil, not a boolean.
        const model::ModelRef m = model::borrow(L);
        on = m->input->mouselook;
    }
    if (on) {
        lua_pushinteger(L, 1);
    } else {
        lua_pushnil(L);
    }
    return 1;
}

// The flag changes at once, so IsMouselooking sees it within the same script. Every call is
// recorded, even one that changes nothing: two starts in a row leave two true entries.
template <bool Start>
int mouselook(lua_State* L) {
    auto m = model::borrow_mut(L);
    m->input->mouselook = Start;
    m->input->mouselook_calls.push_back(Start);
    return 0;
}

template <NearestMode Mode>
int target_nearest(lua_State* L) {
    // The argument is read before the model is borrowed, so the borrow lasts just for the push.
    const bool flag = binding_abi::bool_or_default(L, 1, false);
    model::borrow_mut(L)->script_calls.push(ScriptCall{ScriptCall::TargetNearest{Mode, flag}});
    return 0;
}

template <class Call>
int push_call(lua_State* L) {
    model::borrow_mut(L)->script_calls.push(ScriptCall{Call{}});
    return 0;
}

int inert(lua_State*) { return 0; }

// These names exist so that a script calling them does not fail on a nil global.
constexpr std::string_view kPitchVerbs[] = {"PitchUpStart", "PitchUpStop", "PitchDownStart", "PitchDownStop"};
constexpr std::string_view kViewVerbs[] = {
    "MoveViewInStart",    "MoveViewInStop",   "MoveViewOutStart", "MoveViewOutStop", "MoveViewRightStart",
    "MoveViewRightStop",  "MoveViewLeftStart", "MoveViewLeftStop", "MoveViewUpStart", "MoveViewUpStop",
    "MoveViewDownStart",  "MoveViewDownStop", "ToggleMouseMove",
};

// Each name gets a function that takes any arguments and does nothing.
template <size_t N>
Step install_inert(lua_State* L, const std::string_view (&names)[N]) {
    GlobalFunction functions[N];
    // Passing data() as a C string relies on each view covering a whole literal, with its
    // terminator right behind it; a view cut from a longer string would register the wrong name.
    for (size_t i = 0; i < N; ++i) functions[i] = GlobalFunction{names[i].data(), &inert};
    return set_global_functions(L, functions);
}

}  // namespace input_verbs_detail

std::optional<float> zoom_amount(lua_State* L, int index) {
    // lua_isnumber also accepts strings that convert, so "3" counts as 3 while "abc" gives the
    // default of 1.
    if (lua_gettop(L) < index || lua_isnil(L, index) || !lua_isnumber(L, index)) return 1.0f;
    const float amount = float(lua_tonumber(L, index));
    // Tested after narrowing, so a finite Lua number too large for a float, such as 1e39, is
    // dropped too. Zero and negative amounts pass unchanged.
    if (!std::isfinite(amount)) return std::nullopt;
    return amount;
}

// A counter instead of a flag lets runs nest: when an inner command ends, depth goes from 2 to 1
// and the outer command's verbs still act.
BindingDepth::BindingDepth(lua_State* L) : L_(L) { ++model::borrow_mut(L_)->input->binding_depth; }

BindingDepth::~BindingDepth() {
    uint32_t& depth = model::borrow_mut(L_)->input->binding_depth;
    // The depth is unsigned, so lowering it from 0 would wrap to a huge value and leave the
    // movement verbs enabled.
    if (depth > 0) --depth;
}

bool in_binding(lua_State* L) { return model::borrow(L)->input->binding_depth != 0; }

// Installs 22, 4, 2, 13 and 8 functions in turn, 49 in all. The first group that fails ends the
// run with its error, and the groups set before it stay registered.
Step install(lua_State* L) {
    namespace d = input_verbs_detail;
    using BI = BindingInput;
    using M = Movement;
    const GlobalFunction movement[] = {
        {"MoveForwardStart", &d::movement<BI::MoveStart, M::Forward>},
        {"MoveForwardStop", &d::movement<BI::MoveStop, M::Forward>},
        {"MoveBackwardStart", &d::movement<BI::MoveStart, M::Backward>},
        {"MoveBackwardStop", &d::movement<BI::MoveStop, M::Backward>},
        {"TurnLeftStart", &d::movement<BI::MoveStart, M::TurnLeft>},
        {"TurnLeftStop", &d::movement<BI::MoveStop, M::TurnLeft>},
        {"TurnRightStart", &d::movement<BI::MoveStart, M::TurnRight>},
        {"TurnRightStop", &d::movement<BI::MoveStop, M::TurnRight>},
        {"StrafeLeftStart", &d::movement<BI::MoveStart, M::StrafeLeft>},
        {"StrafeLeftStop", &d::movement<BI::MoveStop, M::StrafeLeft>},
        {"StrafeRightStart", &d::movement<BI::MoveStart, M::StrafeRight>},
        {"StrafeRightStop", &d::movement<BI::MoveStop, M::StrafeRight>},
        {"TurnOrActionStart", &d::movement<BI::MoveStart, M::TurnOrAction>},
        {"TurnOrActionStop", &d::movement<BI::MoveStop, M::TurnOrAction>},
        {"CameraOrSelectOrMoveStart", &d::movement<BI::MoveStart, M::CameraOrSelectOrMove>},
        {"CameraOrSelectOrMoveStop", &d::movement<BI::MoveStop, M::CameraOrSelectOrMove>},
        {"Jump", &d::binding_only<BI::Jump>},
        {"ToggleRun", &d::binding_only<BI::ToggleRun>},
        {"ToggleAutoRun", &d::binding_only<BI::ToggleAutoRun>},
        {"IsMouselooking", &d::is_mouselooking},
        {"MouselookStart", &d::mouselook<true>},
        {"MouselookStop", &d::mouselook<false>},
    };
    if (Step done = set_global_functions(L, movement); !done) return done;
    if (Step done = d::install_inert(L, d::kPitchVerbs); !done) return done;
    const GlobalFunction zoom[] = {
        {"CameraZoomIn", &d::zoom<BI::ZoomIn>},
        {"CameraZoomOut", &d::zoom<BI::ZoomOut>},
    };
    if (Step done = set_global_functions(L, zoom); !done) return done;
    if (Step done = d::install_inert(L, d::kViewVerbs); !done) return done;
    const GlobalFunction rest[] = {
        {"TargetNearestEnemy", &d::target_nearest<calls::NearestMode::Enemy>},
        {"TargetNearestFriend", &d::target_nearest<calls::NearestMode::Friend>},
        {"TargetNearestPartyMember", &d::target_nearest<calls::NearestMode::PartyMember>},
        {"TargetNearestRaidMember", &d::target_nearest<calls::NearestMode::RaidMember>},
        {"TargetLastTarget", &d::push_call<calls::ScriptCall::TargetLastTarget>},
        {"AttackTarget", &d::push_call<calls::ScriptCall::AttackTarget>},
        {"ToggleSheath", &d::anywhere<BI::ToggleSheath>},
        {"SitOrStand", &d::anywhere<BI::SitOrStand>},
    };
    return set_global_functions(L, rest);
}

}  // namespace quarnel_ui::script::input_verbs
