"""korvelin.drain_factors and Inputs.set_drains give the factors of
korvelin-batch drains, to the same doubles, and a data set with them set
runs as the input file with them written in."""
import io

import pandas as pd
import pytest

import korvelin
from conftest import batch, Exit

LAYOUT = dict(k_above=0.6, k_below=1.4, impermeable_depth=3.5, radius=0.08)
OPTIONS = ["--k-above", "0.6", "--k-below", "1.4", "--impermeable-depth", "3.5", "--radius", "0.08"]


def test_drain_factors_are_those_of_the_batch():
    code, out, err = batch("drains", "--spacing", "10,35,120", *OPTIONS)
    assert code == Exit.Done, err
    expected = pd.read_csv(io.StringIO(out), float_precision="round_trip")
    table = korvelin.drain_factors([10, 35, 120], **LAYOUT)
    pd.testing.assert_frame_equal(table, expected, check_exact=True)
    assert all(str(t) == "float64" for t in table.dtypes)
    one = korvelin.drain_factors(35, **LAYOUT)
    assert isinstance(one, pd.Series)
    assert one["QH2"] == 4 * 0.6 / 35 ** 2
    assert one.equals(table.iloc[1].rename(None))


def test_design_spacing_carries_its_discharge():
    f = korvelin.design_spacing(0.004, 0.7, **LAYOUT)
    assert f["QH1"] * 0.7 + f["QH2"] * 0.49 == pytest.approx(0.004, rel=1e-6)
    code, out, err = batch("drains", "--discharge", "0.004", "--head", "0.7", *OPTIONS)
    assert code == Exit.Done, err
    assert f.tolist() == pd.read_csv(io.StringIO(out), float_precision="round_trip").iloc[0].tolist()


def test_refusals_are_value_errors():
    with pytest.raises(ValueError, match="k-below"):
        korvelin.drain_factors(20, 0.6, -1, 3.5, 0.08)
    with pytest.raises(ValueError, match="wider than pi times the radius"):
        korvelin.drain_factors([20, 0.1], **LAYOUT)
    with pytest.raises(ValueError, match="no spacing carries"):
        korvelin.design_spacing(500, 0.5, **LAYOUT)


def test_set_drains_sets_the_factors_as_computed(tmp_path):
    inputs = korvelin.Inputs.defaults()
    factors = inputs.set_drains(spacing=80, **LAYOUT)
    assert inputs.QH1 == factors["QH1"] and inputs.QH2 == factors["QH2"]
    # 4 * 0.6 / 80^2 = 0.000375: more decimals than the file's field, held in full.
    assert inputs.QH2 == 0.000375
    path = tmp_path / "drains.inp"
    inputs.write(str(path))
    read = korvelin.Inputs.read(str(path))
    assert (read.QH1, read.QH2) == (inputs.QH1, inputs.QH2)
    # The run of the data set is the run of its file.
    pd.testing.assert_frame_equal(korvelin.run(inputs).steps, korvelin.run(read).steps, check_exact=True)
    no_drains = korvelin.Inputs.defaults()
    no_drains.Kd = 0
    with pytest.raises(korvelin.InputError, match="Kd = 0"):
        no_drains.set_drains(spacing=80, **LAYOUT)


def test_sweep_over_the_spacing_is_the_batch_table(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    base = korvelin.Inputs.defaults()
    base.Ntst = 24
    base.write("base.inp")
    layout = "k-above=0.6,k-below=1.4,impermeable-depth=3.5,radius=0.08"
    code, _out, err = batch("sweep", "base.inp", "--set", "spacing=20:60:20", "--set", "Dd=1.0,2.0",
                            "--drain-layout", layout, "--criterion", "Dw<0.8", "-o", "t.csv", "--quiet")
    assert code == Exit.Done, err
    expected = pd.read_csv("t.csv", float_precision="round_trip")
    table = korvelin.sweep("base.inp", {"spacing": "20:60:20", "Dd": [1.0, 2.0]}, drain_layout=LAYOUT,
                           criterion="Dw<0.8")
    pd.testing.assert_frame_equal(table, expected, check_exact=True)
    # Every value column is one of reals: the spacing, Dd's whole numbers,
    # the factors and the results.
    for column in ["spacing", "Dd", "QH1", "QH2", "Gd_mean", "Cd_end", "salt_removed_t_ha", "share_Dw<0.8",
                   "CrA_year1", "CrU_year2"]:
        assert column in table.columns, column
    # ... and so is every other value column (the counters and texts aside).
    for column in table.columns:
        if column not in ("scenario", "scenarios", "steps", "sweep", "status", "message"):
            assert str(table[column].dtype) == "float64", column
    factors = korvelin.drain_factors(table["spacing"], **LAYOUT)
    assert table["QH1"].tolist() == factors["QH1"].tolist()
    with pytest.raises(korvelin.InputError, match="needs a varied spacing"):
        korvelin.sweep("base.inp", {"Gw": [0.1]}, drain_layout=LAYOUT)


def test_result_drainage_is_the_batch_table(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    inputs = korvelin.Inputs.defaults()
    inputs.write("case.inp")
    code, _out, err = batch("run", "--quiet", "case.inp", "--drainage", "d.csv")
    assert code == Exit.Done, err
    expected = pd.read_csv("d.csv", float_precision="round_trip", index_col="step")
    table = korvelin.run(inputs).drainage
    pd.testing.assert_frame_equal(table, expected, check_exact=True)
    assert table["salt_removed_cum_t_ha"].iloc[-1] == pytest.approx(6.4 * table["salt_removed_dSm_m"].sum())
