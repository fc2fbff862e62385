"""The exceptions of the package: standard Python exceptions underneath, so
that a caller can catch them as ``FileNotFoundError``, ``PermissionError``,
``OSError`` or ``ValueError``, each with the program's own message."""


class InputError(ValueError):
    """A data set, a series or a sweep the programs refuse: ``lines``
    holds their messages, one a line."""

    def __init__(self, lines):
        self.lines = list(lines)
        super().__init__("\n".join(self.lines))


class ValueNotHeldError(InputError):
    """A value the input file cannot hold: ``symbol``, the ``value`` given
    and the ``nearest`` value the file holds. The input file now keeps
    every value as given, so the package no longer raises it; the class
    stays for code that catches it."""

    def __init__(self, lines, symbol=None, value=None, nearest=None):
        super().__init__(lines)
        self.symbol = symbol
        self.value = value
        self.nearest = nearest


class WorkerThreadsError(RuntimeError):
    """Not even one worker thread of a calibration, an analysis or a sweep
    could be started (a limit on memory or processes): give fewer
    ``threads``, or raise the limit. Fewer threads than asked for are no
    error: the work runs on those the system gives."""


class KorvelinFileError(OSError):
    """A file that cannot be read or written: the program's message, and
    the file's name in ``filename``."""

    def __init__(self, message, filename=None):
        super().__init__(message)
        self.filename = filename

    def __str__(self):
        return self.args[0] if self.args else ""


class FileMissingError(KorvelinFileError, FileNotFoundError):
    """A file to be read that does not exist."""


class FileAccessError(KorvelinFileError, PermissionError):
    """A file or folder that may not be read or written."""


def file_error(message, filename=None, writing=False):
    """The file exception that fits ``filename`` as it stands now: missing,
    not accessible, or another problem (a damaged file, a full disk)."""
    import errno
    import os

    cls = KorvelinFileError
    if filename:
        parent = os.path.dirname(os.path.abspath(filename))
        exists = os.path.exists(filename)
        if writing:
            if not os.path.isdir(parent):
                cls = FileMissingError
            elif exists and not os.path.isdir(filename) and not os.access(filename, os.W_OK):
                cls = FileAccessError
            elif not exists and not os.access(parent, os.W_OK | os.X_OK):
                cls = FileAccessError
        elif not exists:
            cls = FileMissingError
        elif not os.access(filename, os.R_OK):
            cls = FileAccessError
    err = cls(message, filename)
    err.errno = {FileMissingError: errno.ENOENT, FileAccessError: errno.EACCES}.get(cls)
    return err
