"""Runs one job suite for ctest: exit code 0 when every test passed, 1 when one failed, and
SKIPPED (the suite's SKIP_RETURN_CODE) when none failed but some were skipped, so that ctest
shows the suite as skipped instead of passed. The skipped tests and their reasons are listed."""
import sys
import unittest

SKIPPED = 77


def main(module):
    suite = unittest.defaultTestLoader.loadTestsFromName(module)
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    if not result.wasSuccessful():
        return 1
    if result.skipped:
        print("\nskipped:", file=sys.stderr)
        for test, reason in result.skipped:
            print("  %s: %s" % (test.id(), reason), file=sys.stderr)
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
