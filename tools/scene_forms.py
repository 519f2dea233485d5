"""The look of the bundled scene: models built from primitive parts, level scenery and the
palette. tools/make_scene.py places these forms on the scene's objects.

Model parts are records of the engine's Model component: a primitive shape with its place,
turn and size in the model's own space (Y up, +Z forward, metres), and a colour, or a material
whose colour "_Color" is read every frame."""
import math
import random

# The palette (sRGB).
GRASS = "#A8D5A2"
GRASS_DARK = "#93C68C"
ROAD = "#5B6270"
LANE = "#F4F1E8"
SIDEWALK = "#D9D4C7"
BUILDINGS = ["#F2C6A0", "#E8A798", "#B8C7E0", "#F5E1A4"]
ROOFS = ["#D9A27A", "#CC8676", "#93A6C6", "#DCC47E"]
ROUTE = "#FFD84D"
NOTE = "#5CC46A"
BAND = "#2E8B57"
POLICE = "#1F2740"
TAXI = "#F6C431"
HEAVY = "#E07A3F"
TRAIN = "#9B59B6"
BUTTON_BASE = "#3A3F4B"
DANGER = "#E8483B"
DARK = "#22252B"
WHITE = "#FFFFFF"
GLASS = "#CFE3F2"
TYRE = "#2B2E35"
SKIN = ["#F1C27D", "#E0AC69", "#C68642", "#8D5524", "#FFDBAC"]
TRUNK = "#8A6A4F"
LEAVES = ["#6DBE6A", "#5AAE62", "#7CC77A"]
RAIL = "#8C8F99"
SLEEPER = "#8A6A4F"

RUNNER_COLORS = {"Red": "#E8483B", "Blue": "#3E7BE0", "Green": "#36B36A"}


def _r(v):
    """Millimetres are plenty: rounding keeps the scene file small and its diffs readable."""
    return [round(float(x), 3) + 0.0 for x in v]


def part(shape, position=(0, 0, 0), size=(1, 1, 1), color=WHITE, rotation=None, material=None,
         pose=None):
    p = {"shape": shape, "position": _r(position), "size": _r(size), "color": color}
    if rotation is not None:
        p["rotation"] = _r(rotation)
    if material is not None:
        p["material"] = material
    if pose is not None:
        p["pose"] = pose
    return p


def model(parts, static=False, shadow=0.0):
    fields = {"parts": list(parts)}
    if static:
        fields["isStatic"] = True
    if shadow:
        fields["shadow"] = shadow
    return {"type": "Model", "fields": fields}


def wheel(x, y, z, radius, width=0.22):
    # A cylinder's axis is its Y: turned about Z it rolls along Z.
    return part("Cylinder", (x, y, z), (radius * 2, width, radius * 2), TYRE, rotation=(0, 0, 90))


# ---- runners (origin at the body's centre, 0.5 above the road) ----

def car_parts(color):
    return [
        part("RoundedBox", (0, -0.12, 0), (1.2, 0.46, 2.2), color),
        part("RoundedBox", (0, 0.27, -0.15), (1.0, 0.36, 1.1), color),
        part("Box", (0, 0.27, 0.41), (0.9, 0.28, 0.04), GLASS),
        part("Box", (0, 0.27, -0.71), (0.9, 0.26, 0.04), GLASS),
        part("Box", (0.42, -0.05, 1.1), (0.22, 0.1, 0.03), "#FFF6C8"),
        part("Box", (-0.42, -0.05, 1.1), (0.22, 0.1, 0.03), "#FFF6C8"),
        wheel(0.58, -0.3, 0.68, 0.2), wheel(-0.58, -0.3, 0.68, 0.2),
        wheel(0.58, -0.3, -0.68, 0.2), wheel(-0.58, -0.3, -0.68, 0.2),
    ]


