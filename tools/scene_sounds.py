"""The bundled scene's sound recipes (rendered by the synthesiser when the scene loads).

Levels: one-shot effects peak at -6 dBFS in the clip (most are played at volume 1), horns and
the train's warnings (played at half volume or less) at -3 dBFS, engine loops and the music sit
at -18 dBFS RMS in the clip; the game plays engines at 0.33 to 0.75 and the music at 0.3, so
both stay under the effects. tools/sound_peaks.json holds each
clip's peak and RMS measured at gain 1 (`tools/sound_levels.sh --calibrate` writes it); the gain
of each recipe is worked out from it, so a changed recipe needs a new calibration.
"""
import json
import os

RATE = 22050


def note(wave="Sine", start=0.0, duration=0.2, f0=440, f1=None, volume=0.8, attack=0.005,
         decay=0.05, sustain=0.7, release=0.05, vibratoHz=0.0, vibratoDepth=0.0, noise=0.0,
         duty=None, chord=None, filter=None, cutoff=None, cutoffEnd=None, q=None):
    n = {"wave": wave, "start": round(start, 5), "duration": round(duration, 5), "startHz": f0,
         "endHz": f1 if f1 is not None else f0, "volume": volume, "attack": attack,
         "decay": decay, "sustain": sustain, "release": release}
    if vibratoHz:
        n["vibratoHz"] = vibratoHz
        n["vibratoDepth"] = vibratoDepth
    if noise:
        n["noise"] = noise
    if duty is not None:
        n["duty"] = duty
    if chord:
        n["chord"] = list(chord)
    if filter:
        n["filter"] = filter
        n["cutoffHz"] = cutoff if cutoff is not None else 1000
        if cutoffEnd is not None:
            n["cutoffEndHz"] = cutoffEnd
        if q is not None:
            n["resonance"] = q
    return n


def held(wave, hz, length, volume, **kw):
    """A note that lasts the whole of a looping clip at a steady level."""
    return note(wave, 0.0, length, hz, volume=volume, attack=0.0, decay=0.0, sustain=1.0,
                release=0.0, **kw)


def ping(start, hz, length=0.25, volume=0.5, wave="Triangle", **kw):
    """A struck, decaying tone."""
    return note(wave, start, length, hz, volume=volume, attack=0.002, decay=length * 0.8,
                sustain=0.0, release=0.02, **kw)


def recipe(notes, peak_db=-6.0, loop=False, duration=0.0, rms_db=None):
    """A clip whose gain brings its peak to `peak_db`, or its RMS to `rms_db` (when given, for
    sounds heard as a level rather than as a hit: engines, music)."""
    r = {"sampleRate": RATE, "gain": 1.0, "notes": list(notes)}
    if loop:
        r["loop"] = True
    if duration:
        r["duration"] = round(duration, 5)
    r["_level"] = ("rms", rms_db) if rms_db is not None else ("peak", peak_db)
    return r


def midi(m):
    return 440.0 * 2 ** ((m - 69) / 12.0)


# --- Engines (looping) ----------------------------------------------------------------------

def car_engine():
    # A soft, low purr: a filtered saw with a slow wobble, its octave, and a brown rumble.
    L = 1.0
    return recipe([
        held("Saw", 55, L, 0.6, vibratoHz=7, vibratoDepth=0.3, filter="LowPass", cutoff=320, q=1.2),
        held("Square", 110, L, 0.25, duty=0.3, filter="LowPass", cutoff=260),
        held("Brown", 100, L, 0.5, filter="LowPass", cutoff=240),
    ], loop=True, duration=L, rms_db=-18.0)


def bike_engine():
    # A buzzy little two-stroke, higher and busier than the car.
    L = 0.8
    return recipe([
        held("Square", 95, L, 0.45, duty=0.22, vibratoHz=10, vibratoDepth=0.5, filter="LowPass",
             cutoff=700, q=1.5),
        held("Saw", 190, L, 0.2, filter="LowPass", cutoff=500),
        held("Pink", 100, L, 0.25, filter="BandPass", cutoff=1200, q=1.0),
    ], loop=True, duration=L, rms_db=-18.0)


def train_engine():
    # A deep rumble under four chuffs a second-and-a-bit, and the clack of the rails.
    L = 1.2
    notes = [held("Saw", 41, L, 0.5, filter="LowPass", cutoff=180),
             held("Brown", 100, L, 0.5, filter="LowPass", cutoff=300)]
    for i in range(4):
        notes.append(note("Pink", i * L / 4, 0.22, 100, volume=0.8, attack=0.01, decay=0.18,
                          sustain=0.0, release=0.02, filter="BandPass", cutoff=700, cutoffEnd=400,
                          q=1.2))
    for t in (0.0, 0.12):
        notes.append(ping(t, 1800, 0.05, 0.25, wave="Square", filter="BandPass", cutoff=2200, q=4))
    return recipe(notes, loop=True, duration=L, rms_db=-18.0)


