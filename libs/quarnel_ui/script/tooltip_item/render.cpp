// The item tooltip's lines in their fixed order, and the line writer they go through.
#include "quarnel_ui/script/tooltip_item/render.hpp"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "quarnel_ui/script/item_stats/state.hpp"
#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/script/tooltip_item/phrases.hpp"
#include "quarnel_ui/script/tooltip_item/render_lines.hpp"
#include "quarnel_ui/strings.hpp"

namespace quarnel_ui::script::tooltip_item::render {

namespace detail {

// Every line goes through here. Once an append has failed, later calls do nothing, so status_
// keeps the first error and the drawing functions need not test after each line.
void LineWriter::append(tooltip::LineCell left, std::optional<tooltip::LineCell> right, bool wrap) {
    if (failed()) return;
    status_ = tooltip::append_line_to(L_, frame_, left, right, wrap);
}

void LineWriter::keyed(std::string_view key, std::initializer_list<strings::Arg> args, const Rgba& color, bool wrap) {
    // Checked before the lookup too, so a failed writer reads no more global strings.
    if (failed()) return;
    std::optional<std::string> tmpl = strings::global(L_, key);
    // A key without text drops its line quietly; it is not an error and the lines after it are
    // still drawn.
    if (!tmpl) return;
    append(tooltip::LineCell{strings::fill(*tmpl, std::span(args.begin(), args.size())), color}, std::nullopt, wrap);
}

void LineWriter::direct(std::string text, const Rgba& color, bool wrap) {
    append(tooltip::LineCell{std::move(text), color}, std::nullopt, wrap);
}

void LineWriter::pair(std::string left, const Rgba& left_color, std::string right, const Rgba& right_color) {
    append(tooltip::LineCell{std::move(left), left_color}, tooltip::LineCell{std::move(right), right_color}, false);
}

// Unlike the drawing methods this does not look at the status, so it still answers after a failed
// append.
std::optional<std::string> LineWriter::text(std::string_view key) const { return strings::global(L_, key); }

}  // namespace detail

namespace {

using detail::LineWriter;
using item_stats::ItemTemplateView;

// The item name's colours by quality.
constexpr Rgba kQualityRgb[7] = {
    {0.616f, 0.616f, 0.616f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},     {0.118f, 1.0f, 0.0f, 1.0f},
    {0.0f, 0.439f, 0.867f, 1.0f},   {0.639f, 0.208f, 0.933f, 1.0f}, {1.0f, 0.502f, 0.0f, 1.0f},
    {0.902f, 0.8f, 0.502f, 1.0f},
};

// The item's lines before the kind line: header, name, charter, and (in the full form) the
// conjured, binding, uniqueness, quest and lock lines.
void draw_head_lines(LineWriter& out, const ItemTemplateView& view, bool equipped_header, bool brief,
                     const std::optional<ItemInstance>& instance) {
    if (equipped_header) out.keyed("CURRENTLY_EQUIPPED", {}, kGrey);
    // An instance name wins even when it is an empty string. Either branch makes a copy, so the
    // move below leaves the view and the instance untouched.
    std::string name = instance && instance->name ? *instance->name : view.name;
    out.direct(std::move(name), brief ? kWhite : quality_rgb(view.quality));
    if (instance && instance->petition) {
        const ItemPetition& petition = *instance->petition;
        if (!petition.title.empty())
            out.keyed(petition.guild ? "GUILD_CHARTER_TITLE" : "PETITION_TITLE", {petition.title}, kWhite);
        if (petition.creator && !petition.creator->empty())
            out.keyed(petition.guild ? "GUILD_CHARTER_CREATOR" : "PETITION_CREATOR", {*petition.creator}, kWhite);
    }
    // Stands before the brief return, so the short form shows it too. The same flag makes
    // render_view leave out the enchantment lines.
    if (view.flags & 0x2000) out.keyed("ITEM_SIGNABLE", {}, kGreen);
    if (brief) return;
    if (view.flags & 0x2) out.keyed("ITEM_CONJURED", {}, kWhite);
    const uint32_t bonding = view.bonding;
    // Tested before soulbound, so a quest-bound item keeps this line even when its instance is
    // soulbound.
    if (bonding == 4 || bonding == 5) {
        // For bonding 1 to 3, soulbound replaces the binding rule with ITEM_SOULBOUND. Bonding 0
        // draws no line, whatever the instance says.
        out.keyed("ITEM_BIND_QUEST", {}, kWhite);
    } else if (instance && bonding >= 1 && bonding <= 3 && instance->soulbound) {
        out.keyed("ITEM_SOULBOUND", {}, kWhite);
    } else if (bonding == 1) {
        out.keyed("ITEM_BIND_ON_PICKUP", {}, kWhite);
    } else if (bonding == 2) {
        out.keyed("ITEM_BIND_ON_EQUIP", {}, kWhite);
    } else if (bonding == 3) {
        out.keyed("ITEM_BIND_ON_USE", {}, kWhite);
    }
    // A max_count of 0 means no uniqueness line; 20 draws ITEM_UNIQUE_MULTIPLE filled with 20.
    if (view.max_count == 1) {
        out.keyed("ITEM_UNIQUE", {}, kWhite);
    } else if (view.max_count > 1) {
        out.keyed("ITEM_UNIQUE_MULTIPLE", {int64_t{view.max_count}}, kWhite);
    }
    if (view.start_quest != 0) out.keyed("ITEM_STARTS_QUEST", {}, kWhite);
    // Without an instance the lock counts as closed. The 0x4 here is the instance's flag, not the
    // template flag of the same value that draw_tail_lines reads.
    if (view.lock_id != 0 && !(instance && (instance->flags & 0x4))) out.keyed("LOCKED", {}, kRed);
}

// Durability and the remaining lifetime.
void draw_wear_lines(LineWriter& out, const ItemTemplateView& view, const std::optional<ItemInstance>& instance) {
    // A maximum of 0 in the instance counts as unknown and falls through to the template, drawn as
    // full: (0, 0) with a template maximum of 60 gives 60 and 60 in white. The red line needs a
    // nonzero maximum and a current value of 0.
    if (instance && instance->durability && instance->durability->second != 0) {
        const auto [current, maximum] = *instance->durability;
        out.keyed("DURABILITY_TEMPLATE", {int64_t{current}, int64_t{maximum}}, current == 0 ? kRed : kWhite);
    } else if (view.max_durability != 0) {
        out.keyed("DURABILITY_TEMPLATE", {int64_t{view.max_durability}, int64_t{view.max_durability}}, kWhite);
    }
    // duration_text gets the Lua state directly, past the writer's own check, so a failed drawing
    // has to be caught here.
    if (instance && instance->duration_ms && !out.failed()) {
        // Clamps instead of letting the cast wrap: 5'000'000'000 ms becomes 4'294'967'295, where a
        // plain cast would give 705'032'704.
        const uint32_t ms = uint32_t(std::min<uint64_t>(*instance->duration_ms, 0xFFFF'FFFFu));
        if (std::optional<std::string> left = tooltip::duration_text(out.lua(), ms, "ITEM_DURATION", true))
            out.direct(std::move(*left), kWhite);
    }
}

// The use and equip effects, the charges and, after the set block, the flavour text and hints.
void draw_effect_lines(LineWriter& out, const ItemTemplateView& view) {
    // Effects keep the order of the template's list. A trigger outside the cases below leaves key
    // null and its effect is skipped.
    for (const auto& [trigger, spell_id, text] : view.spells) {
        const char* key = nullptr;
        switch (trigger) {
            case 0:
            case 5: key = "ITEM_SPELL_TRIGGER_ONUSE"; break;
            case 1: key = "ITEM_SPELL_TRIGGER_ONEQUIP"; break;
            case 2: key = "ITEM_SPELL_TRIGGER_ONPROC"; break;
            default: break;
        }
        if (key == nullptr) continue;
        // Without a text for the prefix the whole effect is left out, rather than drawn bare.
        if (std::optional<std::string> prefix = out.text(key)) out.direct(*prefix + " " + text, kGreen, true);
    }
    // The sign is tested on the 32-bit signed value: 0xFFFFFFFF reads as -1 and draws nothing,
    // instead of a count of over four billion.
    if (int32_t(view.charges) > 0 && !out.failed()) {
        if (std::optional<std::string> phrase = charges_phrase(view.charges, out.lua()))
            out.direct(std::move(*phrase), kWhite);
    }
}

void draw_tail_lines(LineWriter& out, const ItemTemplateView& view, const std::optional<ItemInstance>& instance) {
    if (!view.description.empty()) out.direct("\"" + view.description + "\"", kGold, true);
    if (!instance) return;
    // Instance flag 0x8 hides the maker; together with template flag 0x200 it also makes the item
    // count as openable below.
    if (!(instance->flags & 0x8) && instance->creator)
        out.keyed(instance->written ? "ITEM_WRITTEN_BY" : "ITEM_CREATED_BY", {*instance->creator}, kWhite);
    // Template flag 0x4 alone is not enough: the lock must be open on the instance, or the
    // template must have no lock.
    const bool lock_open = (view.flags & 0x4) && ((instance->flags & 0x4) || view.lock_id == 0);
    const bool wrapped = (view.flags & 0x200) && (instance->flags & 0x8);
    // At most one hint is drawn, and opening wins. With may_open false, an item that has a page
    // text still gets the readable hint.
    if (instance->may_open && (lock_open || wrapped)) {
        out.keyed("ITEM_OPENABLE", {}, kGreen);
    } else if (view.page_text != 0 || instance->written) {
        out.keyed("ITEM_READABLE", {}, kGreen);
    }
}

}  // namespace

// The table has seven entries, so the bound keeps the index inside it: 6 is the last own colour, 7
// reads entry 1.
Rgba quality_rgb(uint32_t quality) { return kQualityRgb[quality < 7 ? quality : 1]; }

Step render_view(lua_State* L, int self, const ItemTemplateView& view, bool equipped_header, bool brief,
                 const std::optional<ItemInstance>& instance) {
    // Computed once and shared by the kind line, the requirement lines and the set block. It runs
    // before the wrapper is checked, so it happens even when the frame lookup fails.
    const detail::Prepared prepared = detail::prepare(L, view);
    std::expected<tooltip::FrameHandle, LuaError> frame = tooltip::tooltip_frame(L, self);
    if (!frame) return std::unexpected(std::move(frame.error()));
    LineWriter out(L, *frame);

    // The writer only appends, so the order of these calls is the order of the lines on the
    // tooltip.
    draw_head_lines(out, view, equipped_header, brief, instance);
    detail::draw_kind_line(out, view, prepared.req);
    if (!brief) {
        detail::draw_combat_lines(out, view);
        if (!(view.flags & 0x2000)) detail::draw_enchant_lines(out, view, instance);
    }
    // From here to the set block the short form draws the same as the full one.
    draw_wear_lines(out, view, instance);
    detail::draw_requirement_lines(out, view, prepared);
    draw_effect_lines(out, view);
    if (prepared.set) detail::draw_set_block(out, *prepared.set, prepared);
    if (!brief) draw_tail_lines(out, view, instance);
    return out.status();
}

}  // namespace quarnel_ui::script::tooltip_item::render
