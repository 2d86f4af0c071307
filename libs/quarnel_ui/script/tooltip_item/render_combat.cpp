// The combat lines of an item tooltip (damage with the weapon's speed, damage per second, armour,
// block, attributes, resistances) and its enchantment lines.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include <fmt/format.h>

#include "quarnel_ui/script/tooltip_item/names.hpp"
#include "quarnel_ui/script/tooltip_item/phrases.hpp"
#include "quarnel_ui/script/tooltip_item/render_lines.hpp"

namespace quarnel_ui::script::tooltip_item::render::detail {

namespace {

using item_stats::ItemTemplateView;

// The most damage entries a tooltip looks at; entries past them are never drawn.
constexpr size_t kRenderDamageEntries = 5;

// Truncation toward zero, saturating at the signed 32-bit range; NaN gives 0.
int32_t render_saturate(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

// The display name of a spell school; empty for 0, above 6 or a key without text.
std::string render_school_name(const LineWriter& out, uint32_t school) {
    const std::optional<std::string> key = names::school_key(school);
    if (!key) return {};
    return out.text(*key).value_or(std::string());
}

// "+" or "-" and the magnitude of a signed bonus.
std::pair<std::string, int64_t> render_signed(int32_t value) {
    return {value > 0 ? "+" : "-", std::abs(int64_t{value})};
}

// The damage lines; answers the summed mean damage of the entries drawn and whether any was.
std::pair<float, bool> draw_damage_lines(LineWriter& out, const ItemTemplateView& view, double speed) {
    float sum = 0.0f;
    bool first = true;
    const size_t looked_at = std::min(view.damages.size(), kRenderDamageEntries);
    for (size_t i = 0; i < looked_at; ++i) {
        const item_stats::ItemDamage& damage = view.damages[i];
        const int32_t min = damage_min_whole(damage.min);
        const int32_t max = damage_max_whole(damage.max);
        if (min == 0 && max == 0) continue;
        const double average = double((float(min) + float(max)) * 0.5f);
        std::string key = first ? "" : "PLUS_";
        std::string school;
        std::optional<strings::Arg> extra;
        if (damage.school == 0) {
            if (view.klass == 6) {
                key += "AMMO_DAMAGE_TEMPLATE";
            } else if (min == max) {
                key += "SINGLE_DAMAGE_TEMPLATE";
            } else {
                key += "DAMAGE_TEMPLATE";
            }
        } else {
            school = render_school_name(out, damage.school);
            key += view.klass == 6 ? "AMMO_SCHOOL_DAMAGE_TEMPLATE" : "DAMAGE_TEMPLATE_WITH_SCHOOL";
        }
        std::string text;
        if (const std::optional<std::string> tmpl = out.text(key)) {
            std::array<strings::Arg, 3> args{strings::Arg(int64_t{min}), strings::Arg(int64_t{max}),
                                             strings::Arg(school)};
            size_t count = 2;
            if (view.klass == 6) {
                args[0] = strings::Arg(average);
                args[1] = strings::Arg(school);
                count = damage.school == 0 ? 1 : 2;
            } else if (damage.school == 0) {
                count = min == max ? 1 : 2;
            } else {
                count = 3;
            }
            text = strings::fill(*tmpl, std::span(args.data(), count));
            if (first && view.klass == 2) {
                std::string right = out.text("SPEED").value_or(std::string()) + " " + fmt::format("{:.2f}", speed);
                out.pair(std::move(text), kWhite, std::move(right), kWhite);
            } else {
                out.direct(std::move(text), kWhite);
            }
        }
        first = false;
        sum += (damage.min + damage.max) * 0.5f;
    }
    return {sum, !first};
}

// The attribute keys in drawing order.
constexpr std::array<std::pair<uint32_t, const char*>, 7> kRenderStatKeys{{{4, "ITEM_MOD_STRENGTH"},
                                                                          {3, "ITEM_MOD_AGILITY"},
                                                                          {7, "ITEM_MOD_STAMINA"},
                                                                          {5, "ITEM_MOD_INTELLECT"},
                                                                          {6, "ITEM_MOD_SPIRIT"},
                                                                          {1, "ITEM_MOD_HEALTH"},
                                                                          {0, "ITEM_MOD_MANA"}}};

// The single-resistance schools in drawing order (holy has no single line).
constexpr std::array<uint32_t, 5> kRenderResistOrder{6, 2, 3, 4, 5};

}  // namespace

int32_t damage_min_whole(float min) { return render_saturate(min > 0.0f ? min : min - 0.99999f); }

int32_t damage_max_whole(float max) { return render_saturate(max > 0.0f ? max + 0.99999f : max); }

void draw_combat_lines(LineWriter& out, const ItemTemplateView& view) {
    // The delay in seconds: the single-precision 0.001 widened, the product in double precision.
    const double speed = double(view.delay_ms) * double(0.001f);
    const auto [sum, drawn] = draw_damage_lines(out, view, speed);
    // A weapon without a delay has no speed to divide by: no DPS line rather than inf or NaN.
    if (view.klass == 2 && drawn && view.delay_ms != 0)
        out.keyed("DPS_TEMPLATE", {strings::Arg(double(sum) / speed)}, kWhite);
    if (view.armor != 0) out.keyed("ARMOR_TEMPLATE", {int64_t{view.armor}}, kWhite);
    if (view.block != 0) out.keyed("SHIELD_BLOCK_TEMPLATE", {int64_t{view.block}}, kWhite);
    for (const auto& [type, key] : kRenderStatKeys) {
        for (const item_stats::ItemStat& stat : view.stats) {
            if (stat.type != type || stat.value == 0) continue;
            auto [sign, magnitude] = render_signed(stat.value);
            out.keyed(key, {std::move(sign), magnitude}, kWhite);
        }
    }
    const std::array<int32_t, 6>& resist = view.resistances;
    if (resist[0] != 0 && std::ranges::all_of(resist, [&](int32_t r) { return r == resist[0]; })) {
        auto [sign, magnitude] = render_signed(resist[0]);
        out.keyed("ITEM_RESIST_ALL", {std::move(sign), magnitude}, kWhite);
        return;
    }
    for (const uint32_t school : kRenderResistOrder) {
        const int32_t value = resist[school - 1];
        if (value == 0) continue;
        auto [sign, magnitude] = render_signed(value);
        out.keyed("ITEM_RESIST_SINGLE", {std::move(sign), magnitude, render_school_name(out, school)}, kWhite);
    }
}

void draw_enchant_lines(LineWriter& out, const ItemTemplateView& view, const std::optional<ItemInstance>& instance) {
    if (view.random_property != 0 && (!instance || (instance->flags & 0x8))) out.keyed("ITEM_RANDOM_ENCHANT", {}, kGreen);
    if (!instance) return;
    for (const EnchantView& enchant : instance->enchants) {
        if (out.failed()) return;
        std::string text = enchant.name;
        if (enchant.remaining_ms) {
            std::optional<std::string> left = enchant_time_left(enchant.name, *enchant.remaining_ms, out.lua());
            if (!left) continue;
            text = std::move(*left);
        }
        if (const std::optional<std::string> phrase = charges_phrase(enchant.charges, out.lua()))
            text += " (" + *phrase + ")";
        const Rgba& color = enchant.slot >= 2 ? kWhite : enchant.negative ? kPureRed : kGreen;
        out.direct(std::move(text), color);
    }
}

}  // namespace quarnel_ui::script::tooltip_item::render::detail
