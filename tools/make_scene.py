#!/usr/bin/env python3
"""Writes content/scene.json, the bundled scene: levels, fleet, traffic, crowd, money, HUD and
the synthesised sounds. Run it after changing the layout: `python3 tools/make_scene.py [OUT]`. The sound recipes are in
scene_sounds.py."""
import json
import math
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import scene_forms as forms  # noqa: E402
import scene_sounds

LEVEL_SPACING = 40.0


def obj(name, components=(), children=(), position=None, rotation=None, scale=None, tag=None,
        layer=None, active=None):
    o = {"name": name}
    if tag is not None:
        o["tag"] = tag
    if layer is not None:
        o["layer"] = layer
    if active is not None:
        o["active"] = active
    t = {}
    if position is not None:
        t["position"] = list(position)
    if rotation is not None:
        t["rotation"] = list(rotation)
    if scale is not None:
        t["scale"] = list(scale)
    if t:
        o["transform"] = t
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def comp(type_, enabled=None, **fields):
    c = {"type": type_}
    if enabled is not None:
        c["enabled"] = enabled
    if fields:
        c["fields"] = fields
    return c


def yaw_towards(a, b):
    dx, dz = b[0] - a[0], b[2] - a[2]
    return (math.degrees(math.atan2(dx, dz)) + 360.0) % 360.0


def path_nodes(points, prefix):
    nodes = []
    for i, p in enumerate(points):
        nxt = points[i + 1] if i + 1 < len(points) else points[i]
        prev = points[i - 1] if i > 0 else points[i]
        yaw = yaw_towards(p, nxt) if i + 1 < len(points) else yaw_towards(prev, p)
        nodes.append(obj("%s%d" % (prefix, i), position=p, rotation=[0, yaw, 0]))
    return nodes


# Runners travel at this height (the levels' runner origins); every vehicle's box starts there.
RUN_Y = 0.5
# The lap ends this far short of the garage, on the line the runners leave it by: a runner
# waiting out the second before its lap is reported stands behind the garage, out of the way
# of the next runner leaving it (whose path its self-destruct trigger would otherwise cross).
END_SHORT = 4.0


def P(x, z):
    return [float(x), RUN_Y, float(z)]


def lap(garage, heading, corners, bank):
    """Route points of one lap: out of the garage along `heading` (a unit vector (dx, dz)),
    round the corners, and back along the same line to stop END_SHORT before the garage. The
    corner at index `bank` is the "Bank"."""
    dx, dz = heading
    end = P(garage[0] - dx * END_SHORT, garage[1] - dz * END_SHORT)
    pts = [P(*c) for c in corners] + [end]
    nodes = []
    for i, p in enumerate(pts):
        nxt = pts[i + 1] if i + 1 < len(pts) else P(garage[0] + dx, garage[1] + dz)
        name = "Bank" if i == bank else ("End" if i == len(pts) - 1 else "P%d" % i)
        # The last point's yaw is also the heading out of the garage.
        yaw = yaw_towards(p, nxt) if i + 1 < len(pts) else yaw_towards(end, P(*garage))
        nodes.append(obj(name, position=p, rotation=[0, yaw, 0]))
    return nodes


def road(*points):
    """A traffic path: the first point is the traffic origin, the rest the nodes visited."""
    return [P(x, z) for x, z in points]


