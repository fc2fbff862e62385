"""Korvelin from Python: read and change a data set, run it, and get the
results as pandas DataFrames and matplotlib figures.

    import korvelin
    inputs = korvelin.Inputs.read("case.inp")
    inputs.Gw = 0.2
    result = korvelin.run(inputs)
    result.steps["CrA"]
    result.plot("CrA").savefig("cra.png")
"""
from ._inputs import InputError, Inputs
from ._result import Result
from ._run import run, sweep

__all__ = ["Inputs", "InputError", "Result", "run", "sweep"]
