// The help request functions: the categories answer from the game side's list, the verbs append to
// the request queue, and Stuck counts its calls.
#include "quarnel_ui/script/gm_ticket/gm_ticket.hpp"

#include <lua.hpp>

#include <array>
#include <cstdint>
#include <string>
#include <utility>

#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/counter.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::gm_ticket {

namespace gm_ticket_detail {

int get_categories(lua_State* L) {
    TicketCategories categories = model::borrow(L)->gm_ticket_categories;
    // Two values per category: a list longer than the stack can take raises instead of overrunning it.
    const size_t values = categories.size() * 2;
    if (values > size_t(INT32_MAX) || !lua_checkstack(L, int(values))) object::raise(L, "stack overflow (too many categories)");
    for (const auto& [id, name] : categories) {
        char_stats::args::push_integer(L, id);
        lua_pushlstring(L, name.data(), name.size());
    }
    return int(values);
}

// GetGMTicket, GetGMStatus and DeleteGMTicket: each queues its own request.
template <class Request>
int queue_request(lua_State* L) {
    model::borrow_mut(L)->gm_ticket_intents.push_back(GmTicketIntent{Request{}});
    return 0;
}

// NewGMTicket (upvalue true) and UpdateGMTicket (upvalue false).
int submit_ticket(lua_State* L) {
    const bool new_ticket = lua_toboolean(L, lua_upvalueindex(1)) != 0;
    const uint32_t category = object::value_or_raise(L, binding_abi::whole_integer_arg<uint32_t>(L, 1));
    std::string text = object::text_argument(L, 2);
    model::borrow_mut(L)->gm_ticket_intents.push_back(
        GmTicketIntent{GmTicketIntent::SubmitTicket{std::move(text), category, new_ticket}});
    return 0;
}

int stuck(lua_State* L) {
    counter::count_up(model::borrow_mut(L)->stuck_casts);
    return 0;
}

}  // namespace gm_ticket_detail

Step install(lua_State* L) {
    using namespace gm_ticket_detail;
    // Flag 1 binds the submit body to a new ticket, 0 to an edit of the open one.
    static constexpr std::array<FlaggedGlobal, 7> globals{{
        {"GetGMTicketCategories", &get_categories, -1},
        {"GetGMTicket", &queue_request<GmTicketIntent::GetTicket>, -1},
        {"GetGMStatus", &queue_request<GmTicketIntent::GetStatus>, -1},
        {"DeleteGMTicket", &queue_request<GmTicketIntent::DeleteTicket>, -1},
        {"NewGMTicket", &submit_ticket, 1},
        {"UpdateGMTicket", &submit_ticket, 0},
        {"Stuck", &stuck, -1},
    }};
    return set_flagged_globals(L, globals);
}

}  // namespace quarnel_ui::script::gm_ticket
