#!/usr/bin/env python3
"""Writes content/scene.json, the bundled scene: levels, fleet, traffic, crowd, money, HUD and
the synthesised sounds. Run it after changing the layout: `python3 tools/make_scene.py`."""
import json
import math
import os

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


def route_points(corners, bank_index):
    """Route nodes in travel order; each node's yaw points along the next leg."""
    nodes = []
    n = len(corners)
    for i, p in enumerate(corners):
        nxt = corners[(i + 1) % n]
        name = "Bank" if i == bank_index else "P%d" % i
        nodes.append(obj(name, position=p, rotation=[0, yaw_towards(p, nxt), 0]))
    return nodes


def path_nodes(points, prefix):
    nodes = []
    for i, p in enumerate(points):
        nxt = points[i + 1] if i + 1 < len(points) else points[i]
        prev = points[i - 1] if i > 0 else points[i]
        yaw = yaw_towards(p, nxt) if i + 1 < len(points) else yaw_towards(prev, p)
        nodes.append(obj("%s%d" % (prefix, i), position=p, rotation=[0, yaw, 0]))
    return nodes


# Level designs. Coordinates are local to the level's node; the play area is around x = 0.
# The runners' loop circles the money-rain area; traffic crosses the loop.
LEVELS = [
    dict(name="Level1", type="Bar", raid="Car", time=40, human=[2.5, 4.0], trafic=[2, 3],
         light=[3, 5], speed=0.08, heavy=False, train=False,
         loop=[[-9, 0.5, -13], [9, 0.5, -13], [9, 0.5, 13], [-9, 0.5, 13]], bank=2,
         road=[[-20, 0.5, 0], [20, 0.5, 0]]),
    dict(name="Level2", type="Direct", raid="Car", time=50, human=[2.0, 3.5], trafic=[2.0, 3.5],
         light=[3, 5], speed=0.09, heavy=False, train=False,
         loop=[[-9, 0.5, -13], [9, 0.5, -13], [9, 0.5, 13], [-9, 0.5, 13]], bank=1,
         road=[[-20, 0.5, 2], [20, 0.5, 2]]),
    dict(name="Level3", type="Light", raid="Bike", time=55, human=[1.8, 3.2], trafic=[1.2, 2.2],
         light=[4, 6], speed=0.07, heavy=True, train=False,
         loop=[[-10, 0.5, -12], [10, 0.5, -12], [10, 0.5, 12], [-10, 0.5, 12]], bank=2,
         road=[[-20, 0.5, -2], [20, 0.5, -2]]),
    dict(name="Level4", type="Direct", raid="Humnoid", time=60, human=[1.6, 3.0], trafic=[6, 9],
         light=[3, 5], speed=0.05, heavy=False, train=True,
         loop=[[-8, 0.5, -13], [8, 0.5, -13], [8, 0.5, 13], [-8, 0.5, 13]], bank=1,
         road=[[-24, 0.5, 4], [24, 0.5, 4]]),
]


def level_object(i, d):
    route = route_points(d["loop"], d["bank"])
    # The lap starts and ends at the first corner: repeat it as the last point.
    start = d["loop"][0]
    route_nodes = route[1:] + [obj("End", position=start,
                                   rotation=[0, yaw_towards(start, d["loop"][1]), 0])]
    traffic = path_nodes(d["road"][1:], "T")
    return obj(
        d["name"], position=[LEVEL_SPACING * i, 0, 0],
        components=[comp(
            "Level", type=d["type"], typeRaid=d["raid"], points="Route/*",
            pointsTrafic="Traffic/*", Traficorigin="TrafficOrigin", CarOrigin="RunnerOrigin",
            HumanGap=d["human"], TraficGap=d["trafic"], LightGap=d["light"],
            TrafficSpeed=d["speed"], LeveTime=d["time"], HeavyTrafic=d["heavy"],
            Train=d["train"])],
        children=[
            obj("RunnerOrigin", position=start),
            obj("TrafficOrigin", position=d["road"][0],
                rotation=[0, yaw_towards(d["road"][0], d["road"][1]), 0]),
            obj("Route", children=route_nodes),
            obj("Traffic", children=traffic),
        ])


