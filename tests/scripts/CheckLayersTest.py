#!/usr/bin/env python3
"""Tests of scripts/check-layers: the real tree passes, and a scratch copy of it with a wrong
include, a stale exception or a malformed layer file fails with the file and line."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("OVRA_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "check-layers")


def run(root):
    return subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)


def layer_folders():
    with open(os.path.join(ROOT, "cmake", "layers.txt"), encoding="utf-8") as f:
        return [line.split()[1] for line in f if line.startswith("folder ")]


class CheckLayersTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # A scratch copy of the layer file and of the listed source folders only.
        cls.base = tempfile.mkdtemp(prefix="check-layers-")
        cls.pristine = os.path.join(cls.base, "pristine")
        os.makedirs(os.path.join(cls.pristine, "cmake"))
        shutil.copy(os.path.join(ROOT, "cmake", "layers.txt"), os.path.join(cls.pristine, "cmake"))
        for folder in layer_folders():
            source = os.path.join(ROOT, folder)
            if os.path.isdir(source):
                # A nested listed folder (devtools/debug) may come before its parent.
                shutil.copytree(source, os.path.join(cls.pristine, folder), dirs_exist_ok=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.base)

    def setUp(self):
        self.root = os.path.join(self.base, self.id().rsplit(".", 1)[-1])
        shutil.copytree(self.pristine, self.root)

    def insert_line(self, path, number, text):
        full = os.path.join(self.root, path)
        with open(full, encoding="utf-8") as f:
            lines = f.readlines()
        lines.insert(number - 1, text + "\n")
        with open(full, "w", encoding="utf-8") as f:
            f.writelines(lines)

    def append_layers(self, text):
        with open(os.path.join(self.root, "cmake", "layers.txt"), "a", encoding="utf-8") as f:
            f.write(text + "\n")

    def test_the_tree_passes(self):
        result = run(ROOT)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(run(self.root).returncode, 0)

    def test_upward_includes_fail_with_file_and_line(self):
        cases = [
            # (including file, line, include): the core naming a module, by root path and by a
            # relative path; a module folder reaching into a later module folder; a lower folder
            # reaching into the front end through angle brackets.
            ("vq_core/factory/FactoryType.cpp", 3, '#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"'),
            ("vq_core/factory/FactoryType.cpp", 2, '#include "../../vq_modules/synthesisers/SineSynth.h"'),
            ("vq_modules/modulators/envelopes/AhdsrEnvelope.h", 4, '#include "vq_modules/synthesisers/SineSynth.h"'),
            ("codec/zstd/ZCompressor.h", 2, "#include <frontend/FrontendProcessor.h>"),
            # The core reaching again for what it now knows only through its own interfaces, in a
            # file that once had the permission; the adapter below the core reaching up into it.
            ("vq_core/threading/ScopedPerformanceCheck.cpp", 2, '#include "devtools/DebugLogger.h"'),
            ("vq_core/threading/LockHelpers.cpp", 2, '#include "scripting/processors/JavascriptThreadPool.h"'),
            ("vq_core/main/MainControllerAudio.cpp", 2, '#include "settings/GlobalSettingManager.h"'),
            ("vq_core/main/MainController.cpp", 2, '#include "frontend/automation/MacroManager.h"'),
            ("vq_core/synth/ModulatorSynthChain.cpp", 2, '#include "frontend/automation/MidiControllerAutomationHandler.h"'),
            ("vq_core/main/SampleManager.h", 2, '#include "frontend/files/FrontendHandler.h"'),
            ("pools/PoolReference.cpp", 2, '#include "expansions/ExpansionHandler.h"'),
            ("frontend/automation/MidiControllerAutomationHandler.cpp", 2, '#include "scripting/processors/ProcessorWithScriptingContent.h"'),
            ("frontend/host/HostBlockAdapter.h", 2, '#include "vq_core/main/MainController.h"'),
        ]
        for path, line, include in cases:
            with self.subTest(path=path, include=include):
                shutil.rmtree(self.root)
                shutil.copytree(self.pristine, self.root)
                self.insert_line(path, line, include)
                result = run(self.root)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"{path}:{line}: ", result.stderr)
                self.assertEqual(result.stderr.count(": "), 2, result.stderr)  # that one line and the count

    def test_downward_and_listed_includes_pass(self):
        self.insert_line("vq_modules/synthesisers/SineSynth.cpp", 2, '#include "vq_modules/modulators/envelopes/AhdsrEnvelope.h"')
        self.insert_line("frontend/FrontendProcessor.cpp", 2, '#include "vq_core/factory/FactoryType.h"')
        self.insert_line("vq_core/factory/FactoryType.cpp", 2, '#include "devtools/DebugLogger.h"')
        self.append_layers("allow vq_core/factory/FactoryType.cpp devtools/DebugLogger.h: a test exception")
        result = run(self.root)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_exception_names_one_file_only(self):
        # The listed include of MainController.cpp does not permit the same include elsewhere.
        self.insert_line("vq_core/factory/FactoryType.cpp", 2, '#include "ui/presets/ExpansionHandler.h"')
        result = run(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("vq_core/factory/FactoryType.cpp:2: ", result.stderr)

    def test_a_stale_exception_fails(self):
        self.append_layers("allow vq_core/factory/FactoryType.cpp devtools/DebugLogger.h: never included")
        result = run(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("no longer includes devtools/DebugLogger.h", result.stderr)

    def test_malformed_layer_files_are_refused(self):
        for line in ["allow vq_core/a.h frontend/b.h", "allow vq_core/a.h: no target", "folder", "layer vq_core"]:
            with self.subTest(line=line):
                shutil.copy(os.path.join(self.pristine, "cmake", "layers.txt"), os.path.join(self.root, "cmake"))
                self.append_layers(line)
                result = run(self.root)
                self.assertEqual(result.returncode, 2)
                self.assertIn("layers.txt:", result.stderr)


if __name__ == "__main__":
    unittest.main()
