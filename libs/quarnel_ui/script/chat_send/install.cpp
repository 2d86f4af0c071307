// The chat sending functions: the language readers answer from the game side's snapshots, and
// SendChatMessage checks its arguments, resolves the language and queues the message.
#include "quarnel_ui/script/chat_send/chat_send.hpp"

#include <lua.hpp>

#include <array>
#include <optional>
#include <string>
#include <utility>

#include "quarnel_bytes/ascii_case.hpp"
#include "quarnel_ui/script/binding_abi.hpp"
#include "quarnel_ui/script/char_stats/args.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::chat_send {

namespace chat_send_detail {

// The count comes from the list set_known_languages stores, not from the language_table that
// resolves names. The borrow is a temporary that ends with this statement, before anything is
// pushed.
int get_num_languages(lua_State* L) {
    const size_t count = model::borrow(L)->known_languages.size();
    char_stats::args::push_integer(L, int64_t(count));
    return 1;
}

// Indices are 1-based: with two known languages, 1 and 2 give names, while 0, 3 or a negative
// number returns no value at all.
int get_language_by_index(lua_State* L) {
    if (binding_abi::absent_or_nil(L, 1)) return 0;
    const int64_t index = object::value_or_raise(L, binding_abi::whole_integer_arg<int64_t>(L, 1));
    // The name is copied out so that the borrow ends with the inner block, before the Lua stack is
    // touched.
    std::optional<std::string> name;
    {
        const model::ModelRef model = model::borrow(L);
        // The lower bound is tested first; a negative index cast to uint64_t would otherwise turn
        // into a huge number.
        if (index >= 1 && uint64_t(index) <= model->known_languages.size())
            name = model->known_languages[size_t(index - 1)];
    }
    if (!name) return 0;
    lua_pushlstring(L, name->data(), name->size());
    return 1;
}

int get_default_language(lua_State* L) {
    std::optional<std::string> name = model::borrow(L)->default_language;
    if (!name) return 0;
    lua_pushlstring(L, name->data(), name->size());
    return 1;
}

// Text and chat type must both be filled before ends_at_empty_line runs, because it reads both.
// The message is queued last, so an unknown language raises with nothing added to chat_sends.
int send_chat_message(lua_State* L) {
    ChatSend send;
    send.text = object::text_argument(L, 1);
    const std::optional<std::string> chat_type = char_stats::args::optional_text(L, 2);
    send.chat_type = chat_type ? quarnel_bytes::ascii_upper(*chat_type) : std::string("SAY");
    // An empty message is queued without its language, so a bad name cannot refuse it; the
    // game side drops it anyway.
    if (!send.ends_at_empty_line()) {
        if (const std::optional<std::string> language = binding_abi::optional_string(L, 3)) {
            send.language = language_id(model::borrow(L)->language_table, *language);
            if (!send.language) object::raise(L, "Unknown language");
        }
    }
    send.target = binding_abi::optional_string(L, 4);
    model::borrow_mut(L)->chat_sends.push_back(std::move(send));
    return 0;
}

}  // namespace chat_send_detail

// Rows are scanned in table order, so the earlier of two equal names wins. An id of 0 is a real
// result, distinct from none.
std::optional<uint32_t> language_id(const LanguageTable& table, std::string_view name) {
    for (const auto& [id, row_name] : table)
        if (quarnel_bytes::ascii_iequals(row_name, name)) return id;
    return std::nullopt;
}

Step install(lua_State* L) {
    using namespace chat_send_detail;
    static constexpr std::array<GlobalFunction, 4> functions{{
        {"GetNumLaguages", &get_num_languages},
        {"GetLanguageByIndex", &get_language_by_index},
        {"GetDefaultLanguage", &get_default_language},
        {"SendChatMessage", &send_chat_message},
    }};
    return set_global_functions(L, functions);
}

}  // namespace quarnel_ui::script::chat_send
