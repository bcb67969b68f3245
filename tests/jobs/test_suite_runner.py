"""The runner ctest starts the suites with: a skipped test makes the suite show as skipped (exit
code 77), a failure as failed, and in CI a program that scripts/setup installs is never skipped
for missing."""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))


class SuiteRunner(unittest.TestCase):
    def run_suite(self, body, env=None):
        with tempfile.TemporaryDirectory() as folder:
            with open(os.path.join(folder, "suite_under_test.py"), "w", encoding="utf-8") as f:
                f.write("import unittest\nfrom harness import needs_tool\n\n" +
                        textwrap.dedent(body))
            e = dict(os.environ, PYTHONPATH=os.pathsep.join([folder, HERE]),
                     PYTHONDONTWRITEBYTECODE="1")
            e.pop("CI", None)
            e.update(env or {})
            return subprocess.run([sys.executable, os.path.join(HERE, "run_suite.py"),
                                   "suite_under_test"], env=e, capture_output=True, text=True)

    def test_exit_codes(self):
        passing = """
            class T(unittest.TestCase):
                def test_a(self):
                    pass
            """
        cases = [
            ("all passed", passing, {}, 0),
            ("one skipped", passing + """
                def test_b(self):
                    self.skipTest("no reason")
            """, {}, 77),
            ("a tool missing", passing + """
                @needs_tool("tabwell-no-such-program")
                def test_b(self):
                    pass
            """, {}, 77),
            ("a tool missing in CI", passing + """
                @needs_tool("tabwell-no-such-program")
                def test_b(self):
                    pass
            """, {"CI": "true"}, 1),
            ("a class needing a missing tool in CI", """
            @needs_tool("tabwell-no-such-program")
            class T(unittest.TestCase):
                def test_a(self):
                    pass
            """, {"CI": "true"}, 1),
            ("a tool that is there in CI", passing + """
                @needs_tool("sh")
                def test_b(self):
                    pass
            """, {"CI": "true"}, 0),
            ("skipped and failed", passing + """
                def test_b(self):
                    self.skipTest("no reason")

                def test_c(self):
                    self.fail("wrong")
            """, {}, 1),
        ]
        for what, body, env, code in cases:
            with self.subTest(what):
                r = self.run_suite(body, env)
                self.assertEqual(r.returncode, code, r.stderr)
        r = self.run_suite(cases[2][1])
        self.assertIn("tabwell-no-such-program missing", r.stderr)


if __name__ == "__main__":
    unittest.main()
