"""Job 33 against a local HTTP server: the notice lines of the page in <prefix>/Temp/broad.txt,
the failure message and result 1 when there is no page, and a notice file that cannot be written
changing nothing but the file."""
import http.server
import os
import shutil
import socket
import stat
import threading

from harness import JobTestCase, TABWELL

MARKER = '<A style="COLOR: white" href="#" onclick="openWindow()">'
CLOSE = "</A></FONT></TD>"
FAILED = "네트웍이 연결되어있지 않거나 해당 공지가 없습니다."


def notice(title):
    """One notice as the host's page writes it: the anchor, the title, the closing line."""
    return "<TR><TD><FONT>" + MARKER + "\r\n" + title + "\r\n" + CLOSE + "\r\n"


PAGE_HEAD = "<HTML><BODY><TABLE>\r\n"
PAGE_TAIL = "</TABLE></BODY></HTML>\r\n"
THREE = PAGE_HEAD + notice("설 연휴 고객센터 휴무 안내") + notice("입찰 프로그램 업데이트") \
    + notice("공지 셋째 (3)") + PAGE_TAIL

PAGES = {
    "/three": (200, "text/html; charset=utf-8", THREE.encode("utf-8")),
    "/comment": (200, "text/html", (PAGE_HEAD + notice("서버 <!-- 임시 -->점검 안내")
                                    + PAGE_TAIL).encode("utf-8")),
    "/closing": (200, "text/html", (PAGE_HEAD + "<TD>" + MARKER + "\r\n  " + CLOSE + "\r\n"
                                    + notice("다음 공지") + PAGE_TAIL).encode("utf-8")),
    "/none": (200, "text/html", (PAGE_HEAD + "<TD>공지가 없습니다</TD>\r\n" + PAGE_TAIL)
              .encode("utf-8")),
    "/euc-kr": (200, "text/html; charset=euc-kr",
                (PAGE_HEAD + notice("똠방각하 공사 입찰 공고") + PAGE_TAIL).encode("cp949")),
}


class NoticeServer(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        if self.path == "/moved":
            self.send_response(302)
            self.send_header("Location", "/three")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        if self.path not in PAGES:
            self.send_error(404)
            return
        status, content_type, body = PAGES[self.path]
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class NoticeFetch(JobTestCase):
    def setUp(self):
        super().setUp()
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), NoticeServer)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.addCleanup(self.server.server_close)
        self.addCleanup(self.server.shutdown)
        # An installation of its own, so that its Temp folder is this test's.
        self.prefix = self.path("prefix")
        build = os.path.dirname(os.path.dirname(TABWELL))
        os.makedirs(os.path.join(self.prefix, "bin"))
        os.makedirs(os.path.join(self.prefix, "data"))
        self.program = os.path.join(self.prefix, "bin", "tabwell")
        shutil.copy2(TABWELL, self.program)
        shutil.copytree(os.path.join(build, "lib"), os.path.join(self.prefix, "lib"))
        self.temp = os.path.join(self.prefix, "Temp")
        self.notice_file = os.path.join(self.temp, "broad.txt")
        self.db = self.make_bid("bid.db", "--items", "3", "--parts", "1")

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.server.server_address[1], path)

    def fetch(self, address, env=None, timeout=120):
        r = self.tabwell("105" + self.db, "033", address, program=self.program, env=env,
                         timeout=timeout)
        self.assertEqual((r.errors(), r.messages()), ([], []), r.stderr)
        return r

    def notice_text(self):
        with open(self.notice_file, "rb") as f:
            return f.read().decode("utf-8")

    def test_pages_and_failures(self):
        refused = socket.socket()
        refused.bind(("127.0.0.1", 0))
        refused_url = "http://127.0.0.1:%d/" % refused.getsockname()[1]
        refused.close()
        # Accepts the connection (the kernel does) and never answers.
        silent = socket.socket()
        self.addCleanup(silent.close)
        silent.bind(("127.0.0.1", 0))
        silent.listen(4)
        silent_url = "http://127.0.0.1:%d/" % silent.getsockname()[1]

        three = "설 연휴 고객센터 휴무 안내\r\r\n입찰 프로그램 업데이트\r\r\n공지 셋째 (3)\r\r\n"
        failed = FAILED + "\r\n"
        # Each run replaces the whole file: a shorter text follows a longer one.
        cases = (
            ("three notices in page order", self.url("/three"), 0, three),
            ("a page without notices is one empty line", self.url("/none"), 0, "\r\n"),
            ("a comment is left out", self.url("/comment"), 0, "서버 점검 안내\r\r\n"),
            ("a 404", self.url("/missing"), 1, failed),
            ("a redirect is followed", self.url("/moved"), 0, three),
            ("the closing line alone", self.url("/closing"), 0, "\r\n\r\n다음 공지\r\r\n"),
            ("a refused connection", refused_url, 1, failed),
            ("an EUC-KR page", self.url("/euc-kr"), 0, "똠방각하 공사 입찰 공고\r\r\n"),
            ("no address", "", 1, failed),
        )
        for what, address, code, text in cases:
            with self.subTest(what):
                r = self.fetch(address)
                self.assertEqual(r.code, code, r.stderr)
                self.assertEqual(self.notice_text(), text)
                # The file holds the fixed words; why the fetch failed is noted beside them.
                notes = [e["text"] for e in r.of("note")]
                self.assertEqual(len(notes), code)
                for note in notes:
                    self.assertIn("Tabwell: " + note, r.stderr)
        with self.subTest("a server that never answers"):
            # The test's own limit is well above the time-out set for the run.
            r = self.fetch(silent_url, env={"TABWELL_HTTP_TIMEOUT": "1"}, timeout=30)
            self.assertEqual(r.code, 1, r.stderr)
            self.assertEqual(self.notice_text(), failed)
        self.assertEqual(os.listdir(self.temp), ["broad.txt"])

    def test_a_notice_file_that_cannot_be_written_leaves_the_result(self):
        def temp_is_a_file():
            with open(self.temp, "w") as f:
                f.write("x")

        def file_is_a_folder():
            os.makedirs(os.path.join(self.notice_file, "inside"))

        def temp_is_read_only():
            os.makedirs(self.temp)
            os.chmod(self.temp, stat.S_IRUSR | stat.S_IXUSR)

        blocks = [temp_is_a_file, file_is_a_folder]
        if os.geteuid() != 0:  # root writes into a read-only folder
            blocks.append(temp_is_read_only)
        for block in blocks:
            for address, code in ((self.url("/three"), 0), (self.url("/missing"), 1)):
                with self.subTest(block.__name__, code=code):
                    block()
                    try:
                        r = self.fetch(address)
                        self.assertEqual(r.code, code, r.stderr)
                        # Nothing was written, and nothing was left beside it.
                        if os.path.isdir(self.temp):
                            self.assertLessEqual(set(os.listdir(self.temp)), {"broad.txt"})
                            self.assertFalse(os.path.isfile(self.notice_file))
                        else:
                            with open(self.temp) as f:
                                self.assertEqual(f.read(), "x")
                    finally:
                        if os.path.isdir(self.temp):
                            os.chmod(self.temp, stat.S_IRWXU)
                            shutil.rmtree(self.temp)
                        elif os.path.exists(self.temp):
                            os.remove(self.temp)
