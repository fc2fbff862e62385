"""Studies over real time from Python: runs of any length."""
import pandas as pd
import pytest

import korvelin


def test_steps_carry_the_run_on():
    inputs = korvelin.Inputs.defaults()
    today = korvelin.run(inputs).steps
    longer = korvelin.run(inputs, steps=40).steps
    assert list(longer.index) == list(range(41))
    # The first Ntst steps are today's run, number for number.
    pd.testing.assert_frame_equal(longer.iloc[:13], today)
    assert inputs.Ntst == 12


def test_series_beyond_ntst_needs_steps():
    inputs = korvelin.Inputs.defaults()
    series = pd.DataFrame({"Pp": [0.5, 0.4]}, index=pd.Index([1, 30], name="step"))
    with pytest.raises(korvelin.InputError) as err:
        korvelin.run(inputs, series=series)
    assert "the run has 12 time steps (Ntst); to run the series to its last step, give steps=30" in str(err.value)
    assert len(korvelin.run(inputs, series=series, steps=30).steps) == 31


@pytest.mark.parametrize("steps", [0, 1_000_001, 2.5, True])
def test_bad_step_counts_are_refused(steps):
    with pytest.raises(ValueError):
        korvelin.run(korvelin.Inputs.defaults(), steps=steps)


def test_sweep_runs_every_scenario_that_long():
    table = korvelin.sweep(korvelin.Inputs.defaults(), {"Gw": [0.1, 0.2]}, threads=1, steps=36)
    assert table["steps"].tolist() == [36, 36]
    # Another length is another sweep.
    other = korvelin.sweep(korvelin.Inputs.defaults(), {"Gw": [0.1, 0.2]}, threads=1)
    assert table["sweep"][0] != other["sweep"][0]
