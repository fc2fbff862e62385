"""Korvelin from Python: read and change a data set, run it, and get the
results as pandas DataFrames and matplotlib figures.

    import korvelin
    inputs = korvelin.Inputs.read("case.inp")
    inputs.Gw = 0.2
    result = korvelin.run(inputs)
    result.steps["CrA"]
    result.plot("CrA").savefig("cra.png")
    table = korvelin.sweep(inputs, {"Gw": [0.1, 0.2], "Fw": [0.5, 0.8]})
"""
from ._inputs import InputError, Inputs
from ._result import Result
from ._run import run
from ._sweep import sweep

__all__ = ["Inputs", "InputError", "Result", "run", "sweep"]
