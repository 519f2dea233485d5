#!/usr/bin/python3
"""Balance report: plays every level of a scene with each bot kind over many seeds, in
parallel, and writes a CSV and a chart (PNG) of how each level plays.

Each run starts the headless game at one level (through a fresh preferences file holding that
level as the saved progress), lets the bot take the start screen and play the level once, and
reads the outcome from the event trace: cleared or failed, the public temper over the level
(time-weighted mean and peak), laps, crashes and the time to failure.

    tools/balance.py [--seeds N] [--jobs N] [--scene FILE] [--out DIR | --docs]
                     [--kinds careful,random,human]

Writes DIR/balance.csv (one row per level and bot kind), DIR/balance-runs.csv (one row per run)
and DIR/balance.png; DIR is build/balance unless --out names another folder, or --docs asks for
docs/ (the copies kept in the repository). Exit status: 0 done, 2 bad arguments, 3 the game
could not be run.
"""
import argparse
import concurrent.futures
import csv
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Seconds from the start of a run to the level's start (start screen, fade, level load), and
# after its end to let the last lap or failure be traced.
LEAD_IN = 6.0
# The bots that play each level: the careful one (the forecast), the random one (blind taps)
# and the human-like one (the forecast with a player's reaction time and misjudgements).
KINDS = ("careful", "random", "human")
TAIL = 8.0


def fail(code, message):
    print(f"balance: {message}", file=sys.stderr)
    sys.exit(code)


def level_times(scene_path):
    """LeveTime of every level, in the level manager's order."""
    with open(scene_path, encoding="utf-8") as f:
        scene = json.load(f)
    found = {}

    def walk(objs, path):
        for o in objs:
            p = f"{path}/{o.get('name', '')}"
            for c in o.get("components", []):
                if c.get("type") == "Level":
                    found[p] = float(c.get("fields", {}).get("LeveTime", 60))
            walk(o.get("children", []), p)

    def manager_list(objs):
        for o in objs:
            for c in o.get("components", []):
                if c.get("type") == "LevelManager":
                    return c.get("fields", {}).get("lvlList")
            r = manager_list(o.get("children", []))
            if r is not None:
                return r
        return None

    walk(scene.get("objects", []), "")
    order = manager_list(scene.get("objects", []))
    if not order:
        return list(found.values())
    times = []
    refs = order if isinstance(order, list) else [order]
    for ref in refs:
        key = ref if ref.startswith("/") else "/" + ref
        if key.endswith("/*"):
            parent = key[:-2]
            times += [v for k, v in found.items() if k.rsplit("/", 1)[0] == parent]
        elif key in found:
            times.append(found[key])
    return times


def play(binary, scene, level, leve_time, kind, seed, workdir):
    prefs = os.path.join(workdir, f"p-{level}-{kind}-{seed}.json")
    trace = os.path.join(workdir, f"t-{level}-{kind}-{seed}.jsonl")
    with open(prefs, "w", encoding="utf-8") as f:
        json.dump({"Level": level}, f)
    seconds = LEAD_IN + leve_time + TAIL
    cmd = [binary, "--headless", "--scene", scene, "--bot", kind, "--seed", str(seed),
           "--seconds", f"{seconds:.3f}", "--prefs", prefs, "--trace", trace]
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        return {"error": done.stderr.strip() or f"exit {done.returncode}"}
    result = read_trace(trace, level)
    os.remove(prefs)
    os.remove(trace)
    result.update(level=level, kind=kind, seed=seed)
    return result