def footsteps():
    # A running human: quick soft footfalls, left and right a shade apart.
    L = 0.64
    notes = []
    for i in range(4):
        t = i * L / 4
        notes.append(note("Brown", t, 0.07, 100, volume=0.9, attack=0.002, decay=0.06,
                          sustain=0.0, release=0.01, filter="LowPass", cutoff=900 if i % 2 else 700))
        notes.append(note("Sine", t, 0.06, 150, 60, volume=0.5, attack=0.002, decay=0.05,
                          sustain=0.0, release=0.01))
    return recipe(notes, peak_db=-6.0, loop=True, duration=L)


# --- Music ----------------------------------------------------------------------------------

def music():
    """A light groove at 112 bpm: eight bars of I-vi-IV-V in C with a walking bass, soft chord
    stabs on the off-beats, a sparse lead, kick, snare and hats. Loops seamlessly."""
    bpm = 112.0
    beat = 60.0 / bpm
    bars = 8
    L = bars * 4 * beat
    notes = []
    # Chords (root MIDI, quality).
    prog = [(48, [0, 4, 7]), (45, [0, 3, 7]), (41, [0, 4, 7]), (43, [0, 4, 7])]
    for bar in range(bars):
        root, quality = prog[bar % 4]
        t0 = bar * 4 * beat
        # Bass: root, fifth, octave, approach.
        walk = [0, 7, 12, 7] if bar % 2 == 0 else [0, 4, 7, 11 if bar % 4 == 3 else 5]
        for b, step in enumerate(walk):
            notes.append(note("Triangle", t0 + b * beat, beat * 0.85, midi(root - 12 + step),
                              volume=0.55, attack=0.01, decay=0.15, sustain=0.6, release=0.06,
                              filter="LowPass", cutoff=600))
        # Off-beat stabs.
        for b in range(4):
            notes.append(note("Square", t0 + (b + 0.5) * beat, beat * 0.3, midi(root + 12),
                              volume=0.22, attack=0.005, decay=0.08, sustain=0.4, release=0.05,
                              duty=0.35, chord=quality, filter="LowPass", cutoff=1800, cutoffEnd=900))
        # Drums: kick on 1 and 3, snare on 2 and 4, hats on every eighth.
        for b in (0, 2):
            notes.append(note("Sine", t0 + b * beat, 0.16, 150, 45, volume=0.45, attack=0.001,
                              decay=0.14, sustain=0.0, release=0.02))
        if bar % 2 == 1:
            notes.append(note("Sine", t0 + 3.5 * beat, 0.14, 140, 45, volume=0.32, attack=0.001,
                              decay=0.12, sustain=0.0, release=0.02))
        for b in (1, 3):
            notes.append(note("Pink", t0 + b * beat, 0.14, 100, volume=0.45, attack=0.001,
                              decay=0.12, sustain=0.0, release=0.02, filter="HighPass", cutoff=1200))
            notes.append(note("Triangle", t0 + b * beat, 0.08, 220, 160, volume=0.25, attack=0.001,
                              decay=0.07, sustain=0.0, release=0.01))
        for k in range(8):
            notes.append(note("Noise", t0 + k * beat / 2, 0.04, 18000, volume=0.12 if k % 2 else 0.2,
                              attack=0.001, decay=0.035, sustain=0.0, release=0.005,
                              filter="HighPass", cutoff=6000))
    # Lead: a two-bar phrase, answered; notes as (beat in the phrase, length in beats, MIDI).
    phrase_a = [(0, 1, 76), (1, 0.5, 79), (1.5, 0.5, 76), (2, 1, 74), (3, 1, 72),
                (4.5, 0.5, 72), (5, 1, 74), (6, 1.5, 76)]
    phrase_b = [(0, 1, 77), (1, 0.5, 76), (1.5, 0.5, 74), (2, 2, 72),
                (4.5, 0.5, 71), (5, 0.5, 72), (5.5, 0.5, 74), (6, 2, 71)]
    for start_bar, phrase in ((0, phrase_a), (2, phrase_b), (4, phrase_a), (6, phrase_b)):
        for b, length, m in phrase:
            t = start_bar * 4 * beat + b * beat
            notes.append(note("Triangle", t, length * beat * 0.95, midi(m), volume=0.3,
                              attack=0.01, decay=0.1, sustain=0.7, release=0.12,
                              vibratoHz=5, vibratoDepth=0.12))
            notes.append(note("Sine", t, length * beat * 0.95, midi(m + 12), volume=0.08,
                              attack=0.01, decay=0.1, sustain=0.5, release=0.12))
    # A soft pad of the bar's chord under everything.
    for bar in range(bars):
        root, quality = prog[bar % 4]
        notes.append(note("Saw", bar * 4 * beat, 4 * beat + 0.15, midi(root), volume=0.3,
                          attack=0.2, decay=0.2, sustain=0.8, release=0.3, chord=quality + [12],
                          filter="LowPass", cutoff=700))
    return recipe(notes, loop=True, duration=L, rms_db=-18.0)


