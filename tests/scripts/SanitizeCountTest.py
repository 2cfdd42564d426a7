#!/usr/bin/env python3
"""Tests of scripts/sanitize-count over small verbose CTest logs: reports are counted per program
(a sharded program's entries add up), each report once, and a failed or missing shard shows."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.environ.get("OVRA_SOURCE_DIR") or os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "sanitize-count")

# Three entries of one program in shards, one plain program; the second shard reports twice (an
# error line and its summary line, which is no report of its own), the plain one once by UBSan.
ADDRESS = """\
test 1
    Start 1: scripting_tests_1of3
1: Test command: /b/tests/scripting_tests
1: [==========] 10 tests ran.
1/4 Test  #1: scripting_tests_1of3 .............   Passed   12.50 sec
test 2
    Start 2: scripting_tests_2of3
2: ==4242==ERROR: AddressSanitizer: stack-use-after-scope on address 0x7ffc
2: SUMMARY: AddressSanitizer: stack-use-after-scope x.cpp:10 in f
2: ==4242==ERROR: LeakSanitizer: detected memory leaks
2/4 Test  #2: scripting_tests_2of3 .............***Failed    3.00 sec
test 3
    Start 3: scripting_tests_3of3
3/4 Test  #3: scripting_tests_3of3 .............   Passed    9.00 sec
test 4
    Start 4: jit_tests
4: CorpusTest.cpp:80:5: runtime error: null pointer passed as argument 1
4/4 Test  #4: jit_tests ........................Subprocess aborted***Exception:   1.10 sec
"""

# A shard that never finished (the suite was stopped) and a program with a race report.
THREAD = """\
    Start 1: scripting_tests_1of3
1/2 Test  #1: scripting_tests_1of3 .............   Passed   40.00 sec
    Start 2: scripting_tests_2of3
    Start 4: jit_tests
4: WARNING: ThreadSanitizer: data race (pid=99)
4: WARNING: ThreadSanitizer: data race (pid=99)
2/2 Test  #4: jit_tests ........................   Passed    5.00 sec
"""


def run(*logs):
    return subprocess.run([sys.executable, SCRIPT, *logs], capture_output=True, text=True)


class SanitizeCountTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory(prefix="sanitize-count-")
        self.address = os.path.join(self.dir.name, "address.log")
        self.thread = os.path.join(self.dir.name, "thread.log")
        for path, text in ((self.address, ADDRESS), (self.thread, THREAD)):
            with open(path, "w") as f:
                f.write(text)

    def tearDown(self):
        self.dir.cleanup()

    def rows(self, *logs):
        result = run(*logs)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.splitlines()[1:]
        return {line.split()[0]: line for line in lines}

    def test_one_line_per_program_with_its_reports_and_results(self):
        rows = self.rows(self.address, self.thread)
        self.assertEqual(sorted(rows), ["jit_tests", "scripting_tests", "total"])
        self.assertEqual(rows["scripting_tests"].split()[1:3], ["2", "0"])
        self.assertIn("(1 of 3 shards: ***Failed / 2 of 3 shards: not run)", rows["scripting_tests"])
        self.assertEqual(rows["jit_tests"].split()[1:3], ["1", "2"])
        self.assertIn("(Subprocess aborted***Exception: / Passed)", rows["jit_tests"])
        self.assertEqual(rows["total"].split()[1:3], ["3", "2"])

    def test_a_suite_without_a_log_shows_no_figures(self):
        rows = self.rows(self.address, os.path.join(self.dir.name, "missing.log"))
        self.assertEqual(rows["scripting_tests"].split()[1:3], ["2", "-"])
        self.assertEqual(rows["total"].split()[1:3], ["3", "-"])

    def test_wrong_arguments_are_refused(self):
        self.assertEqual(run(self.address).returncode, 2)


if __name__ == "__main__":
    unittest.main()