# Level designs, in play order and rising difficulty. Coordinates are local to the level's
# node, which sits at x = 0 when the level is played; the money-rain area (where the
# pedestrians protest) is the rectangle x -2.5..2.5, z -3..3 in the middle, and every route
# runs round it. `garage` is the runners' origin, `heading` the way out of it; the traffic
# path starts off screen and crosses the route where the level says.
#
# Times are seconds per scene unit (paces) and seconds; gaps are (shortest, longest).
#
# Every crossing road keeps its vehicles (and the trigger ahead of them) clear of the plaza,
# where protesters stand, and of the lap's end, where a runner waits out its last second. The
# crowd outgrows the cash of a player who does nothing on every level; from level 7 on it is
# tuned so that a player with human reflexes clears most tries but not all (tools/balance.py).
LEVELS = [
    # 1. A calm first heist: no traffic, a plain loop, the bank at the top.
    dict(name="Level1", type="Bar", raid="Car", time=35, human=[2.2, 3.1], trafic=[3, 4],
         light=[3, 5], speed=0.09, heavy=False, train=False,
         garage=(0, -12), heading=(1, 0),
         corners=[(8, -12), (8, 10), (0, 10), (-8, 10), (-8, -12)], bank=2,
         road=road((30, 20), (-30, 20))),
    # 2. Road traffic, no light: one street crosses the loop's right side.
    dict(name="Level2", type="Direct", raid="Car", time=42, human=[3.6, 5.0], trafic=[3.5, 5.5],
         light=[3, 5], speed=0.1, heavy=False, train=False,
         garage=(0, -12), heading=(1, 0),
         corners=[(8, -12), (8, 10), (0, 10), (-8, 10), (-8, -12)], bank=2,
         road=road((34, 5.5), (-34, 5.5))),
    # 3. The traffic light: cars stream across while it is red; go on green.
    dict(name="Level3", type="Light", raid="Car", time=45, human=[3.4, 4.8], trafic=[0.9, 1.6],
         light=[3, 5], speed=0.08, heavy=False, train=False,
         garage=(-9, -2), heading=(0, 1),
         corners=[(-9, 11), (9, 11), (9, -12), (-9, -12)], bank=1,
         road=road((4.5, 44), (4.5, -34))),
    # 4. The rail line: a train every few seconds, announced by bell and horn.
    dict(name="Level4", type="Direct", raid="Car", time=45, human=[2.8, 4.0], trafic=[5, 7.5],
         light=[3, 5], speed=0.045, heavy=False, train=True,
         garage=(0, -12), heading=(1, 0),
         corners=[(9, -12), (9, 11), (-9, 11), (-9, -12)], bank=1,
         road=road((-44, 5), (44, 5))),
    # 5. On foot: a running human is slow, the light shows when to go.
    dict(name="Level5", type="Light", raid="Humnoid", time=48, human=[3.9, 5.1],
         trafic=[1.0, 1.8], light=[3, 4.5], speed=0.08, heavy=False, train=False,
         garage=(0, -9), heading=(1, 0),
         corners=[(7, -9), (7, 8), (-7, 8), (-7, -9)], bank=2,
         road=road((-34, -5), (34, -5))),
    # 6. Heavy traffic: lorries and buses with the cars, on a street across the loop.
    dict(name="Level6", type="Direct", raid="Car", time=60, human=[2.4, 3.5], trafic=[1.8, 3.0],
         light=[3, 5], speed=0.09, heavy=True, train=False,
         garage=(0, -12), heading=(1, 0),
         corners=[(9, -12), (9, 0), (9, 11), (-9, 11), (-9, -12)], bank=2,
         road=road((-7, 44), (-7, -34))),
    # 7. The bike, under a light with heavy traffic.
    dict(name="Level7", type="Light", raid="Bike", time=52, human=[1.45, 1.95],
         trafic=[2.15, 3.15], light=[3, 5], speed=0.07, heavy=True, train=False,
         garage=(-10, -3), heading=(0, 1),
         corners=[(-10, 10), (10, 10), (10, -13), (-10, -13)], bank=1,
         road=road((34, 5.5), (-34, 5.5))),
    # 8. On foot across the rails.
    dict(name="Level8", type="Direct", raid="Humnoid", time=60, human=[2.6, 3.6], trafic=[5.1, 7.4],
         light=[3, 5], speed=0.05, heavy=False, train=True,
         garage=(0, -9), heading=(1, 0),
         corners=[(7, -9), (7, 8), (-7, 8), (-7, -9)], bank=1,
         road=road((44, -5), (-44, -5))),
    # 9. The bike through a street that turns: the traffic crosses the loop twice.
    dict(name="Level9", type="Direct", raid="Bike", time=50, human=[2.8, 3.8], trafic=[3.4, 4.9],
         light=[3, 5], speed=0.08, heavy=True, train=False,
         garage=(0, -12), heading=(1, 0),
         corners=[(10, -12), (10, 11), (-10, 11), (-10, -12)], bank=2,
         road=road((-34, 6), (5, 6), (5, -34))),
    # 10. The big one: a busy street under a light, heavy vehicles, fast traffic.
    dict(name="Level10", type="Light", raid="Car", time=60, human=[2.0, 2.7], trafic=[1.9, 2.8],
         light=[3, 4.5], speed=0.06, heavy=True, train=False,
         garage=(0, -12), heading=(1, 0),
         corners=[(10, -12), (10, 11), (0, 11), (-10, 11), (-10, -12)], bank=2,
         road=road((-7, 44), (-7, -34))),
]


def level_object(i, d):
    route_nodes = lap(d["garage"], d["heading"], d["corners"], d["bank"])
    garage = P(*d["garage"])
    origin, path = d["road"][0], d["road"][1:]
    return obj(
        d["name"], position=[LEVEL_SPACING * i, 0, 0],
        components=[comp(
            "Level", type=d["type"], typeRaid=d["raid"], points="Route/*",
            pointsTrafic="Traffic/*", Traficorigin="TrafficOrigin", CarOrigin="RunnerOrigin",
            HumanGap=d["human"], TraficGap=d["trafic"], LightGap=d["light"],
            TrafficSpeed=d["speed"], LeveTime=d["time"], HeavyTrafic=d["heavy"],
            Train=d["train"])],
        children=[
            obj("RunnerOrigin", position=garage),
            obj("TrafficOrigin", position=origin, rotation=[0, yaw_towards(origin, path[0]), 0]),
            obj("Route", children=route_nodes),
            # The path begins on the origin itself: a vehicle turns to the road's heading
            # before its first move (a trip keeps the rotation the vehicle came with).
            obj("Traffic", children=path_nodes([origin] + path, "T")),
            obj("Scenery", components=[forms.level_scenery(d, seed=i * 17 + 3)]),
        ])


