"""Runs a report job the way the report tests need it: organisation 1 from the basic bid
database of a data folder beside a copy of the program, and the rendered text dump as pages."""
import os
import shutil
import sqlite3

import harness
from harness import JobTestCase


def basic_bid_program(case, db):
    """A copy of the program in a prefix of the case's own, with `db` as the basic bid database
    of its data folder: organisation 1 reads that one instead of the named database."""
    prefix = case.path("prefix")
    program = os.path.join(prefix, "bin", "tabwell")
    if not os.path.exists(program):
        os.makedirs(os.path.join(prefix, "bin"))
        os.makedirs(os.path.join(prefix, "data"))
        shutil.copy2(harness.TABWELL, program)
        # The GUI module is found beside the program's folder.
        build = os.path.dirname(os.path.dirname(harness.TABWELL))
        os.symlink(os.path.join(build, "lib"), os.path.join(prefix, "lib"))
    shutil.copy(db, os.path.join(prefix, "data", "basicbiddataPPS.db"))
    return program


def run_report(case, db, job, *params, org="105", answers=(), env=None):
    """The run of a report job, which must end well; organisation "101" reads `db` as the basic
    bid database."""
    program = None
    if org == "101":
        program = basic_bid_program(case, db)
        db = "/nowhere.db"
    r = case.tabwell(org + db, job, *params, program=program, answers=answers, env=env)
    case.assertEqual(r.code, 0, r.stderr + str(r.events))
    case.assertEqual(r.errors(), [])
    return r


def refill(db, tables, script=None):
    """Empties `tables` of the bid `db` and runs `script` (the rows of a fixture) on it."""
    con = sqlite3.connect(db)
    with con:
        for table in tables:
            con.execute("DELETE FROM " + table)
        if script:
            con.executescript(script)
    con.close()


def dump_pages(event):
    """The text dump of a preview event as a list of pages, each a list of its non-empty lines."""
    with open(event["text"], encoding="utf-8") as f:
        pages = []
        for line in f.read().split("\n"):
            if line.startswith("=== page "):
                pages.append([])
            elif pages and line:
                pages[-1].append(line)
    return pages


def preview_pages(case, db, job, *params, org="105"):
    """The one preview event of a report job and its dump's pages, as many as the event says."""
    r = run_report(case, db, job, *params, org=org)
    [event] = r.of("preview")
    pages = dump_pages(event)
    case.assertEqual(len(pages), event["pages"])
    return event, pages


def dump_lines(event):
    """The non-empty lines of all pages of the text dump, one list."""
    return [line for page in dump_pages(event) for line in page]


class ReportCase(JobTestCase):
    """What the report job tests share: statements on a bid, the dump's pages and lines, and
    runs of printed texts."""

    def sql(self, db, *statements):
        with sqlite3.connect(db) as con:
            for s in statements:
                con.execute(s)

    def pages(self, event):
        return dump_pages(event)

    def lines(self, event):
        return [line for page in self.pages(event) for line in page]

    def assertRuns(self, lines, *runs):
        """Each run of texts is printed in this order, one right after the other."""
        for run in runs:
            run = list(run)
            found = any(lines[i:i + len(run)] == run for i in range(len(lines)))
            self.assertTrue(found, "%s not printed in order in\n%s" % (run, "\n".join(lines)))