def human_parts(color, skin=SKIN[0], trousers="#3B4A6B"):
    """A running human about 1.5 tall with a big head; limbs swing with the run pose."""
    return [
        part("Box", (0.12, -0.22, 0), (0.18, 0.5, 0.2), trousers, pose="LegLeft"),
        part("Box", (-0.12, -0.22, 0), (0.18, 0.5, 0.2), trousers, pose="LegRight"),
        part("RoundedBox", (0, 0.25, 0), (0.5, 0.5, 0.3), color, pose="Body"),
        part("Box", (0.32, 0.25, 0), (0.13, 0.45, 0.15), color, pose="ArmLeft"),
        part("Box", (-0.32, 0.25, 0), (0.13, 0.45, 0.15), color, pose="ArmRight"),
        part("Sphere", (0, 0.74, 0), (0.46, 0.46, 0.46), skin, pose="Head"),
        part("Box", (0, 0.8, 0.2), (0.36, 0.12, 0.08), DARK, pose="Head"),  # a robber's mask
    ]


def bike_parts(color):
    return [
        part("Torus", (0, -0.2, 0.6), (0.6, 0.12, 0.6), TYRE, rotation=(0, 0, 90)),
        part("Torus", (0, -0.2, -0.6), (0.6, 0.12, 0.6), TYRE, rotation=(0, 0, 90)),
        part("Box", (0, -0.05, 0), (0.12, 0.12, 1.1), color, rotation=(-12, 0, 0)),
        part("Box", (0, 0.15, 0.5), (0.5, 0.06, 0.06), DARK),
        part("Box", (0, 0.05, -0.15), (0.3, 0.12, 0.4), DARK),
        # the rider
        part("RoundedBox", (0, 0.35, -0.05), (0.42, 0.45, 0.28), color, rotation=(20, 0, 0)),
        part("Sphere", (0, 0.72, 0.08), (0.38, 0.38, 0.38), "#30343C"),
        part("Box", (0.2, 0.3, 0.25), (0.1, 0.1, 0.45), color),
        part("Box", (-0.2, 0.3, 0.25), (0.1, 0.1, 0.45), color),
    ]


def cash_stash_parts():
    """Carried on top of a runner after the bank: a stack of banknote bundles."""
    out = []
    for i, (x, z) in enumerate([(-0.25, -0.2), (0.25, -0.2), (0, 0.2)]):
        out.append(part("Box", (x, 0.1 + 0.02 * i, z), (0.5, 0.22, 0.3), NOTE))
        out.append(part("Box", (x, 0.1 + 0.02 * i, z), (0.12, 0.24, 0.32), BAND))
    return out


# ---- traffic (origin at the box's bottom, 0.5 above the road) ----

def sedan_parts(body, w, length):
    return [
        part("RoundedBox", (0, -0.05, 0), (w, 0.5, length), body),
        part("RoundedBox", (0, 0.38, -0.1), (w * 0.85, 0.4, length * 0.5), body),
        part("Box", (0, 0.38, length * 0.15 + 0.02), (w * 0.8, 0.3, 0.04), GLASS),
        wheel(w / 2 - 0.02, -0.28, length * 0.3, 0.22), wheel(-w / 2 + 0.02, -0.28, length * 0.3, 0.22),
        wheel(w / 2 - 0.02, -0.28, -length * 0.3, 0.22), wheel(-w / 2 + 0.02, -0.28, -length * 0.3, 0.22),
    ]


def police_parts():
    # A dark navy body with white doors: a police car at a glance, and never mistaken for the
    # blue runner.
    p = sedan_parts(POLICE, 1.2, 2.4)
    p += [
        part("Box", (0, 0.1, 0), (1.22, 0.14, 1.0), WHITE),
        part("Box", (0.22, 0.64, -0.1), (0.36, 0.14, 0.26), "#FF3B3B", pose="BlinkA"),
        part("Box", (-0.22, 0.64, -0.1), (0.36, 0.14, 0.26), "#3B7BFF", pose="BlinkB"),
    ]
    return p