def runner_body(name, engine, has_animator, size, center, chassis, chassis_y, mass, parts,
                bottom, color):
    """A runner body. Its own box (`selfPlayer`) is what traffic hits; it stays off until the
    runner has left the origin, and goes off again at the end of the lap and at a crash. The
    low chassis box (`col`) sits under the height of every vehicle's box, so traffic never hits
    it, and carries the wreck on the road once the body is handed to physics. The crash push
    (an explosion of about 300 over one physics step and a torque impulse of up to 350 about
    each axis) is sized for a heavy body whose spin dies down fast: with a light one the wreck
    spins at hundreds of turns a second and is flung off the map."""
    comps = [
        comp("Unit", parent="..", SourceAudio=".", MoneySpill="Spill", moneyFlush="Flush",
             HitFlash="Flash", AfterHitSmoke="Smoke", MoneySpreadEffect="Spread",
             CarMesh=["Mesh"], shadow="Shadow", cashStash="Stash", rgbd=".", selfPlayer=".",
             col=["Chassis"], EngineName=engine, HitSound="MetalHit", haveAnimator=has_animator,
             **({"anim": "."} if has_animator else {})),
        comp("SoundSource"),
        comp("RigidBody", mass=mass, angularDrag=3.0, useGravity=False, constraints=126),
        comp("BoxCollider", enabled=False, size=size, center=center),
    ]
    if has_animator:
        comps.append(comp("Animator", states=["StartRun", "CashCarry", "LapDone", "HitHuman", "Exit"]))
    mesh = forms.model(parts)
    if has_animator:
        mesh["fields"]["runStates"] = ["StartRun", "CashCarry"]
    # The self-destruct trigger, just ahead of the body's nose: a runner that catches up with
    # the one in front (a body tagged "Player") crashes. It starts 0.15 past the nose, so two
    # runners standing on the last point of their laps do not touch it.
    nose = size[2] * 0.5 + center[2]
    trigger = obj("SelfDestruct", position=[0, center[1], nose + 0.35], components=[
        comp("SelfDestructor", parent="../..",
             afterHit=[bind("..", "Unit", "PlayerHitSelf")] if has_animator else []),
        comp("BoxCollider", isTrigger=True, size=[size[0] * 0.6, size[1] * 0.6, 0.4])])
    # Tagged "Player": what a runner behind it crashes on.
    return obj(name, active=False, tag="Player", components=comps, children=[
        trigger,
        obj("Mesh", components=[mesh]),
        obj("Chassis", position=[0, chassis_y, 0], components=[comp("BoxCollider", size=chassis)]),
        # The shadow lies flat on the road under the body.
        obj("Shadow", position=[0, bottom + 0.03, 0], rotation=[90, 0, 0],
            scale=[size[0] * 1.3, size[2] * 1.15, 1],
            components=[comp("Sprite", image="Blob", color=[0, 0, 0, 0])]),
        # The player's own: a ring on the road in the runner's fleet colour, and a pin above
        # it, so a runner never reads as traffic.
        obj("Marker", position=[0, bottom + 0.05, 0], rotation=[90, 0, 0],
            scale=[max(size[0], size[2]) * 1.25, max(size[0], size[2]) * 1.25, 1],
            components=[comp("Sprite", image="Ring", color=forms.hex_rgba(color, 0.95))]),
        obj("Pin", position=[0, bottom + size[1] + 1.3, 0], rotation=[58, 0, 0],
            scale=[0.7, 0.7, 1], components=[
                comp("Sprite", image="Round", color=forms.hex_rgba(color, 1.0))],
            children=[obj("Rim", position=[0, 0, 0.01], scale=[1.3, 1.3, 1], components=[
                comp("Sprite", image="Round", color=forms.hex_rgba(forms.WHITE, 1.0))])]),
        obj("Stash", active=False, position=[0, 0.8, 0], scale=[0.6, 0.4, 0.6],
            components=[forms.model(forms.cash_stash_parts())]),
        obj("Spill", components=[comp("SoundSource")]),
        # A flurry of notes while the cash is on board.
        obj("Flush", position=[0, 0.6, 0], components=[comp(
            "ParticleEffect", duration=1.0, loop=True, style="Money", count=10, speed=1.2,
            size=0.35, endSize=1.0, lifetime=0.9, gravity=2.0, color=forms.hex_rgba(forms.NOTE),
            endColor=forms.hex_rgba(forms.NOTE, 0))]),
        # A puff of exhaust as the runner sets off (its body is shown at each launch).
        obj("Puff", position=[0, bottom + 0.3, -size[2] * 0.5], components=[comp(
            "ParticleEffect", duration=0.3, style="Puff", count=12, speed=1.6, size=0.7,
            endSize=2.4, lifetime=0.8, gravity=-0.8, playOnEnable=True,
            color=[0.92, 0.92, 0.95, 0.8], endColor=[0.8, 0.8, 0.85, 0])]),
        obj("Flash", active=False, components=[comp(
            "ParticleEffect", duration=0.4, style="Flash", count=8, speed=4.0, size=2.6, shake=0.35,
            endSize=2.5, lifetime=0.35, color=forms.hex_rgba("#FFF3B0"),
            endColor=forms.hex_rgba(forms.DANGER, 0))]),
        obj("Smoke", active=False, components=[comp(
            "ParticleEffect", duration=3.0, loop=True, style="Smoke", count=14, speed=0.8,
            size=0.8, endSize=3.0, lifetime=2.2, gravity=-0.6, color=[0.25, 0.26, 0.3, 0.7],
            endColor=[0.5, 0.5, 0.55, 0])]),
        obj("Spread", active=False, components=[comp(
            "ParticleEffect", duration=1.0, style="Money", count=24, speed=5.0, size=0.4,
            endSize=1.0, lifetime=1.0, gravity=9.0, color=forms.hex_rgba(forms.NOTE),
            endColor=forms.hex_rgba(forms.BAND, 0))]),
    ])


def runner_slot(name, color):
    return obj(name, active=False, components=[
        comp("CarUnit", carParent="/Game", Car="Car", Human="Human", Bike="Bike", colorName=color,
             ac="runnerLeg")],
        children=[
            # Runners travel at y 0.5 (the levels' runner origins); the road is at y 0 and
            # every vehicle's box starts at y 0.5.
            runner_body("Car", "CarEngineLoop", False, [1.2, 0.8, 2.2], [0, 0, 0],
                        [1.1, 0.3, 2.0], -0.25, 25.0, forms.car_parts(forms.RUNNER_COLORS[color]),
                        -0.5, forms.RUNNER_COLORS[color]),
            runner_body("Human", "HumanSteps", True, [0.6, 1.6, 0.6], [0, 0.32, 0],
                        [0.5, 0.3, 0.5], -0.3, 25.0, forms.human_parts(forms.RUNNER_COLORS[color]),
                        -0.48, forms.RUNNER_COLORS[color]),
            # The bike's two-stroke buzz is the clip behind the name "NitroBoost".
            runner_body("Bike", "NitroBoost", False, [0.6, 1.0, 1.8], [0, 0.02, 0],
                        [0.5, 0.3, 1.6], -0.3, 40.0, forms.bike_parts(forms.RUNNER_COLORS[color]),
                        -0.5, forms.RUNNER_COLORS[color]),
        ])


VEHICLE_FORMS = {"cop": forms.police_parts, "taxi": forms.taxi_parts, "heavy": forms.truck_parts,
                 "train": forms.train_parts}


