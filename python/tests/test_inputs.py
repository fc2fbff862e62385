"""Data sets from Python: the input file byte for byte as the programs
write it, inputs by symbol, the checks, pickling."""
import copy
import os
import pickle

import pandas as pd
import pytest

import korvelin
from conftest import FIXTURES, batch, generated_inputs, Exit


@pytest.mark.parametrize("titles", [(), ("--title1", "Delta plain", "--title2", "well water")])
def test_defaults_write_the_batch_defaults(titles, workdir):
    assert batch("defaults", "batch.inp", *titles, cwd=workdir)[0] == Exit.Done
    inputs = korvelin.Inputs.defaults()
    if titles:
        inputs.Title1, inputs.Title2 = titles[1], titles[3]
    inputs.write("python.inp")
    assert (workdir / "python.inp").read_bytes() == (workdir / "batch.inp").read_bytes()


def test_read_write_round_trip(workdir):
    fixture = os.path.join(FIXTURES, "inputs", "default.inp")
    korvelin.Inputs.read(fixture).write("again.inp")
    with open(fixture, "rb") as f:
        assert (workdir / "again.inp").read_bytes() == f.read()
    # A file once read and written is written again unchanged (the first
    # writing may round a fraction to 0, which changes the layout of the
    # inputs that depend on it).
    for seed in range(10):
        generated_inputs(seed).write("first.inp")
        korvelin.Inputs.read("first.inp").write("second.inp")
        korvelin.Inputs.read("second.inp").write("third.inp")
        assert (workdir / "third.inp").read_bytes() == (workdir / "second.inp").read_bytes(), seed


def test_inputs_by_symbol():
    inputs = korvelin.Inputs.defaults()
    assert (inputs.Gw, inputs.Kd, inputs.Ntst, inputs.Tstep, inputs.RcA) == (0.1, 1, 12, "Month", 0)
    inputs.Gw = 0.2
    inputs.Ntst = 24
    inputs.Tstep = "Week"
    inputs.RcB = 1
    inputs.Title1 = "Field 7"
    d = inputs.to_dict()
    assert (d["Gw"], d["Ntst"], d["Tstep"], d["RcB"], d["Title1"]) == (0.2, 24, "Week", 1, "Field 7")
    assert list(d) == list(korvelin.Inputs.symbols())
    assert {"A", "B", "Dw0", "QH1", "Cxb0", "Frd", "Area"} <= set(d)
    assert "Gw" in dir(inputs)


@pytest.mark.parametrize("name,suggested", [
    ("Gx", "Gw"), ("gw", "Gw"), ("Dw", "Dw0"), ("Titel1", "Title1"), ("Ntsp", "Ntst"), ("cxa0", "Cxa0"),
])
def test_unknown_symbol_names_close_matches(name, suggested):
    inputs = korvelin.Inputs.defaults()
    with pytest.raises(AttributeError, match=suggested):
        getattr(inputs, name)
    with pytest.raises(AttributeError, match=suggested):
        setattr(inputs, name, 1)


def test_unknown_symbol_without_match():
    with pytest.raises(AttributeError) as err:
        korvelin.Inputs.defaults().Zzzzzz
    assert "did you mean" not in str(err.value)


@pytest.mark.parametrize("name,value,error", [
    ("Kd", 2, ValueError), ("Tstep", "Year", ValueError), ("Title1", "two\nlines", ValueError),
    ("Gw", float("nan"), ValueError), ("Ntst", 1.5, TypeError), ("Gw", "0.2", TypeError),
    ("Tstep", 3, TypeError),
])
def test_values_that_no_input_file_can_hold(name, value, error):
    inputs = korvelin.Inputs.defaults()
    before = inputs.to_dict()
    with pytest.raises(error):
        setattr(inputs, name, value)
    assert inputs.to_dict() == before


def test_check_is_empty_for_the_defaults_and_lists_every_error():
    inputs = korvelin.Inputs.defaults()
    assert inputs.check() == []
    inputs.Ptr = 0.01   # below its drainable pore space Per
    inputs.Ntst = 0
    assert len(inputs.check()) >= 2


@pytest.mark.parametrize("text,message", [
    ("short\r\nfile\r\n", "the file ends before all values were read"),
    (None, "Invalid numeric input (\"x.5\")"),
])
def test_damaged_files_raise_the_readers_message(text, message, workdir):
    if text is None:
        korvelin.Inputs.defaults().write("good.inp")
        text = (workdir / "good.inp").read_bytes().decode().replace("100.0", "x.5", 1)
    (workdir / "bad.inp").write_bytes(text.encode())
    code, _out, err = batch("run", "bad.inp", cwd=workdir)
    assert code == Exit.UsageOrFile and message in err
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.Inputs.read("bad.inp")
    assert message in str(refused.value)
    # The batch prints the same text after its own name.
    assert err.strip() == "korvelin-batch: " + str(refused.value)


