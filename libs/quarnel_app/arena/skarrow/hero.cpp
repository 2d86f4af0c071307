/*
 * Moves the hero, aims it, places the camera and runs its vitals, once per frame each. Plain
 * functions on Run, CamRig and Hero hold the rules; the systems after them gather world state,
 * call those functions and write back what changed. AimPoint carries the cursor's ground point
 * from aim_cursor to drive_hero, and the hero's transform in turn becomes the camera's focus.
 * Damage only lowers health in Run, and vitals later decides on death, victory and the change to
 * GameOver. Everything that needs the hero expects exactly one hero entity and otherwise falls
 * back or does nothing.
 */
#include "quarnel_app/arena/skarrow/hero.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "quarnel_app/arena/skarrow/auto_state.hpp"
#include "quarnel_app/arena/skarrow/data.hpp"
#include "quarnel_app/arena/skarrow/hazard.hpp"

namespace quarnel_app::skarrow::hero {

namespace detail {

// The cosine of 45 degrees, which splits the directions around the hero into four equal quarters
// for move_flags.
constexpr float kDiagonal = 0.70710677f;
// These four are spell ids that vitals puts on its list of marks; kImmuneMark is also the spell
// cast on the hero at victory.
constexpr std::uint32_t kShieldMark = 17;
constexpr std::uint32_t kImmuneMark = 642;
constexpr std::uint32_t kHealMark = 774;
constexpr std::uint32_t kRenewMark = 139;
constexpr float kBannerSeconds = 5.0f;
constexpr std::uint32_t kLightingMinute = 780;

float horizontal_length(glm::vec3 v) { return std::sqrt(v.x * v.x + v.z * v.z); }

glm::quat yaw_rotation(float yaw) { return glm::angleAxis(yaw, glm::vec3(0, 1, 0)); }

const data::MapDef& zone_of(const Selection& selection) { return selection.stage_def(); }

}  // namespace detail

// Follows the same steps as hazards::blast and shares its hurt_time, so a foe's blow and a bomb
// within one grace period count only once. Health may drop below zero here; vitals sets it back to
// 0 and marks the fall.
float hurt_hero(Run& run, float amount) {
    if (run.immune_time > 0.0f || run.hurt_time > 0.0f || run.fallen) return 0.0f;
    float d = std::max(amount - run.stats().block, 1.0f);
    // Both must hold: shield points left over after the time has run out absorb nothing. With an
    // amount of 20, block 5 and a shield of 10, 15 passes the armour, the shield drops to 0 and
    // health loses 5.
    if (run.shield_time > 0.0f && run.shield > 0.0f) {
        const float a = std::min(d, run.shield);
        run.shield -= a;
        d -= a;
    }
    run.health -= d;
    run.hurt_time = hazards::kGrace;
    return d;
}

engine::Entity spawn_hero(engine::Commands& commands, Run& run, const data::ClassDef& class_, const Look& look,
                          glm::vec3 position) {
    // The fields of bytes0 sit one byte apart: race lowest, then class, sex and power. Race 1,
    // class 8, sex 0 and power 0 give 0x801. A value above 255 would spill into its neighbour.
    // Taking the serial changes the run, so each spawn uses one up.
    const UnitSpec spec{
        .held = class_.held,
        .serial = run.take_serial(),
        .display = look.display,
        .scale = 1.0f,
        .level = 60,
        .faction = 35,
        .bytes0 = std::uint32_t(look.race) | std::uint32_t(class_.class_id) << 8 | std::uint32_t(look.sex) << 16 |
                  std::uint32_t(class_.power) << 24,
        .sheath = class_.sheath,
    };
    const engine::Entity e = spawn_unit(commands, spec, position, 0.0f);
    Marks marks;
    // Set before the insert, because the component receives this value of marks.
    marks.base = Marks::kHeroBase;
    commands.entity(e).insert(Hero{}).insert(marks);
    return e;
}

// Maps the served game's axes to the engine's, where y is up: an origin of (100, 200, 50) becomes
// (-200, 50, -100). drive_hero does the same conversion when there is no hero.
glm::vec3 zone_centre(const data::MapDef& zone) { return {-zone.origin[1], zone.origin[2], -zone.origin[0]}; }

// Distance is measured on the ground plane only. With a radius of 40, a hero 50 from the centre is
// pulled back to 40 along the same line, and one 90 away lands on the centre.
glm::vec3 leash(glm::vec3 position, const data::MapDef& zone) {
    const glm::vec3 c = zone_centre(zone);
    const glm::vec3 off{position.x - c.x, 0.0f, position.z - c.z};
    const float d = detail::horizontal_length(off);
    // Tested first, since such a distance also passes the edge test below. The centre brings its
    // own height, which the caller then replaces with the terrain's.
    if (d > 2.0f * zone.radius) return c;
    if (d > zone.radius) {
        const float k = zone.radius / d;
        return {c.x + off.x * k, position.y, c.z + off.z * k};
    }
    return position;
}

// Zero speed together with zero height means standing, so a press in mid-air is ignored. Speed is
// stepped before height: at 1/60 s the first frame slows 7.96 to about 7.63 and lifts the feet by
// about 0.127.
void jump_step(Hero& hero, bool press, float dt) {
    if (press && hero.jump_speed == 0.0f && hero.jump_height == 0.0f) hero.jump_speed = kJumpSpeed;
    if (hero.jump_speed != 0.0f || hero.jump_height > 0.0f) {
        hero.jump_speed -= kGravity * dt;
        hero.jump_height += hero.jump_speed * dt;
        // Landing resets both fields, which allows the next jump. A press on a frame with dt 0
        // also ends here, as the height is still 0, so no jump starts while time stands still.
        if (hero.jump_height <= 0.0f) hero = Hero{};
    }
}

// Without an aim the body turns to where it walks, so the walk is forward by definition.
std::uint32_t move_flags(glm::vec3 m, std::optional<glm::vec3> aim) {
    if (!aim) return kForward;
    const glm::vec3 f = *aim;
    // Both vectors have unit length on the ground, so this is the cosine of the angle between
    // them. Exactly 45 degrees off still counts as forward or backward.
    const float d = m.x * f.x + m.z * f.z;
    if (d >= detail::kDiagonal) return kForward;
    if (d <= -detail::kDiagonal) return kBackward;
    // The sign of the cross product picks the side: aiming along +z and walking along +x is a
    // strafe to the left.
    return m.x * f.z > m.z * f.x ? kStrafeLeft : kStrafeRight;
}

// Zoom is a factor, so a step feels alike near and far: an entry of 1 takes 30 yards to 26.4. The
// inner clamp keeps one large entry from more than halving the distance or turning it negative.
void zoom(CamRig& rig, std::span<const float> wheel) {
    for (const float k : wheel)
        rig.distance = std::clamp(rig.distance * std::clamp(1.0f - 0.12f * k, 0.5f, 1.5f), 1.5f, 70.0f);
}

CamPose place(CamRig& rig, Phase phase, const input::Actions& actions, glm::vec3 focus, float real_dt,
              const std::function<std::optional<float>(glm::vec3)>& ground) {
    // Handled before the phase is looked at, so the toggle also works in the menu. Leaving the
    // free camera restores the fixed angles but keeps the distance.
    if (actions.free_look) {
        if (rig.free) {
            rig.yaw = 0.0f;
            rig.pitch = CamRig::kPitch;
        }
        rig.free = !rig.free;
    }
    zoom(rig, actions.wheel);
    // The menu view circles the focus at 7 yards, one turn in about 31 seconds, and ignores the
    // rig's distance, though the wheel has already changed it for later play.
    if (phase == Phase::Menu) {
        rig.menu_angle += real_dt * 0.2f;
        return {focus + glm::vec3(7.0f * std::sin(rig.menu_angle), 2.4f, 7.0f * std::cos(rig.menu_angle)),
                focus + glm::vec3(0.0f, 1.1f, 0.0f)};
    }
    if (rig.free && actions.pointer) {
        rig.yaw -= actions.turn.x * 0.008f;
        // The upper limit stays below a right angle (about 1.571), so the camera never looks
        // straight down, where looking_at could not derive a sideways axis from the vertical.
        rig.pitch = std::clamp(rig.pitch + actions.turn.y * 0.008f, 0.18f, 1.45f);
    }
    const float d = rig.distance;
    // Spherical coordinates around a point 1.4 above the focus. With yaw 0, distance 30 and the
    // default pitch, the eye stands about 14.5 yards towards +z and 27.6 up.
    glm::vec3 eye = focus + glm::vec3(d * std::sin(rig.yaw) * std::cos(rig.pitch), 1.4f + d * std::sin(rig.pitch),
                                      d * std::cos(rig.yaw) * std::cos(rig.pitch));
    // Only the eye is raised, to at least 0.6 above the terrain beneath it; the target stays, so
    // the view tilts down a little more.
    if (ground)
        if (const auto h = ground(eye)) eye.y = std::max(eye.y, *h + 0.6f);
    return {eye, focus + glm::vec3(0.0f, 1.4f, 0.0f)};
}

// The order matters: timers run down, healing is added, the marks are gathered from what is left,
// and only then are death and victory tested.
VitalsStep vitals(Run& run, float dt) {
    VitalsStep out;
    // After the fall only this timer runs; clock, healing and marks stand still. The game is over
    // once more than kFallenDelay seconds have passed, which leaves time to see the death.
    if (run.fallen) {
        *run.fallen += dt;
        out.game_over = *run.fallen > kFallenDelay;
        return out;
    }
    run.clock += dt;
    for (float* t : {&run.shield_time, &run.immune_time, &run.reflect_time, &run.hurt_time}) *t = std::max(*t - dt, 0.0f);
    const HeroStats stats = run.stats();
    float heal = stats.regen * dt;
    if (run.heal_time > 0.0f) {
        // Pays only for the time the effect still had: with 0.02 s left, a frame of 0.05 s and a
        // rate of 100, it heals 2 and not 5.
        heal += std::min(dt, run.heal_time) * run.heal_rate;
        run.heal_time = std::max(run.heal_time - dt, 0.0f);
    }
    // Healing comes before the death test, so a hero at -1 who regains 2 this frame lives on. The
    // cap also lowers health when the maximum has shrunk.
    run.health = std::min(run.health + heal, stats.max_health);

    std::vector<std::uint32_t> marks;
    if (run.shield_time > 0.0f && run.shield > 0.0f) marks.push_back(detail::kShieldMark);
    if (run.immune_time > 0.0f) marks.push_back(detail::kImmuneMark);
    if (run.reflect_time > 0.0f) marks.push_back(run.reflect_mark);
    if (run.heal_time > 0.0f) marks.push_back(detail::kHealMark);
    for (const Owned& a : run.abilities)
        if (a.def && a.def->id == "lightning_shield") marks.push_back(a.def->spell);
    if (std::ranges::any_of(run.passives, [](const OwnedPassive& p) { return p.def && p.def->id == "renew"; }))
        marks.push_back(detail::kRenewMark);

    // Tested before victory, so a hero who dies on the frame the clock reaches its limit has lost.
    // The early return leaves out.marks empty, and the caller clears the marks instead.
    if (run.health <= 0.0f) {
        run.health = 0.0f;
        run.fallen = 0.0f;
        out.died = true;
        return out;
    }
    out.marks = std::move(marks);
    // An endless run goes on past this point; bell_rung keeps its banner from being set again on
    // every later frame.
    if (run.clock >= kVictoryClock) {
        if (!run.difficulty->endless) {
            run.won = true;
            out.won = true;
            out.game_over = true;
        } else if (!run.bell_rung) {
            run.bell_rung = true;
            run.banner = Banner{"You have outlasted the bell. Survive as long as you can.", detail::kBannerSeconds};
        }
    }
    return out;
}

// Intersects the ray with a level plane, then moves the plane to the terrain height found there
// and repeats. From height 20 with a direction y of -0.8 and the hero at 0, t is 25; if the
// terrain there is at 4, the next t is 20.
std::optional<glm::vec3> aim_ray(glm::vec3 origin, glm::vec3 direction, float hero_y,
                                 const std::function<std::optional<float>(glm::vec3)>& ground) {
    // A nearly level ray would divide by almost zero and hit the plane far away or never.
    if (std::abs(direction.y) < 0.0001f) return std::nullopt;
    float h = hero_y;
    float t = (h - origin.y) / direction.y;
    if (t <= 0.0f) return std::nullopt;
    glm::vec3 p = origin + t * direction;
    if (!ground) return p;
    for (int i = 0; i < 3; ++i) {
        const auto g = ground(p);
        // Within 0.05 the point is good enough. Where there is no terrain, the last point found
        // stands.
        if (!g || std::abs(*g - h) <= 0.05f) return p;
        t = (*g - origin.y) / direction.y;
        // The terrain height lies behind the ray's start, so the previous point is the better
        // answer.
        if (t <= 0.0f) return p;
        p = origin + t * direction;
        h = *g;
    }
    return p;
}

void drop_stray_buttons(engine::MessageReader<engine::platform::WindowFocused> focus,
                        engine::MessageReader<engine::platform::CursorLeft> left,
                        engine::Option<engine::ResMut<engine::platform::InputState>> input) {
    // Stop at the first loss: the messages after it stay unread, so a later loss of the same frame
    // releases what was pressed in between on the next frame.
    while (const auto* f = focus.next())
        if (!f->focused) {
            // Only mouse buttons are released here, so one held down while focus goes away does
            // not stay pressed.
            if (input) (*input)->mouse.release_all();
            break;
        }
    // The cursor leaving the window releases nothing; its messages are just read off.
    for ([[maybe_unused]] const auto* l : left.read()) {
    }
}

void aim_cursor(engine::Query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>> windows,
                engine::Query<const engine::Transform&, const engine::Camera&, const engine::Projection&,
                              engine::With<quarnel_world::view::WorldCamera>> cameras,
                engine::Query<const engine::Transform&, engine::With<Hero>, engine::Without<quarnel_world::view::WorldCamera>> heroes,
                Terrain terrain, engine::ResMut<AimPoint> aim) {
    // Every failure gives none, which is then stored, so an old point never outlives the cursor,
    // camera or hero it came from.
    auto find = [&]() -> std::optional<glm::vec3> {
        auto win = windows.single();
        if (!win) return std::nullopt;
        const engine::platform::Window& window = std::get<0>(*win);
        if (!window.cursor_physical) return std::nullopt;
        const glm::dvec2 c = *window.cursor_physical;
        // The right and bottom edges lie outside, and the negated form also turns away coordinates
        // that are NaN.
        if (!(c.x >= 0 && c.y >= 0 && c.x < double(window.physical.x) && c.y < double(window.physical.y)))
            return std::nullopt;
        const float scale = window.scale();
        if (!(scale > 0.0f) || !std::isfinite(scale)) return std::nullopt;
        const glm::vec2 logical = glm::vec2(c) / scale;
        auto cam = cameras.single();
        if (!cam) return std::nullopt;
        const auto& [transform, camera, projection] = *cam;
        const glm::uvec4 viewport = camera.viewport ? glm::uvec4(camera.viewport->pos, camera.viewport->size)
                                                    : glm::uvec4(0, 0, window.physical.x, window.physical.y);
        // The viewport is in physical pixels: the logical point is scaled back onto it.
        const auto ray = engine::viewport_to_world(projection.clip_from_view(), transform.matrix(), viewport, logical * scale);
        if (!ray) return std::nullopt;
        auto hero = heroes.single();
        if (!hero) return std::nullopt;
        // The first plane uses the hero's own height, jump included; the terrain then corrects it.
        return aim_ray(ray->origin, ray->direction, std::get<0>(*hero).translation.y,
                       [&terrain](glm::vec3 p) { return terrain.height(p); });
    };
    // Writes only a different point, so an unmoved aim does not count as a change of the resource.
    aim.set_if_neq(AimPoint{find()});
}

void drive_hero(engine::Res<engine::VirtualTime> time, engine::Res<input::Actions> actions,
                engine::Res<engine::State<Phase>> phase, engine::Res<Run> run, engine::Res<Selection> selection,
                engine::Res<CamRig> rig, engine::Res<AimPoint> aim, Terrain terrain,
                engine::Option<engine::ResMut<player::Player>> player, HeroQuery heroes,
                engine::Option<engine::Res<auto_::Auto>> autoplay) {
    const float dt = time->delta_secs();
    const data::MapDef& zone = detail::zone_of(*selection);
    glm::vec3 at{0.0f};
    auto single = heroes.single();
    // Without a single hero the player still gets a place: the zone's centre, on the terrain if
    // there is some.
    if (!single) {
        const std::array<float, 3>& o = zone.origin;
        at = glm::vec3(-o[1], o[2], -o[0]);
        if (const auto h = terrain.height(at)) at.y = *h;
    } else {
        auto [transform_mut, movement_mut, hero_mut] = *single;
        // The work is done on copies that are compared at the end, so a hero standing still does
        // not mark its components as changed.
        engine::Transform transform = transform_mut.get();
        creature_anim::MovementState movement = movement_mut.get();
        Hero hero = hero_mut.get();
        const bool playing = phase->get() == Phase::Playing && !run->fallen;
        glm::vec3 w{0.0f};
        if (playing && autoplay) {
            w = (*autoplay)->steer;
        } else if (playing) {
            // Pushing up moves along -z, which is away from a camera at yaw 0.
            w = {actions->move_dir.x, 0.0f, -actions->move_dir.y};
            if (rig->free) {
                // Turns the input by the camera's yaw so that up stays away from the viewer: at a
                // yaw of 90 degrees, (0, 0, -1) becomes (-1, 0, 0).
                const float c = std::cos(rig->yaw), s = std::sin(rig->yaw);
                w = {w.x * c + w.z * s, 0.0f, -w.x * s + w.z * c};
            }
        }
        // The share of the remaining turn made this frame, a third at 60 frames per second. The
        // cap stops a frame longer than 0.05 s from overshooting.
        const float turn = std::min(20.0f * dt, 1.0f);
        auto turn_to = [&](float yaw) { transform.rotation = glm::slerp(transform.rotation, detail::yaw_rotation(yaw), turn); };
        glm::vec3 pos = transform.translation;
        // The feet on the ground, without the jump on top.
        pos.y -= hero.jump_height;
        std::optional<glm::vec3> facing;
        // Auto-play steers in world axes; a cursor left over the window must not turn its hero.
        if (playing && !autoplay && !rig->free && aim->point) {
            const glm::vec3 off{aim->point->x - pos.x, 0.0f, aim->point->z - pos.z};
            const float len = detail::horizontal_length(off);
            // A cursor within half a yard of the feet gives no steady direction, and at length 0
            // the division would fail. The hero then faces where it walks.
            if (len > 0.5f) {
                facing = off / len;
                turn_to(units::yaw_toward(*facing));
            }
        }
        if (w != glm::vec3(0.0f) && dt > 0.0f) {
            const HeroStats stats = run->stats();
            const float speed = stats.move_speed * (run->mobility_time > 0.0f ? run->mobility_speed : 1.0f);
            movement.speed = speed;
            // Normalised, so diagonals are no faster than straight lines and a slight push moves
            // at full speed.
            const glm::vec3 m = w / glm::length(w);
            pos += m * speed * dt;
            movement.flags = move_flags(m, facing);
            if (!facing) turn_to(units::yaw_toward(m));
        } else if (movement.speed != 0.0f || movement.flags != 0) {
            movement.speed = 0.0f;
            movement.flags = 0;
        }
        // Runs before the terrain lookup, since it can change x and z, and the height must belong
        // to the final spot.
        pos = leash(pos, zone);
        if (const auto h = terrain.height(pos)) pos.y = *h;
        // Outside play, or once fallen, a jump in progress is dropped and the hero stands on the
        // ground at once.
        if (playing)
            jump_step(hero, actions->jump, dt);
        else
            hero = Hero{};
        movement.vertical_speed = hero.jump_speed;
        // Must follow the walking branches above, which set the flags anew; that is also how the
        // bit disappears after landing.
        if (hero.jump_speed != 0.0f) movement.flags |= kFalling;
        pos.y += hero.jump_height;
        transform.translation = pos;
        const engine::Transform& before = transform_mut.get();
        if (transform.translation != before.translation || transform.rotation != before.rotation) transform_mut.set(transform);
        movement_mut.set_if_neq(movement);
        hero_mut.set_if_neq(hero);
        at = transform.translation;
    }
    // The player follows the hero, jump included, and these switches are forced off on each run,
    // so a value set elsewhere does not last past this system.
    if (player) {
        player::Player& p = **player;
        p.position = at;
        p.inactive = false;
        p.free_fly = false;
        p.snap_hold = false;
        p.settle_pending = false;
    }
}

// Takes real time, so the menu camera keeps circling when the game's own clock is slowed or
// stopped.
void place_camera(engine::Res<engine::RealTime> time, engine::Res<engine::State<Phase>> phase,
                  engine::ResMut<CamRig> rig, engine::Res<input::Actions> actions,
                  engine::Option<engine::Res<player::Player>> player, Terrain terrain,
                  engine::Query<const engine::Transform&, engine::With<Hero>> heroes,
                  engine::Query<engine::Mut<engine::Transform>, engine::With<quarnel_world::view::WorldCamera>, engine::Without<Hero>> cameras) {
    glm::vec3 focus{0.0f};
    // Without a hero the camera centres on the player's position, and failing that on the world's
    // origin.
    if (auto one = heroes.single())
        focus = std::get<0>(*one).translation;
    else if (player)
        focus = (*player)->position;
    const CamPose pose = place(*rig, phase->get(), *actions, focus, time->delta_secs(),
                               [&terrain](glm::vec3 p) { return terrain.height(p); });
    const engine::Transform placed = engine::Transform::looking_at(pose.eye, pose.target, glm::vec3(0, 1, 0));
    for (auto [camera] : cameras) camera.set(placed);
}

void hero_vitals(engine::Res<engine::VirtualTime> time, engine::ResMut<Run> run,
                 engine::ResMut<engine::NextState<Phase>> next,
                 engine::Query<engine::Entity, const net::Guid&, engine::Mut<net::ObjectStore>, engine::Mut<Marks>, engine::With<Hero>> heroes,
                 engine::MessageWriter<net::FieldChanged> changed, Fx fx) {
    auto single = heroes.single();
    if (!single) return;
    auto [entity, guid, store_mut, marks_mut] = *single;
    const VitalsStep step = vitals(*run, time->delta_secs());
    Marks marks = marks_mut.get();
    if (step.died) {
        // Health in Run is already 0 by now; this brings the unit's stored fields in line with the
        // death.
        units::kill_unit(store_mut.edit());
        marks.clear();
    } else if (step.marks) {
        marks.set(*step.marks);
    }
    // Only a change of the list reaches the store.
    if (marks.dirty) {
        // The copy is written back after the flush, so whatever the flush changes in it is kept.
        marks.flush(entity, guid.value, store_mut.edit(), changed);
        marks_mut.set(marks);
    }
    if (step.won) {
        const engine::Entity targets[] = {entity};
        fx.cast(entity, detail::kImmuneMark, targets);
    }
    if (step.game_over) next->set(Phase::GameOver);
}

// Compares display ids, not weapons, so swapping to one that looks the same writes nothing. The
// memory starts at 0 and 0, which equals empty hands, so an unarmed hero causes no first write.
void apply_equips(engine::Res<Run> run,
                  engine::Query<engine::Entity, const net::Guid&, engine::Mut<net::ObjectStore>, engine::With<Hero>> heroes,
                  engine::MessageWriter<net::FieldChanged> changed, engine::Local<HeldDisplays> memory) {
    auto single = heroes.single();
    if (!single) return;
    auto [entity, guid, store] = *single;
    const data::WeaponDef* main_hand = run->equipped[0];
    const data::WeaponDef* off_hand = run->equipped[1];
    const HeldDisplays now{main_hand ? main_hand->display : 0u, off_hand ? off_hand->display : 0u};
    if (now == *memory) return;
    *memory = now;
    units::apply_equip(store.edit(), entity, guid.value, changed, main_hand, off_hand);
}

void follow_map(engine::Res<Selection> selection, engine::Option<engine::ResMut<quarnel_world::terrain::CurrentMap>> map) {
    if (!map) return;
    const std::uint32_t id = detail::zone_of(*selection).map;
    // Compared first, so the map resource is written only when the chosen zone lies on another
    // map.
    if ((*map)->id != id) (*map)->id = id;
}

void daylight(engine::Option<engine::ResMut<quarnel_world::dev_state::DebugState>> debug) {
    if (!debug) return;
    auto& lighting = (*debug)->lighting;
    // Holds the light at one fixed minute: a changed minute or a restarted live clock is put back
    // on the next run.
    if (lighting.minute != detail::kLightingMinute || lighting.live_clock) {
        lighting.minute = detail::kLightingMinute;
        lighting.live_clock = false;
    }
}

engine::SystemConfigs make_drop_stray_buttons() { return engine::system<&drop_stray_buttons>("skarrow::hero::drop_stray_buttons"); }
engine::SystemConfigs make_aim_cursor() { return engine::system<&aim_cursor>("skarrow::hero::aim_cursor"); }
engine::SystemConfigs make_drive_hero() { return engine::system<&drive_hero>("skarrow::hero::drive_hero"); }
engine::SystemConfigs make_place_camera() { return engine::system<&place_camera>("skarrow::hero::place_camera"); }
// The hazard code knows the hero only as a template parameter; this is where it is bound to the
// Hero component.
engine::SystemConfigs make_hazards_tick() { return engine::system<&hazards::tick<Hero>>("skarrow::hazards::tick"); }
engine::SystemConfigs make_hero_vitals() { return engine::system<&hero_vitals>("skarrow::hero::hero_vitals"); }
engine::SystemConfigs make_apply_equips() { return engine::system<&apply_equips>("skarrow::hero::apply_equips"); }
engine::SystemConfigs make_follow_map() { return engine::system<&follow_map>("skarrow::hero::follow_map"); }
engine::SystemConfigs make_daylight() { return engine::system<&daylight>("skarrow::hero::daylight"); }

// The checks keep resources that already exist, so a second call does not reset the zoom or drop
// pending bombs. Run and Selection, which the systems also read, are not created here and must be
// in the world before those run.
void install(engine::App& app) {
    engine::World& w = app.world();
    if (!w.has_resource<CamRig>()) app.insert_resource(CamRig{});
    if (!w.has_resource<AimPoint>()) app.insert_resource(AimPoint{});
    if (!w.has_resource<Hazards>()) app.insert_resource(Hazards{});
    app.add_message<engine::platform::WindowFocused>();
    app.add_message<engine::platform::CursorLeft>();
    app.add_message<quarnel_app::net::FieldChanged>();
    Fx::install(app);
}

}  // namespace quarnel_app::skarrow::hero