def runner_body(name, engine, has_animator, size, center, chassis, chassis_y, mass):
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
    return obj(name, active=False, components=comps, children=[
        obj("Mesh"),
        obj("Chassis", position=[0, chassis_y, 0], components=[comp("BoxCollider", size=chassis)]),
        obj("Shadow", components=[comp("Sprite", color=[0, 0, 0, 0])]),
        obj("Stash", active=False, position=[0, 0.8, 0], scale=[0.6, 0.4, 0.6]),
        obj("Spill", components=[comp("SoundSource")]),
        obj("Flush", components=[comp("ParticleEffect", duration=1.0, loop=True)]),
        obj("Flash", active=False, components=[comp("ParticleEffect", duration=0.4)]),
        obj("Smoke", active=False, components=[comp("ParticleEffect", duration=3.0, loop=True)]),
        obj("Spread", active=False, components=[comp("ParticleEffect", duration=1.0)]),
    ])


def runner_slot(name, color):
    return obj(name, active=False, components=[
        comp("CarUnit", carParent="/Game", Car="Car", Human="Human", Bike="Bike", colorName=color,
             ac="runnerLeg")],
        children=[
            # Runners travel at y 0.5 (the levels' runner origins); the road is at y 0 and
            # every vehicle's box starts at y 0.5.
            runner_body("Car", "CarEngineLoop", False, [1.2, 0.8, 2.2], [0, 0, 0],
                        [1.1, 0.3, 2.0], -0.25, 25.0),
            runner_body("Human", "HumanSteps", True, [0.6, 1.6, 0.6], [0, 0.32, 0],
                        [0.5, 0.3, 0.5], -0.3, 25.0),
            runner_body("Bike", "CarEngineLoop", False, [0.6, 1.0, 1.8], [0, 0.02, 0],
                        [0.5, 0.3, 1.6], -0.3, 40.0),
        ])


def vehicle(name, kind, size):
    component = {"cop": "CopCar", "taxi": "TaxiCar", "heavy": "TaxiCar", "train": "TrainUnit"}[kind]
    return obj(name, active=False, tag="Trafic", components=[
        comp(component, SourceAudio="."),
        comp("SoundSource"),
        # Moved by its trip; kinematic, so it pushes a wreck it runs into.
        comp("RigidBody", isKinematic=True, useGravity=False),
        comp("BoxCollider", size=size, center=[0, size[1] * 0.5, 0]),
    ], children=[
        # The trigger ahead of the vehicle: runners honk, pedestrians are honked at.
        obj("Ahead", tag="Trafic", position=[0, 0, size[2] * 0.5 + 2.0],
            components=[comp("BoxCollider", isTrigger=True, size=[size[0] + 1.0, 2.0, 4.0])]),
    ])


# 35 named sounds, rendered at load time. Short recipes: (wave, start Hz, end Hz, duration).
def note(wave="Sine", start=0.0, duration=0.2, f0=440, f1=None, volume=0.8, attack=0.005,
         decay=0.05, sustain=0.7, release=0.05, vibratoHz=0.0, vibratoDepth=0.0, noise=0.0):
    return {"wave": wave, "start": start, "duration": duration, "startHz": f0,
            "endHz": f1 if f1 is not None else f0, "volume": volume, "attack": attack,
            "decay": decay, "sustain": sustain, "release": release, "vibratoHz": vibratoHz,
            "vibratoDepth": vibratoDepth, "noise": noise}


def recipe(*notes, gain=0.8, repeat=1, period=0.0, duration=0.0):
    r = {"gain": gain, "notes": list(notes)}
    if repeat != 1:
        r["repeat"] = repeat
    if period:
        r["period"] = period
    if duration:
        r["duration"] = duration
    return r


