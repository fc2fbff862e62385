"""Runs from Python give what korvelin-batch run gives for the same input
file: the same result and frequency files, the same refusals, warnings and
stops, and the numbers of the files at their printed precision."""
import math
import os

import numpy as np
import pandas as pd
import pytest

import korvelin
from conftest import (batch, generated_inputs, printed, read_frequency_sections,
                      read_result_blocks, Exit)

SEEDS = range(40)
BATCH_STATUS = {0: "ok", 3: "aquifer bottom", 1: "rejected"}


def _batch_run(name, cwd):
    """The batch's run of `name`: exit code, stderr lines and the bytes of
    the files it left."""
    code, _out, err = batch("run", name, cwd=cwd)
    files = {}
    for ext in (".res", ".frq"):
        path = os.path.join(cwd, name[:-4] + ext)
        if os.path.exists(path):
            with open(path, "rb") as f:
                files[ext] = f.read()
            os.remove(path)
    return code, err.splitlines(), files


@pytest.mark.parametrize("seed", SEEDS)
def test_generated_run_is_the_batch_run(seed, workdir):
    generated_inputs(seed).write("case.inp")
    code, err, files = _batch_run("case.inp", str(workdir))
    inputs = korvelin.Inputs.read("case.inp")

    if code == Exit.Refused and not files:
        # Refused before the first step: the same lines the batch printed.
        with pytest.raises(korvelin.InputError) as refused:
            korvelin.run(inputs)
        assert refused.value.lines
        assert all(line in err for line in refused.value.lines)
        assert refused.value.lines == inputs.check()
        return

    result = korvelin.run(inputs)
    assert result.status == BATCH_STATUS[code]
    res, frq = result.to_files("case")
    with open(res, "rb") as f:
        assert f.read() == files[".res"]
    with open(frq, "rb") as f:
        assert f.read() == files[".frq"]
    # The batch prints each warning line after its step.
    assert [f"step {s}:{text}" for s, text in result.warnings] == [
        line for line in err if line.startswith("step ")]
    if result.status == "rejected":
        assert result.errors and all(line in err for line in result.errors)

    # The tables hold the numbers of the files, unrounded.
    os.replace("case.res", "check.res")
    os.replace("case.frq", "check.frq")
    blocks = read_result_blocks("check.res")
    steps = result.steps
    assert list(steps.index) == sorted(blocks)
    # The blocks' columns, then the acting inputs of each step.
    assert list(steps.columns)[:len(blocks[0])] == [s for s in blocks[0]]
    for step, fields in blocks.items():
        for symbol, text in fields.items():
            value = steps.at[step, symbol]
            if text == "-":
                assert math.isnan(value), (step, symbol)
            else:
                assert printed(value) == float(text), (step, symbol, value, text)
    sections = read_frequency_sections("check.frq")
    frequency = result.frequency
    for step, lands in sections.items():
        for land in ("CrA", "CrB", "CrU"):
            row = frequency.loc[step, [f"{land}_{p}" for p in (20, 40, 60, 80)]]
            if land in lands:
                assert [printed(v) for v in row] == [float(t) for t in lands[land]]
            else:
                assert row.isna().all()


def test_generated_runs_cover_every_outcome():
    # The generated data sets reach every way a run can end, so that the
    # comparison above has seen each of them.
    outcomes = set()
    for seed in SEEDS:
        inputs = generated_inputs(seed)
        try:
            outcomes.add(korvelin.run(inputs).status)
        except korvelin.InputError:
            outcomes.add("refused")
    assert {"ok", "aquifer bottom"} <= outcomes


def test_default_run_tables():
    result = korvelin.run(korvelin.Inputs.defaults())
    assert result.status == "ok" and result.errors == []
    steps = result.steps
    assert list(steps.index) == list(range(13)) and steps.index.name == "step"
    assert steps.dtypes.unique().tolist() == [np.float64]
    # Cr4 is a land type this model does not have; Cxf only applies
    # without drains.
    assert steps["Cr4"].isna().all() and steps["Cxf"].isna().all()
    assert steps.loc[0, "CrA"] == 4.0 and steps.loc[0, "Dw"] == 0.8
    assert list(result.frequency.columns) == [
        f"{land}_{p}" for land in ("CrA", "CrB", "CrU") for p in (20, 40, 60, 80)]
    assert result.frequency.notna().all().all()


