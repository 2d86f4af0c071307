/*
 * Cuts a frame strip into eight square images and hangs them as absolutely placed pieces round a
 * UI node. backdrop_edges decodes the strip, has cut_edge_strip split it and stores the images;
 * backdrop_border then spawns a rig with eight pieces that have no geometry yet.
 * fit_backdrop_borders later reads the laid-out size of each rig, takes the scale from
 * border_scale and the rectangles from fit_piece, and writes them into the pieces. The rig
 * remembers the size and scale it was fitted to, so an unchanged frame costs two comparisons.
 */
#include "quarnel_app/screens/glue/backdrop.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/mut.hpp"
#include "quarnel_app/screens/glue/widgets.hpp"
#include "quarnel_assets/blp.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_assets/world_assets/images.hpp"

namespace quarnel_app::glue::backdrop {

namespace {

const engine::log::Target kLog{"quarnel_app::glue::backdrop"};

// Glue borders grow with the logical window height over this many pixels, at most kMaxBorderScale.
constexpr float kReferenceHeight = 768.0f;
// The cap takes effect from a logical height of 1689.6 pixels (768 × 2.2).
constexpr float kMaxBorderScale = 2.2f;

// The image each piece shows, in BackdropPiece order.
constexpr std::array<BackdropEdges::Index, 8> kPieceImage = {
    BackdropEdges::TopLeft, BackdropEdges::TopRight, BackdropEdges::BottomLeft, BackdropEdges::BottomRight,
    BackdropEdges::Left,    BackdropEdges::Right,    BackdropEdges::Top,        BackdropEdges::Bottom};

// Guards divisors and factors: zero, negative, NaN and infinite values all become 1.
float positive_or_one(float v) { return std::isfinite(v) && v > 0 ? v : 1.0f; }

}  // namespace

std::optional<std::array<std::vector<uint8_t>, 8>> cut_edge_strip(uint32_t width, uint32_t height,
                                                                  const std::vector<uint8_t>& rgba) {
    const uint64_t h = height;
    // The products are taken in 64 bits because 8 × h wraps in 32 bits from h = 2^29. Past this
    // test every source offset below lies inside rgba.
    if (h == 0 || uint64_t(width) != 8 * h || uint64_t(rgba.size()) != uint64_t(width) * h * 4) return std::nullopt;
    std::array<std::vector<uint8_t>, 8> cells;
    for (auto& c : cells) c.resize(size_t(h * h * 4));
    auto copy = [&](std::vector<uint8_t>& out, uint64_t x, uint64_t y, uint64_t src_x, uint64_t src_y) {
        const uint8_t* from = rgba.data() + (src_y * width + src_x) * 4;
        std::copy(from, from + 4, out.data() + (y * h + x) * 4);
    };
    // x and y run over the destination cell; each copy works out which strip pixel lands there.
    for (uint64_t y = 0; y < h; ++y)
        for (uint64_t x = 0; x < h; ++x) {
            copy(cells[BackdropEdges::Left], x, y, x, y);
            copy(cells[BackdropEdges::Right], x, y, h + x, y);
            // The horizontal edges are stored upright: turned a quarter clockwise to run sideways.
            copy(cells[BackdropEdges::Top], x, y, 2 * h + y, h - 1 - x);
            // For h = 4, destination (0, 0) reads strip column 12, row 3, the stored cell's
            // bottom-left pixel, and destination (3, 0) reads column 12, row 0. The stored left
            // side thus becomes the top row.
            copy(cells[BackdropEdges::Bottom], x, y, 3 * h + y, h - 1 - x);
            copy(cells[BackdropEdges::TopLeft], x, y, 4 * h + x, y);
            copy(cells[BackdropEdges::TopRight], x, y, 5 * h + x, y);
            copy(cells[BackdropEdges::BottomLeft], x, y, 6 * h + x, y);
            copy(cells[BackdropEdges::BottomRight], x, y, 7 * h + x, y);
        }
    return cells;
}

std::optional<BackdropEdges> backdrop_edges(std::string_view path, const quarnel_assets::WorldAssets& assets,
                                            engine::Assets<engine::Image>& images) {
    auto decoded = assets.decode_rgba(path);
    if (!decoded) return std::nullopt;
    auto cells = cut_edge_strip(decoded->width, decoded->height, decoded->pixels);
    if (!cells) {
        engine::log::warn(kLog, "glue art: {} is {}x{}, not an 8-cell edge strip", path, decoded->width,
                          decoded->height);
        return std::nullopt;
    }
    const uint32_t h = decoded->height;
    BackdropEdges edges;
    for (size_t i = 0; i < cells->size(); ++i) {
        // The Index enum lists the four edges before the corners, so values below TopLeft (4) are
        // the images that must repeat. Reordering the enum would break this test.
        if (i < BackdropEdges::TopLeft) {
            auto tiled = quarnel_assets::world_assets::images::sprite_image_tiled(h, h, std::move((*cells)[i]));
            // One failed edge gives up the whole set, so a caller does not receive edges with an
            // empty handle among them.
            if (!tiled) return std::nullopt;
            edges.images[i] = images.add(std::move(*tiled));
        } else {
            edges.images[i] = images.add(quarnel_assets::blp::sprite_image(h, h, std::move((*cells)[i])));
        }
    }
    return edges;
}

engine::Entity backdrop_border(engine::Commands& commands, engine::Entity parent, const BackdropEdges& edges,
                               float edge, glm::vec4 tint) {
    // The zero last_size differs from any size that passes the layout test in
    // fit_backdrop_borders, which guarantees a first fit.
    auto rig = commands.spawn(BackdropRig{edge, glm::vec2(0.0f), 0.0f}, widgets::inset_px(0, 0, 0, 0));
    engine::set_parent(rig, parent);
    // The piece number is not the image index: piece 0 is the top-left corner and shows image 4.
    // kPieceImage translates between the two orders.
    for (uint8_t piece = 0; piece < kPieceImage.size(); ++piece) {
        engine::Node placed;
        placed.position = engine::PositionType::Absolute;
        engine::ImageNode image;
        image.image = edges[kPieceImage[piece]];
        image.colour = tint;
        auto child = commands.spawn(BackdropPiece{piece}, image, placed);
        engine::set_parent(child, rig.id());
    }
    return rig.id();
}

engine::ImageNode tiled_bg_node(ImageHandle image, float factor_a, float factor_b, glm::vec4 tint) {
    engine::ImageNode node;
    node.image = std::move(image);
    node.colour = tint;
    // The dialog passes 32 × k and 1, giving 0.5 at k = 1; the edit box passes its scale and 16,
    // giving 0.25 at scale 1.
    node.mode = engine::ImageMode::tiles(engine::TiledMode{true, true, factor_a * factor_b / 64.0f});
    return node;
}

float border_scale(const engine::platform::Window* primary, float ui_scale) {
    float k = 1;
    if (primary) {
        // A window 2160 physical pixels high at scale factor 2 is 1080 logical pixels high, which
        // gives 1080 / 768, about 1.41.
        const float logical_height = float(primary->physical.y) / positive_or_one(primary->scale());
        k = std::min(logical_height / kReferenceHeight, kMaxBorderScale);
    }
    // The finite test has to come first, since std::max would hand a NaN first argument straight
    // through. Zero or negative scales are raised to 0.001.
    return k / std::max(std::isfinite(ui_scale) ? ui_scale : 1.0f, 0.001f);
}

PieceFit fit_piece(BackdropPiece::Kind piece, float w, float h, float e) {
    // For 200 × 100 with e = 16 the edges run 168 and 68 pixels between the corners. A node
    // narrower than two corners gets edges of length zero instead of a negative one.
    const float inner_w = std::max(w - 2 * e, 0.0f), inner_h = std::max(h - 2 * e, 0.0f);
    switch (piece) {
        case BackdropPiece::TopLeft: return {0, 0, e, e};
        case BackdropPiece::TopRight: return {w - e, 0, e, e};
        case BackdropPiece::BottomLeft: return {0, h - e, e, e};
        case BackdropPiece::BottomRight: return {w - e, h - e, e, e};
        case BackdropPiece::Left: return {0, e, e, inner_h, engine::ImageMode::Tiled, false, true};
        case BackdropPiece::Right: return {w - e, e, e, inner_h, engine::ImageMode::Tiled, false, true};
        case BackdropPiece::Top: return {e, 0, inner_w, e, engine::ImageMode::Tiled, true, false};
        case BackdropPiece::Bottom: return {e, h - e, inner_w, e, engine::ImageMode::Tiled, true, false};
    }
    return {};
}

void fit_backdrop_borders(
    engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
    engine::Option<engine::Res<engine::UiScale>> ui_scale,
    engine::Query<engine::Mut<BackdropRig>, const engine::ComputedNode&, const engine::Children&> rigs,
    engine::Query<const BackdropPiece&, engine::Mut<engine::Node>, engine::Mut<engine::ImageNode>> pieces) {
    const engine::platform::Window* primary = nullptr;
    // With no primary window, or several, the pointer stays null and border_scale starts from 1.
    if (windows.count() == 1) primary = &std::get<0>(*windows.single());
    const float k = border_scale(primary, ui_scale ? (*ui_scale)->v : 1.0f);

    for (auto [rig, computed, children] : rigs) {
        const glm::vec2 size = computed.size;
        // Written as a negation so that NaN sizes are skipped too. The rig's record stays
        // untouched, so the fit happens once a real size arrives.
        if (!(size.x > 0 && size.y > 0)) continue;  // not laid out yet
        if (size == rig->last_size && k == rig->last_scale) continue;
        rig.edit().last_size = size;
        rig.edit().last_scale = k;

        const float inv = positive_or_one(computed.inverse_scale_factor);
        // The thickness is rounded to whole physical pixels and is at least 1: edge 32, k = 1.5
        // and inv = 0.5 give 96. fmax turns a NaN into 1, and the next line catches infinity.
        float e = std::fmax(std::round(rig->edge * k / inv), 1.0f);
        if (!std::isfinite(e)) e = 1;
        const float w = std::round(size.x), h = std::round(size.y);
        // Taken from the rounded thickness so the tiles match what is drawn: edge 16 at k = 1.1
        // and inv = 1 rounds to 18, so the stretch is 1.125. An edge of 0 divides to infinity and
        // falls back to 1.
        const float stretch = positive_or_one(e * inv / rig->edge);

        for (engine::Entity child : children) {
            auto item = pieces.get(child);
            if (!item) continue;
            auto [piece, node, image] = *item;
            // v is a plain byte, so it is range-checked before the cast to Kind.
            if (piece.v >= kPieceImage.size()) continue;
            const PieceFit fit = fit_piece(BackdropPiece::Kind(piece.v), w, h, e);

            // Starting from a copy keeps the node's other fields, and set_if_neq compares the
            // whole result.
            engine::Node placed = *node;
            placed.position = engine::PositionType::Absolute;
            // fit_piece works in physical pixels; multiplying by inv brings them back to the
            // logical pixels that Val::px takes here.
            placed.left = engine::Val::px(fit.left * inv);
            placed.top = engine::Val::px(fit.top * inv);
            placed.width = engine::Val::px(fit.width * inv);
            placed.height = engine::Val::px(fit.height * inv);
            node.set_if_neq(placed);

            engine::ImageNode shown = *image;
            shown.mode = fit.mode == engine::ImageMode::Tiled
                             ? engine::ImageMode::tiles(engine::TiledMode{fit.tile_x, fit.tile_y, stretch})
                             : engine::ImageMode{};
            image.set_if_neq(shown);
        }
    }
}

}  // namespace quarnel_app::glue::backdrop