def arpeggio(freqs, step, wave="Square", volume=0.5, length=None):
    return [note(wave, i * step, length or step * 1.1, f, volume=volume) for i, f in enumerate(freqs)]


SOUNDS = {
    "ButtonClick": recipe(note("Square", 0, 0.04, 1200, 900, volume=0.5)),
    "PushButton": recipe(note("Square", 0, 0.09, 300, 180, volume=0.6)),
    "CarKey": recipe(note("Square", 0, 0.05, 1800, volume=0.3), note("Noise", 0.06, 0.12, 400, volume=0.5)),
    "CarIgnition": recipe(note("Saw", 0, 0.6, 60, 140, volume=0.6, noise=0.3)),
    "MessageAlert": recipe(*arpeggio([880, 1320], 0.08, "Sine", 0.6)),
    "AlertTune": recipe(*arpeggio([660, 880, 660, 880], 0.1, "Triangle", 0.6)),
    "PoliceSiren": recipe(note("Sine", 0, 1.2, 600, 600, volume=0.6, vibratoHz=2.5, vibratoDepth=4)),
    "CarEngineLoop": recipe(note("Saw", 0, 0.5, 70, 70, volume=0.4, attack=0.0, release=0.0,
                                 sustain=1.0, decay=0.0, vibratoHz=12, vibratoDepth=0.6, noise=0.15)),
    "MoneyRain": recipe(*[note("Triangle", i * 0.05, 0.06, 2000 + 300 * (i % 4), volume=0.35)
                          for i in range(10)]),
    "MoneyCollect": recipe(note("Sine", 0, 0.08, 1400, 2100, volume=0.5)),
    "LevelClear": recipe(*arpeggio([523, 659, 784, 1047], 0.12, "Square", 0.45, 0.2)),
    "SuckedIn": recipe(note("Sine", 0, 0.35, 300, 1500, volume=0.6)),
    "NitroBoost": recipe(note("Noise", 0, 0.5, 800, 200, volume=0.5)),
    "TrainHorn": recipe(note("Saw", 0, 0.9, 220, volume=0.45), note("Saw", 0, 0.9, 277, volume=0.35)),
    "TrainBell": recipe(*[note("Triangle", i * 0.25, 0.2, 1250, volume=0.5, decay=0.15, sustain=0.2)
                          for i in range(4)]),
    "TrainEnigne": recipe(note("Noise", 0, 0.6, 100, volume=0.35, sustain=1.0, attack=0.0,
                               release=0.0, decay=0.0, vibratoHz=6, vibratoDepth=2)),
    "HumanStepsLong": recipe(*[note("Noise", i * 0.25, 0.05, 300, volume=0.4) for i in range(4)]),
    "HumanCollide": recipe(note("Noise", 0, 0.12, 250, volume=0.6)),
    "Money1": recipe(note("Square", 0, 0.07, 1568, volume=0.4), note("Square", 0.07, 0.2, 2093, volume=0.4)),
    "Money2": recipe(note("Triangle", 0, 0.06, 1760, volume=0.5), note("Triangle", 0.06, 0.2, 2349, volume=0.5)),
    "Angry1": recipe(note("Saw", 0, 0.35, 220, 160, volume=0.5, vibratoHz=9, vibratoDepth=1.5)),
    "Angry2": recipe(note("Saw", 0, 0.3, 260, 180, volume=0.5, vibratoHz=11, vibratoDepth=2)),
    "Angry3": recipe(note("Square", 0, 0.3, 200, 150, volume=0.4, vibratoHz=7, vibratoDepth=1)),
    "Horn1": recipe(note("Square", 0, 0.25, 415, volume=0.45), note("Square", 0, 0.25, 523, volume=0.3)),
    "Horn2": recipe(note("Square", 0, 0.12, 440, volume=0.45), note("Square", 0.16, 0.16, 440, volume=0.45)),
    "Horn3": recipe(note("Saw", 0, 0.3, 349, volume=0.4), note("Saw", 0, 0.3, 466, volume=0.3)),
    "NotificationSoft": recipe(note("Sine", 0, 0.15, 988, volume=0.4)),
    "Star1": recipe(note("Sine", 0, 0.2, 1319, volume=0.5)),
    "Star2": recipe(note("Sine", 0, 0.2, 1568, volume=0.5)),
    "Star3": recipe(note("Sine", 0, 0.3, 2093, volume=0.5)),
    "DayNoti": recipe(*arpeggio([784, 988], 0.1, "Sine", 0.5)),
    "DarkNoti": recipe(*arpeggio([392, 330], 0.12, "Triangle", 0.5)),
    "BgRunChase": recipe(*arpeggio([220, 262, 330, 262], 0.15, "Square", 0.3), repeat=2),
    "BurglarAlarm": recipe(*[note("Square", i * 0.2, 0.18, 1000 if i % 2 == 0 else 800, volume=0.4)
                             for i in range(6)]),
    "CorrectSound": recipe(*arpeggio([659, 988], 0.1, "Sine", 0.5)),
    "WrongSound": recipe(note("Square", 0, 0.25, 196, volume=0.45), note("Square", 0.25, 0.4, 147, volume=0.45)),
    "AlarmSound": recipe(note("Saw", 0, 0.8, 700, 1100, volume=0.4, vibratoHz=4, vibratoDepth=3)),
    "MetalHit": recipe(note("Noise", 0, 0.3, 1000, volume=0.7, decay=0.2, sustain=0.1),
                       note("Square", 0, 0.2, 180, 90, volume=0.4)),
    "SoftTing": recipe(note("Sine", 0, 0.4, 1760, volume=0.4, decay=0.3, sustain=0.1)),
    "ItemCollect": recipe(*arpeggio([1047, 1319, 1568], 0.05, "Triangle", 0.45)),
    "MoneySpill": recipe(*[note("Triangle", i * 0.04, 0.05, 2400 - 150 * i, volume=0.3) for i in range(8)]),
    "Template": recipe(note("Sine", 0, 0.05, 440, volume=0.0)),
}

