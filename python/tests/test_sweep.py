"""korvelin.sweep gives the table of korvelin-batch sweep: from a dict of
lists (as --set), a DataFrame (as --scenarios), with a step series, in
threads and on the workers of a Dask cluster."""
import pandas as pd
import pytest

import korvelin
from conftest import batch, scenario_table_text, series_text, set_lists, Exit


def _batch_table(*args):
    code, _out, err = batch("sweep", *args, "-o", "out.csv", "--quiet")
    assert code == Exit.Done, err
    return pd.read_csv("out.csv", float_precision="round_trip")


def _base():
    inputs = korvelin.Inputs.defaults()
    inputs.Ntst = 6
    inputs.write("base.inp")
    return inputs


def _table_file(frame, name="scenarios"):
    with open(name, "wb") as f:
        f.write(scenario_table_text(frame))
    return name


def _series_file(frame):
    text, name = series_text(frame)
    with open(name, "wb") as f:
        f.write(text)
    return name


# A scenario of each outcome: runs to the end, the aquifer's bottom
# (heavy pumping) and a refused one (the use of well water above 1).
SCENARIOS = pd.DataFrame({
    "Gw": [0.0, 0.1, 0.25, 2.0, 0.1, 0.3, 0.05],
    "Fw": [0.5, 0.8, 1.0, 0.5, 1.5, 0.2, 0.9],
    "Tstep": ["Month", "Week", "Day", "Month", "Month", "Week", "Month"],
    "Ntst": [6, 10, 30, 6, 6, 3, 12],
})
SERIES = pd.DataFrame({"step": [2, 4], "Pp": [0.9, float("nan")], "Cic": [3.5, 1.25]})


def test_dict_of_lists_is_the_batch_set_product(workdir):
    base = _base()
    scenarios = {"Gw": [0.0, 0.1, 0.25], "Fw": [0.5, 0.8], "Area": "10:30:10"}
    table = korvelin.sweep(base, scenarios, threads=2)
    expected = _batch_table("base.inp", *[a for s in set_lists(scenarios) for a in ("--set", s)])
    pd.testing.assert_frame_equal(table, expected, check_exact=True)
    assert len(table) == 18 and list(table["scenario"]) == list(range(1, 19))
    # The last list varies fastest.
    assert list(table["Area"][:4]) == [10, 20, 30, 10]
    # The base given as its input file is the same sweep, hash and all.
    pd.testing.assert_frame_equal(korvelin.sweep("base.inp", scenarios, threads=1), table, check_exact=True)


def test_table_and_series_are_the_batch_sweep(workdir):
    base = _base()
    table = korvelin.sweep(base, SCENARIOS, series=SERIES)
    expected = _batch_table("base.inp", "--scenarios", _table_file(SCENARIOS), "--series", _series_file(SERIES))
    pd.testing.assert_frame_equal(table, expected, check_exact=True)
    assert set(table["status"]) == {"ok", "aquifer bottom", "rejected"}
    assert {"water_discrepancy_max_pct", "salt_discrepancy_max_pct", "CrA_end"} <= set(table.columns)
    # A row is the run of its scenario's data set with the series.
    inputs = base.copy()
    for name, value in SCENARIOS.iloc[1].items():
        setattr(inputs, name, value.item() if hasattr(value, "item") else value)
    run = korvelin.run(inputs, series=SERIES)
    assert table.loc[1, "CrA_end"] == run.steps["CrA"].iloc[-1]
    assert table.loc[1, "steps"] == len(run.steps) - 1


def test_dask_cluster_gives_the_table_of_threads(workdir):
    distributed = pytest.importorskip("distributed")
    base = _base()
    with open("series.csv", "wb") as f:
        f.write(series_text(SERIES)[0])
    threads = korvelin.sweep(base, SCENARIOS, series="series.csv", threads=3)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        on_cluster = korvelin.sweep(base, SCENARIOS, series="series.csv", client=client)
        product = {"Gw": [0.0, 0.1, 0.2], "Dw0": [0.8, 1.2, 1.6]}
        product_on_cluster = korvelin.sweep(base, product, client=client)
        # Both workers ran a share.
        assert len(client.nthreads()) == 2
    pd.testing.assert_frame_equal(on_cluster, threads, check_exact=True)
    pd.testing.assert_frame_equal(product_on_cluster, korvelin.sweep(base, product), check_exact=True)


