#include "quarnel_protocol/messages/client.hpp"

#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages::client {

std::vector<uint8_t> auth_session(uint32_t build, std::string_view account, uint32_t client_seed,
                                  const std::array<uint8_t, 20>& digest, const std::vector<addons::SecureAddon>& list) {
    std::vector<uint8_t> out;
    wire::write_u32_le(out, build);
    wire::write_u32_le(out, 0);
    std::string upper(account);
    for (char& ch : upper)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
    wire::write_cstring(out, upper);
    wire::write_u32_le(out, client_seed);
    out.insert(out.end(), digest.begin(), digest.end());
    if (!list.empty()) {
        const auto tail = addons::addon_tail(list);
        out.insert(out.end(), tail.begin(), tail.end());
    }
    return out;
}

std::vector<uint8_t> char_create(const CharCreateRequest& r) {
    std::vector<uint8_t> out;
    wire::write_cstring(out, r.name);
    for (uint8_t b : {r.race, r.class_, r.gender, r.skin, r.face, r.hair_style, r.hair_color, r.facial_hair, uint8_t(0)})
        out.push_back(b);
    return out;
}

}  // namespace quarnel_protocol::messages::client
