// The guild charter functions: the readers answer from the stored charter snapshot, the verbs
// append requests for the game side, which buys, signs, offers, renames and turns in charters and
// fires the registrar and charter events itself. Nothing here fires an event.
#include "quarnel_ui/script/petition/petition.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::petition {

namespace petition_detail {

using char_stats::args::push_flag;
using char_stats::args::push_integer;
using char_stats::args::push_optional_text;

// Requests keep the order of the script's calls. The verbs convert their arguments before calling
// this, so an argument error leaves nothing queued.
void queue(lua_State* L, PetitionRequest request) {
    model::borrow_mut(L)->petition_requests.push_back(std::move(request));
}

void push_text(lua_State* L, const std::string& text) { lua_pushlstring(L, text.data(), text.size()); }

int get_petition_info(lua_State* L) {
    const model::ModelRef model = model::borrow(L);
    // A reference into the stored snapshot, not a copy; it is usable only while `model` above
    // holds the borrow.
    const std::optional<PetitionRecordView>& record = model->petition->record;
    if (!record) {
        lua_pushnil(L);
        lua_pushnil(L);
        lua_pushnil(L);
        // Six results come back with or without a charter. The signature maximum is 0 rather than
        // nil, so it stays a number; a script tells that there is no charter by the nil in first
        // place.
        push_integer(L, 0);
        lua_pushnil(L);
        lua_pushnil(L);
        return 6;
    }
    push_text(L, record->kind);
    push_text(L, record->title);
    push_text(L, record->body);
    push_integer(L, record->max_signatures);
    // Nil here does not mean that there is no charter: the owner's name may simply not be known
    // yet.
    push_optional_text(L, record->owner);
    push_flag(L, record->is_owner);
    return 6;
}

int get_num_petition_names(lua_State* L) {
    // Signers whose names are not yet known are counted too, so an index within this count can
    // still get nil from GetPetitionNameInfo.
    push_integer(L, int64_t(model::borrow(L)->petition->signers.size()));
    return 1;
}

int get_petition_name_info(lua_State* L) {
    const int64_t index = char_stats::args::slot_id(L, 1);
    const model::ModelRef model = model::borrow(L);
    const auto& signers = model->petition->signers;
    // The lower bound is tested while the index is still signed; a negative one cast to uint64_t
    // would become huge. With three signers, index 3 reads `signers[2]`, while -1, 0 and 4 answer
    // nil.
    if (index >= 1 && uint64_t(index) <= signers.size())
        push_optional_text(L, signers[size_t(index - 1)]);
    else
        lua_pushnil(L);
    return 1;
}

int can_sign_petition(lua_State* L) {
    push_flag(L, model::borrow(L)->petition->can_sign);
    return 1;
}

int get_guild_charter_cost(lua_State* L) {
    push_integer(L, model::borrow(L)->petition->charter_cost);
    return 1;
}

// The verbs without arguments: each closure carries the entry of its request in this table.
struct PlainCommand {
    const char* name;
    PetitionRequest request;
};

// The closures keep raw addresses of these entries, so the table has to live as long as the Lua
// state can call them. Namespace scope gives that; a local array in set_plain_commands would leave
// them dangling.
const std::array<PlainCommand, 5> plain_commands{{
    {"TurnInGuildCharter", {PetitionRequest::TurnIn{}}},
    {"CloseGuildRegistrar", {PetitionRequest::CloseRegistrar{}}},
    {"GetTabardInfo", {PetitionRequest::TabardInfo{}}},
    {"OfferPetition", {PetitionRequest::Offer{}}},
    {"ClosePetition", {PetitionRequest::Close{}}},
}};

int queue_plain_command(lua_State* L) {
    // The pointer is the upvalue bound in set_plain_commands, so this function works only when
    // registered there.
    const auto* command = static_cast<const PlainCommand*>(lua_touserdata(L, lua_upvalueindex(1)));
    // The request is copied by value, so the table entry can serve every later call.
    queue(L, command->request);
    return 0;
}

Step set_plain_commands(lua_State* L) {
    for (const PlainCommand& command : plain_commands) {
        Step done = protect(L, [&command](lua_State* state) {
            // The const_cast is there only because light userdata takes a plain `void*`;
            // queue_plain_command reads the entry back as const.
            lua_pushlightuserdata(state, const_cast<PlainCommand*>(&command));
            lua_pushcclosure(state, &queue_plain_command, 1);
            lua_setglobal(state, command.name);
        });
        if (!done) return done;
    }
    return {};
}

// SignPetition's optional number: absent or nil gives none; a number or numeric string its value;
// anything else raises the binding's conversion error.
std::optional<double> optional_number(lua_State* L, int index) {
    // Has to come before the number test, which is false for nil and would turn a call without an
    // argument into an error.
    if (binding_abi::absent_or_nil(L, index)) return std::nullopt;
    if (!lua_isnumber(L, index))
        object::raise(L, fmt::format("bad argument #{} (number expected, got {})", index,
                                     binding_abi::value_type_name(L, index)));
    return lua_tonumber(L, index);
}

int sign_petition(lua_State* L) {
    const uint8_t value = sign_value(optional_number(L, 1));
    queue(L, PetitionRequest{PetitionRequest::Sign{value}});
    return 0;
}

// The name as given when it passes the check; else the check's error is queued in its place.
std::optional<std::string> checked_name(lua_State* L) {
    std::string name = object::text_argument(L, 1);
    // The key is a view, so it is copied into the request, which owns its text. The error travels
    // in the same queue as the verbs and so keeps its place among them.
    if (const std::optional<std::string_view> key = validate_guild_name(name)) {
        queue(L, PetitionRequest{PetitionRequest::ShowError{std::string(*key)}});
        return std::nullopt;
    }
    return name;
}

int buy_guild_charter(lua_State* L) {
    std::optional<std::string> name = checked_name(L);
    if (name) queue(L, PetitionRequest{PetitionRequest::Buy{std::move(*name)}});
    // Moving the text out does not empty the optional, so `has_value()` still tells whether the
    // name passed. True means that a purchase was queued, not that the charter was bought.
    push_flag(L, name.has_value());
    return 1;
}

int rename_petition(lua_State* L) {
    // Unlike BuyGuildCharter this returns nothing to the script; a rejected name shows only as the
    // queued ShowError.
    if (std::optional<std::string> name = checked_name(L))
        queue(L, PetitionRequest{PetitionRequest::Rename{std::move(*name)}});
    return 0;
}

}  // namespace petition_detail