def vehicle(name, kind, size):
    component = {"cop": "CopCar", "taxi": "TaxiCar", "heavy": "TaxiCar", "train": "TrainUnit"}[kind]
    # Cops, taxis and heavy vehicles all run the one car engine loop: each kind plays it at
    # its own rate, so a police car purrs higher and a lorry rumbles lower than a taxi.
    pitch = {"cop": 1.22, "taxi": 0.92, "heavy": 0.62, "train": 1.0}[kind]
    return obj(name, active=False, tag="Trafic", components=[
        comp(component, SourceAudio="."),
        comp("SoundSource", pitch=pitch),
        # Moved by its trip; kinematic, so it pushes a wreck it runs into.
        comp("RigidBody", isKinematic=True, useGravity=False),
        comp("BoxCollider", size=size, center=[0, size[1] * 0.5, 0]),
        forms.model(VEHICLE_FORMS[kind](), shadow=size[0] * 0.9),
    ], children=[
        # The trigger ahead of the vehicle: runners honk, pedestrians are honked at.
        obj("Ahead", tag="Trafic", position=[0, 0, size[2] * 0.5 + 2.0],
            components=[comp("BoxCollider", isTrigger=True, size=[size[0] + 1.0, 2.0, 4.0])]),
    ])


SOUNDS = scene_sounds.sounds()

AUDIO_FIELDS = {
    name: name for name in [
        "ButtonClick", "PushButton", "CarKey", "CarIgnition", "MessageAlert", "AlertTune",
        "PoliceSiren", "CarEngineLoop", "MoneyRain", "MoneyCollect", "LevelClear", "SuckedIn",
        "NitroBoost", "TrainHorn", "TrainBell", "TrainEnigne", "HumanStepsLong", "HumanCollide",
        "NotificationSoft", "Star1", "Star2", "Star3", "DayNoti", "DarkNoti", "BgRunChase",
        "BurglarAlarm", "CorrectSound", "WrongSound", "AlarmSound", "MetalHit", "SoftTing",
        "ItemCollect", "MoneySpill", "BgMusic"]
}


def game_object():
    audio = comp("AudioManager", audioTemp="/Audio/Template", self="/Audio/Music",
                 Money=["Money1", "Money2", "Money3"], Angry=["Angry1", "Angry2", "Angry3"],
                 Horn=["Horn1", "Horn2", "Horn3"], **AUDIO_FIELDS)
    return obj("Game", components=[
        comp("Root", manager=".", lvl=".", car=".", ui="/Hud", uiEle="/Hud", audioM=".",
             trafic=".", money=".", human=".", Tanim=".", prefs="."),
        comp("TransformAnimations", easeIn="easeIn", easeOut="easeOut", easeInOut="easeInOut",
             Linar="linear", tweenCurve="easeInOut"),
        audio,
        comp("PrefsManager"),
        comp("Gamemanager", root=".", Status="Menu"),
        comp("LevelManager", root=".", lvlList="/Levels/*", trafic=".", human=".",
             push="/PushButton", movementCurve="easeInOut"),
        comp("CarManager", root=".", lvl=".", display="/Hud/Top/FleetBoard",
             money=".", NotiMoneyCollected="/Hud/CashPopups", NotiMoneyDispensed="/Hud/LapPopups",
             InGameAvailable="/Fleet/*", CarMoveingTime=0.06, HumanMoveingTime=0.1,
             BikeMoveingTime=0.065, speedMultiplayer=1.0),
        comp("MoneyManager", root=".", InGameMoney="/MoneyPool/*", Left="/MoneyArea/Left",
             Right="/MoneyArea/Right", Top="/MoneyArea/Top", Bottum="/MoneyArea/Bottum"),
        comp("HumanManager", root=".", InGameHuman="/Crowd/*", HumanStartPoints="/CrowdStarts/*"),
        comp("TraficManager", root=".", light="/Hud/Top/TrafficLight",
             CopsInGame="/Vehicles/Cops/*", TaxiInGame="/Vehicles/Taxis/*",
             HeavyVehicleInGame="/Vehicles/Heavy/*", TrainInGame="/Vehicles/Trains/*"),
        comp("Analytics"),
    ])


# Strides a second of a walking pedestrian (a running human takes 2.4).
WALK_STRIDES = 1.5


def pedestrian_model(parts):
    """A pedestrian's body: its legs and free arm swing while its animator is in "Walk"."""
    m = forms.model(parts, shadow=0.5)
    m["fields"].update(runStates=["Walk"], strideRate=WALK_STRIDES)
    return m


def pedestrian(name, i):
    p = pedestrian_prefab()
    p["name"] = name
    p["children"][0]["components"] = [pedestrian_model(forms.pedestrian_variant_parts(i))]
    return p


def pedestrian_prefab():
    return obj("Pedestrian", active=False, tag="Human", components=[
        comp("HumanUnit", mang="/Game", stars="Stars", HumanMesh="Mesh", currencyIcon="Icon"),
        # Stands 0.33 above the ground: the capsule reaches down to money lying there.
        comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.4, 0]),
        # "Walk" while the pedestrian moves over the ground, "Stand" otherwise.
        comp("Animator", states=["Walk", "Stand"], defaultState="Stand"),
        comp("HumanStride", anim="."),
        comp("AngerMark", unit=".", mark="Anger"),
    ], children=[
        # People are drawn larger than life so that they read from the camera and stand out
        # of a pile of notes.
        obj("Mesh", position=[0, 0.2, 0], scale=[3.0, 3.0, 3.0], components=[pedestrian_model(
            forms.pedestrian_parts(forms.BUILDINGS[0], forms.SKIN[0], "#4A4E69"))]),
        obj("Stars", position=[0, 3.0, 0], components=[comp(
            "ParticleEffect", duration=0.6, style="Stars", count=8, speed=2.0, size=0.5,
            endSize=0.6, lifetime=0.8, gravity=3.0, color=forms.hex_rgba(forms.ROUTE),
            endColor=forms.hex_rgba(forms.ROUTE, 0))]),
        obj("Icon", active=False, position=[0, 3.9, 0], rotation=[58, 0, 0], scale=[0.8, 0.4, 1],
            components=[comp("Sprite", image="Note", color=[1, 1, 1, 0])]),
        # Over an unpaid pedestrian's head: a red sign with "!", gone once it is paid.
        obj("Anger", active=False, position=[0, 4.6, 0], rotation=[58, 0, 0], scale=[1.1, 1.1, 1],
            components=[comp("Sprite", image="Round", color=forms.hex_rgba(forms.DANGER))],
            children=[obj("Mark", position=[0, -0.02, -0.02], components=[
                comp("WorldTextLabel", text="!", size=0.95, color=forms.hex_rgba(forms.WHITE),
                     outlineColor=forms.hex_rgba(forms.DARK), outlineWidth=0.2)])]),
    ])