# Background music: a looping chase of bass and lead, 8 bars at 140 bpm.
def music():
    beat = 60.0 / 140.0
    notes = []
    bass = [110, 110, 131, 98]
    lead = [440, 523, 587, 659, 587, 523, 494, 440]
    for bar in range(8):
        root = bass[bar % 4]
        for b in range(4):
            t = (bar * 4 + b) * beat
            notes.append(note("Triangle", t, beat * 0.9, root, volume=0.5, sustain=0.6))
            notes.append(note("Noise", t, 0.05, 100, volume=0.15 if b % 2 else 0.25))
        for k in range(8):
            t = (bar * 4) * beat + k * beat * 0.5
            f = lead[(bar + k) % len(lead)] * (1.5 if bar >= 4 and k % 4 == 0 else 1.0)
            notes.append(note("Square", t, beat * 0.45, f, volume=0.18, sustain=0.5))
    return recipe(*notes, gain=0.7, duration=32 * beat)


SOUNDS["BgMusic"] = music()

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
                 Money=["Money1", "Money2"], Angry=["Angry1", "Angry2", "Angry3"],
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
        comp("CarManager", root=".", lvl=".", display="/Hud/FleetBoard",
             money=".", NotiMoneyCollected="/Hud/CashPopups", NotiMoneyDispensed="/Hud/LapPopups",
             InGameAvailable="/Fleet/*", CarMoveingTime=0.06, HumanMoveingTime=0.1,
             BikeMoveingTime=0.065, speedMultiplayer=1.0),
        comp("MoneyManager", root=".", InGameMoney="/MoneyPool/*", Left="/MoneyArea/Left",
             Right="/MoneyArea/Right", Top="/MoneyArea/Top", Bottum="/MoneyArea/Bottum"),
        comp("HumanManager", root=".", InGameHuman="/Crowd/*", HumanStartPoints="/CrowdStarts/*"),
        comp("TraficManager", root=".", light="/Hud/TrafficLight",
             CopsInGame="/Vehicles/Cops/*", TaxiInGame="/Vehicles/Taxis/*",
             HeavyVehicleInGame="/Vehicles/Heavy/*", TrainInGame="/Vehicles/Trains/*"),
        comp("Analytics"),
    ])


