// The video option pairs: one constant table of six records, each a getter and a setter over one
// console variable. Getters answer the record's default while the variable is not registered;
// setters validate their argument and write through cvars::write_cvar.
#include "quarnel_ui/script/video_pairs/video_pairs.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include <lua.hpp>

#include "quarnel_ui/script/cvars/cvars.hpp"
#include "quarnel_ui/script/model.hpp"
#include "quarnel_ui/script/object.hpp"

namespace quarnel_ui::script::video_pairs {

namespace video_pairs_detail {

// How an option's number maps onto its console variable's text.
enum class PairKind : uint8_t {
    None,             // no setting behind it: the getter is 0, the setter writes nothing
    Direct,           // the number itself
    InvertedInteger,  // 1 minus the variable's leading integer
    InvertedNumber,   // 1 minus the variable's number
};

struct OptionRecord {
    PairKind kind;
    std::string_view cvar;
    const char* getter;
    const char* setter;
    std::string_view usage;
    std::string_view fallback;  // what the getter reads while the variable is not registered
};

// The terrain mip option is kept in "shadowLevel": the two are one setting of the options panel.
constexpr std::array<OptionRecord, 6> option_table{{
    {PairKind::None, "", "GetWaterDetail", "SetWaterDetail", "Usage: SetWaterDetail(value)", "0"},
    {PairKind::Direct, "farclip", "GetFarclip", "SetFarclip", "Usage: SetFarclip(value)", "350"},
    {PairKind::InvertedInteger, "shadowLevel", "GetTerrainMip", "SetTerrainMip", "Usage: SetTerrainMip(value)", "1"},
    {PairKind::Direct, "doodadAnim", "GetDoodadAnim", "SetDoodadAnim", "Usage: SetDoodadAnim(value)", "1"},
    {PairKind::Direct, "texLodBias", "GetTexLodBias", "SetTexLodBias", "Usage: SetTexLodBias(value)", "0.0"},
    {PairKind::InvertedNumber, "baseMip", "GetBaseMip", "SetBaseMip", "Usage: SetBaseMip(value)", "0"},
}};

const OptionRecord& record_of(lua_State* L) {
    return option_table[static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(1)))];
}

std::string record_value(const model::Model& model, const OptionRecord& record) {
    const auto slot = model.cvar_state->slots.find(cvars::fold_name(record.cvar));
    if (slot == model.cvar_state->slots.end()) return std::string(record.fallback);
    return slot->second.value;
}

// The whole text as a single-precision number (an optional sign, the spellings of infinity and NaN
// accepted, no blanks), widened; none when it does not parse or lies beyond the float range.
std::optional<double> whole_float(std::string_view text) {
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    float out = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    if (result.ec != std::errc{} || result.ptr != text.data() + text.size()) return std::nullopt;
    return static_cast<double>(out);
}

// The whole part, 0 when it is not finite or its magnitude reaches 2^63.
int64_t whole_part(double x) {
    const double t = std::trunc(x);
    if (!std::isfinite(t) || std::fabs(t) >= 9223372036854775808.0) return 0;
    return static_cast<int64_t>(t);
}

// Narrowed to 32 bits as two's complement: the options panel's integers wrap, they do not clamp.
int32_t wrap_i32(int64_t n) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n))); }

// The shortest digits that read back as `x`, without exponent, cut to 15 characters; none when
// `x` is not finite or the cut would fall inside its whole part (1e20 would become 1e14 and NaN
// would reach the far clip). A cut among the fraction's digits only loses precision.
std::optional<std::string> direct_text(double x) {
    if (!std::isfinite(x)) return std::nullopt;
    std::array<char, 340> buffer{};  // the widest fixed form of a double is 309 digits and a sign
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), x, std::chars_format::fixed);
    std::string text(buffer.data(), result.ptr);
    constexpr size_t kCut = 15;
    if (text.size() > kCut) {
        const size_t point = text.find('.');
        if (point == std::string::npos || point > kCut) return std::nullopt;
        text.resize(kCut);
    }
    return text;
}

int get_option(lua_State* L) {
    const OptionRecord& record = record_of(L);
    double out = 0;
    if (record.kind != PairKind::None) {
        const std::string text = record_value(*model::borrow(L), record);
        switch (record.kind) {
            case PairKind::Direct: out = whole_float(text).value_or(0.0); break;
            case PairKind::InvertedInteger: out = 1.0 - static_cast<double>(cvars::sstr_to_int(text)); break;
            case PairKind::InvertedNumber: {
                const std::optional<double> n = whole_float(text);
                out = n ? 1.0 - *n : 1.0;
                break;
            }
            case PairKind::None: break;
        }
    }
    lua_pushnumber(L, out);
    return 1;
}

int set_option(lua_State* L) {
    const OptionRecord& record = record_of(L);
    if (lua_gettop(L) < 1 || !lua_isnumber(L, 1)) object::raise(L, record.usage);
    const double x = lua_tonumber(L, 1);
    std::string text;
    switch (record.kind) {
        case PairKind::None: return 0;
        case PairKind::Direct: {
            std::optional<std::string> direct = direct_text(x);
            if (!direct) {
                model::borrow_mut(L)->record_warning(fmt::format(
                    "{}: {} has no 15-character decimal form; {} not written", record.setter, x, record.cvar));
                return 0;
            }
            text = std::move(*direct);
            break;
        }
        case PairKind::InvertedInteger:
            text = std::to_string(static_cast<int32_t>(1u - static_cast<uint32_t>(wrap_i32(whole_part(x)))));
            break;
        case PairKind::InvertedNumber: text = std::to_string(wrap_i32(whole_part(1.0 - x))); break;
    }
    cvars::write_cvar(*model::borrow_mut(L), record.cvar, text);
    return 0;
}

}  // namespace video_pairs_detail

Step install(lua_State* L) {
    using namespace video_pairs_detail;
    return protect(L, [](lua_State* state) {
        for (size_t at = 0; at < option_table.size(); ++at) {
            lua_pushinteger(state, static_cast<lua_Integer>(at));
            lua_pushcclosure(state, &get_option, 1);
            lua_setglobal(state, option_table[at].getter);
            lua_pushinteger(state, static_cast<lua_Integer>(at));
            lua_pushcclosure(state, &set_option, 1);
            lua_setglobal(state, option_table[at].setter);
        }
    });
}

}  // namespace quarnel_ui::script::video_pairs
