"""The closed balances from Python: they change the default data set's
results and say so, in the run's Result and in the sweep's table."""
import pytest

import korvelin


def test_closed_balances_change_the_default_results_and_are_recorded():
    inputs = korvelin.Inputs.defaults()
    specified = korvelin.run(inputs)
    closed = korvelin.run(inputs, balances="closed")
    assert specified.balances == "specified" and closed.balances == "closed"
    assert not specified.steps["Dw"].equals(closed.steps["Dw"])
    # The specified water table alternates with constant inputs; the closed one settles.
    assert closed.steps["Dw"].iloc[-1] == pytest.approx(closed.steps["Dw"].iloc[-2], abs=1e-3)
    with pytest.raises(ValueError):
        korvelin.run(inputs, balances="open")


def test_a_closed_sweep_has_a_balances_column_and_its_own_identity():
    inputs = korvelin.Inputs.defaults()
    specified = korvelin.sweep(inputs, {"Gw": [0, 0.1]}, threads=1)
    closed = korvelin.sweep(inputs, {"Gw": [0, 0.1]}, threads=1, balances="closed")
    assert "balances" not in specified.columns
    assert list(closed["balances"]) == ["closed", "closed"]
    assert list(closed.columns).index("balances") == list(closed.columns).index("sweep") + 1
    assert (closed["sweep"] != specified["sweep"]).all()
    assert (closed["Dw_end"] != specified["Dw_end"]).any()


def test_a_closed_daily_run_leaves_nothing_unbooked():
    inputs = korvelin.Inputs.defaults().convert("Day")
    closed = korvelin.run(inputs, steps=365, balances="closed")
    assert abs(closed.discrepancy["water"]) < 1e-9
    assert abs(closed.discrepancy["salt"]) < 1e-9
    budget = closed.budget
    assert budget["column_water_discrepancy_cumulative"].iloc[-1] == pytest.approx(
        closed.discrepancy["water"], abs=1e-15)
    # The specified balances search the water table in 1 mm moves: a
    # daily run leaves water unbooked.
    specified = korvelin.run(inputs, steps=365)
    assert abs(specified.discrepancy["water"]) > 0.01