def money_prefab():
    return obj("Money", active=False, tag="Money", scale=[3, 3, 3], components=[
        comp("MoneyUnit", moneyMang="/Game", rgbd="."),
        comp("RigidBody", mass=0.05, drag=0.5),
        comp("BoxCollider", size=[0.3, 0.05, 0.15]),
        forms.model(forms.banknote_parts()),
    ])


def bind(target, component, method):
    return {"target": target, "component": component, "method": method}


def button(name, pos, label, *bindings, size=(480, 170), color=forms.ROUTE, text_color=forms.DARK,
           anchor=(0.5, 0.5), text_size=72, pivot=None, once=False, children=(), extra=()):
    """A HUD button: its rectangle, its picture, its caption and its click bindings. A screen's
    button (`once`) takes one click per showing of its screen."""
    fields = {"onClick": list(bindings)}
    if once:
        fields["oncePerShow"] = True
    return obj(name, components=[forms.ui_rect(anchor, pos, size, pivot=pivot),
                                 forms.ui_image(color, 1.0, "Button"),
                                 comp("UiButton", **fields)] + list(extra),
               children=[obj("Label", components=[
                   forms.ui_text(label, text_size, text_color, outline=0.0)])] + list(children))


def panel(name, color, alpha, active, texts, buttons):
    """A full-screen panel; its texts and buttons sit inside the screen's safe area."""
    return obj(name, active=active, components=[forms.ui_image(color, alpha)], children=[
        obj("Safe", components=[comp("UiSafeArea")], children=list(texts) + list(buttons))])


def label(name, text, size, color, alpha, pos, box=(1000, 200), anchor=(0.5, 0.5), pivot=None,
          align="Center"):
    return obj(name, components=[forms.ui_rect(anchor, pos, box, pivot=pivot),
                                 forms.ui_text(text, size, color, alpha, alignment=align)])


def status_bar():
    """The always-shown strip under the top row: the temper (a face and a bar), the level and
    the time left (a bar and the seconds)."""
    dark, white = forms.DARK, forms.WHITE

    def track(name, pos, size, color):
        # The fill starts from the track's left edge and is authored at full width.
        return obj(name, components=[forms.ui_rect((0, 0.5), pos, size, pivot=(0, 0.5)),
                                     forms.ui_image("#000000", 0.45, "Button")],
                   children=[obj("Fill", components=[
                       forms.ui_rect((0, 0.5), (4, 0), (size[0] - 8, size[1] - 8), pivot=(0, 0.5)),
                       forms.ui_image(color, 1.0, "Button")])])

    return obj("Status", components=[comp("UiSafeArea")], children=[
        obj("Bar", components=[forms.ui_rect((0, 1), (40, -215), (760, 130), pivot=(0, 1)),
                               forms.ui_image(dark, 0.85, "Panel")], children=[
            obj("Face", components=[forms.ui_rect((0, 0.5), (70, 0), (100, 100)),
                                    forms.ui_image("#4CD964", 1.0, "Round")],
                children=[obj("Mood", components=[
                    forms.ui_rect((0.5, 0.5), (0, 2), (100, 100)),
                    forms.ui_text(":)", 50, dark, outline=0.0)])]),
            label("TemperCaption", "TEMPER", 30, white, 1.0, (135, 30), (300, 40), anchor=(0, 0.5),
                  pivot=(0, 0.5), align="Left"),
            track("Temper", (135, -18), (300, 44), "#4CD964"),
            label("Level", "LEVEL 1 / 10", 30, white, 1.0, (470, 30), (280, 40), anchor=(0, 0.5),
                  pivot=(0, 0.5), align="Left"),
            track("Time", (470, -18), (200, 44), forms.ROUTE),
            label("Seconds", "0", 36, white, 1.0, (680, -18), (70, 50), anchor=(0, 0.5),
                  pivot=(0, 0.5), align="Left"),
        ])])


