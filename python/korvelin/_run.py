"""Runs of data sets."""
import os

from . import _korvelin
from ._errors import InputError
from ._inputs import Inputs
from ._result import Result
from ._tables import series_text

# The input file a run is named after when its data set came from memory;
# Result.to_files names the files after its own base name.
_MEMORY_NAME = "korvelin.inp"


def run(inputs, series=None):
    """Runs every time step of ``inputs`` (an Inputs, or the path of an
    input file, read as ``Inputs.read`` reads it) as ``korvelin-batch run``
    runs its input file, and returns the Result.

    ``series``, the inputs that change from step to step: a DataFrame
    (index or column ``step``, a column per symbol, NaN = keep the value in
    force) or the path of a step-series CSV file, checked as
    ``korvelin-batch run --series`` checks it.

    Raises InputError with the programs' lines when the data set or the
    series is refused before the first step. A step refused later gives a
    Result with status ``'rejected'``, its errors and the steps before it.
    Ctrl+C stops the run between two steps with KeyboardInterrupt.
    """
    name = _MEMORY_NAME
    if isinstance(inputs, (str, os.PathLike)):
        name = os.fspath(inputs)
        inputs = Inputs.read(name)
    elif not isinstance(inputs, Inputs):
        raise TypeError("run() takes korvelin.Inputs or the path of an input file")
    text, series_name = (None, "") if series is None else series_text(series)
    outcome = _korvelin.run(inputs._data, name, text, series_name)
    if outcome.refused_before_first_step:
        raise InputError(outcome.errors)
    return Result(outcome)