def read_trace(path, level):
    """Outcome of the first attempt at `level` in a trace."""
    start = end = None
    outcome = "unfinished"
    temper, last_t, weighted, peak = 0.0, None, 0.0, 0.0
    laps = crashes = 0
    with open(path, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            ev, t = e.get("ev"), e.get("t", 0.0)
            if start is None:
                if ev == "level" and e.get("op") == "load" and e.get("index") == level:
                    start, last_t, temper = t, t, 0.0
                continue
            if ev == "temper":
                weighted += temper * (t - last_t)
                temper, last_t = float(e["value"]), t
                peak = max(peak, temper)
            elif ev == "lap":
                laps += 1
            elif ev == "crash":
                crashes += 1
            elif ev == "level" and e.get("op") in ("fail", "clear"):
                outcome = "clear" if e["op"] == "clear" else "fail"
                end = t
                break
            end = t
    if start is None:
        return {"outcome": "not started", "mean_temper": 0, "peak_temper": 0, "laps": 0,
                "crashes": 0, "seconds": 0}
    weighted += temper * (end - last_t)
    span = max(end - start, 1e-9)
    return {"outcome": outcome, "mean_temper": weighted / span, "peak_temper": peak,
            "laps": laps, "crashes": crashes, "seconds": end - start}


def summarise(runs, levels, kinds):
    rows = []
    for level in range(levels):
        for kind in kinds:
            rs = [r for r in runs if r["level"] == level and r["kind"] == kind]
            if not rs:
                continue
            n = len(rs)
            fails = [r for r in rs if r["outcome"] == "fail"]
            rows.append({
                "level": level + 1,
                "bot": kind,
                "runs": n,
                "clear_rate": sum(r["outcome"] == "clear" for r in rs) / n,
                "mean_temper": sum(r["mean_temper"] for r in rs) / n,
                "peak_temper": max(r["peak_temper"] for r in rs),
                "mean_peak_temper": sum(r["peak_temper"] for r in rs) / n,
                "laps": sum(r["laps"] for r in rs) / n,
                "crashes": sum(r["crashes"] for r in rs) / n,
                "time_to_failure": (sum(r["seconds"] for r in fails) / len(fails)) if fails else "",
            })
    return rows


def write_csv(path, rows, fields):
    with open(path, "w", newline="", encoding="utf-8") as f:
        w = csv.DictWriter(f, fieldnames=fields)
        w.writeheader()
        for r in rows:
            w.writerow({k: (f"{v:.3f}" if isinstance(v, float) else v) for k, v in r.items()
                        if k in fields})


def need_matplotlib():
    """Debian's python3-matplotlib, installed (through sudo when not root) if missing."""
    try:
        import matplotlib  # noqa: F401
        return
    except ImportError:
        pass
    print("balance: installing python3-matplotlib", file=sys.stderr)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    for cmd in (["apt-get", "update", "-qq"],
                ["apt-get", "install", "-y", "-qq", "--no-install-recommends",
                 "python3-matplotlib"]):
        if subprocess.run(sudo + cmd, env=env, stdout=subprocess.DEVNULL).returncode != 0:
            fail(3, "python3-matplotlib could not be installed (or pass --no-chart)")
    if sys.executable != "/usr/bin/python3" and os.path.exists("/usr/bin/python3"):
        os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)


def chart(path, rows, levels, kinds, seeds):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    colours = {"careful": "#2b7bba", "random": "#e3692b", "human": "#3a9d5d"}
    fig, (top, bottom) = plt.subplots(2, 1, figsize=(8, 7), sharex=True)
    width = 0.8 / max(len(kinds), 1)
    xs = list(range(1, levels + 1))
    for i, kind in enumerate(kinds):
        rs = {r["level"]: r for r in rows if r["bot"] == kind}
        off = (i - (len(kinds) - 1) / 2) * width
        top.bar([x + off for x in xs], [100 * rs[x]["clear_rate"] if x in rs else 0 for x in xs],
                width, label=f"{kind} bot", color=colours.get(kind))
        bottom.bar([x + off for x in xs], [rs[x]["mean_peak_temper"] if x in rs else 0 for x in xs],
                   width, color=colours.get(kind), alpha=0.9, label=f"{kind}: peak (mean)")
        bottom.scatter([x + off for x in xs], [rs[x]["mean_temper"] if x in rs else 0 for x in xs],
                       color="black", marker="_", s=300, zorder=3)
    # The targets: the careful bot clears 95 % or more everywhere; the human-like bot 90 % or
    # more of the first three levels and 55-80 % of the last four, whose peak temper it takes to
    # 50-90 on average; the random bot fails most of the later levels.
    top.axhline(95, color=colours["careful"], ls="--", lw=1)
    top.hlines(90, 0.5, min(3, levels) + 0.5, color=colours["human"], ls="--", lw=1)
    late = max(levels - 3, 1)
    top.axvspan(late - 0.5, levels + 0.5, ymin=55 / 105, ymax=80 / 105, color=colours["human"],
                alpha=0.12, lw=0)
    top.axhline(50, color=colours["random"], ls=":", lw=1)
    top.set_ylabel("levels cleared (% of seeds)")
    top.set_ylim(0, 105)
    top.set_title(f"Balance: every level x bot kind, {seeds} seeds each")
    top.legend(loc="lower left")
    bottom.axhline(100, color="red", lw=1)
    bottom.axvspan(late - 0.5, levels + 0.5, ymin=50 / 110, ymax=90 / 110, color=colours["human"],
                   alpha=0.12, lw=0)
    bottom.set_ylim(0, 110)
    bottom.set_ylabel("public temper (bar: peak, dash: mean)")
    bottom.set_xlabel("level")
    bottom.set_xticks(xs)
    fig.tight_layout()
    fig.savefig(path, dpi=110)


