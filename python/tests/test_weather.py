"""korvelin.et0 and korvelin.forcing give what korvelin-batch et0 and
forcing give for the same records, and a forcing frame runs as a step
series."""
import warnings

import numpy as np
import pandas as pd
import pytest

import korvelin
from conftest import batch, Exit


def _year():
    days = pd.date_range("2027-01-01", "2027-12-31")
    s = np.cos(2 * np.pi * (days.dayofyear - 200) / 365)
    return pd.DataFrame({"tmax": 30 + 8 * s, "tmin": 16 + 7 * s, "rh_max": 85 - 5 * s, "rh_min": 40 - 15 * s,
                         "wind": 2.2 - 0.4 * s, "sunshine": 9 + 3 * s,
                         "rain": np.where(days.dayofyear % 9 == 0, 12.0, 0.0)}, index=days)


def test_et0_of_example_18_and_as_the_batch_computes_it(tmp_path):
    brussels = pd.DataFrame({"tmax": [21.5], "tmin": [12.3], "rh_max": [84], "rh_min": [63], "wind": [10 / 3.6],
                             "sunshine": [9.25]}, index=pd.DatetimeIndex(["2027-07-06"]))
    et0 = korvelin.et0(brussels, latitude=50.8, elevation=100, wind_height=10)
    assert et0.name == "et0" and list(et0.index) == list(brussels.index)
    assert et0.iloc[0] == pytest.approx(3.88, abs=0.005)
    weather = _year()
    weather.loc[weather.index[:40], "rh_max"] = np.nan  # no humidity: ea from Tmin
    weather.loc[weather.index[:40], "rh_min"] = np.nan
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        series = korvelin.et0(weather, latitude=30, elevation=50)
    assert any("40 of 365 records: no humidity" in str(w.message) for w in caught)
    weather.rename_axis("date").to_csv(tmp_path / "w.csv")
    code, out, _err = batch("et0", tmp_path / "w.csv", "--latitude", 30, "--elevation", 50)
    assert code == Exit.Done
    by_batch = pd.read_csv(pd.io.common.StringIO(out), index_col="date", parse_dates=["date"], float_precision="round_trip")
    assert np.array_equal(by_batch["et0"].to_numpy(), series.to_numpy())
    assert list(by_batch["method"]) == series.attrs["method"]


def test_forcing_is_the_batchs_step_series_and_runs(tmp_path):
    weather = _year()
    frame = korvelin.forcing(weather, latitude=30, elevation=50, crop_a="maize:04-15", crop_b="cotton:2027-04-01",
                             kc_u=0.3, tstep="Month")
    assert list(frame.columns) == ["Pp", "EpA", "EpB", "EpU"]
    assert len(frame) == 12 and frame.index[0] == pd.Timestamp("2027-01-31")
    weather.rename_axis("date").to_csv(tmp_path / "w.csv")
    code, _out, err = batch("forcing", tmp_path / "w.csv", "--latitude", 30, "--elevation", 50, "--crop-a",
                            "maize:04-15", "--crop-b", "cotton:2027-04-01", "--kc-u", 0.3, "--tstep", "Month",
                            "-o", tmp_path / "steps.csv")
    assert code == Exit.Done, err
    steps = pd.read_csv(tmp_path / "steps.csv", index_col="date", parse_dates=["date"], float_precision="round_trip")
    for column in frame.columns:
        assert np.array_equal(steps[column].to_numpy(), frame[column].to_numpy()), column
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = korvelin.run(korvelin.Inputs.defaults(), series=frame)
    assert len(result.steps) == 13  # the initial state and twelve months
    assert result.steps.index[-1] == pd.Timestamp("2027-12-31")


def test_refusals_carry_the_batchs_messages():
    weather = _year()
    weather.iloc[3, 0] = -999
    with pytest.raises(korvelin.InputError, match="line 5, column 2: tmax -999.0 degC is outside -90 to 60"):
        korvelin.et0(weather, latitude=30, elevation=50)
    with pytest.raises(korvelin.InputError, match="no crop 'mango' in the crop table"):
        korvelin.forcing(_year(), latitude=30, elevation=50, crop_a="mango:04-15")
    with pytest.raises(korvelin.InputError, match="unknown column 'temp'"):
        korvelin.et0(_year().rename(columns={"tmax": "temp"}), latitude=30, elevation=50)
    table = korvelin.crops()
    assert {"crop", "threshold", "slope", "source"} <= set(table.columns)
    assert table["source"].str.len().min() > 0


