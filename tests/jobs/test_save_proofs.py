"""Job 25 saves the proof images of an evidence database as files: one folder per review trade
item and reason title under the folder its third parameter names, the pictures from their first
byte on, and nothing outside that folder whatever the stored names hold."""
import os
import shutil
import signal
import sqlite3
import subprocess

from evidence_db import Pictures, make_evidence, reason_papers
from harness import JobTestCase, wait_for_file_open_in, without_root_overrides

CAPTION = "증빙자료 저장"
FAILED = " 파일저장중 오류가 발생하였습니다."
REMOVED = "\\/:*?\"'<>|"


def tree(folder):
    """relative path -> bytes of every file under the folder."""
    files = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                files[os.path.relpath(path, folder)] = f.read()
    return files


def folder_name(text):
    return "".join(ch for ch in text if ch not in REMOVED)


class SaveProofs(JobTestCase):
    def setUp(self):
        super().setUp()
        self.bid = self.make_bid("bid.db", "--items", "12", "--parts", "2")
        self.pictures = Pictures(self.bid)
        self.papers = reason_papers(self.bid)
        self.out = self.path("out")

    def evidence(self, proofs, links):
        return make_evidence(self.path("work", "evidence.db"), self.bid, proofs, links)

    def folder(self, br_no):
        part, detail, title, trade, name = self.papers[br_no]
        return os.path.join(folder_name("제%s공종-%s" % (trade, name)), folder_name(title))

    def save(self, evidence, out=None):
        r = self.tabwell("105" + self.bid, "025", evidence, out or self.out)
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.errors(), [])
        return r

    def test_every_stored_form_gives_its_file_or_none(self):
        forms = self.pictures.forms()
        proofs = {no: (name, kind, image, gif, "")
                  for no, (name, (kind, image, gif, _)) in enumerate(forms.items(), 1)}
        # Every proof belongs to paper 1, the GIF in lines to paper 3 as well.
        links = [(1, no) for no in proofs] + [(3, 5)]
        r = self.save(self.evidence(proofs, links))
        # A JPEG that does not decode is kept as stored, from its start on: never lost silently.
        forms["cut-off jpeg"] = forms["cut-off jpeg"][:3] + (forms["cut-off jpeg"][1],)
        expected = {}
        # A JPEG that no page can show is still the user's file: saved as stored.
        forms["cut-off jpeg"] = forms["cut-off jpeg"][:3] + (forms["cut-off jpeg"][1],)
        for no, (name, (kind, _, _, saved)) in enumerate(forms.items(), 1):
            if saved is not None:
                ext = ".GIF" if kind.upper() == "GIF" else ".JPG"
                expected[os.path.join(self.folder(1), name + ext)] = saved
        expected[os.path.join(self.folder(3), "gif in lines.GIF")] = self.pictures.gif
        self.assertEqual(tree(self.out), expected)
        self.assertEqual(r.messages(), [])
        progress = r.of("progress")
        self.assertEqual(progress[0]["caption"], CAPTION)
        self.assertEqual({p["caption"] for p in progress}, {CAPTION})
        self.assertEqual(progress[-1]["message"], "증빙자료 저장중입니다.")
        self.assertEqual(progress[-1]["state"], "close")
        self.assertEqual((progress[-1]["max"], progress[-1]["position"]), (8, 8))

    def test_stored_names_stay_inside_the_folder(self):
        with sqlite3.connect(self.bid) as c:
            # The item's name and the reason title hold the characters folder names leave out.
            part, detail = self.papers[1][:2]
            c.execute("UPDATE Bid_Detail SET BD_Name = '../철근: \"A\"|<B>' WHERE BP_Cd = ? AND "
                      "BD_DetailCd = ?", (part, detail))
            c.execute("UPDATE Bid_ReasonPaper SET BR_Title = '../../사유: 절감*?' WHERE BR_No = 1")
        self.papers = reason_papers(self.bid)
        jpeg = self.pictures.jpeg
        names = ["../../밖", "a/b", "..", "견적: 2026", "/"]
        proofs = {no: (name, "JPG", jpeg, None, "") for no, name in enumerate(names, 1)}
        self.save(self.evidence(proofs, [(1, no) for no in proofs]))
        folder = os.path.join("제%s공종-..철근 AB" % self.papers[1][3], "....사유 절감")
        self.assertEqual(self.folder(1), folder)
        self.assertEqual(tree(self.out), {
            os.path.join(folder, "....밖.JPG"): jpeg,
            os.path.join(folder, "ab.JPG"): jpeg,
            os.path.join(folder, "...JPG"): jpeg,
            os.path.join(folder, "견적: 2026.JPG"): jpeg,
            os.path.join(folder, ".JPG"): jpeg,
        })
        self.assertEqual(sorted(os.listdir(self.home)),
                         sorted(["run", "config", "tmp", "reports", "work", "out", "answers.txt",
                                 "transcript.jsonl"]))

    def test_a_folder_that_cannot_be_made_stops_and_keeps_what_was_saved(self):
        jpeg = self.pictures.jpeg
        proofs = {1: ("첫째", "JPG", jpeg, None, ""), 2: ("둘째", "JPG", jpeg, None, "")}
        evidence = self.evidence(proofs, [(1, 1), (3, 2)])
        first, second = self.folder(1), self.folder(3)

        def a_file_holds_its_name():
            with open(os.path.join(self.out, second.split(os.sep)[0]), "w") as f:
                f.write("x")
            return {second.split(os.sep)[0]: b"x"}

        def read_only():
            # The first paper's folder is there and writable; no other can be made.
            os.makedirs(os.path.join(self.out, first))
            os.chmod(self.out, 0o555)
            return {}

        blocks = [a_file_holds_its_name]
        try:
            subprocess.run(["true"], preexec_fn=without_root_overrides, check=True)
            blocks.append(read_only)
        except (OSError, subprocess.SubprocessError):
            pass  # root that may not give up its overrides writes into read-only folders
        for block in blocks:
            with self.subTest(block.__name__):
                os.makedirs(self.out)
                left = block()
                try:
                    r = self.tabwell("105" + self.bid, "025", evidence, self.out,
                                     preexec=without_root_overrides)
                finally:
                    os.chmod(self.out, 0o755)
                self.assertEqual(r.code, 0, r.stderr)
                self.assertEqual([(m["caption"], m["text"], m["icon"]) for m in r.of("message")],
                                 [("알림", FAILED, "warning")])
                self.assertEqual(r.of("progress")[-1]["state"], "close")
                left[os.path.join(first, "첫째.JPG")] = jpeg
                self.assertEqual(tree(self.out), left)
                shutil.rmtree(self.out)

    def test_a_gif_text_that_does_not_decode_is_a_failure(self):
        jpeg = self.pictures.jpeg
        text = self.pictures.gif_text(76)
        proofs = {1: ("첫째", "JPG", jpeg, None, ""), 2: ("깨진", "GIF", None, text[:-3], "")}
        r = self.save(self.evidence(proofs, [(1, 1), (1, 2)]))
        self.assertEqual([m["text"] for m in r.of("message")], [FAILED])
        self.assertEqual(list(tree(self.out).values()), [jpeg])

    def test_gif_bytes_under_the_jpg_type_are_a_failure(self):
        jpeg, gif = self.pictures.jpeg, self.pictures.gif
        proofs = {1: ("첫째", "JPG", jpeg, None, ""), 2: ("가짜", "JPG", gif, None, "")}
        r = self.save(self.evidence(proofs, [(1, 1), (1, 2)]))
        self.assertEqual([m["text"] for m in r.of("message")], [FAILED])
        self.assertEqual(tree(self.out), {os.path.join(self.folder(1), "첫째.JPG"): jpeg})

    def test_a_link_planted_inside_the_target_is_not_followed(self):
        jpeg = self.pictures.jpeg
        evidence = self.evidence({1: ("첫째", "JPG", jpeg, None, "")}, [(1, 1)])
        trade, title = self.folder(1).split(os.sep)
        elsewhere = self.path("elsewhere")
        victim = os.path.join(elsewhere, "첫째.JPG")
        # A link at either folder of the proof's path, or at the file's own name.
        plants = {
            "trade folder": (trade, elsewhere),
            "title folder": (os.path.join(trade, title), elsewhere),
            "file": (os.path.join(trade, title, "첫째.JPG"), victim),
        }
        for where, (link, to) in plants.items():
            with self.subTest(where):
                for folder in (self.out, elsewhere):
                    shutil.rmtree(folder, ignore_errors=True)
                os.makedirs(elsewhere)
                with open(victim, "wb") as f:
                    f.write(b"kept")
                os.makedirs(os.path.dirname(os.path.join(self.out, link)), exist_ok=True)
                os.symlink(to, os.path.join(self.out, link))
                r = self.save(evidence)
                self.assertEqual(os.listdir(elsewhere), ["첫째.JPG"])  # nothing made outside
                with open(victim, "rb") as f:
                    self.assertEqual(f.read(), b"kept")
                if where == "file":
                    # The link is replaced by the proof.
                    self.assertEqual(r.messages(), [])
                    self.assertEqual(tree(self.out), {self.folder(1) + "/첫째.JPG": jpeg})
                else:
                    self.assertEqual(r.messages(), [FAILED])

    def test_a_stop_leaves_no_temporary_file(self):
        # Big enough to be caught while they are written.
        big = self.pictures.jpeg + b"\0" * (24 << 20)
        proofs = {no: ("큰%d" % no, "JPG", big, None, "") for no in range(1, 7)}
        evidence = self.evidence(proofs, [(1, no) for no in proofs])
        target = os.path.join(self.out, self.folder(1))
        os.makedirs(target)
        stale = os.path.join(target, ".tabwell-Ab12Cd")  # left by an earlier version's kill
        with open(stale, "wb") as f:
            f.write(b"x")
        proc = self.start_tabwell("105" + self.bid, "025", evidence, self.out)
        wait_for_file_open_in(self, proc, target)
        proc.send_signal(signal.SIGKILL)
        proc.wait(timeout=60)
        self.assertEqual(os.listdir(target), [])

    def test_parameters_and_a_missing_database(self):
        r = self.tabwell("105" + self.bid, "025", " ", "")
        self.assertEqual(r.code, 0, r.stderr)
        self.assertEqual(r.messages(), ["파라미터(sParam2= , sParam3=)를 확인하세요!!!"])
        missing = self.path("work", "없는.db")
        r = self.save(missing)
        self.assertEqual(r.messages(), ["증빙자료 데이터베이스 파일을 찾을 수 없습니다: " + missing])
        self.assertFalse(os.path.exists(missing))
        self.assertFalse(os.path.exists(self.out))
