"""Korvelin from Python: read and change a data set, run it, and get the
results as pandas DataFrames and matplotlib figures.

    import korvelin
    inputs = korvelin.Inputs.read("case.inp")
    inputs.Gw = 0.2
    result = korvelin.run(inputs)
    result.steps["CrA"]
    result.plot("CrA").savefig("cra.png")
    table = korvelin.sweep(inputs, {"Gw": [0.1, 0.2], "Fw": [0.5, 0.8]})
    fields = korvelin.region(geopandas.read_file("fields.gpkg"), inputs)
    fitted = korvelin.calibrate(inputs, observed=frame, fit={"Flr": (0.4, 1.0)})
    indices = korvelin.sensitivity(inputs, {"Flr": (0.4, 1.0), "Go": (0, 0.2)}, method="sobol")
"""
from . import _korvelin
from ._errors import (FileAccessError, FileMissingError, InputError, KorvelinFileError,
                      ValueNotHeldError, WorkerThreadsError)
from ._inputs import Inputs
from ._result import Result
from ._run import PlausibilityWarning, run
from ._sweep import sweep
from ._region import region
from ._calibrate import Calibration, calibrate, sensitivity
from ._weather import EstimateWarning, crops, et0, forcing
from ._drainage import design_spacing, drain_factors

# The version of the program the package belongs to.
__version__ = _korvelin.__version__

__all__ = ["Inputs", "Result", "run", "sweep", "region", "calibrate", "sensitivity", "Calibration", "InputError",
           "ValueNotHeldError", "KorvelinFileError", "FileMissingError", "FileAccessError", "WorkerThreadsError",
           "PlausibilityWarning", "et0", "forcing", "crops", "EstimateWarning", "__version__", "drain_factors",
           "design_spacing"]
