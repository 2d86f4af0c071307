// Interface string templates come from the interface files, so any bytes may reach the filler. The
// first sixteen bytes give an integer and a floating-point argument (any bit pattern, NaN and the
// infinities included); the rest is the template. Without arguments the template comes back with
// only its "%%" pairs folded, and with them no slot grows past the precision cap.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_ui/strings.hpp"

namespace {

// Every slot is bounded, not the sum of them: a long template of wide slots is kept short here so
// that a run measures the filler rather than the allocator.
constexpr std::size_t kTemplateBytes = 8192;

std::string fold_percent_pairs(std::string_view t) {
    std::string out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        out += t[i];
        if (t[i] == '%' && i + 1 < t.size() && t[i + 1] == '%') ++i;
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using quarnel_ui::strings::Arg;
    std::int64_t integer = 42;
    double number = 2.5;
    if (size >= 16) {
        std::memcpy(&integer, data, 8);
        std::memcpy(&number, data + 8, 8);
        data += 16;
        size -= 16;
    }
    if (size > kTemplateBytes) size = kTemplateBytes;
    const std::string_view tmpl(reinterpret_cast<const char*>(data), size);

    if (quarnel_ui::strings::fill(tmpl, {}) != fold_percent_pairs(tmpl)) __builtin_trap();

    const std::vector<Arg> args{Arg::S("text"), Arg::I(integer), Arg::F(number), Arg::F(-number), Arg::S("")};
    const std::string out = quarnel_ui::strings::fill(tmpl, args);
    // The widest slot: 309 integer digits, a sign, a point and the capped fraction.
    const std::size_t widest = 311 + quarnel_ui::strings::kMaxPrecision;
    if (out.size() > tmpl.size() * widest + 1) __builtin_trap();
    return 0;
}