def hud():
    board = [{"Color": c, "BaseImg": "/Hud/Top/FleetBoard/%s" % c,
              "CrossImg": "/Hud/Top/FleetBoard/%s/Cross" % c} for c in ("Red", "Blue", "Green")]

    def popups(name, text, color, position, height, time, anchor=False):
        follow = [comp("PopupAnchor", lvl="/Game", pointName="Bank", offset=[0, 3, 0])] if anchor else []
        return obj(name, position=position,
                   components=[comp("NotificationMessageParent", Height=height, Time=time,
                                    TAnim="/Game", messageList="%s/*" % ".")] + follow,
                   children=[obj("Msg%d" % i, active=False, components=[
                       comp("NotificationMessage", parent="..", SpritesList=["Icon"],
                            TextList=["."]),
                       # A wide dark outline: green money text reads on green grass.
                       comp("WorldTextLabel", text=text, size=1.8, color=forms.hex_rgba(color, 0),
                            outlineColor=forms.hex_rgba(forms.DARK), outlineWidth=0.6)],
                       children=[obj("Icon", position=[0, 1.9, 0], rotation=[58, 0, 0],
                                     scale=[2.2, 1.1, 1],
                                     components=[comp("Sprite", image="Note",
                                                      color=[1, 1, 1, 0])])])
                             for i in range(3)])

    gold, white, dark = forms.ROUTE, forms.WHITE, forms.DARK
    return obj("Hud", components=[
        comp("UiCanvas", referenceResolution=[1080, 1920]),
        comp("UiManager", root="/Game", ele=".", effect=".", Tanim="/Game"),
        comp("UiElements", ui=".", car="Top/FleetBoard", trafic="Top/Radar",
             traficlight="Top/TrafficLight", anger="AngerMeter", push="/PushButton",
             clock="Clock", Tanim="/Game", effects=".",
             HomeBg="Home", LevelBg="LevelCleared", LevelFailBg="LevelFailed",
             AllLevelCompleteBg="AllComplete", PlayButton="Home/Safe/Play",
             LoadNextLevel="LevelCleared/Safe/Next", Restart="LevelFailed/Safe/Retry",
             ReStartGame="AllComplete/Safe/Again", RateUs="AllComplete/Safe/Rate",
             GameName="Home/Safe/Title", CompanyName="Home/Safe/Maker",
             LevelChnageMessage="LevelCleared/Safe/Message",
             LevelFailMessage="LevelFailed/Safe/Message",
             AllLevelComplete="AllComplete/Safe/Message"),
        comp("UiEffects", ui=".", ele=".", Tanim="/Game"),
        comp("HudStatus", root="/Game", group="Status", temperFill="Status/Bar/Temper/Fill",
             temperFillImage="Status/Bar/Temper/Fill", face="Status/Bar/Face",
             faceText="Status/Bar/Face/Mood", levelText="Status/Bar/Level",
             timeFill="Status/Bar/Time/Fill", timeFillImage="Status/Bar/Time/Fill",
             timeText="Status/Bar/Seconds", title="Title/Card"),
        comp("LevelTally", root="/Game", panel="LevelCleared", text="LevelCleared/Safe/Tally",
             burst="LevelCleared/Safe/Burst/*"),
    ], children=[
        # The in-play HUD along the top of the safe area: fleet board, light, radar, sound.
        obj("Top", components=[comp("UiSafeArea")], children=[
            obj("FleetBoard", components=[forms.ui_rect((0, 1), (40, -40), (420, 150), pivot=(0, 1)),
                                          comp("CarDisplaySystem", ui="/Hud", DisplayUnit=board)],
                children=[
                    obj(c, components=[forms.ui_rect((0, 0.5), (75 + 135 * k, 0), (120, 120)),
                                       forms.ui_image(white, 1.0, "Runner" + c)],
                        children=[obj("Cross", active=False, components=[
                            forms.ui_rect((0.5, 0.5), (0, 0), (150, 150)),
                            forms.ui_image(white, 0.0, "Cross")])])
                    for k, c in enumerate(("Red", "Blue", "Green"))]),
            obj("TrafficLight", components=[
                forms.ui_rect((0.5, 1), (90, -40), (170, 170), pivot=(0.5, 1)),
                comp("LightSystem", ui="/Hud", Bg=".", Red="LightRed", Ready="LightReady",
                     Green="LightGreen", Hold="LightHold"),
                forms.ui_image(white, 0.0, "LightRed")]),
            # Each vehicle sent onto the level's road raises an icon that reaches the top when
            # the vehicle reaches the route.
            obj("Radar", components=[forms.ui_rect((1, 1), (-210, -60), (60, 260), pivot=(0.5, 1)),
                                     comp("TraficDisplaySystem", ui="/Hud", MovingIcon="Icons/*"),
                                     comp("RadarFeed", root="/Game", radar=".")],
                children=[obj("Icons", components=[forms.ui_rect((0.5, 0), (0, 30), (60, 60))],
                              children=[obj("I%d" % i, active=False, components=[
                                  forms.ui_rect((0.5, 0.5), (0, 0), (44, 44)),
                                  forms.ui_image(forms.DANGER, 1.0, "Round")]) for i in range(4)])]),
            # The sound button shows whether the sound is on: a struck "OFF" while muted.
            button("Sound", [-40, -40], "\u266a", bind("/Game", "AudioManager", "toggleMute"),
                   size=(130, 130), color=forms.DARK, text_color=white, anchor=(1, 1),
                   text_size=80, pivot=(1, 1),
                   extra=[comp("MuteLook", audio="/Game", note="Label", offMark="Off")], children=[
                       obj("Off", active=False, components=[
                           forms.ui_rect((0.5, 0.5), (0, 0), (130, 130)),
                           forms.ui_image(forms.DANGER, 0.9, "Ring")], children=[
                           obj("Text", components=[
                               forms.ui_rect((0.5, 0), (0, 22), (130, 40)),
                               forms.ui_text("OFF", 34, white, outline=0.35)])])]),
        ]),
        status_bar(),
        # The title card as a level comes in.
        obj("Title", components=[comp("UiSafeArea")], children=[
            label("Card", "LEVEL 1", 150, gold, 0.0, (0, 380), (1040, 220))]),
        # After the first lap of the first level: what the money is for.
        obj("Hint", components=[comp("UiSafeArea")], children=[
            obj("Box", components=[forms.ui_rect((0.5, 0.5), (0, 330), (900, 190)),
                                   forms.ui_image(dark, 0.85, "Panel")],
                children=[label("Text", "MONEY CALMS\nTHE CROWD", 60, white, 0.0, (0, 0),
                                (880, 180))])]),
        panel("Home", dark, 0.8, True, [
            label("Title", "CASH LAP", 170, gold, 1.0, (0, 420), (1040, 240)),
            label("Maker", "a tiny heist", 64, white, 1.0, (0, 250), (1000, 100)),
        ], [button("Play", [0, -160], "PLAY", bind("/Hud", "UiEffects", "StartButtonPressed"),
                          once=True)]),
        panel("LevelCleared", "#1E6B3A", 0.0, False, [
            # A burst of stars behind the message, and the level's tally below it.
            obj("Burst", components=[forms.ui_rect((0.5, 0.5), (0, 300), (10, 10))],
                children=[obj("S%d" % i, active=False, components=[
                    forms.ui_rect((0.5, 0.5), (0, 0), (90, 90)),
                    forms.ui_image(white, 1.0, "Star")]) for i in range(12)]),
            label("Message", "LEVEL CLEARED", 110, white, 0.0, (0, 300), (1040, 200)),
            label("Tally", "", 64, gold, 1.0, (0, 140), (1040, 110)),
        ], [button("Next", [-800, -160], "NEXT", bind("/Hud", "UiEffects", "NextLevelPressed"),
                   bind("/Game", "LevelManager", "LoadNextLevel"), once=True)]),
        panel("LevelFailed", "#7A1F1A", 0.0, False, [
            label("Message", "THE CROWD RIOTS", 100, white, 0.0, (0, 300), (1040, 200)),
        ], [button("Retry", [-800, -160], "RETRY", bind("/Hud", "UiEffects", "ReloadLevel"),
                   once=True)]),
        panel("AllComplete", "#5A4A12", 0.0, False, [
            label("Message", "ALL LEVELS DONE", 100, white, 0.0, (0, 300), (1040, 200)),
        ], [button("Again", [-800, -160], "PLAY AGAIN",
                   bind("/Hud", "UiEffects", "RemoveLevelComplete"), once=True),
            button("Rate", [-800, -380], "RATE US", bind("/Hud", "UiManager", "RateUs"),
                   color=white)]),
        # "CASH!" rises over the bank of the level in play.
        popups("CashPopups", "CASH!", gold, [0, 3, 9], 2.0, 1.0, anchor=True),
        popups("LapPopups", "+$$$", forms.NOTE, [0, 3, 2], 3.0, 1.2),
        # The temper meter stands in the world above the play area and the level clock on the
        # grass beside the push button, both facing the camera and clear of the HUD's radar on
        # a 20:9 phone.
        # Each rise of the temper swells the meter a little and flashes a red glow behind it.
        obj("AngerMeter", position=[0.0, 37.63, -11.88], rotation=[58, 0, 0],
            components=[comp("AngerMeter", ele="..", Bg="Meter/Bg", Inner="Meter/Track/Inner",
                             text="Meter/Caption", parent="Meter"),
                        comp("MeterPulse", lvl="/Game", target="Meter", glow="Meter/Glow")],
            children=[obj("Meter", active=False, children=[
                # Drawn first, so the meter lies over it.
                obj("Glow", position=[0, 0, 0.02], scale=[8.8, 1.5, 1], components=[
                    comp("Sprite", image="Button", color=forms.hex_rgba(forms.DANGER, 0))]),
                obj("Bg", scale=[8, 0.8, 1], components=[
                    comp("Sprite", image="Button", color=forms.hex_rgba(dark, 0))]),
                # The fill bar stretches from the left edge of its track.
                obj("Track", position=[-3.85, 0, -0.02], scale=[7.7, 0.6, 1], children=[
                    obj("Inner", scale=[0, 1, 1], components=[
                        comp("Sprite", image="Button", color=forms.hex_rgba(forms.DANGER, 0),
                             pivot=[0, 0.5])])]),
                obj("Caption", position=[0, 0.95, 0], components=[
                    comp("WorldTextLabel", text="PUBLIC TEMPER", size=0.8,
                         color=forms.hex_rgba(white, 0), outlineColor=forms.hex_rgba(dark),
                         outlineWidth=0.3)]),
            ])]),
        obj("Clock", position=[5.4, 1.2, -20.5], rotation=[58, 0, 0],
            components=[comp("Clock", ele="..", parent="Face", Bg="Face", Hand="Face/Hand")],
            # The clock is a translucent overlay (its face and hand fade to a fifth and a third):
            # a dark face dims what lies beneath, so the light hand and the rim, which come and
            # go with the clock, read over any building.
            children=[obj("Face", active=False, scale=[3.6, 3.6, 1],
                          components=[comp("Sprite", image="Round", color=forms.hex_rgba(dark, 0))],
                          children=[
                              obj("Rim", position=[0, 0, -0.01], scale=[1.02, 1.02, 1], components=[
                                  comp("Sprite", image="Ring", color=forms.hex_rgba(dark, 0)),
                                  comp("FadeWith", leader="..", target=".", leaderFull=0.2,
                                       alpha=0.85)]),
                              obj("Hand", position=[0, 0, -0.02], scale=[0.1, 0.44, 1],
                                  components=[comp("Sprite", image="Button",
                                                   color=forms.hex_rgba(white, 0), pivot=[0.5, 0])],
                                  # The needle turns with the hand and shows whole.
                                  children=[obj("Needle", position=[0, 0, -0.01], scale=[0.7, 0.92, 1],
                                                components=[comp("Sprite", image="Button",
                                                                 color=forms.hex_rgba(white, 0),
                                                                 pivot=[0.5, 0]),
                                                            comp("FadeWith", leader="..", target=".",
                                                                 leaderFull=0.33, alpha=1.0)])])])]),
        # Teaching the first level: a hand bobs over the push button until the first send.
        obj("Coach", components=[comp("FirstLevelCoach", root="/Game", pointer="Pointer",
                                      bob="Pointer/Bob", hint="/Hud/Hint",
                                      hintText="/Hud/Hint/Box/Text")],
            children=[obj("Pointer", position=[1.2, 3.2, -21.6], rotation=[58, 0, 0],
                          children=[obj("Bob", children=[
                              obj("Hand", scale=[2.4, 2.4, 1], components=[
                                  comp("Sprite", image="Hand", color=[1, 1, 1, 1])]),
                              obj("Tap", position=[2.6, 0.6, 0], components=[
                                  comp("WorldTextLabel", text="TAP!", size=1.5,
                                       color=forms.hex_rgba(gold), outlineColor=forms.hex_rgba(dark),
                                       outlineWidth=0.5)])])])]),
    ])


