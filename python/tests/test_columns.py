"""A run keeps the numbers of its blocks only: the tables are the caller's
own, and whatever wants the whole records (the files, the budget, the
drains, the graphs) gets those of the run as it was computed."""
import numpy as np
import pandas as pd
import pandas.testing as pdt

import korvelin


def _daily(steps):
    inputs = korvelin.Inputs.defaults()
    inputs.convert("Day")
    return inputs, korvelin.run(inputs, steps=steps)


def test_tables_are_the_callers_own():
    _, result = _daily(40)
    for table in ("steps", "frequency"):
        first = getattr(result, table)
        kept = first.copy()
        first.iloc[:, :] = -7.0
        first.iloc[3, 0] = 5.0
        pdt.assert_frame_equal(getattr(result, table), kept)
        assert not np.isnan(kept.to_numpy()).all()


def test_records_wanted_later_are_those_of_the_run_as_computed(workdir):
    inputs = korvelin.Inputs.defaults()
    frame = pd.DataFrame({"Io": [0.1, np.nan, 0.04]}, index=pd.Index([2, 5, 9], name="step"))
    # What the run was given changes afterwards; the run does not.
    given = inputs.copy()
    result = korvelin.run(given, series=frame)
    steps, budget = result.steps, result.budget
    frame.loc[5, "Io"] = 0.3
    given.Io = 0.2
    result.to_files("a")
    later = {name: open(name, "rb").read() for name in ("a.res", "a.frq")}
    again = korvelin.run(inputs, series=pd.DataFrame({"Io": [0.1, np.nan, 0.04]},
                                                     index=pd.Index([2, 5, 9], name="step")))
    again.to_files("a")
    assert later == {name: open(name, "rb").read() for name in ("a.res", "a.frq")}
    pdt.assert_frame_equal(result.budget, again.budget)
    pdt.assert_frame_equal(result.budget, budget)
    pdt.assert_frame_equal(result.steps, steps)
    pdt.assert_frame_equal(result.drainage, again.drainage)
    assert result.discrepancy == again.discrepancy
    for key in ("CrA", "Gd"):
        graph, other = result._outcome.group_graph(key, "a.res"), again._outcome.group_graph(key, "a.res")
        assert [c["values"].tolist() for c in graph["curves"]] == [c["values"].tolist() for c in other["curves"]]
        assert graph["curves"]
