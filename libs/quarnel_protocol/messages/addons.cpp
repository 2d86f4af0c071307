/*
 * Packs an addon list into a compressed message tail and matches the server's state bytes back to
 * it. addon_tail serialises the records through addon_block, then deflates them behind their size.
 * States carry no names, so hidden_from_reply needs the list in the order it was sent.
 */
#include "quarnel_protocol/messages/addons.hpp"

#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "quarnel_formats/data_names.hpp"
#include "quarnel_protocol/wire.hpp"

namespace quarnel_protocol::messages::addons {

namespace {

[[noreturn]] void fault(const char* text) {
    std::fprintf(stderr, "%s\n", text);
    std::abort();
}

}  // namespace

const std::vector<SecureAddon>& builtin_addons() {
    static const std::vector<SecureAddon> list = [] {
        std::vector<SecureAddon> v;
        for (const char* n : {"AuctionUI", "BattlefieldMinimap", "BindingUI", "CombatText", "CraftUI", "GMSurveyUI",
                              "InspectUI", "MacroUI", "RaidUI", "TalentUI", "TradeSkillUI", "TrainerUI"})
            v.push_back(SecureAddon{quarnel_formats::data_names::stock_addon(n)});
        return v;
    }();
    return list;
}

std::vector<uint8_t> addon_block(const std::vector<SecureAddon>& addons) {
    std::vector<uint8_t> out;
    for (const auto& a : addons) {
        wire::write_cstring(out, a.name);
        wire::write_u8(out, a.flag);
        wire::write_u32_le(out, a.crc);
        wire::write_u32_le(out, a.extra);
    }
    return out;
}

std::vector<uint8_t> addon_tail(const std::vector<SecureAddon>& addons) {
    const std::vector<uint8_t> block = addon_block(addons);
    std::vector<uint8_t> out;
    // This is the size before compression: one addon with a 7-letter name gives 7+1+1+4+4 = 17.
    wire::write_u32_le(out, uint32_t(block.size()));
    // The worst-case size gives compress2 enough room; it then sets len to the bytes written, and
    // the last resize drops the rest.
    uLongf len = compressBound(uLong(block.size()));
    const size_t head = out.size();
    out.resize(head + len);
    const int rc = compress2(out.data() + head, &len, block.data(), uLong(block.size()), 6);
    if (rc == Z_BUF_ERROR) fault("zlib finish on a Vec cannot fail");
    if (rc != Z_OK) fault("zlib write to a Vec cannot fail");
    out.resize(head + len);
    return out;
}

std::vector<std::string> hidden_from_reply(std::span<const uint8_t> states, const std::vector<SecureAddon>& addons) {
    std::vector<std::string> out;
    // The shorter side ends the pairing: states {1, 2} against three addons give just the second
    // name.
    for (size_t i = 0; i < states.size() && i < addons.size(); ++i)
        if (states[i] == 2) out.push_back(addons[i].name);
    return out;
}

}  // namespace quarnel_protocol::messages::addons