std::optional<std::string_view> validate_guild_name(std::string_view name) {
    // The empty test must come first, because `front()` and `back()` are undefined on an empty
    // view.
    if (name.empty()) return "ERR_GUILD_ENTER_NAME";
    // The ends are checked before the inside, so " Iron  Wolves" gets this key, while "Iron
    // Wolves" gets the consecutive-spaces one. A tab passes all three tests.
    if (name.front() == ' ' || name.back() == ' ') return "ERR_GUILD_NAME_INVALID_SPACE";
    if (name.find("  ") != std::string_view::npos) return "ERR_GUILD_NAME_NAME_CONSECUTIVE_SPACES";
    return std::nullopt;
}

uint8_t sign_value(std::optional<double> argument) {
    // Only a missing argument gives 1; an explicit 0 is kept as 0.
    if (!argument) return 1;
    // The unsigned cast takes a negative number modulo 2^64 before the mask: -1 gives 255. In the
    // same way 258.9 is cut to 258 and gives 2, 256 gives 0, and 1e30 saturates to the largest
    // int64_t and gives 255.
    return uint8_t(uint64_t(binding_abi::saturating_i64(*argument)) & 0xFF);
}

Step install(lua_State* L) {
    using namespace petition_detail;
    static constexpr GlobalFunction readers[] = {
        {"GetPetitionInfo", &get_petition_info},
        {"GetNumPetitionNames", &get_num_petition_names},
        {"GetPetitionNameInfo", &get_petition_name_info},
        {"CanSignPetition", &can_sign_petition},
        {"GetGuildCharterCost", &get_guild_charter_cost},
    };
    static constexpr GlobalFunction named_verbs[] = {
        {"SignPetition", &sign_petition},
        {"BuyGuildCharter", &buy_guild_charter},
        {"RenamePetition", &rename_petition},
    };
    // The three groups run in the order the header promises, and a failure in one keeps the later
    // ones from starting.
    if (Step done = set_global_functions(L, readers); !done) return done;
    if (Step done = set_plain_commands(L); !done) return done;
    return set_global_functions(L, named_verbs);
}

}  // namespace quarnel_ui::script::petition