def test_run_with_crops_has_the_exports_yield_columns(tmp_path):
    inputs = korvelin.Inputs.defaults()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        result = korvelin.run(inputs, crops={"A": "maize", "B": "cotton"})
    inputs.write(tmp_path / "case.inp")
    assert batch("run", tmp_path / "case.inp", "--quiet")[0] == Exit.Done
    code, out, err = batch("export", tmp_path / "case.res", "--crop-a", "maize", "--crop-b", "cotton")
    assert code == Exit.Done, err
    exported = pd.read_csv(pd.io.common.StringIO(out), index_col="step")
    steps = result.steps
    for column in ("YrA", "YrA_20", "YrA_80", "LReqA", "YrB", "YrB_60", "LReqB"):
        # The export reads the result file's three digits, the run has them all.
        assert np.allclose(steps[column].to_numpy(), exported[column].to_numpy(), atol=0.1, equal_nan=True), column
    assert steps["YrA"].iloc[1] == pytest.approx(max(0.0, 100 - 12 * (steps["CrA"].iloc[1] - 1.7)))
    with pytest.raises(korvelin.InputError, match="no crop 'mango'"):
        korvelin.run(inputs, crops={"A": "mango"})


def test_region_gives_each_field_the_yields_a_sweep_gives(tmp_path):
    gpd = pytest.importorskip("geopandas")
    geometry = pytest.importorskip("shapely.geometry")
    inputs = korvelin.Inputs.defaults()
    inputs.Ntst = 6
    inputs.write(tmp_path / "base.inp")
    fields = gpd.GeoDataFrame({"Gw": [0.1, 0.3]},
                              geometry=[geometry.box(0, 0, 100, 100), geometry.box(200, 0, 300, 100)], crs="EPSG:32633")
    fields.to_file(tmp_path / "fields.gpkg", layer="fields", driver="GPKG")
    code, _out, err = batch("region", "fields.gpkg", "--base", "base.inp", "-o", "out.gpkg", "--quiet",
                            "--crop-a", "maize", "--crop-b", "cotton", cwd=tmp_path)
    assert code == Exit.Done, err
    out = gpd.read_file(tmp_path / "out.gpkg")
    code, _out, err = batch("sweep", "base.inp", "--set", "Gw=0.1,0.3", "--crop-a", "maize", "--crop-b", "cotton",
                            "--quiet", "-o", "sweep.csv", cwd=tmp_path)
    assert code == Exit.Done, err
    table = pd.read_csv(tmp_path / "sweep.csv", float_precision="round_trip")
    for column in ("YrA_mean", "YrA_80_mean", "LReqA_mean", "YrB_mean", "YrB_20_mean"):
        assert list(out[column]) == list(table[column]), column


def test_sweep_with_crops_is_the_batchs(tmp_path):
    inputs = korvelin.Inputs.defaults()
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        table = korvelin.sweep(inputs, {"Gw": [0.1, 0.3]}, crops={"A": "maize", "B": "cotton"}, threads=1)
    inputs.write(tmp_path / "case.inp")
    code, _out, err = batch("sweep", "case.inp", "--set", "Gw=0.1,0.3", "--crop-a", "maize", "--crop-b", "cotton",
                            "--quiet", "-o", "sweep.csv", cwd=tmp_path)
    assert code == Exit.Done, err
    by_batch = pd.read_csv(tmp_path / "sweep.csv", float_precision="round_trip")
    for column in ("YrA_mean", "YrA_80_mean", "LReqA_mean", "YrB_mean", "YrB_40_mean", "LReqB_mean"):
        assert list(table[column]) == list(by_batch[column]), column
    with pytest.raises(korvelin.InputError, match="no crop 'mango'"):
        korvelin.sweep(inputs, {"Gw": [0.1]}, crops={"A": "mango"})


def test_python_region_with_crops_is_the_sweeps():
    inputs = korvelin.Inputs.defaults()
    fields = pd.DataFrame({"Gw": [0.1, 0.3], "name": ["north", "south"]})
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        out = korvelin.region(fields, inputs, crops={"A": "maize"}, threads=1)
        table = korvelin.sweep(inputs, {"Gw": [0.1, 0.3]}, crops={"A": "maize"}, threads=1)
    for column in ("YrA_mean", "YrA_60_mean", "LReqA_mean"):
        assert list(out[column]) == list(table[column]), column