def taxi_parts():
    p = sedan_parts(TAXI, 1.2, 2.4)
    p += [
        part("Box", (0, 0.66, -0.1), (0.5, 0.18, 0.3), WHITE),
        part("Box", (0, 0.66, -0.1), (0.52, 0.06, 0.32), DARK),
        part("Box", (0.61, 0.05, 0), (0.02, 0.12, 2.0), DARK),
        part("Box", (-0.61, 0.05, 0), (0.02, 0.12, 2.0), DARK),
    ]
    return p


def truck_parts():
    return [
        part("RoundedBox", (0, 0.45, 1.6), (1.6, 1.4, 1.2), HEAVY),
        part("Box", (0, 0.75, 2.21), (1.3, 0.5, 0.04), GLASS),
        part("Box", (0, 0.75, -0.6), (1.6, 2.0, 3.2), "#F4F1E8"),
        part("Box", (0, 0.2, -0.6), (1.62, 0.25, 3.22), HEAVY),
        part("Box", (0, -0.3, 0.3), (1.2, 0.3, 4.2), DARK),
        wheel(0.75, -0.22, 1.5, 0.3, 0.3), wheel(-0.75, -0.22, 1.5, 0.3, 0.3),
        wheel(0.75, -0.22, -0.6, 0.3, 0.3), wheel(-0.75, -0.22, -0.6, 0.3, 0.3),
        wheel(0.75, -0.22, -1.6, 0.3, 0.3), wheel(-0.75, -0.22, -1.6, 0.3, 0.3),
    ]


def train_parts():
    out = [part("RoundedBox", (0, 0.75, 0), (2.0, 2.0, 14.0), TRAIN),
           part("Box", (0, 1.85, 0), (1.7, 0.2, 13.0), "#7D4494"),
           part("Box", (0, 0.0, 0), (2.02, 0.3, 14.02), "#5E3470"),
           part("Box", (0, 1.0, 7.0), (1.6, 0.7, 0.05), GLASS),
           part("Box", (0, 0.2, 7.05), (1.9, 0.3, 0.1), "#FFD84D")]
    for z in range(-6, 7, 2):
        out.append(part("Box", (1.01, 1.05, z), (0.04, 0.6, 1.2), GLASS))
        out.append(part("Box", (-1.01, 1.05, z), (0.04, 0.6, 1.2), GLASS))
    for z in (-5.5, -4.2, 4.2, 5.5):
        out.append(wheel(0.85, -0.3, z, 0.3, 0.25))
        out.append(wheel(-0.85, -0.3, z, 0.3, 0.25))
    return out


# ---- pedestrians, money, button ----

def pedestrian_parts(shirt, skin, trousers):
    out = human_parts(shirt, skin, trousers)[:-1]  # no mask
    # The arm on the sign's side holds the stick: only the other arm swings on the walk.
    out[3] = dict(out[3], pose="None")
    # A protest sign on a stick, held up.
    out += [
        part("Box", (0.38, 0.7, 0.05), (0.05, 1.0, 0.05), TRUNK),
        part("Box", (0.38, 1.25, 0.08), (0.7, 0.45, 0.04), WHITE),
        part("Box", (0.38, 1.25, 0.105), (0.7, 0.1, 0.01), DANGER),
    ]
    return out


def banknote_parts():
    return [part("Box", (0, 0, 0), (0.3, 0.05, 0.15), NOTE),
            part("Box", (0, 0, 0), (0.06, 0.055, 0.152), BAND),
            part("Box", (0.1, 0, 0), (0.04, 0.056, 0.06), BAND)]


