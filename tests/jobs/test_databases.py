"""Opening the databases: nothing is created by opening, a missing file is named, and the data
folder of the installation may be read-only."""
import os
import shutil
import sqlite3
import stat

from harness import JobTestCase, TABWELL

MISSING = "데이터베이스 파일을 찾을 수 없습니다: "


class OpeningDatabases(JobTestCase):
    def private_install(self):
        """A copy of the program in an installation of its own: <prefix>/bin, lib, data."""
        prefix = self.path("prefix")
        build = os.path.dirname(os.path.dirname(TABWELL))
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "data"))
        shutil.copy2(TABWELL, os.path.join(prefix, "bin", "tabwell"))
        shutil.copytree(os.path.join(build, "lib"), os.path.join(prefix, "lib"))
        return prefix

    def test_a_bid_database_that_is_not_there_is_named_and_not_created(self):
        missing = os.path.join(self.work, "nowhere", "bid.db")
        for path in (missing, os.path.join(self.work, "bid.db")):
            r = self.tabwell("105" + path, "051", "1")
            self.assertEqual(r.code, 2)
            self.assertEqual(r.errors(), [MISSING + path])
            self.assertFalse(os.path.exists(path))

    def test_the_data_folder_gains_no_files_and_may_be_read_only(self):
        prefix = self.private_install()
        data = os.path.join(prefix, "data")
        db = self.make_bid("bid.db", "--items", "3", "--parts", "1")
        program = os.path.join(prefix, "bin", "tabwell")
        os.chmod(data, stat.S_IRUSR | stat.S_IXUSR)
        self.addCleanup(os.chmod, data, stat.S_IRWXU)
        r = self.tabwell("105" + db, "180", program=program)
        self.assertEqual((r.code, r.errors()), (0, []))
        # Organisation 101 reads the basic bid database of the data folder, which is missing.
        r = self.tabwell("101" + db, "180", program=program)
        self.assertEqual(r.code, 2)
        self.assertEqual(r.errors(), [MISSING + os.path.join(data, "basicbiddataPPS.db")])
        self.assertEqual(os.listdir(data), [])


class DatabaseRefusals(JobTestCase):
    """A database that refuses is named in a Korean sentence before SQLite's own text."""

    BUSY = "다른 프로그램이 데이터베이스를 사용하고 있습니다.\r"

    def test_a_locked_database_at_start_up(self):
        db = self.make_bid("bid.db", "--items", "3", "--parts", "1")
        holder = sqlite3.connect(db, isolation_level=None)
        self.addCleanup(holder.close)
        holder.execute("BEGIN EXCLUSIVE")
        r = self.tabwell("105" + db, "180", timeout=20)
        self.assertEqual(r.code, 2)
        self.assertTrue(r.errors()[0].startswith(self.BUSY), r.errors())
        self.assertIn("locked", r.errors()[0])

    def test_a_locked_database_when_the_registration_number_is_stored(self):
        db = self.make_bid("bid.db", "--items", "3", "--parts", "1")
        settings = os.path.join(self.config_dir, "My Company")
        os.makedirs(settings)
        with open(os.path.join(settings, "My Program.conf"), "w") as f:
            f.write("[Settings]\nCompanyReg=1234567890\n")
        holder = sqlite3.connect(db, isolation_level=None)
        self.addCleanup(holder.close)
        holder.execute("BEGIN IMMEDIATE")  # others may read, nobody else may write
        r = self.tabwell("105" + db, "142", timeout=20)
        self.assertEqual(r.code, 0)
        [text] = r.messages()
        self.assertTrue(text.startswith("사업자등록번호를 저장하지 못했습니다.\r" + self.BUSY), text)
