# Runs Debian's Orca as its own launcher does, with one change: every line
# of its debug file is flushed as it is written. Orca writes the file with
# Python's block buffering, so its lines would reach the file only 8 KB at
# a time, long after they were said, and a test could neither see when Orca
# is ready nor time what it says.
import runpy
import sys

from orca import debug

_println = debug.println


def println(*args, **kwargs):
    _println(*args, **kwargs)
    if debug.debugFile:
        debug.debugFile.flush()


debug.println = println
sys.argv[0] = "/usr/bin/orca"
runpy.run_path("/usr/bin/orca", run_name="__main__")