def pedestrian_prefab():
    return obj("Pedestrian", active=False, tag="Human", components=[
        comp("HumanUnit", mang="/Game", stars="Stars", HumanMesh="Mesh", currencyIcon="Icon"),
        # Stands 0.33 above the ground: the capsule reaches down to money lying there.
        comp("CapsuleCollider", radius=0.35, height=1.8, center=[0, 0.4, 0]),
    ], children=[
        obj("Mesh"),
        obj("Stars", components=[comp("ParticleEffect", duration=0.6)]),
        obj("Icon", active=False, components=[comp("Sprite", color=[1, 1, 1, 0])]),
    ])


def money_prefab():
    return obj("Money", active=False, tag="Money", scale=[3, 3, 3], components=[
        comp("MoneyUnit", moneyMang="/Game", rgbd="."),
        comp("RigidBody", mass=0.05, drag=0.5),
        comp("BoxCollider", size=[0.3, 0.05, 0.15]),
    ])


def bind(target, component, method):
    return {"target": target, "component": component, "method": method}


def button(name, pos, *bindings):
    """A HUD button: its rectangle and its click bindings."""
    return obj(name, components=[comp("UiRect", anchoredPosition=pos, size=[220, 80]),
                                 comp("UiButton", onClick=list(bindings))])


