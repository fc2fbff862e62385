"""Runs of data sets."""
import os

from . import _korvelin
from ._inputs import InputError, Inputs
from ._result import Result

# The input file a run is named after when its data set came from memory;
# Result.to_files names the files after its own base name.
_MEMORY_NAME = "korvelin.inp"


def run(inputs, series=None):
    """Runs every time step of ``inputs`` as ``korvelin-batch run`` runs
    its input file, and returns the Result.

    Raises InputError with the programs' lines when the data set is
    refused before the first step. A step refused later gives a Result
    with status ``'rejected'``, its errors and the steps before it.
    """
    if not isinstance(inputs, Inputs):
        raise TypeError("run() takes korvelin.Inputs")
    if series is not None:
        _step_series(series)
    outcome = _korvelin.run(inputs._data, _MEMORY_NAME)
    if outcome.refused_before_first_step:
        raise InputError(outcome.errors)
    return Result(outcome)


def _step_series(series):
    # A DataFrame (index or column ``step``, a column per symbol, NaN =
    # keep) or the path of a step-series CSV file, checked as the batch
    # checks it, becomes the input changes before each step.
    if isinstance(series, (str, os.PathLike)) or hasattr(series, "columns"):
        raise NotImplementedError("step series are not yet available in this build")
    raise TypeError("series is a DataFrame or the path of a step-series CSV file")


def sweep(base, scenarios, series=None, threads=None, client=None):
    """The sweep table of ``korvelin-batch sweep`` as a DataFrame: one run
    of ``base`` per scenario (a DataFrame with a column per symbol, or a
    dict of lists whose product is taken), in threads, or on the workers of
    a dask.distributed ``client``."""
    raise NotImplementedError("sweeps are not yet available in this build")