def test_run_leaves_its_inputs_as_they_were():
    inputs = korvelin.Inputs.defaults()
    inputs.Kd = 0
    before = inputs.to_dict()
    korvelin.run(inputs)
    assert inputs.to_dict() == before


def test_changed_input_changes_the_run():
    inputs = korvelin.Inputs.defaults()
    base = korvelin.run(inputs).steps
    inputs.Gw = 0.3
    pumped = korvelin.run(inputs).steps
    assert (pumped.loc[1:, "Gw"] == 0.3).all()
    assert (pumped.loc[12, "Dw"] > base.loc[12, "Dw"])


BAD_INPUTS = [
    # (changes, what the batch is expected to refuse)
    ({"A": 0.7, "B": 0.5}, "save-time"),
    ({"Dd": 0.2}, "save-time"),
    ({"Ntst": 0}, "full"),
    ({"Per": 0.9}, "full"),
    ({"FsA": 2.5, "Dw0": -3}, "full"),
]


@pytest.mark.parametrize("changes,kind", BAD_INPUTS)
def test_bad_inputs_raise_the_programs_messages(changes, kind, workdir):
    inputs = korvelin.Inputs.defaults()
    for name, value in changes.items():
        setattr(inputs, name, value)
    inputs.write("bad.inp")
    code, err, files = _batch_run("bad.inp", str(workdir))
    assert code == Exit.Refused and not files
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.run(inputs)
    lines = refused.value.lines
    if kind == "save-time":
        assert lines == err
    else:
        # The full check's errors, then the batch's own word on Error.lst.
        assert lines == err[:-1] and err[-1].startswith("One or more errors")
    assert str(refused.value) == "\n".join(lines)
    # The check lists the save-time check's messages and every error of the
    # full check at once.
    checked = inputs.check()
    assert checked[: len(lines)] == lines if kind == "save-time" else checked == lines


def test_step_refused_later_keeps_the_steps_before_it(workdir):
    # Without drains the transition zone starts at Cx0; a negative one
    # passes the first step's check and stops the second.
    inputs = korvelin.Inputs.defaults()
    inputs.Kd, inputs.Cx0 = 0, -1
    assert inputs.check() == []
    inputs.write("late.inp")
    code, err, files = _batch_run("late.inp", str(workdir))
    assert code == Exit.Refused
    result = korvelin.run(inputs)
    assert result.status == "rejected"
    assert result.errors == [" Salinity of the transition zone must be > 0"]
    assert result.errors == err[:1]
    assert list(result.steps.index) == [0, 1]
    res, frq = result.to_files("late")
    for path, ext in ((res, ".res"), (frq, ".frq")):
        with open(path, "rb") as f:
            assert f.read() == files[ext]


def test_batch_run_export_holds_the_values_of_the_python_run(workdir):
    # Both fronts give the run's own values, not the result file's three digits.
    korvelin.Inputs.defaults().write("d.inp")
    code, _out, err = batch("run", "d.inp", "--quiet", "--export", "full.csv")
    assert code == 0, err
    exported = pd.read_csv("full.csv", float_precision="round_trip").set_index("step")
    steps = korvelin.run("d.inp").steps
    common = [c for c in exported.columns if c in steps.columns]
    assert len(common) > 30
    pd.testing.assert_frame_equal(steps[common], exported[common], check_exact=True, check_dtype=False)


def test_values_outside_their_physical_range_warn_and_run():
    inputs = korvelin.Inputs.defaults()
    inputs.Flr = 1.5
    with pytest.warns(korvelin.PlausibilityWarning,
                      match=r"Flr = 1.5 lies outside the physical range of Flr, above 0 to 1 "
                            r"\(Leaching efficiency of the root zone\)"):
        result = korvelin.run(inputs)
    assert result.status == "ok" and len(result.steps) == 13
