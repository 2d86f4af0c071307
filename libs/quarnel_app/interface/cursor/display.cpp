/*
 * Decides which cursor the pointer shows and prepares the icons that can take its place.
 * drive_displayed_cursor gathers the frame's facts, choose_cursor weighs them against the memo of
 * earlier frames, and DisplayedCursor is written only when the result differs. A raised loading
 * cover comes first, then a cursor the interface wrote, then the interface's base cursor while the
 * pointer is over it, and last the world cursor. The plug-in chains other::drive behind this
 * system, so the window follows the same frame's choice.
 */
#include "quarnel_app/interface/cursor/display.hpp"

#include "quarnel_app/interface/cursor/other.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/cursor_mode.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/session/ui_sets.hpp"

namespace quarnel_app::cursor {

namespace detail {

// The interface's cursor writes; nullopt for "nothing written this frame".
std::optional<DisplayedCursor> written(uint8_t write, CursorKind base) {
    // 255 gives back the base cursor. Codes not listed, such as the 254 that CursorInputs starts
    // with, count as no write.
    switch (write) {
        case 0: return DisplayedCursor{false, CursorKind::Buy};
        case 1: return DisplayedCursor{true, CursorKind::Buy};
        case 2: return DisplayedCursor{false, CursorKind::Inspect};
        case 3: return DisplayedCursor{false, CursorKind::Point};
        case 4: return DisplayedCursor{false, CursorKind::Cast};
        case 5: return DisplayedCursor{true, CursorKind::Cast};
        case 255: return DisplayedCursor{false, base};
        default: return std::nullopt;
    }
}

}  // namespace detail

std::string cursor_path(std::string_view stem) { return "Interface\\Cursor\\" + std::string(stem) + ".blp"; }

std::string stem_of(bool unable, CursorKind kind) { return target::WorldCursor{unable, kind}.stem(); }

std::string_view coin_icon(uint32_t copper) {
    // Each bound is exclusive: 99 copper takes the second icon and 100 the third.
    if (copper < 10) return "Interface\\Icons\\INV_Misc_Coin_05";
    if (copper < 100) return "Interface\\Icons\\INV_Misc_Coin_06";
    if (copper < 1000) return "Interface\\Icons\\INV_Misc_Coin_03";
    if (copper < 10000) return "Interface\\Icons\\INV_Misc_Coin_04";
    if (copper < 100000) return "Interface\\Icons\\INV_Misc_Coin_01";
    return "Interface\\Icons\\INV_Misc_Coin_02";
}

std::optional<std::string> payload_icon(const std::optional<UiCursorPayload>& payload, bool cover_raised) {
    if (cover_raised || !payload) return std::nullopt;
    // Money goes before the item icon. The test is for presence, so an amount of 0 still shows the
    // smallest coin.
    if (payload->money) return std::string(coin_icon(*payload->money));
    return payload->icon;
}

std::vector<uint8_t> box_filter_cursor(const std::vector<uint8_t>& rgba, uint32_t w, uint32_t h) {
    constexpr uint32_t kSide = 32;
    std::vector<uint8_t> out(kSide * kSide * 4, 0);
    // A short buffer counts as an empty icon rather than a read past its end.
    if (w == 0 || h == 0 || rgba.size() < uint64_t(w) * h * 4) {
        // Zero colour under full alpha makes the empty icon an opaque black square.
        for (size_t i = 3; i < out.size(); i += 4) out[i] = 255;
        return out;
    }
    // The source range [lo, hi) behind output cell c. At n = 64, cell 3 averages pixels 6 and 7;
    // at n = 16, cells 0 and 1 both read pixel 0. The lo + 1 keeps a range from being empty, which
    // also keeps the divisor below above zero.
    auto span = [](uint32_t n, uint32_t c) {
        const uint32_t lo = uint32_t(uint64_t(n) * c / kSide);
        const uint32_t hi = std::min(std::max(uint32_t(uint64_t(n) * (c + 1) / kSide), lo + 1), n);
        return std::pair{lo, hi};
    };
    for (uint32_t r = 0; r < kSide; ++r) {
        const auto [y0, y1] = span(h, r);
        for (uint32_t c = 0; c < kSide; ++c) {
            const auto [x0, x1] = span(w, c);
            std::array<uint64_t, 4> sum{};
            for (uint32_t y = y0; y < y1; ++y)
                for (uint32_t x = x0; x < x1; ++x)
                    for (int k = 0; k < 4; ++k) sum[k] += rgba[(size_t(y) * w + x) * 4 + k];
            const uint64_t n = uint64_t(y1 - y0) * (x1 - x0);
            uint8_t* px = &out[(size_t(r) * kSide + c) * 4];
            for (int k = 0; k < 3; ++k) px[k] = uint8_t(sum[k] / n);
            px[3] = 255;  // the icon is opaque
        }
    }
    return out;
}

void choose_cursor(const CursorInputs& in, CursorMemo& memo, DisplayedCursor& shown) {
    // A new interpreter has not set a cursor yet. Forcing makes the next frame over the interface
    // restate the base even if it equals the remembered one.
    if (in.interpreter && memo.interpreter != in.interpreter) {
        memo.interpreter = in.interpreter;
        memo.forced = true;
    }
    if (in.cover_raised) {
        // The default value is the plain pointer. Forcing here lets the interface restore its own
        // cursor once the cover is down.
        shown = DisplayedCursor{};
        memo.forced = true;
        return;
    }
    CursorKind base = CursorKind::Point;
    // Repair outranks a waiting spell, and that outranks gift wrap. Repair and gift wrap are
    // script state, so they count only with an interpreter.
    if (in.interpreter && in.repair) base = CursorKind::Repair;
    else if (in.spell_waiting) base = CursorKind::Cast;
    else if (in.interpreter && in.gift_wrap) base = CursorKind::Cast;

    if (in.interpreter)
        if (const auto w = detail::written(in.write, base)) {
            shown = *w;
            memo.forced = false;
            memo.base = base;
            return;
        }
    if (in.over_ui) {
        // A cursor a script set stays while the pointer stays over the interface.
        if (memo.forced || memo.base != base) {
            shown = DisplayedCursor{false, base};
            memo.forced = false;
            memo.base = base;
        }
        return;
    }
    shown = DisplayedCursor{in.world.unable, in.world.kind};
    // Returning from the world to the interface must restate the base, since the world cursor has
    // replaced it.
    memo.forced = true;
}

void drive_displayed_cursor(engine::Option<engine::NonSend<ui_script::InstalledHost>> host, engine::Res<WorldCursor> world,
                            engine::Option<engine::Res<PlayerUiHover>> hover,
                            engine::Option<engine::Res<loading_screen::LoadingScreen>> loading,
                            engine::Option<engine::Res<spell::targeting::SpellTargeting>> targeting,
                            engine::Local<CursorMemo> memo, engine::ResMut<DisplayedCursor> shown) {
    CursorInputs in;
    in.world = *world;
    in.over_ui = hover && (*hover)->hovered;
    in.cover_raised = loading && (*loading)->up;
    in.spell_waiting = targeting && (*targeting)->waiting();
    if (host) {
        UiScript& ui = (*host)->seam();
        in.interpreter = (*host)->session();
        in.repair = ui.repair_mode();
        in.gift_wrap = ui.gift_wrap_armed();
        // Taking the write clears it: under the cover it is left for the first frame after.
        if (!in.cover_raised) in.write = ui.take_cursor_write();
    }
    // choose_cursor may leave its argument alone, so it has to start from what is shown now.
    DisplayedCursor next = shown.get();
    choose_cursor(in, *memo, next);
    if (next != shown.get()) shown.edit() = next;
}

void CursorPlugin::build(engine::App& app) {
    app.init_resource<DisplayedCursor>();
    app.init_resource<WorldCursor>();
    app.init_resource<other::PayloadCursorImages>();
    // setup reads the cursor files through the world assets, so it has to run after the set that
    // opens them.
    app.add_systems(engine::Startup,
                    engine::system<&other::setup>("quarnel_app::cursor::other::setup").after(quarnel_assets::AssetSet));
    std::vector<engine::SystemConfigs> chain;
    chain.push_back(engine::system<&drive_displayed_cursor>("quarnel_app::cursor::drive_displayed_cursor"));
    chain.push_back(engine::system<&other::drive>("quarnel_app::cursor::other::drive"));
    app.add_systems(engine::Update, engine::SystemConfigs(std::move(chain)).chain().after(UiInput));
}

}  // namespace quarnel_app::cursor