def push_button_parts():
    """The big button (its object is scaled 3.5 at rest): a dark base and a dome whose colour is
    the material's "_Color"."""
    return [
        part("Cylinder", (0, -0.2, 0), (1.3, 0.2, 1.3), BUTTON_BASE),
        part("Cylinder", (0, -0.06, 0), (1.05, 0.12, 1.05), "#2C3039"),
        part("Cylinder", (0, 0.05, 0), (0.9, 0.16, 0.9), WHITE, material="ButtonMat"),
        part("Sphere", (0, 0.12, 0), (0.9, 0.3, 0.9), WHITE, material="ButtonMat"),
    ]


# ---- level scenery (in the level's own space; the level slides as a whole) ----

def _strip(a, b, width, color, y):
    """A flat box from a to b (points in the ground plane)."""
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = math.hypot(dx, dz)
    yaw = math.degrees(math.atan2(dx, dz))
    mid = ((a[0] + b[0]) / 2, y, (a[2] + b[2]) / 2)
    return part("Box", mid, (width, 0.04, length), color, rotation=(0, yaw, 0))


def _dashes(a, b, dash, gap, width, color, y, skip=None):
    out = []
    dx, dz = b[0] - a[0], b[2] - a[2]
    length = math.hypot(dx, dz)
    ux, uz = dx / length, dz / length
    t = gap / 2
    while t + dash <= length:
        p0 = (a[0] + ux * t, 0, a[2] + uz * t)
        p1 = (a[0] + ux * (t + dash), 0, a[2] + uz * (t + dash))
        mid = ((p0[0] + p1[0]) / 2, (p0[2] + p1[2]) / 2)
        if not (skip and skip(mid)):
            out.append(_strip(p0, p1, width, color, y))
        t += dash + gap
    return out


