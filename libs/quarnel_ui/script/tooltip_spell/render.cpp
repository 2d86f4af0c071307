// The lines a spell's view becomes: the title, the talent's rank and requirements, one of three
// bodies (the aura's text, the talent's short description, or the full spell lines), the talent's
// next rank and learn hint, and the trailing line.
#include <lua.hpp>

#include <optional>
#include <string>

#include "quarnel_ui/script/tooltip/tooltip.hpp"
#include "quarnel_ui/strings.hpp"
#include "quarnel_ui/script/tooltip_spell/spell.hpp"

namespace quarnel_ui::script::tooltip_spell {

namespace render_detail {

using tooltip::LineCell;
using tooltip::Rgba;

constexpr Rgba kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Rgba kGold{1.0f, 0.8235294f, 0.0f, 1.0f};
constexpr Rgba kGrey{0.5019608f, 0.5019608f, 0.5019608f, 1.0f};
constexpr Rgba kRed{1.0f, 0.1254902f, 0.1254902f, 1.0f};
constexpr Rgba kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// Appends to one tooltip, remembering the first failure so the steps read as the list of lines.
class SpellLines {
public:
    SpellLines(lua_State* L, int tooltip) : L_(L), tooltip_(tooltip) {}

    void line(const std::string& text, const Rgba& color, bool wrap = false) { add({text, color}, std::nullopt, wrap); }
    void pair(const std::string& left, const Rgba& left_color, const std::string& right, const Rgba& right_color) {
        add({left, left_color}, LineCell{right, right_color}, false);
    }
    // A left and a right text side by side, or whichever is present alone on the left.
    void pairing(const std::optional<std::string>& left, const std::optional<std::string>& right) {
        if (left && right)
            pair(*left, kWhite, *right, kWhite);
        else if (left)
            line(*left, kWhite);
        else if (right)
            line(*right, kWhite);
    }
    // A global string's text on a line of its own; missing globals drop the line.
    void global(const char* key, const Rgba& color) {
        if (!result_) return;
        if (std::optional<std::string> text = strings::global(L_, key)) line(*text, color);
    }
    [[nodiscard]] const Step& result() const { return result_; }

private:
    void add(const LineCell& left, const std::optional<LineCell>& right, bool wrap) {
        if (!result_) return;
        result_ = tooltip::append_line(L_, tooltip_, left, right, wrap);
    }

    lua_State* L_;
    int tooltip_;
    Step result_;
};

void title(SpellLines& out, const SpellTooltipView& view, RenderFlags flags) {
    if (flags.aura_mode) {
        if (view.dispel_type)
            out.pair(view.name, kGold, *view.dispel_type, kGold);
        else
            out.line(view.name, kGold);
    } else if (flags.show_rank && view.rank) {
        out.pair(view.name, kWhite, *view.rank, kGrey);
    } else {
        out.line(view.name, kWhite);
    }
}

void full_body(SpellLines& out, const SpellTooltipView& view, RenderFlags flags) {
    out.pairing(view.cost, view.range);
    out.pairing(view.cast_time, view.cooldown);
    if (view.equipped_item) out.line(*view.equipped_item, view.equipped_item_met ? kWhite : kRed);
    if (view.required_form) out.line(*view.required_form, view.in_required_form ? kWhite : kRed);
    if (view.reagents && !flags.pet_book) out.line(*view.reagents, kWhite, true);
    if (view.statistic) out.line(*view.statistic, kWhite);
    if (!view.description.empty()) out.line(view.description, kGold, true);
}

void talent_tail(SpellLines& out, const SpellTooltipView& view, const TalentLines& talent, bool short_body) {
    if (talent.next_rank_text && !(short_body && talent.next_rank_text->empty())) {
        if (short_body && !view.description.empty()) out.line(" ", kGold);
        out.global("TOOLTIP_TALENT_NEXT_RANK", kWhite);
        out.line(*talent.next_rank_text, kGold, true);
    }
    if (talent.learnable) out.global("TOOLTIP_TALENT_LEARN", kGreen);
}

}  // namespace render_detail

Step render_spell(lua_State* L, int tooltip, const SpellTooltipView& view, RenderFlags flags,
                  const std::optional<std::string>& trailing, const std::optional<TalentLines>& talent) {
    using namespace render_detail;
    SpellLines out(L, tooltip);
    title(out, view, flags);
    if (talent) {
        if (talent->rank_line) out.line(*talent->rank_line, kWhite);
        for (const std::string& requirement : talent->requirements) out.line(requirement, kRed, true);
    }
    const bool short_body = !flags.aura_mode && talent && !talent->exceptional;
    if (flags.aura_mode) {
        const std::string& text = view.aura_description.empty() ? view.description : view.aura_description;
        if (!text.empty()) out.line(text, kWhite, true);
    } else if (short_body) {
        if (!view.description.empty()) out.line(view.description, kGold, true);
    } else {
        full_body(out, view, flags);
    }
    if (talent) talent_tail(out, view, *talent, short_body);
    if (trailing) out.line(*trailing, kGold);
    return out.result();
}

}  // namespace quarnel_ui::script::tooltip_spell