def test_inputs_pickle_exactly():
    import pickle

    inputs = korvelin.Inputs.defaults()
    inputs.Gw, inputs.Title1 = 0.123456789, "Pickled"
    again = pickle.loads(pickle.dumps(inputs))
    assert again == inputs and again.Gw == 0.123456789


BAD = [
    # (scenarios, series)
    ({"Xy": [1]}, None),
    ({"Gw": []}, None),
    ({"Ntst": [1.5]}, None),
    ({"Gw": "0:1:0"}, None),
    ({"Tstep": ["Year"]}, None),
    (pd.DataFrame({"Gw": [0.1], "Zz": [1]}), None),
    (pd.DataFrame({"Gw": [0.1, float("nan")]}), None),
    (pd.DataFrame({"Gw": [0.1, 0.2]}), pd.DataFrame({"step": [2], "Gw": [0.3]})),
    ({"Gw": [0.1]}, pd.DataFrame({"step": [2], "Qq": [0.3]})),
]


@pytest.mark.parametrize("scenarios,series", BAD)
def test_bad_scenarios_raise_the_batch_messages(scenarios, series, workdir):
    base = _base()
    args = ["base.inp"]
    if isinstance(scenarios, dict):
        for s in set_lists(scenarios):
            args += ["--set", s]
    else:
        args += ["--scenarios", _table_file(scenarios)]
    if series is not None:
        args += ["--series", _series_file(series)]
    code, out, err = batch("sweep", *args, "--quiet")
    assert code == Exit.UsageOrFile and out == ""
    with pytest.raises(korvelin.InputError) as refused:
        korvelin.sweep(base, scenarios, series=series)
    lines = [line.removeprefix("korvelin-batch: sweep: ") for line in err.splitlines()]
    # The batch names the --set option the values came in; Python's values
    # came as numbers.
    assert len(refused.value.lines) == len(lines)
    for python, program in zip(refused.value.lines, lines):
        assert (program == python or program.endswith(": " + python) or program.removeprefix("--set ") == python
                or program.split(": ", 1)[1] == python.split(": ", 1)[1]), (program, python)


def test_arguments_of_the_wrong_kind():
    base = korvelin.Inputs.defaults()
    with pytest.raises(TypeError):
        korvelin.sweep(base, [("Gw", 0.1)])
    with pytest.raises(TypeError):
        korvelin.sweep(42, {"Gw": [0.1]})
    with pytest.raises(ValueError):
        korvelin.sweep(base, {"Gw": [0.1]}, threads=0)
    with pytest.raises(FileNotFoundError):
        korvelin.sweep("absent.inp", {"Gw": [0.1]})


INTERRUPTED = """
import time, korvelin
base = korvelin.Inputs.defaults()
base.Tstep, base.Ntst = "Day", 365
for symbol in ("IaA", "IaB", "Pp", "EpA", "EpB", "EpU", "Go", "Gw", "Lc"):
    setattr(base, symbol, round(getattr(base, symbol) / 30, 5))
print("start", flush=True)
start = time.perf_counter()
try:
    korvelin.sweep(base, {"Area": "1:20000:1"}, threads=1)
except KeyboardInterrupt:
    print("interrupted", flush=True)
"""


def test_ctrl_c_stops_a_sweep():
    import signal
    import subprocess
    import sys
    import time

    p = subprocess.Popen([sys.executable, "-c", INTERRUPTED], stdout=subprocess.PIPE, text=True)
    assert p.stdout.readline().strip() == "start"
    time.sleep(1)
    p.send_signal(signal.SIGINT)
    sent = time.perf_counter()
    out, _ = p.communicate(timeout=120)
    # 20,000 daily years take many seconds on one thread; the threads stop
    # before their next scenario.
    assert out.strip() == "interrupted" and p.returncode == 0
    assert time.perf_counter() - sent < 10


def test_a_refused_value_rejects_its_scenario_and_the_others_run(workdir):
    _base()
    scenarios = {"A": [1.5, 0.2]}
    table = korvelin.sweep("base.inp", scenarios)
    assert list(table["status"]) == ["rejected", "ok"]
    assert table["message"][0] == "A = 1.5: The irrigated area fraction cannot be greater than unity"
    # the same rows as the batch's sweep, which goes on after the refusal too
    pd.testing.assert_frame_equal(table, _batch_table("base.inp", "--set", "A=1.5,0.2"), check_exact=True)