# Where pedestrians set out from, inside every level's loop, south and north of the plaza on the
# middle line, where no level's crossing road or rail line runs (at worst a sidewalk, or the loop
# of levels 5 and 8 to the north): a walk takes 0.75 to 2.1 seconds a unit, so from here a
# protester reaches the plaza in about 4 to 20 seconds.
PED_STARTS = [[-1, 0.5, -7.5], [0, 0.5, -7.5], [1, 0.5, -7.5], [-1, 0.5, 8.6], [0, 0.5, 8.6],
              [1, 0.5, 8.6]]


def scene():
    ped_starts = PED_STARTS
    return {
        "format": 1,
        # The built-in curves "linear", "easeIn", "easeOut" and "easeInOut" serve the tweens;
        # the runners' legs ease in and out only a little: a runner slows to 0.8 of its pace at
        # a corner, so runners sent a third of a second apart keep their distance there and
        # only a double tap makes the second run into the first.
        "curves": {"runnerLeg": {"keys": [[0, 0, 0.8, 0.8], [1, 1, 0.8, 0.8]]}},
        "sounds": SOUNDS,
        "materials": {"ButtonMat": {"colors": {"_Color": [0.9, 0.15, 0.15, 1]}}},
        "images": forms.IMAGES,
        "prefabs": {"Pedestrian": pedestrian_prefab(), "Money": money_prefab()},
        "objects": [
            game_object(),
            obj("Audio", children=[
                obj("Template", components=[comp("SoundSource", clip="Template")]),
                obj("Music", components=[comp("SoundSource", clip="BgMusic", loop=True)]),
            ]),
            # The touch sensor sits on the camera: it casts its rays from there.
            # Framed for a portrait phone: the whole loop with the approach roads above and
            # beside it, room for the HUD at the top and the push button at the bottom (drawn
            # where it was, so a tap at the same spot still presses it).
            obj("Camera", position=[0, 58, -34], rotation=[58, 0, 0],
                # A taller phone sees as wide as a 9:16 one, and more above and below.
                components=[comp("Camera", fieldOfView=56, minAspect=0.5625),
                            comp("TouchSensor", sensor="/PushButton", mask=256,
                                 OnClickAction=[{"target": "/PushButton", "component": "PushButton", "method": "ButtonPushed"}],
                                 OnClickRevokedAction=[{"target": "/PushButton", "component": "PushButton", "method": "PushButtonReleased"}])]),
            obj("Ground", position=[0, -0.5, 0], components=[comp("BoxCollider", size=[400, 1, 60])],
                children=[obj("Grass", position=[0, 0.5, 0], components=[forms.ground()])]),
            obj("Levels", children=[level_object(i, d) for i, d in enumerate(LEVELS)]),
            obj("Fleet", children=[runner_slot("Red", "Red"), runner_slot("Blue", "Blue"),
                                   runner_slot("Green", "Green")]),
            obj("Vehicles", children=[
                obj("Cops", children=[vehicle("Cop%d" % i, "cop", [1.2, 1.0, 2.4]) for i in range(3)]),
                obj("Taxis", children=[vehicle("Taxi%d" % i, "taxi", [1.2, 1.0, 2.4]) for i in range(4)]),
                obj("Heavy", children=[vehicle("Truck%d" % i, "heavy", [1.6, 1.8, 4.5]) for i in range(2)]),
                obj("Trains", children=[vehicle("Train%d" % i, "train", [2.0, 2.2, 14.0]) for i in range(2)]),
            ]),
            obj("MoneyArea", children=[obj("Left", position=[-1.8, 0.2, 0]), obj("Right", position=[1.8, 0.2, 0]),
                                       obj("Top", position=[0, 0.2, 2.2]), obj("Bottum", position=[0, 0.2, -2.2])]),
            obj("CrowdStarts", children=[obj("S%d" % i, position=p) for i, p in enumerate(ped_starts)]),
            # Each pedestrian is its own object so that shirts, skins and trousers can vary.
            obj("Crowd", children=[pedestrian("Ped%d" % i, i) for i in range(20)]),
            obj("MoneyPool", children=[{"prefab": "Money", "count": 96, "name": "M{i}",
                                        "transform": {"position": [0, -3, 0]}}]),
            obj("PushButton", position=[0, 1, -22], scale=[3.5, 3.5, 3.5], layer=8, components=[
                comp("PushButton", ui="/Hud", ButtonMat="ButtonMat", before=[0.9, 0.15, 0.15, 1],
                     after=[0.5, 0.05, 0.05, 1], coll=["."]),
                comp("BoxCollider", size=[1, 0.5, 1]),
                forms.model(forms.push_button_parts()),
                # Grey while no runner is ready; a ring round the base on each press.
                comp("PushButtonLook", button=".", root="/Game", ring="Ring",
                     idle=[0.55, 0.56, 0.6, 1])],
                children=[obj("Ring", position=[0, 0.02, 0], rotation=[90, 0, 0], scale=[1.5, 1.5, 1],
                              components=[comp("Sprite", image="Ring",
                                               color=forms.hex_rgba(forms.ROUTE, 0.9))])]),
            # A warning over each crossing of the route, lit 1.5 s before a vehicle gets there.
            obj("CrossingMarks", components=[comp("CrossingWarning", root="/Game", marks="./*")],
                children=[obj("W%d" % i, active=False, position=[0, 2.8, 0], rotation=[58, 0, 0],
                              scale=[3.0, 3.0, 1],
                              # A dark edge round the amber sign, so it reads on road and grass.
                              components=[comp("Sprite", image="Warn", color=[0.16, 0.13, 0.1, 1])],
                              children=[obj("Face", position=[0, -0.03, -0.01], scale=[0.78, 0.78, 1],
                                            components=[comp("Sprite", image="Warn",
                                                             color=[1, 1, 1, 1])]),
                                        obj("Mark", position=[0, -0.14, -0.02], components=[
                                            comp("WorldTextLabel", text="!", size=0.55,
                                                 color=forms.hex_rgba(forms.DARK))])])
                          for i in range(4)]),
            hud(),
        ],
    }


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "content", "scene.json")
    text = json.dumps(scene(), indent=1)
    # Lists of plain numbers (points, sizes, colours) on one line each: a third of the size, and
    # a diff shows which value changed.
    text = re.sub(r"\[\s+(-?[\d.e+-]+(?:,\s+-?[\d.e+-]+)*)\s+\]",
                  lambda m: "[" + re.sub(r",\s+", ", ", m.group(1)) + "]", text)
    with open(out, "w") as f:
        f.write(text + "\n")
    print("wrote", os.path.normpath(out))
