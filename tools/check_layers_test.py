#!/usr/bin/env python3
"""Tests of check_layers.py: each row places one include in one file and says whether the
layer rules allow it."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import check_layers  # noqa: E402

ROWS = [
    # (file, included header, allowed)
    ("engine/audio/AlDevice.cpp", "AL/al.h", True),
    ("engine/physics/detail/BulletCommon.h", "btBulletDynamicsCommon.h", True),
    ("engine/load/detail/ValueReaders.h", "nlohmann/json.hpp", True),
    ("engine/window/SdlWindow.cpp", "SDL2/SDL.h", True),  # a new module is covered as it is
    ("engine/render/gl/detail/GlProgram.h", "GL/gl.h", True),  # nested detail/ folder
    ("engine/physics/PhysicsWorld.h", "btBulletDynamicsCommon.h", False),  # public header
    ("engine/render/Camera.h", "SDL.h", False),
    ("game/hud/UiManager.cpp", "nlohmann/json.hpp", False),
    ("app/main.cpp", "SDL2/SDL.h", False),
    ("tests/engine/physics/ContactTest.cpp", "BulletCollision/btCollisionObject.h", False),
    ("bench/busy_frame.cpp", "AL/alc.h", False),
    ("engine/physics/Collider.cpp", "engine/physics/detail/BodyEntry.h", True),
    ("engine/scene/Scene.cpp", "engine/physics/detail/BodyEntry.h", False),
    ("game/runs/Unit.cpp", "engine/physics/detail/BodyEntry.h", False),
    ("engine/scene/Scene.cpp", "game/flow/Root.h", False),
    ("game/runs/Unit.cpp", "tests/support/TestScene.h", False),
    ("game/runs/Unit.cpp", "engine/physics/RigidBody.h", True),
    ("tests/engine/scene/SceneTest.cpp", "gtest/gtest.h", True),
    ("tests/engine/window/SdlBackendTest.cpp", "SDL.h", True),  # synthetic window events
    ("bench/startup.cpp", "SDL.h", True),
    ("tests/support/GlContext.h", "GL/gl.h", False),  # only SDL, not GL itself
    ("tests/engine/render/FieldTest.cpp", "engine/render/detail/DistanceField.h", True),
    ("tests/game/runs/UnitTest.cpp", "engine/render/detail/DistanceField.h", False),
    # The order of the engine's modules.
    ("engine/scene/Scene.cpp", "engine/core/Clock.h", True),
    ("engine/load/SceneLoader.cpp", "engine/render/Material.h", True),
    ("engine/window/SdlBackend.h", "engine/app/AppBackend.h", True),
    ("engine/web/WebBackend.cpp", "engine/load/SceneLoader.h", True),
    ("engine/core/Log.cpp", "engine/scene/Scene.h", False),  # one rank up
    ("engine/render/Camera.h", "engine/load/SceneLoader.h", False),
    ("engine/scene/Scene.cpp", "engine/window/SdlBackend.h", False),  # several ranks up
    ("engine/physics/PhysicsWorld.cpp", "engine/render/Model.h", False),  # same rank
    ("engine/web/WebBackend.cpp", "engine/window/SdlBackend.h", False),
    ("engine/gizmo/Gizmo.cpp", "engine/core/Math.h", False),  # a module with no rank
    ("engine/core/Math.h", "engine/gizmo/Gizmo.h", False),
    # Known up-includes pass, but only in the files where they stand today.
    ("engine/app/Driver.cpp", "engine/window/SdlBackend.h", False),  # taken out: no longer allowed
    ("engine/render/GlRenderer.h", "engine/app/AppBackend.h", False),  # taken out: no longer allowed
    ("engine/app/Options.cpp", "engine/window/SdlBackend.h", False),
    ("engine/render/UiTree.cpp", "engine/app/AppBackend.h", False),
]


class LayerRules(unittest.TestCase):
    def test_rows(self):
        for rel, header, allowed in ROWS:
            with self.subTest(file=rel, header=header), tempfile.TemporaryDirectory() as root:
                path = os.path.join(root, rel)
                os.makedirs(os.path.dirname(path))
                with open(path, "w") as f:
                    f.write("#pragma once\n#include <vector>\n  #  include <%s>\n" % header)
                found = check_layers.breaches(root)
                if allowed:
                    self.assertEqual(found, [])
                else:
                    self.assertEqual(len(found), 1)
                    self.assertTrue(found[0].startswith(rel + ":3: "), found[0])

    def test_order_breaches_say_which_modules(self):
        cases = [
            ("engine/core/Log.cpp", "engine/scene/Scene.h",
             "engine/core includes engine/scene, a module above it"),
            ("engine/audio/Synth.cpp", "engine/physics/RigidBody.h",
             "engine/audio includes engine/physics, a module of its own rank"),
            ("engine/gizmo/Gizmo.cpp", "engine/core/Math.h",
             "engine/gizmo has no place in the module order"),
        ]
        for rel, header, why in cases:
            with self.subTest(file=rel), tempfile.TemporaryDirectory() as root:
                os.makedirs(os.path.join(root, os.path.dirname(rel)))
                with open(os.path.join(root, rel), "w") as f:
                    f.write('#include "%s"\n' % header)
                found = check_layers.breaches(root)
                self.assertEqual(len(found), 1)
                self.assertIn(why, found[0])

    def test_quoted_includes_count_too(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "game"))
            with open(os.path.join(root, "game", "A.cpp"), "w") as f:
                f.write('#include "nlohmann/json.hpp"\n')
            self.assertEqual(len(check_layers.breaches(root)), 1)


if __name__ == "__main__":
    unittest.main()
