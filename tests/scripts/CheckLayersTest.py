#!/usr/bin/env python3
"""Tests of scripts/check-layers on a small project made for each run: three layers, an
interface library, a test folder, and a build-order edge that is not a link. The clean
project passes; each fault, put into a copy of it, fails with its own message."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

CHECK = Path(__file__).resolve().parents[2] / "scripts" / "check-layers"
CMAKE = os.environ.get("CMAKE_COMMAND", "cmake")

ROOT_LISTS = """\
# A small project in three layers.
#
#  1. Low    low lowapi
#       the ground
#  2. Mid    mid peer
#  3. High   high app

cmake_minimum_required(VERSION 3.25)
project(mini CXX)
include_directories(${PROJECT_SOURCE_DIR})
add_library(lowapi INTERFACE low/Api.h)
add_library(low STATIC low/Low.cpp)
add_library(mid STATIC mid/Mid.cpp)
target_link_libraries(mid PUBLIC low lowapi)
add_library(peer STATIC mid/Peer.cpp)
target_link_libraries(peer PUBLIC low)
add_library(high STATIC high/High.cpp)
target_link_libraries(high PRIVATE mid)
add_executable(app app/main.cpp)
target_link_libraries(app PRIVATE high)
add_dependencies(app peer)
add_subdirectory(tests)
"""

FILES = {
    "CMakeLists.txt": ROOT_LISTS,
    "low/Api.h": "#pragma once\n",
    "low/Low.h": "#pragma once\nint Low();\n",
    "low/Low.cpp": '#include "Low.h"\nint Low() { return 1; }\n',
    "mid/Mid.h": '#pragma once\n#include "low/Low.h"\n',
    "mid/Mid.cpp": '#include "mid/Mid.h"\n#include "low/Api.h"\n#include <vector>\n',
    "mid/Peer.h": "#pragma once\n",
    "mid/Peer.cpp": '#include "mid/Peer.h"\n',
    "high/High.h": '#pragma once\n#include "mid/Mid.h"\n',
    # The header of a linked target's link, and a generated file the tree does not hold.
    "high/High.cpp": '#include "high/High.h"\n#include "low/Low.h"\n#include "High.moc"\n',
    "app/main.cpp": '#include "high/High.h"\n#include "low/Api.h"\nint main() {}\n',
    "tests/CMakeLists.txt": "add_executable(high_test HighTest.cpp)\n"
                            "target_link_libraries(high_test PRIVATE high)\n",
    "tests/Helper.h": '#pragma once\n#include "low/Low.h"\n',
    "tests/HighTest.cpp": '#include "tests/Helper.h"\n#include "high/High.h"\nint main() {}\n',
}


def configure(tree, build):
    subprocess.run([CMAKE, "-S", str(tree), "-B", str(build), "-G", "Ninja"], check=True,
                   stdout=subprocess.DEVNULL)


def check(build):
    env = dict(os.environ)
    env["PATH"] = f"{Path(CMAKE).parent}{os.pathsep}{env['PATH']}" if os.sep in CMAKE \
        else env["PATH"]
    result = subprocess.run([sys.executable, str(CHECK), str(build)], capture_output=True,
                            text=True, env=env)
    return result.returncode, result.stdout


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = Path(tempfile.mkdtemp(prefix="check-layers-"))
        cls.clean = cls.work / "clean"
        for name, text in FILES.items():
            path = cls.clean / name
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(text)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.work)

    def copy(self, name):
        tree = self.work / name
        shutil.copytree(self.clean, tree)
        return tree

    def test_clean_tree_passes(self):
        tree = self.copy("passes")
        # The check configures a build folder that has not answered its query yet.
        configure(tree, self.work / "passes-build")
        code, out = check(self.work / "passes-build")
        self.assertEqual((code, out), (0, ""))

    def test_faults(self):
        # (name, file, line added at its top, or text appended to it, expected message)
        cases = [
            ("up", "low/Low.cpp", '#include "high/High.h"\n', None,
             'low/Low.cpp:1: low (Low) reaches up to "high/High.h" of high (High)'),
            ("through-header", "mid/Mid.h", '#include "high/High.h"\n', None,
             'mid/Mid.h:1: mid (Mid) reaches up to "high/High.h" of high (High)'),
            ("same-layer", "mid/Mid.cpp", '#include "mid/Peer.h"\n', None,
             'mid/Mid.cpp:1: mid includes "mid/Peer.h" of peer without linking it'),
            ("build-order-only", "app/main.cpp", '#include "mid/Peer.h"\n', None,
             'app/main.cpp:1: app includes "mid/Peer.h" of peer without linking it'),
            ("angle-brackets", "mid/Peer.cpp", "#include <mid/Mid.h>\n", None,
             'mid/Peer.cpp:1: peer includes "mid/Mid.h" of mid without linking it'),
            ("test-helper", "high/High.cpp", '#include "tests/Helper.h"\n', None,
             'high/High.cpp:1: "tests/Helper.h" is a test helper, but high (High) is not a test'),
            ("no-owner", "low/Low.cpp", '#include "low/Stray.h"\n', None,
             "low/Stray.h: belongs to no target"),
            ("link-up", "CMakeLists.txt", None, "target_link_libraries(low PRIVATE high)\n",
             "CMakeLists.txt: low (Low) links high of the higher layer High"),
            ("link-each-other", "CMakeLists.txt", None,
             "target_link_libraries(peer PRIVATE mid)\ntarget_link_libraries(mid PRIVATE peer)\n",
             "CMakeLists.txt: mid, peer link each other"),
            ("no-layer", "CMakeLists.txt", None, "add_library(extra STATIC low/Low.cpp)\n",
             "CMakeLists.txt: target extra has no layer"),
        ]
        for name, file, top, tail, message in cases:
            with self.subTest(name):
                tree = self.copy(name)
                path = tree / file
                text = path.read_text()
                path.write_text((top or "") + text + (tail or ""))
                (tree / "low/Stray.h").write_text("#pragma once\n")
                configure(tree, self.work / f"{name}-build")
                code, out = check(self.work / f"{name}-build")
                self.assertEqual(code, 1, out)
                self.assertIn(message, out)

    def test_stale_answer_is_renewed(self):
        # A CMake file changed after the last configure: the check must not judge the old
        # link graph.
        tree = self.copy("stale")
        build = self.work / "stale-build"
        configure(tree, build)
        self.assertEqual(check(build), (0, ""))
        lists = tree / "CMakeLists.txt"
        lists.write_text(lists.read_text() + "target_link_libraries(low PRIVATE high)\n")
        code, out = check(build)
        self.assertEqual(code, 1, out)
        self.assertIn("low (Low) links high of the higher layer High", out)


if __name__ == "__main__":
    unittest.main()