# --- One-shot effects -----------------------------------------------------------------------

def arpeggio(freqs, step, wave="Triangle", volume=0.5, length=None, **kw):
    return [ping(i * step, f, length or step * 2.5, volume, wave=wave, **kw)
            for i, f in enumerate(freqs)]


def sounds():
    s = {
        "ButtonClick": recipe([
            note("Square", 0, 0.03, 1800, 1200, volume=0.6, duty=0.3, decay=0.025, sustain=0.0,
                 release=0.005, filter="LowPass", cutoff=5000),
            ping(0, 2400, 0.04, 0.3, wave="Sine")]),
        "PushButton": recipe([
            note("Sine", 0, 0.14, 260, 150, volume=0.8, decay=0.12, sustain=0.0, release=0.02),
            note("Triangle", 0, 0.1, 520, 300, volume=0.3, decay=0.08, sustain=0.0)]),
        "CarKey": recipe([
            ping(0, 2637, 0.08, 0.4), ping(0.06, 3136, 0.1, 0.35),
            note("Saw", 0.16, 0.35, 70, 140, volume=0.5, attack=0.03, decay=0.1, sustain=0.6,
                 release=0.12, filter="LowPass", cutoff=400, cutoffEnd=900),
            note("Brown", 0.16, 0.3, 100, volume=0.5, attack=0.02, release=0.1,
                 filter="LowPass", cutoff=500)]),
        "CarIgnition": recipe(
            [note("Saw", i * 0.14, 0.1, 60, 75, volume=0.5, decay=0.08, sustain=0.2,
                  filter="LowPass", cutoff=500) for i in range(3)] +
            [note("Saw", 0.42, 0.5, 60, 110, volume=0.6, attack=0.05, sustain=0.8, release=0.2,
                  vibratoHz=9, vibratoDepth=0.4, filter="LowPass", cutoff=500, cutoffEnd=900)]),
        "MessageAlert": recipe(arpeggio([880, 1319], 0.09, "Sine", 0.5, 0.3)),
        "AlertTune": recipe(arpeggio([660, 880, 660, 988], 0.11, "Triangle", 0.5, 0.22)),
        "PoliceSiren": recipe([
            note("Square", 0, 1.4, 720, volume=0.5, attack=0.05, sustain=1.0, release=0.15,
                 duty=0.4, vibratoHz=1.6, vibratoDepth=5, filter="LowPass", cutoff=1800, q=1.5)]),
        "CarEngineLoop": car_engine(),
        "MoneyRain": recipe(
            [ping(i * 0.055, midi([84, 88, 91, 93, 96, 98, 100][(i * 3) % 7]), 0.18, 0.35,
                  wave="Sine" if i % 2 else "Triangle") for i in range(14)] +
            [note("Pink", 0, 0.85, 100, volume=0.25, attack=0.05, decay=0.3, sustain=0.4,
                  release=0.3, filter="HighPass", cutoff=5000)]),
        "MoneyCollect": recipe([ping(0, 1976, 0.06, 0.5), ping(0.05, 2637, 0.22, 0.5)]),
        "LevelClear": recipe(
            arpeggio([523, 659, 784], 0.11, "Square", 0.3, 0.2, duty=0.3, filter="LowPass",
                     cutoff=3000) +
            [note("Square", 0.33, 0.8, 523, volume=0.45, attack=0.01, decay=0.2, sustain=0.6,
                  release=0.3, duty=0.3, chord=[0, 4, 7, 12], vibratoHz=5, vibratoDepth=0.1,
                  filter="LowPass", cutoff=2500, cutoffEnd=1200),
             note("Triangle", 0.33, 0.8, 131, volume=0.4, decay=0.3, sustain=0.5, release=0.3)]),
        "SuckedIn": recipe([
            note("Pink", 0, 0.4, 100, volume=0.6, attack=0.05, sustain=0.8, release=0.1,
                 filter="BandPass", cutoff=300, cutoffEnd=3500, q=3),
            note("Sine", 0, 0.35, 200, 1400, volume=0.35, attack=0.03, release=0.08),
            ping(0.34, 2093, 0.2, 0.3)]),
        "NitroBoost": bike_engine(),
        "TrainHorn": recipe([
            note("Saw", 0, 0.9, 220, volume=0.6, attack=0.04, decay=0.1, sustain=0.85,
                 release=0.2, chord=[0, 4, 7], vibratoHz=4, vibratoDepth=0.05,
                 filter="LowPass", cutoff=1100, q=1.2)], peak_db=-3.0),
        "TrainBell": recipe(
            [note("Triangle", i * 0.28, 0.26, 1250, volume=0.5, attack=0.001, decay=0.24,
                  sustain=0.0, release=0.02, chord=[0, 19]) for i in range(4)], peak_db=-3.0),
        "TrainEnigne": train_engine(),
        "HumanStepsLong": footsteps(),
        "HumanCollide": recipe([
            note("Saw", 0, 0.16, 320, 150, volume=0.5, decay=0.12, sustain=0.2,
                 filter="LowPass", cutoff=1200, q=2),
            note("Brown", 0, 0.1, 100, volume=0.6, decay=0.08, sustain=0.0)]),
        "Money1": recipe([ping(0, 1976, 0.06, 0.5), ping(0.06, 2637, 0.25, 0.5)]),
        "Money2": recipe([ping(0, 1760, 0.3, 0.5, wave="Sine", chord=[0, 7]),
                          note("Pink", 0, 0.2, 100, volume=0.2, decay=0.18, sustain=0.0,
                               filter="HighPass", cutoff=6000)]),
        "Money3": recipe([ping(0, 2093, 0.08, 0.4), ping(0.045, 2637, 0.08, 0.4),
                          ping(0.09, 3136, 0.22, 0.45)]),
        "Angry1": recipe([
            note("Saw", 0, 0.32, 230, 165, volume=0.6, attack=0.02, sustain=0.8, release=0.08,
                 vibratoHz=9, vibratoDepth=1.2, filter="LowPass", cutoff=1400, q=3)]),
        "Angry2": recipe([
            note("Square", 0, 0.3, 150, 130, volume=0.5, attack=0.02, sustain=0.9, release=0.06,
                 duty=0.3, vibratoHz=24, vibratoDepth=1.0, filter="LowPass", cutoff=900, q=2)]),
        "Angry3": recipe([
            note("Triangle", 0, 0.34, 270, 190, volume=0.6, attack=0.03, sustain=0.8,
                 release=0.1, chord=[0, 1], vibratoHz=6, vibratoDepth=0.6)]),
        "Horn1": recipe([
            note("Square", 0, 0.26, 415, volume=0.6, attack=0.01, sustain=0.9, release=0.05,
                 duty=0.4, chord=[0, 4], filter="LowPass", cutoff=2200)], peak_db=-3.0),
        "Horn2": recipe([
            note("Square", 0, 0.11, 523, volume=0.6, attack=0.005, sustain=0.9, release=0.03,
                 duty=0.3, filter="LowPass", cutoff=2600),
            note("Square", 0.15, 0.14, 523, volume=0.6, attack=0.005, sustain=0.9, release=0.04,
                 duty=0.3, filter="LowPass", cutoff=2600)], peak_db=-3.0),
        "Horn3": recipe([
            note("Saw", 0, 0.38, 233, volume=0.6, attack=0.02, sustain=0.9, release=0.08,
                 chord=[0, 3, 7], filter="LowPass", cutoff=1300, q=1.4)], peak_db=-3.0),
        "NotificationSoft": recipe([ping(0, 988, 0.2, 0.5, wave="Sine", chord=[0, 12])]),
        "Star1": recipe([ping(0, 1319, 0.3, 0.5, wave="Sine", chord=[0, 12])]),
        "Star2": recipe([ping(0, 1568, 0.3, 0.5, wave="Sine", chord=[0, 12])]),
        "Star3": recipe([ping(0, 2093, 0.4, 0.5, wave="Sine", chord=[0, 12])]),
        "DayNoti": recipe(arpeggio([784, 1175], 0.1, "Sine", 0.5, 0.3)),
        "DarkNoti": recipe(arpeggio([392, 311], 0.12, "Triangle", 0.45, 0.3)),
        "BgRunChase": recipe(
            [note("Square", i * 0.125, 0.11, midi([57, 60, 64, 60, 57, 60, 65, 64][i]),
                  volume=0.4, decay=0.08, sustain=0.3, duty=0.3, filter="LowPass", cutoff=1500)
             for i in range(8)]),
        "BurglarAlarm": recipe(
            [note("Square", i * 0.2, 0.19, 960 if i % 2 == 0 else 760, volume=0.45,
                  sustain=0.9, release=0.02, filter="LowPass", cutoff=2500) for i in range(6)]),
        "CorrectSound": recipe(arpeggio([1047, 1319, 1568], 0.07, "Sine", 0.45, 0.3)),
        "WrongSound": recipe([
            note("Saw", 0.0, 0.28, 196, 190, volume=0.5, attack=0.02, sustain=0.8, release=0.05,
                 filter="LowPass", cutoff=900, q=2),
            note("Saw", 0.3, 0.28, 185, 178, volume=0.5, attack=0.02, sustain=0.8, release=0.05,
                 filter="LowPass", cutoff=900, q=2),
            note("Saw", 0.6, 0.7, 175, 147, volume=0.5, attack=0.02, sustain=0.8, release=0.25,
                 vibratoHz=6, vibratoDepth=0.5, filter="LowPass", cutoff=900, cutoffEnd=500, q=2)]),
        "AlarmSound": recipe([
            note("Saw", 0, 0.9, 600, 1100, volume=0.45, attack=0.02, sustain=0.9, release=0.1,
                 vibratoHz=5, vibratoDepth=1, filter="LowPass", cutoff=2000)]),
        "MetalHit": recipe([
            note("Noise", 0, 0.45, 18000, volume=0.7, attack=0.001, decay=0.35, sustain=0.0,
                 release=0.05, filter="LowPass", cutoff=6000, cutoffEnd=300),
            note("Square", 0, 0.25, 180, 55, volume=0.45, attack=0.001, decay=0.2, sustain=0.0,
                 filter="LowPass", cutoff=800),
            note("Pink", 0, 0.5, 100, volume=0.5, attack=0.001, decay=0.45, sustain=0.0,
                 filter="BandPass", cutoff=1700, q=12)]),
        "SoftTing": recipe([ping(0, 1760, 0.45, 0.5, wave="Sine", chord=[0, 7, 12])]),
        "ItemCollect": recipe(
            arpeggio([1047, 1319, 1568, 2093], 0.05, "Triangle", 0.45, 0.2) +
            [note("Pink", 0.1, 0.3, 100, volume=0.2, decay=0.25, sustain=0.0,
                  filter="HighPass", cutoff=6000)]),
        "MoneySpill": recipe(
            [ping(i * 0.04, 2400 - 120 * i, 0.12, 0.35) for i in range(10)]),
        "BgMusic": music(),
        # The template source's own clip: heard only for a name outside the table.
        "Template": recipe([ping(0, 880, 0.05, 0.2, wave="Sine")], peak_db=-20.0),
    }
    peaks = measured_peaks()
    for name, r in s.items():
        kind, target = r.pop("_level")
        if name in MIX:
            kind, target = "peak", MIX[name]
        if calibrating:
            r["gain"] = CALIBRATION_GAIN
        elif name in peaks:
            r["gain"] = round(10 ** (target / 20.0) / peaks[name][kind], 4)
    return s