def building(x, z, w, d, h, k):
    c, r = BUILDINGS[k % 4], ROOFS[k % 4]
    out = [part("Box", (x, h / 2, z), (w, h, d), c),
           part("Box", (x, h + 0.1, z), (w + 0.2, 0.2, d + 0.2), r)]
    # A row of window slabs on the two long sides facing the camera's way.
    rows = max(1, int(h // 1.6))
    for row in range(rows):
        y = 1.0 + row * 1.6
        if y > h - 0.4:
            break
        out.append(part("Box", (x, y, z - d / 2 - 0.02), (w * 0.75, 0.55, 0.04), GLASS))
    return out


def tree(x, z, k):
    return [part("Cylinder", (x, 0.5, z), (0.3, 1.0, 0.3), TRUNK),
            part("Sphere", (x, 1.4, z), (1.4, 1.3, 1.4), LEAVES[k % 3])]


def _seg_dist(p, a, b):
    """Distance in the ground plane from point p to the segment a-b (all (x, z))."""
    ax, az = a
    bx, bz = b
    px, pz = p
    dx, dz = bx - ax, bz - az
    L = dx * dx + dz * dz
    t = 0.0 if L == 0 else max(0.0, min(1.0, ((px - ax) * dx + (pz - az) * dz) / L))
    return math.hypot(px - (ax + t * dx), pz - (az + t * dz))


def _cross(a, b, c, d):
    """Where segments a-b and c-d cross in the ground plane, or None."""
    r = (b[0] - a[0], b[1] - a[1])
    q = (d[0] - c[0], d[1] - c[1])
    den = r[0] * q[1] - r[1] * q[0]
    if abs(den) < 1e-9:
        return None
    t = ((c[0] - a[0]) * q[1] - (c[1] - a[1]) * q[0]) / den
    u = ((c[0] - a[0]) * r[1] - (c[1] - a[1]) * r[0]) / den
    if 0 <= t <= 1 and 0 <= u <= 1:
        return (a[0] + t * r[0], a[1] + t * r[1]), math.atan2(q[0], q[1])
    return None


def _clip_path(points, half):
    """The part of a path inside |x| <= half: a level draws only its own stretch of a road that
    runs on into its neighbours (levels stand 40 apart)."""
    out = []
    for a, b in zip(points, points[1:]):
        (ax, az), (bx, bz) = a, b
        t0, t1 = 0.0, 1.0
        dx = bx - ax
        for edge in (-half, half):
            if abs(dx) < 1e-9:
                if abs(ax) > half:
                    t0, t1 = 1.0, 0.0
                continue
            t = (edge - ax) / dx
            if (edge < 0) == (dx > 0):
                t0 = max(t0, t)
            else:
                t1 = min(t1, t)
        if t0 < t1:
            out.append(((ax + dx * t0, az + (bz - az) * t0), (ax + dx * t1, az + (bz - az) * t1)))
    pts = []
    for p0, p1 in out:
        if not pts or pts[-1] != p0:
            pts.append(p0)
        pts.append(p1)
    return pts


def level_scenery(d, seed):
    """Everything static of one level: the loop road with the route's dashes, the crossing road
    or rail line, the plaza where the money rains, the garage, the bank, buildings and trees."""
    rnd = random.Random(seed)
    garage = tuple(d["garage"])
    corners = [tuple(c) for c in d["corners"]]
    loop = [garage] + corners
    road = _clip_path([(p[0], p[2]) for p in d["road"]], 20.0)
    train = d.get("train", False)
    loop_segs = [(loop[k], loop[(k + 1) % len(loop)]) for k in range(len(loop))]
    road_segs = [(road[k], road[k + 1]) for k in range(len(road) - 1)]
    P3 = lambda q: (q[0], 0, q[1])  # noqa: E731
    parts = []
    # The plaza under the money rain.
    parts.append(part("Box", (0, 0.01, 0), (7, 0.04, 8), SIDEWALK))
    parts.append(part("Box", (0, 0.03, 0), (5.4, 0.04, 6.4), "#E6E1D3"))
    # The crossing: a road with lane marks, or a rail line with sleepers.
    for a, b in road_segs:
        if train:
            parts.append(_strip(P3(a), P3(b), 3.6, "#B9B2A3", 0.05))
            parts += _dashes(P3(a), P3(b), 0.35, 0.45, 2.6, SLEEPER, 0.1)
        else:
            parts.append(_strip(P3(a), P3(b), 5.6, SIDEWALK, 0.03))
            parts.append(_strip(P3(a), P3(b), 4.2, ROAD, 0.06))
            parts += _dashes(P3(a), P3(b), 1.0, 1.0, 0.16, LANE, 0.09,
                             skip=lambda m: any(_seg_dist(m, *ls) < 1.7 for ls in loop_segs))
    if train:
        for a, b in road_segs:
            dx, dz = b[0] - a[0], b[1] - a[1]
            L = math.hypot(dx, dz) or 1.0
            nx, nz = -dz / L * 0.7, dx / L * 0.7
            for s_ in (-1, 1):
                parts.append(_strip((a[0] + s_ * nx, 0, a[1] + s_ * nz),
                                    (b[0] + s_ * nx, 0, b[1] + s_ * nz), 0.12, RAIL, 0.16))
    # The runner's loop: a road ring with the route's dashes on it (over the crossing road).
    for a, b in loop_segs:
        parts.append(_strip(P3(a), P3(b), 3.0, SIDEWALK, 0.02))
    for a, b in loop_segs:
        parts.append(_strip(P3(a), P3(b), 2.2, ROAD, 0.11))
    for q in loop:
        parts.append(part("Box", (q[0], 0.112, q[1]), (2.2, 0.04, 2.2), ROAD))
    for a, b in loop_segs:
        parts += _dashes(P3(a), P3(b), 0.9, 0.7, 0.28, ROUTE, 0.14)
    # Where the loop meets the crossing: zebra stripes, or a level crossing with its posts.
    for a, b in loop_segs:
        for c, e in road_segs:
            hit = _cross(a, b, c, e)
            if not hit:
                continue
            (x, z), road_yaw = hit
            deg = math.degrees(road_yaw)
            ux, uz = math.sin(road_yaw), math.cos(road_yaw)  # along the road
            vx, vz = uz, -ux  # across it
            if train:
                for s_ in (-1, 1):
                    px, pz = x + ux * 2.6 * s_ + vx * 2.2, z + uz * 2.6 * s_ + vz * 2.2
                    parts.append(part("Box", (px, 0.7, pz), (0.14, 1.4, 0.14), WHITE))
                    parts.append(part("Box", (px, 1.45, pz), (0.14, 0.14, 0.6), DANGER,
                                      rotation=(0, deg, 0)))
            else:
                # Stripes parallel to the traffic, side by side across the road's width: the
                # runner crosses them as a walker would.
                for k in range(-3, 4):
                    parts.append(part("Box", (x + vx * 0.55 * k, 0.13, z + vz * 0.55 * k),
                                      (0.3, 0.03, 1.9), LANE, rotation=(0, deg, 0)))
    # The garage beside the runner origin, on the loop's outer side, its door to the road; and
    # the bank beside its route point.
    gx, gz = garage
    hx, hz = d.get("heading", (1, 0))
    nx, nz = -hz, hx  # across the way out
    if nx * gx + nz * gz < 0:
        nx, nz = -nx, -nz
    bx0, bz0 = gx + nx * 3.3, gz + nz * 3.3
    yaw = math.degrees(math.atan2(nx, nz))
    parts += [part("Box", (bx0, 1.1, bz0), (3.4, 2.2, 3.0), "#B8C7E0", rotation=(0, yaw, 0)),
              part("Box", (bx0, 2.3, bz0), (3.7, 0.25, 3.3), "#93A6C6", rotation=(0, yaw, 0)),
              part("Box", (bx0 - nx * 1.52, 0.85, bz0 - nz * 1.52), (2.4, 1.6, 0.06), DARK,
                   rotation=(0, yaw, 0))]
    bank = corners[d["bank"]]
    ox, oz = bank[0], bank[1]
    # Outwards from the plaza, away from the loop.
    L = math.hypot(ox, oz) or 1.0
    bx, bz = ox + ox / L * 4.2, oz + oz / L * 4.2
    face = math.degrees(math.atan2(-ox, -oz))
    parts += [part("Box", (bx, 0.1, bz), (5.0, 0.2, 5.0), "#C9C3B5", rotation=(0, face, 0)),
              part("Box", (bx, 1.6, bz), (4.0, 3.2, 4.0), "#F4F1E8", rotation=(0, face, 0)),
              part("Wedge", (bx, 3.65, bz), (4.6, 0.9, 4.6), "#DCC47E", rotation=(0, face, 0))]
    fx, fz = -ox / L, -oz / L  # towards the plaza: the bank's front
    sx, sz = fz, -fx
    for k in (-1.5, -0.5, 0.5, 1.5):
        parts.append(part("Cylinder", (bx + fx * 2.2 + sx * k, 1.5, bz + fz * 2.2 + sz * k),
                          (0.3, 2.8, 0.3), WHITE))
    parts.append(part("Box", (bx + fx * 2.05, 3.0, bz + fz * 2.05), (2.6, 0.5, 0.08), NOTE,
                      rotation=(0, face, 0)))

    def clear(x, z, r):
        if abs(x) < 4.5 and abs(z) < 5:
            return False
        if any(_seg_dist((x, z), *sg) < r + 2.2 for sg in loop_segs):
            return False
        if any(_seg_dist((x, z), *sg) < r + 3.4 for sg in road_segs):
            return False
        if math.hypot(x - bx, z - bz) < r + 3.4 or math.hypot(x - bx0, z - bz0) < r + 2.6:
            return False
        return True

    # Buildings along the sides, trees where there is room.
    k = seed
    for z in range(-30, 40, 6):
        for side in (-1, 1):
            x = side * (16.8 + rnd.uniform(-0.5, 0.5))
            w, dd = rnd.uniform(3.5, 5.0), rnd.uniform(3.8, 5.2)
            if clear(x, z, max(w, dd) / 2):
                parts += building(x, z, w, dd, rnd.choice([2.4, 3.2, 4.0, 5.2]), k)
                k += 1
    for _ in range(60):
        x, z = rnd.uniform(-15, 15), rnd.uniform(-26, 34)
        # Nothing stands over the push button (at z = -22 in front of every level's loop), or
        # in front of it where the camera would see a crown over the dome.
        by_button = abs(x) < 4.5 and -28 < z < -17
        if clear(x, z, 0.8) and (abs(x) > 11 or abs(z) > 14) and not by_button:
            parts += tree(x, z, k)
            k += 1
    return model(parts, static=True)


def ground():
    return model([part("Box", (0, -0.05, 0), (420, 0.1, 140), GRASS)], static=True)


# ---- images (generated shapes, tinted when drawn) ----

IMAGES = {
    "LightRed": {"tint": "#E8483B", "shape": "Square"},
    "LightReady": {"tint": "#F6C431", "shape": "Triangle"},
    "LightGreen": {"tint": "#4CD964", "shape": "Circle"},
    "LightHold": {"tint": "#F39C3D", "shape": "Diamond"},
    "Panel": {"shape": "RoundedRect", "resolution": 128},
    "Button": {"shape": "RoundedRect", "resolution": 128},
    "Round": {"shape": "Circle", "resolution": 128},
    "Blob": {"shape": "Circle", "resolution": 64},
    "Ring": {"shape": "Ring", "resolution": 128},
    "Star": {"tint": "#FFD84D", "shape": "Star"},
    "Note": {"tint": NOTE, "shape": "Banknote", "resolution": 128},
    "RunnerRed": {"tint": RUNNER_COLORS["Red"], "shape": "RoundedRect", "resolution": 128},
    "RunnerBlue": {"tint": RUNNER_COLORS["Blue"], "shape": "RoundedRect", "resolution": 128},
    "RunnerGreen": {"tint": RUNNER_COLORS["Green"], "shape": "RoundedRect", "resolution": 128},
    "Cross": {"tint": DANGER, "shape": "Cross", "resolution": 128},
    "Hand": {"tint": WHITE, "shape": "Hand", "resolution": 128},
    "Warn": {"tint": "#FFB020", "shape": "Triangle", "resolution": 128},
}


def hex_rgba(h, a=1.0):
    h = h.lstrip("#")
    return [int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4)] + [a]


def ui_rect(anchor=(0.5, 0.5), pos=(0, 0), size=(100, 100), pivot=None, anchor_max=None):
    f = {"anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "size": list(size)}
    if pivot is not None:
        f["pivot"] = list(pivot)
    return {"type": "UiRect", "fields": f}


def ui_text(text, size, color, alpha=1.0, kind="UiTextLabel", alignment="Center", outline=0.25):
    return {"type": kind, "fields": {"text": text, "size": size, "color": hex_rgba(color, alpha),
                                     "alignment": alignment, "outlineColor": hex_rgba(DARK),
                                     "outlineWidth": outline}}


def ui_image(color, alpha, sprite=None):
    f = {"color": hex_rgba(color, alpha)}
    if sprite:
        f["sprite"] = sprite
    return {"type": "UiImage", "fields": f}


def pedestrian_variant_parts(i):
    """Pedestrian i of the crowd, in its own shirt, skin and trousers."""
    trousers = ["#4A4E69", "#3B4A6B", "#6B4E3D", "#2F3E46", "#5C6B73"]
    shirts = BUILDINGS + ["#8FB8DE", "#F7A072", "#C3A1D9"]
    return pedestrian_parts(shirts[i % len(shirts)], SKIN[(i * 3) % len(SKIN)],
                            trousers[(i * 7) % len(trousers)])
