"""Keeps the process name that the screen reader was started under.

Orca renames its process "orca" through setproctitle, where that module is
found, and another Orca of the same user looks for that name: to end it
(--replace) or to refuse to start beside it. The test's Orca is started from
a link named otherwise, which gives its process that name, and finds this
module first on its path: renaming does nothing, so no other Orca finds it.
"""


def setproctitle(_title):
    pass