# Sounds that come often, or many at once, sit lower than the -6 dBFS of a single event, so that
# a busy moment (a lap's rain landing on a crowd that is shouting, a horn, a runner leaving)
# stays under full scale: peak in dBFS, by clip.
MIX = {
    "Angry1": -13, "Angry2": -13, "Angry3": -13,  # every protester, every two seconds
    "MoneyCollect": -11,                          # every note that lands on a protester
    "DarkNoti": -10,                              # every protester arriving
    "Money1": -8, "Money2": -8, "Money3": -8,     # the rain at every lap
    "CarKey": -8, "ItemCollect": -8, "SoftTing": -9, "SuckedIn": -9, "NotificationSoft": -9,
    "Horn1": -5, "Horn2": -5, "Horn3": -5,        # played at 0.5 and 0.2
    "TrainHorn": -4, "TrainBell": -4,             # played at 0.5
}

# Calibration renders every clip at this gain, low enough that no mix reaches the soft
# clipping, so the measured peak scales exactly with the gain.
CALIBRATION_GAIN = 0.25
calibrating = os.environ.get("CASHLAP_SOUND_CALIBRATE") == "1"
PEAKS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "sound_peaks.json")


def measured_peaks():
    """Each clip's peak and RMS (linear) at gain 1, as `tools/sound_levels.sh --calibrate`
    wrote them."""
    if not os.path.exists(PEAKS_FILE):
        return {}
    with open(PEAKS_FILE) as f:
        return json.load(f)