def test_drainage_key_of_a_damaged_file(workdir):
    korvelin.Inputs.defaults().write("good.inp")
    lines = (workdir / "good.inp").read_bytes().decode().split("\r\n")
    lines[3] = lines[3].replace("       1       Month", "       2       Month")
    (workdir / "bad.inp").write_bytes("\r\n".join(lines).encode())
    code, _out, err = batch("run", "bad.inp", cwd=workdir)
    assert code == Exit.UsageOrFile
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.Inputs.read("bad.inp")
    assert err.strip() == "korvelin-batch: " + str(refused.value)


def test_missing_file(workdir):
    with pytest.raises(OSError, match="no such input file"):
        korvelin.Inputs.read("absent.inp")


def test_pickle_and_copy_keep_every_value_exactly():
    inputs = generated_inputs(3)
    inputs.Area = 123.456789012345  # more decimals than the input file keeps
    for twin in (pickle.loads(pickle.dumps(inputs)), copy.deepcopy(inputs), inputs.copy()):
        assert twin == inputs and twin is not inputs
        assert twin.Area == 123.456789012345
        assert korvelin.run(twin).steps.equals(korvelin.run(inputs).steps)
    twin = inputs.copy()
    twin.Area = 200
    assert inputs.Area == 123.456789012345


def _bad_values():
    """One value beyond each of the Input page's rules, from the program's
    input table (monthly steps), with the page's message."""
    from korvelin._inputs import INPUT_TABLE
    for entry in INPUT_TABLE:
        whole = entry["kind"] != "real"
        for rule in entry["refusals"]:
            step = (1 if whole else 0.5) if rule["above"] else (-1 if whole else -0.25)
            value = int(rule["bound"]) + step if whole else rule["bound"] + step
            yield entry["symbol"], value, rule["message"]


def test_the_table_holds_the_pages_rules():
    rules = {(symbol, message) for symbol, _, message in _bad_values()}
    assert ("Gw", "The Pumping from wells cannot be negative") in rules
    assert ("A", "The irrigated area fraction cannot be greater than unity") in rules
    assert ("Ntst", "The number of months for calculations cannot be more than 120") in rules


@pytest.mark.parametrize("name,value,message", list(_bad_values()))
def test_attributes_refuse_what_the_input_page_refuses(name, value, message):
    inputs = korvelin.Inputs.defaults()
    before = inputs.to_dict()
    with pytest.raises(korvelin.InputError) as refused:
        setattr(inputs, name, value)
    assert refused.value.lines == [message]
    assert inputs.to_dict() == before


def test_a_pickle_keeps_what_a_file_gave(workdir):
    # A file may hold a value the page would refuse; the copy keeps it.
    inputs = korvelin.Inputs.defaults()
    text = inputs._data.text().replace(b"\r\n      0.00000 0.10000\r\n", b"\r\n     -0.10000 0.10000\r\n")
    (workdir / "inflow.inp").write_bytes(text)
    read = korvelin.Inputs.read("inflow.inp")
    assert read.Gi == -0.1
    assert pickle.loads(pickle.dumps(read)) == read


def test_applies_follows_the_land_and_the_drains():
    inputs = korvelin.Inputs.defaults()
    assert inputs.applies("SoU") and inputs.applies("Dd") and not inputs.applies("Cx0")
    inputs.A, inputs.B = 0, 1
    inputs.Kd = 0
    assert not inputs.applies("SoU") and not inputs.applies("IaA") and not inputs.applies("Dd")
    assert inputs.applies("Cx0") and inputs.applies("SoB")


def test_a_whole_number_too_large_for_the_data_set_is_refused_as_an_input_error():
    inputs = korvelin.Inputs.defaults()
    for value in (2**63, -2**40):
        with pytest.raises(korvelin.InputError, match="out of the range of whole numbers"):
            inputs.Ntst = value
    assert inputs.Ntst == 12


def test_describe_is_the_batch_list_of_the_inputs(workdir):
    described = korvelin.Inputs.describe()
    code, out, err = batch("symbols", "--inputs")
    assert code == 0, err
    with open("inputs.csv", "w", newline="") as f:
        f.write(out)
    listed = pd.read_csv("inputs.csv", keep_default_na=False, dtype=str).set_index("symbol")
    assert list(described.index) == list(listed.index)
    assert set(described.index) == set(korvelin.Inputs.symbols())
    for column in ("description", "unit", "range"):
        assert list(described[column]) == list(listed[column]), column
    assert [str(v).lower() for v in described["per_step"]] == list(listed["per_step"])
    assert ["" if pd.isna(v) else str(v) for v in described["decimals"]] == list(listed["decimals"])
    assert described.loc["Dr", "description"] == "Thickness of the root zone"
    assert described.loc["Dd", "description"] == "Depth of the subsurface drains"
    assert described.loc["Flr", "range"] == "above 0 to 1"