def hud():
    board = [{"Color": c, "BaseImg": "/Hud/FleetBoard/%s" % c, "CrossImg": "/Hud/FleetBoard/%s/Cross" % c}
             for c in ("Red", "Blue", "Green")]

    def popups(name, height, time):
        return obj(name, components=[comp("NotificationMessageParent", Height=height, Time=time,
                                          TAnim="/Game", messageList="%s/*" % ".")],
                   children=[obj("Msg%d" % i, active=False, components=[
                       comp("NotificationMessage", parent="..", SpritesList=["."], TextList=["."]),
                       comp("Sprite", color=[1, 1, 1, 0]),
                       comp("WorldTextLabel", text="CASH!" if "Cash" in name else "+$$$",
                            color=[1, 1, 1, 0])]) for i in range(3)])

    return obj("Hud", components=[
        comp("UiCanvas"),
        comp("UiManager", root="/Game", ele=".", effect=".", Tanim="/Game"),
        comp("UiElements", ui=".", car="FleetBoard", trafic="Radar", traficlight="TrafficLight",
             anger="AngerMeter", push="/PushButton", clock="Clock", Tanim="/Game", effects=".",
             HomeBg="Home", LevelBg="LevelCleared", LevelFailBg="LevelFailed",
             AllLevelCompleteBg="AllComplete", PlayButton="Home/Play",
             LoadNextLevel="LevelCleared/Next", Restart="LevelFailed/Retry",
             ReStartGame="AllComplete/Again", RateUs="AllComplete/Rate", GameName="Home/Title",
             CompanyName="Home/Maker", LevelChnageMessage="LevelCleared/Message",
             LevelFailMessage="LevelFailed/Message", AllLevelComplete="AllComplete/Message"),
        comp("UiEffects", ui=".", ele=".", Tanim="/Game"),
    ], children=[
        obj("Home", components=[comp("UiImage", color=[0.05, 0.05, 0.1, 0.8])], children=[
            obj("Title", components=[comp("UiTextLabel", text="CASH LAP", color=[1, 0.85, 0.2, 1])]),
            obj("Maker", components=[comp("UiTextLabel", text="a tiny heist", color=[1, 1, 1, 1])]),
            button("Play", [0, -120], bind("/Hud", "UiEffects", "StartButtonPressed")),
        ]),
        obj("LevelCleared", active=False, components=[comp("UiImage", color=[0.05, 0.2, 0.05, 0])], children=[
            obj("Message", components=[comp("UiTextLabel", text="LEVEL CLEARED", color=[1, 1, 1, 0])]),
            button("Next", [-800, -120], bind("/Hud", "UiEffects", "NextLevelPressed"),
                   bind("/Game", "LevelManager", "LoadNextLevel")),
        ]),
        obj("LevelFailed", active=False, components=[comp("UiImage", color=[0.25, 0.02, 0.02, 0])], children=[
            obj("Message", components=[comp("UiTextLabel", text="THE CROWD RIOTS", color=[1, 1, 1, 0])]),
            button("Retry", [-800, -120], bind("/Hud", "UiEffects", "ReloadLevel")),
        ]),
        obj("AllComplete", active=False, components=[comp("UiImage", color=[0.1, 0.08, 0.0, 0])], children=[
            obj("Message", components=[comp("UiTextLabel", text="ALL LEVELS DONE", color=[1, 1, 1, 0])]),
            button("Again", [-800, -120], bind("/Hud", "UiEffects", "RemoveLevelComplete")),
            button("Rate", [-800, -220], bind("/Hud", "UiManager", "RateUs")),
        ]),
        # The sound on/off control.
        button("Sound", [230, 440], bind("/Game", "AudioManager", "toggleMute")),
        obj("FleetBoard", components=[comp("CarDisplaySystem", ui="..", DisplayUnit=board)], children=[
            obj(c, components=[comp("UiImage", color=[1, 1, 1, 1])], children=[
                obj("Cross", active=False, components=[comp("UiImage", color=[1, 1, 1, 0])])])
            for c in ("Red", "Blue", "Green")]),
        popups("CashPopups", 2.0, 1.0),
        popups("LapPopups", 3.0, 1.2),
        obj("TrafficLight", components=[
            comp("LightSystem", ui="..", Bg=".", Red="LightRed", Ready="LightReady",
                 Green="LightGreen", Hold="LightHold"),
            comp("UiImage", color=[1, 1, 1, 0])]),
        obj("Radar", components=[comp("TraficDisplaySystem", ui="..", MovingIcon="Icons/*")],
            children=[obj("Icons", children=[obj("I%d" % i, active=False, components=[comp("UiRect")])
                                             for i in range(4)])]),
        obj("AngerMeter", components=[comp("AngerMeter", ele="..", Bg="Meter/Bg", Inner="Meter/Inner",
                                           text="Meter/Caption", parent="Meter")],
            children=[obj("Meter", active=False, children=[
                obj("Bg", components=[comp("Sprite", color=[0.2, 0.2, 0.2, 0])]),
                obj("Inner", scale=[0, 1, 1], components=[comp("Sprite", color=[0.9, 0.1, 0.1, 0])]),
                obj("Caption", components=[comp("WorldTextLabel", text="PUBLIC TEMPER", color=[1, 1, 1, 0])]),
            ])]),
        obj("Clock", components=[comp("Clock", ele="..", parent="Face", Bg="Face", Hand="Face/Hand")],
            children=[obj("Face", active=False, components=[comp("Sprite", color=[1, 1, 1, 0])],
                          children=[obj("Hand", components=[comp("Sprite", color=[1, 1, 1, 0])])])]),
    ])


