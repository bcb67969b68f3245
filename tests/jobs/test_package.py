"""The Debian package: scripts/package makes it from the tested build tree, it is unpacked into
a throw-away root (dpkg -x) and the installed program runs job 180, the itemised export and a
report on the sample bid."""
import glob
import os
import re
import shutil
import sqlite3
import stat
import subprocess
import tempfile
import unittest

import xlrd

from harness import JobTestCase

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("TABWELL_BUILD_DIR", "")
PREFIX = "opt/tabwell"


class InstalledPackage(JobTestCase):
    @classmethod
    def setUpClass(cls):
        if not BUILD:
            raise unittest.SkipTest("TABWELL_BUILD_DIR not set")
        cls.tmp = tempfile.mkdtemp(prefix="tabwell-package-")
        try:
            made = subprocess.run([os.path.join(SOURCE, "scripts", "package"), "--from", BUILD,
                                   "--out", cls.tmp], capture_output=True, text=True)
            if made.returncode != 0:
                raise AssertionError("scripts/package failed:\n" + made.stderr)
            cls.deb = made.stdout.strip().splitlines()[-1]
            cls.root = os.path.join(cls.tmp, "root")
            subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)
        except BaseException:
            shutil.rmtree(cls.tmp, True)
            raise

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp, True)

    def installed(self, *parts):
        return os.path.join(self.root, PREFIX, *parts)

    def field(self, name):
        return subprocess.run(["dpkg-deb", "-f", self.deb, name], capture_output=True, text=True,
                              check=True).stdout.strip()

    def test_name_files_and_dependencies(self):
        self.assertRegex(os.path.basename(self.deb), r"^tabwell_\d+(\.\d+)+_amd64\.deb$")
        self.assertEqual(self.field("Package"), "tabwell")
        for program in ("tabwell", "xlsdump", "xlscopy", "make-sample-bid"):
            with self.subTest(program=program):
                self.assertTrue(os.access(self.installed("bin", program), os.X_OK))
        for module in ("libtabwell-gui.so", "libtabwell-net.so", "libtabwell-settings.so"):
            with self.subTest(module=module):
                self.assertTrue(os.path.isfile(self.installed("lib", "tabwell", module)))
        self.assertTrue(os.path.isdir(self.installed("data")))
        # Every user's notice fetch replaces the file there.
        self.assertEqual(stat.S_IMODE(os.stat(self.installed("Temp")).st_mode), 0o777)
        # Libraries as the files link them, fonts as the reports draw with them.
        depends = {re.split(r"[ (]", d.strip())[0] for d in self.field("Depends").split(",")}
        for package in ("fonts-nanum", "fonts-liberation", "libqt6widgets6",
                        "libqt6printsupport6", "libsqlite3-0", "libcurl4", "libc6"):
            with self.subTest(package=package):
                self.assertIn(package, depends)
        # The package reader loads libzip and expat by name: no linked file shows them.
        for pattern in (r"libzip\d+\S*", r"libexpat1\S*"):
            with self.subTest(package=pattern):
                self.assertTrue(any(re.fullmatch(pattern, d) for d in depends), depends)
        # The notice fetch's protocol restriction needs libcurl 7.85, which no symbol shows.
        curl = [tuple(map(int, v.split("."))) for v in
                re.findall(r"libcurl4\S* \(>= (\d+(?:\.\d+)*)[^)]*\)", self.field("Depends"))]
        self.assertTrue(curl and max(curl) >= (7, 85), self.field("Depends"))

    def test_purge_removes_what_the_program_made(self):
        control = os.path.join(self.tmp, "control")
        subprocess.run(["dpkg-deb", "-e", self.deb, control], check=True)
        postrm = os.path.join(control, "postrm")
        self.assertTrue(os.access(postrm, os.X_OK))

        def installed_root(host_database):
            """A root as dpkg leaves it after removing the package's own files."""
            root = tempfile.mkdtemp(dir=self.tmp)
            temp = os.path.join(root, PREFIX, "Temp")
            os.makedirs(temp)
            os.chmod(temp, 0o777)
            for name in ("broad.txt", ".tabwell-0123456789abcdef.tmp"):
                with open(os.path.join(temp, name), "w") as f:
                    f.write("x")
            os.makedirs(os.path.join(root, PREFIX, "data"))
            if host_database:
                with open(os.path.join(root, PREFIX, "data", "zorvbiddata.db"), "w") as f:
                    f.write("x")
            return root

        def postrm_run(root, action):
            subprocess.run([postrm, action], check=True, env=dict(os.environ, DPKG_ROOT=root))

        # Remove and upgrade keep Temp; purge removes it, and the data folder once empty.
        root = installed_root(host_database=True)
        for action in ("remove", "upgrade"):
            postrm_run(root, action)
            self.assertTrue(os.path.isfile(os.path.join(root, PREFIX, "Temp", "broad.txt")))
        postrm_run(root, "purge")
        self.assertEqual(os.listdir(os.path.join(root, PREFIX)), ["data"])
        self.assertEqual(os.listdir(os.path.join(root, PREFIX, "data")), ["zorvbiddata.db"])

        root = installed_root(host_database=False)
        postrm_run(root, "purge")
        self.assertEqual(os.listdir(os.path.join(root, "opt")), [])

    def test_installed_program_runs_the_sample(self):
        program = self.installed("bin", "tabwell")
        db = os.path.join(self.work, "bid.db")
        subprocess.run([self.installed("bin", "make-sample-bid"), db], check=True,
                       capture_output=True)

        r = self.tabwell("105" + db, "180", program=program)
        self.assertEqual((r.code, r.events, r.stderr), (0, [], ""))

        with sqlite3.connect(db) as c:
            part = c.execute("SELECT BP_Cd FROM Bid_Part ORDER BY BP_Cd LIMIT 1").fetchone()[0]
        out = self.path("out")
        os.makedirs(out)
        r = self.tabwell("105" + db, "051", part, answers=["save " + out + "/"],
                         program=program)
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.errors(), [])
        [saved] = glob.glob(os.path.join(out, "*.xls"))
        self.assertEqual(r.of("save-dialog")[0]["answer"], saved)
        sheet = xlrd.open_workbook(saved).sheet_by_index(0)
        self.assertEqual(sheet.cell_value(0, 0), "공종코드")
        self.assertGreater(sheet.nrows, 1)

        # A report loads the module installed beside the program.
        r = self.tabwell("105" + db, "006", part, program=program)
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.errors(), [])
        [preview] = r.of("preview")
        self.assertGreater(preview["pages"], 0)


if __name__ == "__main__":
    unittest.main()
