"""Values cross into the core as numbers: no cell of a table and no value
of a list can carry a second value, a row or a scenario. Sweep values are
taken as given (the input file keeps every digit), or
rounded to their fields' decimals on request; run and sweep compute with
the same numbers."""
import numpy as np
import pandas as pd
import pytest

import korvelin
from conftest import batch


def _base():
    inputs = korvelin.Inputs.defaults()
    inputs.Ntst = 6
    return inputs


INJECTED_SERIES = [
    # (a cell that, as text, would hold a second row or value)
    "0.5\r\n7,0.95",
    "0.5,0.9",
    "0.5\n",
]


@pytest.mark.parametrize("cell", INJECTED_SERIES)
def test_a_series_cell_is_one_number_or_refused(cell):
    frame = pd.DataFrame({"step": [2], "Pp": [cell]})
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.run(_base(), series=frame)
    assert refused.value.lines == [f"series, line 2, column 2: '{cell}' is not a number"]
    # A number is taken as it is; a text step is refused the same way.
    result = korvelin.run(_base(), series=pd.DataFrame({"step": [2], "Pp": [0.5]}))
    assert result.status == "ok"
    with pytest.raises(korvelin.InputError):
        korvelin.run(_base(), series=pd.DataFrame({"step": ["2\r\n7"], "Pp": [0.5]}))


INJECTED_SCENARIOS = [
    # (scenarios, what the refusal says)
    ({"Gw": ["0.1,0.2"]}, 'Gw: "0.1,0.2" is a text, not a number'),
    ({"Gw": [0.1, "0.2\r\nFw=0.5"]}, 'Gw: "0.2\r\nFw=0.5" is a text, not a number'),
    ({"Gw=0.1,Fw": [0.5]}, '"Gw=0.1,Fw" is not an input that can be set'),
    (pd.DataFrame({"Gw": ["0.1\r\n0.2"]}), 'scenarios: line 2: Gw: "0.1\r\n0.2" is a text, not a number'),
    (pd.DataFrame({"Gw": [float("nan")]}), "scenarios: line 2: Gw: an empty value"),
    ({"Gw": [float("nan")]}, "Gw: an empty value"),
    ({"Ntst": [2**63]}, 'Ntst: "inf" is not a number'),
]


@pytest.mark.parametrize("scenarios,said", INJECTED_SCENARIOS)
def test_a_scenario_value_is_one_number_or_refused(scenarios, said):
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.sweep(_base(), scenarios)
    assert str(refused.value).startswith(said)


def test_one_value_makes_one_scenario():
    table = korvelin.sweep(_base(), {"Gw": [0.1], "Tstep": ["Week"]})
    assert len(table) == 1 and table.loc[0, "Gw"] == 0.1 and table.loc[0, "Tstep"] == "Week"


def test_values_are_swept_as_given_or_rounded_on_request(workdir):
    base = _base()
    values = np.arange(0, 0.31, 0.05)   # 0.15000000000000002 among them
    table = korvelin.sweep(base, {"Gw": values})
    assert list(table["Gw"]) == list(values) and table.loc[3, "Gw"] == 0.15000000000000002
    # The rows of the batch's sweep of the same values: the scenario table
    # holds every digit, and each scenario's input file keeps it.
    base.write("base.inp")
    pd.DataFrame({"Gw": values}).to_csv("gw.csv", index=False, float_format="%.17g")
    code, _out, err = batch("sweep", "base.inp", "--scenarios", "gw.csv", "-o", "out.csv", "--quiet")
    assert code == 0, err
    expected = pd.read_csv("out.csv", float_precision="round_trip")
    pd.testing.assert_frame_equal(table.drop(columns="sweep"), expected.drop(columns="sweep"), check_exact=True)
    # round=True takes each value as its field's decimals held it in earlier versions.
    rounded = korvelin.sweep(base, {"Gw": values}, round=True)
    assert list(rounded["Gw"]) == [0.0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3]
    frame = pd.DataFrame({"Gw": values[:4], "Fw": [0.5, 0.5, 0.5, 0.123456]})
    assert list(korvelin.sweep(base, frame)["Fw"]) == [0.5, 0.5, 0.5, 0.123456]
    assert list(korvelin.sweep(base, frame, round=True)["Fw"]) == [0.5, 0.5, 0.5, 0.123]


def test_run_and_sweep_compute_with_the_values_given(workdir):
    inputs = _base()
    # More decimals than the fields have (Gw 5, Fw 3, QH2 4): the file keeps them.
    inputs.Gw, inputs.Fw, inputs.QH2 = 0.1234567, 0.87654, 0.00005
    inputs.write("case.inp")
    again = korvelin.Inputs.read("case.inp")
    assert (again.Gw, again.Fw, again.QH2) == (0.1234567, 0.87654, 0.00005)
    result = korvelin.run(inputs)
    assert result.steps.equals(korvelin.run("case.inp").steps)
    code, _out, err = batch("run", "case.inp")
    assert code == 0, err
    with open("case.res", "rb") as f:
        expected = f.read()
    res, _frq = result.to_files("again")
    with open(res, "rb") as f:
        assert f.read().replace(b"again", b"case") == expected.replace(b"again", b"case")
    # The sweep of the same Inputs: the row of its one scenario.
    table = korvelin.sweep(inputs, {"Ntst": [inputs.Ntst]})
    assert table.loc[0, "CrA_end"] == result.steps["CrA"].iloc[-1]
    assert table.loc[0, "Dw_end"] == result.steps["Dw"].iloc[-1]
    # The values held by the fields' decimals give another run.
    rounded = _base()
    rounded.Gw, rounded.Fw, rounded.QH2 = 0.12346, 0.877, 0.0001
    assert not korvelin.run(rounded).steps.equals(result.steps)


def test_check_refuses_what_the_input_page_refuses(workdir):
    # A file may hold a value the Input page refuses (an attribute refuses
    # it at once): check() names it with the page's words, as the step
    # series (which asks the same rule table) gives them for that value.
    frame = pd.DataFrame({"step": [1], "Gw": [-0.5]})
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.run(korvelin.Inputs.defaults(), series=frame)
    page = refused.value.lines[0].split(": ", 1)[1]
    with pytest.raises(korvelin.InputError) as at_once:
        korvelin.Inputs.defaults().Gw = -0.5
    assert str(at_once.value) == page

    korvelin.Inputs.defaults().write("neg.inp")
    with open("neg.inp", "rb") as f:
        lines = f.read().split(b"\r\n")
    at = next(i for i, line in enumerate(lines) if b"   Gw      Fw" in line) + 1
    lines[at] = lines[at][:5] + b"-0.50000" + lines[at][13:]
    with open("neg.inp", "wb") as f:
        f.write(b"\r\n".join(lines))
    inputs = korvelin.Inputs.read("neg.inp")
    assert inputs.Gw == -0.5
    assert page in inputs.check()
    assert korvelin.Inputs.defaults().check() == []