def scene():
    ped_starts = [[-18, 0.5, -16], [18, 0.5, -16], [-18, 0.5, 16], [18, 0.5, 16], [0, 0.5, -18],
                  [0, 0.5, 18]]
    return {
        "format": 1,
        # The built-in curves "linear", "easeIn", "easeOut" and "easeInOut" serve the tweens;
        # the runners' legs ease in and out a little less than the built-in.
        "curves": {"runnerLeg": {"keys": [[0, 0, 0.4, 0.4], [1, 1, 0.4, 0.4]]}},
        "sounds": SOUNDS,
        "materials": {"ButtonMat": {"colors": {"_Color": [0.9, 0.15, 0.15, 1]}}},
        # The traffic light's four states differ in shape as well as colour.
        "images": {"LightRed": {"tint": [1, 0.1, 0.1, 1], "shape": "Diamond"},
                   "LightReady": {"tint": [1, 0.8, 0.1, 1], "shape": "Triangle"},
                   "LightGreen": {"tint": [0.1, 1, 0.2, 1], "shape": "Circle"},
                   "LightHold": {"tint": [1, 0.5, 0.1, 1], "shape": "Ring"}},
        "prefabs": {"Pedestrian": pedestrian_prefab(), "Money": money_prefab()},
        "objects": [
            game_object(),
            obj("Audio", children=[
                obj("Template", components=[comp("SoundSource", clip="Template")]),
                obj("Music", components=[comp("SoundSource", clip="BgMusic", loop=True)]),
            ]),
            # The touch sensor sits on the camera: it casts its rays from there.
            obj("Camera", position=[0, 48, -34], rotation=[58, 0, 0],
                components=[comp("Camera", fieldOfView=50),
                            comp("TouchSensor", sensor="/PushButton", mask=256,
                                 OnClickAction=[{"target": "/PushButton", "component": "PushButton", "method": "ButtonPushed"}],
                                 OnClickRevokedAction=[{"target": "/PushButton", "component": "PushButton", "method": "PushButtonReleased"}])]),
            obj("Ground", position=[0, -0.5, 0], components=[comp("BoxCollider", size=[400, 1, 60])]),
            obj("Levels", children=[level_object(i, d) for i, d in enumerate(LEVELS)]),
            obj("Fleet", children=[runner_slot("Red", "Red"), runner_slot("Blue", "Blue"),
                                   runner_slot("Green", "Green")]),
            obj("Vehicles", children=[
                obj("Cops", children=[vehicle("Cop%d" % i, "cop", [1.2, 1.0, 2.4]) for i in range(3)]),
                obj("Taxis", children=[vehicle("Taxi%d" % i, "taxi", [1.2, 1.0, 2.4]) for i in range(4)]),
                obj("Heavy", children=[vehicle("Truck%d" % i, "heavy", [1.6, 1.8, 4.5]) for i in range(2)]),
                obj("Trains", children=[vehicle("Train%d" % i, "train", [2.0, 2.2, 14.0]) for i in range(2)]),
            ]),
            obj("MoneyArea", children=[obj("Left", position=[-2.5, 0.2, 0]), obj("Right", position=[2.5, 0.2, 0]),
                                       obj("Top", position=[0, 0.2, 3]), obj("Bottum", position=[0, 0.2, -3])]),
            obj("CrowdStarts", children=[obj("S%d" % i, position=p) for i, p in enumerate(ped_starts)]),
            obj("Crowd", children=[{"prefab": "Pedestrian", "count": 20, "name": "Ped{i}"}]),
            obj("MoneyPool", children=[{"prefab": "Money", "count": 48, "name": "M{i}",
                                        "transform": {"position": [0, -3, 0]}}]),
            obj("PushButton", position=[0, 1, -22], scale=[3.5, 3.5, 3.5], layer=8, components=[
                comp("PushButton", ui="/Hud", ButtonMat="ButtonMat", before=[0.9, 0.15, 0.15, 1],
                     after=[0.5, 0.05, 0.05, 1], coll=["."]),
                comp("BoxCollider", size=[1, 0.5, 1])]),
            hud(),
        ],
    }


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "content", "scene.json")
    with open(out, "w") as f:
        json.dump(scene(), f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(out))