def main():
    ap = argparse.ArgumentParser(
        description=__doc__.split("\n\n    tools/")[0],
        epilog=__doc__[__doc__.index("Writes DIR"):],
        formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--seeds", type=int, default=20, help="seeds per level and bot (default 20)")
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2,
                    help="games run at once (default: the number of CPUs)")
    ap.add_argument("--scene", default=os.path.join(ROOT, "content", "scene.json"),
                    help="the scene file to play (default content/scene.json)")
    where = ap.add_mutually_exclusive_group()
    where.add_argument("--out", metavar="DIR", help="an existing folder for the report")
    where.add_argument("--docs", action="store_true",
                       help="write the report into docs/, over the committed copies")
    ap.add_argument("--kinds", default=",".join(KINDS),
                    help="bot kinds, comma-separated (default " + ",".join(KINDS) + ")")
    ap.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "app", "cashlap"),
                    help="the game program (default build/release/app/cashlap)")
    ap.add_argument("--no-chart", action="store_true", help="write the CSV files only")
    try:
        a = ap.parse_args()
    except SystemExit as e:
        sys.exit(0 if e.code == 0 else 2)
    if a.docs:
        a.out = os.path.join(ROOT, "docs")
    elif a.out is None:
        a.out = os.path.join(ROOT, "build", "balance")
        os.makedirs(a.out, exist_ok=True)
    kinds = [k for k in a.kinds.split(",") if k]
    if a.seeds < 1 or a.jobs < 1 or not kinds or any(k not in KINDS for k in kinds):
        fail(2, "--seeds and --jobs want 1 or more, --kinds one or more of " + ",".join(KINDS))
    if not os.access(a.binary, os.X_OK):
        fail(3, f"{a.binary}: not built (cmake --build build/release)")
    if not os.path.isdir(a.out):
        fail(2, f"{a.out}: not a folder")
    try:
        times = level_times(a.scene)
    except (OSError, ValueError) as e:
        fail(3, f"{a.scene}: {e}")
    if not times:
        fail(3, f"{a.scene}: no levels")
    scene = os.path.abspath(a.scene)
    if not a.no_chart:
        need_matplotlib()
    runs = []
    with tempfile.TemporaryDirectory(prefix="cashlap-balance-") as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            jobs = [pool.submit(play, a.binary, scene, lv, times[lv], k, s, work)
                    for lv in range(len(times)) for k in kinds for s in range(1, a.seeds + 1)]
            for j in jobs:
                r = j.result()
                if "error" in r:
                    fail(3, r["error"])
                runs.append(r)
    rows = summarise(runs, len(times), kinds)
    write_csv(os.path.join(a.out, "balance.csv"), rows,
              ["level", "bot", "runs", "clear_rate", "mean_temper", "peak_temper",
               "mean_peak_temper", "laps", "crashes", "time_to_failure"])
    write_csv(os.path.join(a.out, "balance-runs.csv"), runs,
              ["level", "kind", "seed", "outcome", "mean_temper", "peak_temper", "laps",
               "crashes", "seconds"])
    if not a.no_chart:
        chart(os.path.join(a.out, "balance.png"), rows, len(times), kinds, a.seeds)
    for r in rows:
        print(f"level {r['level']} {r['bot']:8s} clear {100 * r['clear_rate']:5.1f}%  "
              f"temper mean {r['mean_temper']:5.1f} peak {r['peak_temper']:5.1f}  "
              f"laps {r['laps']:5.1f}  crashes {r['crashes']:4.1f}")


if __name__ == "__main__":
    main()
