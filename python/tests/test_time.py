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


def test_dated_run_indexes_its_tables_by_date():
    import datetime

    inputs = korvelin.Inputs.defaults()
    plain = korvelin.run(inputs)
    for start in ("2024-01-01", datetime.date(2024, 1, 1), pd.Timestamp("2024-01-01")):
        dated = korvelin.run(inputs, start=start)
        steps = dated.steps
        assert isinstance(steps.index, pd.DatetimeIndex) and steps.index.name == "date"
        assert [d.strftime("%Y-%m-%d") for d in steps.index[:3]] == ["2023-12-31", "2024-01-31", "2024-02-29"]
        assert steps["step"].tolist() == list(range(13))
        pd.testing.assert_frame_equal(steps.set_index("step"), plain.steps)
        assert dated.budget.index[0] == pd.Timestamp("2024-01-31")
        assert dated.frequency.index[-1] == pd.Timestamp("2024-12-31")
    with pytest.raises(ValueError):
        korvelin.run(inputs, start="2023-02-29")


def test_pandas_reads_the_dated_files_with_parse_dates(tmp_path):
    from conftest import batch, Exit

    inputs = korvelin.Inputs.defaults()
    inputs.write(str(tmp_path / "d.inp"))
    code, _out, err = batch("run", "d.inp", "--start", "2024-01-01", "--budget", "b.csv", cwd=str(tmp_path))
    assert code == Exit.Done, err
    code, _out, err = batch("export", "d.res", "-o", "d.csv", cwd=str(tmp_path))
    assert code == Exit.Done, err
    for name in ("d.csv", "b.csv"):
        frame = pd.read_csv(tmp_path / name, parse_dates=["date"])
        assert frame["date"].dtype.kind == "M"
        assert frame.drop(columns=["date", "step"]).dtypes.unique().tolist() == [float]
    assert pd.read_csv(tmp_path / "d.csv", parse_dates=["date"])["date"].iloc[2] == pd.Timestamp("2024-02-29")
