"""Runs a report job the way the report tests need it: organisation 1 from the basic bid
database of a data folder beside a copy of the program, and the rendered text dump as pages."""
import os
import shutil

import harness


def run_report(case, db, job, *params, org="105", answers=()):
    """The run of a report job; organisation "101" reads `db` as the basic bid database."""
    program = None
    if org == "101":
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
        db = "/nowhere.db"
    r = case.tabwell(org + db, job, *params, program=program, answers=answers)
    case.assertEqual(r.code, 0, r.stderr + str(r.events))
    case.assertEqual(r.errors(), [])
    return r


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
