#!/usr/bin/env python3
"""Checks the include rules of the layers; prints one line per breach and exits 1 on any.

- A backend header (SDL, OpenGL/EGL, OpenAL, Bullet, nlohmann-json) is included only by an
  engine .cpp file or by a header in an engine `detail/` folder.
- A `detail/` header of an engine module is included only by that module's own files.
- The engine includes nothing of the game, the app, the tests or the benchmarks.
- Engine modules include only modules below them in MODULE_ORDER (none of their own rank);
  a module missing from MODULE_ORDER is reported until it is given its place.
- The game includes only engine and game headers of the project.
- Tests and benchmarks may include SDL (to make a window's events and an offscreen GL context,
  as a player's desktop would), and a module's tests its `detail/` headers; no other backend.

Every engine module (any folder under engine/) is covered by the backend and detail/ rules
without being listed here.
Usage: check_layers.py [ROOT]   (ROOT defaults to the folder above this script)
"""
import os
import re
import sys

BACKEND = re.compile(
    r"^(SDL\d?[/_.]|SDL\.h|GL/|GLES\d?/|EGL/|KHR/|glad/|AL/|al\.h|alc\.h|efx\.h|"
    r"bt[A-Z]\w*\.h|LinearMath/|BulletCollision/|BulletDynamics/|BulletSoftBody/|"
    r"nlohmann/)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SCANNED = ("engine", "game", "app", "tests", "bench")

# The engine's modules, lowest first; a module may include the modules of lower ranks only.
# Modules of one rank know nothing of each other.
MODULE_ORDER = (
    ("core",),
    ("scene",),
    ("platform", "audio", "physics", "render"),
    ("load",),
    ("app",),
    ("window", "web"),
)
RANK = {module: rank for rank, modules in enumerate(MODULE_ORDER) for module in modules}

# Includes that break the module order today, each as (file, included header). To be removed:
# these are being taken out of the code, and nothing may be added to this list.
KNOWN_UP_INCLUDES = {
}
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def breaches(root):
    found = []
    for top in SCANNED:
        for folder, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(folder, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            why = judge(rel, m.group(2))
                            if why:
                                found.append(f"{rel}:{number}: {why}: {m.group(2)}")
    return found


def judge(rel, target):
    parts = rel.split("/")
    in_engine = parts[0] == "engine"
    module = parts[1] if in_engine and len(parts) > 2 else None
    private = in_engine and "detail" in parts[2:-1]
    harness = parts[0] in ("tests", "bench")
    if BACKEND.match(target):
        if in_engine and (rel.endswith((".cpp", ".cc")) or private):
            return None
        if harness and re.match(r"^(SDL\d?[/_.]|SDL\.h)", target):
            return None
        return "backend header outside an engine .cpp or detail/ header"
    t = target.split("/")
    if t[0] == "engine" and len(t) > 3 and "detail" in t[2:-1]:
        tested = parts[0] == "tests" and len(parts) > 2 and parts[1:3] == ["engine", t[1]]
        if module != t[1] and not tested:
            return f"private header of engine/{t[1]} included from outside it"
    if in_engine and t[0] in ("game", "app", "tests", "bench"):
        return "the engine includes a header of " + t[0]
    if module and t[0] == "engine" and len(t) > 2 and t[1] != module:
        return module_order(rel, module, target, t[1])
    if parts[0] == "game" and t[0] in ("app", "tests", "bench"):
        return "the game includes a header of " + t[0]
    return None


def module_order(rel, module, target, used):
    """Why engine/`module` may not include `target` of engine/`used`, or None."""
    for m in (module, used):
        if m not in RANK:
            return f"engine/{m} has no place in the module order (check_layers.py MODULE_ORDER)"
    if RANK[used] < RANK[module] or (rel, target) in KNOWN_UP_INCLUDES:
        return None
    if RANK[used] == RANK[module]:
        return f"engine/{module} includes engine/{used}, a module of its own rank"
    return f"engine/{module} includes engine/{used}, a module above it"


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = breaches(os.path.abspath(root))
    for line in found:
        print(line)
    if found:
        print(f"layer check: {len(found)} include(s) break the layer rules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
