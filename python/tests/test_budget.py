"""Result.budget holds the numbers of korvelin-batch run --budget."""
import pandas as pd
import pytest

import korvelin
from conftest import batch, generated_inputs, Exit


def _batch_budget(inputs, *extra):
    inputs.write("b.inp")
    code, _out, err = batch("run", "b.inp", "--budget", "b.csv", *extra)
    return code, pd.read_csv("b.csv", index_col="step", float_precision="round_trip")


@pytest.mark.parametrize("seed", range(16))
def test_budget_is_the_batch_budget(seed, workdir):
    # As the input file holds it: the batch runs the file.
    generated_inputs(seed).write("g.inp")
    inputs = korvelin.Inputs.read("g.inp")
    try:
        result = korvelin.run(inputs)
    except korvelin.InputError:
        pytest.skip("refused before its first step: no budget")
    code, expected = _batch_budget(inputs)
    budget = result.budget
    assert len(budget) == len(result.steps) - 1
    assert list(budget.index) == list(range(1, len(budget) + 1))
    pd.testing.assert_frame_equal(budget, expected, check_exact=True)
    assert (budget.dtypes == "float64").all()


def test_budget_of_a_run_with_a_series_and_a_late_refusal(workdir):
    inputs = korvelin.Inputs.defaults()
    inputs.Ntst = 6
    series = pd.DataFrame({"step": [2, 3, 5], "Gw": [0.4, 0, 0.2]})
    series.to_csv("s.csv", index=False)
    code, expected = _batch_budget(inputs, "--series", "s.csv")
    result = korvelin.run(inputs, series=series)
    assert code == Exit.Refused and result.status == "rejected"
    budget = result.budget
    assert list(budget.index) == [1, 2, 3, 4]
    pd.testing.assert_frame_equal(budget, expected, check_exact=True)
    # The pumping of the series is the aquifer's outflow of its steps.
    assert budget.loc[2, "aquifer_water_pumping"] == pytest.approx(0.4)
    assert budget.loc[3, "aquifer_water_pumping"] == 0


def test_budget_columns_and_terms():
    result = korvelin.run(korvelin.Inputs.defaults())
    budget, steps = result.budget, result.steps.loc[1:]
    assert budget.index.name == "step"
    for zone in ("root_zone", "transition_zone", "aquifer", "column"):
        for kind in ("water", "salt"):
            assert f"{zone}_{kind}_discrepancy" in budget.columns
            assert f"{zone}_{kind}_discrepancy_pct" in budget.columns
    # All three land types are present: the rain on the root zone is Pp;
    # the aquifer loses the pumping Gw.
    pp = korvelin.Inputs.defaults().Pp
    assert budget["root_zone_water_rain"].tolist() == pytest.approx([pp] * len(budget))
    assert budget["aquifer_water_pumping"].tolist() == pytest.approx(steps["Gw"].tolist())
