#!/usr/bin/env python3
"""Tests of scripts/check-layers: it passes on the real src/ and fails, naming the
file and line, on an upward include added to a copy of it and on the small trees below."""

import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CHECK = ROOT / "scripts" / "check-layers"


def run(src):
    return subprocess.run([sys.executable, str(CHECK), str(src)], capture_output=True, text=True)


def tree(base, files):
    for name, text in files.items():
        path = base / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
    return base


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.dir = Path(tempfile.mkdtemp(prefix="check-layers-"))

    def tearDown(self):
        shutil.rmtree(self.dir)

    def test_real_tree_passes_and_fails_once_an_upward_include_is_added(self):
        self.assertEqual(run(ROOT / "src").returncode, 0, run(ROOT / "src").stderr)
        copy = self.dir / "src"
        shutil.copytree(ROOT / "src", copy)
        victim = copy / "db" / "Statement.cpp"
        lines = victim.read_text(encoding="utf-8").splitlines()
        lines.insert(1, '#include "app/DataBaseDataModule.h"')
        victim.write_text("\n".join(lines) + "\n", encoding="utf-8")
        result = run(copy)
        self.assertEqual(result.returncode, 1)
        self.assertIn("src/db/Statement.cpp:2: db/ includes app/, which is above it", result.stderr)
        self.assertIn("1 include(s) break the layer order", result.stderr)

    def test_small_trees(self):
        cases = [
            # (files, expected exit code, expected text in stderr)
            ({"db/A.cpp": '#include "db/B.h"\n#include "platform/C.h"\n#include "common/D.h"\n',
              "platform/C.h": '#include "common/D.h"\n', "common/D.h": "#pragma once\n"}, 0, ""),
            ({"reports/A.h": '#pragma once\n#include "controls/B.h"\n', "controls/B.h": ""}, 1,
             "reports/A.h:2: reports/ includes controls/, which is above it"),
            ({"ui/A.cpp": '#include "cli/B.h"\n', "cli/B.h": ""}, 1, "ui/ includes cli/, which is beside it"),
            ({"cli/A.cpp": '  #  include "ui/B.h"\n', "ui/B.h": ""}, 1, "cli/ includes ui/, which is beside it"),
            ({"sync/A.cpp": '#include "common/B.h"\n', "common/B.h": ""}, 1, "sync/: folder is not in the layer order"),
            ({"workflow/A.cpp": '#include "controls/B.h"\n#include <app/x.h>\n// #include "app/x.h"\n',
              "controls/B.h": ""}, 0, ""),
        ]
        for index, (files, code, text) in enumerate(cases):
            with self.subTest(case=index):
                src = tree(self.dir / f"case{index}" / "src", files)
                result = run(src)
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(text, result.stderr)


if __name__ == "__main__":
    unittest.main()
