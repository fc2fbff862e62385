"""Graphs of output groups: the program's series, legends and headings as
matplotlib figures."""
import matplotlib

matplotlib.use("Agg")

import numpy as np
import pytest
from matplotlib.figure import Figure

import korvelin
from conftest import generated_inputs

# The block symbols each graph draws, in legend order, with the legend's
# name where it differs, and the factor of the percentage groups.
GRAPHS = {
    "CrA": (["CrA", "CrB", "CrU", "Cr4"], {}, 1),
    "Cxf": (["Cxf", "Cxa", "Cxb", "Cqf", "Ci", "Cd", "Cw"], {"Cxa": "CxA"}, 1),
    "Gd": (["Gd", "Ga", "Gb", "Gw"], {}, 1),
    "LrA": (["LrA", "LrB", "LrU", "LrT"], {"LrT": "LrAve"}, 1),
    "RrA": (["RrA", "RrB", "RrU", "RrT"], {"RrT": "RrAve"}, 1),
    "It": (["It", "Is", "Io", "IaA", "IaB"], {}, 1),
    "FfA": (["FfA", "FfB", "FfT", "JsA", "JsB"], {}, 100),
    "A": (["A", "B", "U"], {}, 100),
    "EaU": (["EaU"], {}, 1),
    "Zs": (["Zs"], {}, 1),
}


def expected_curves(steps, key):
    """(legend, values drawn) of every series the graph shows: series with
    a value above 0, values that do not apply drawn as 0, small series
    multiplied by 10, 100 or 1000 and named so."""
    symbols, names, percent = GRAPHS[key]
    out = []
    for symbol in symbols:
        values = steps[symbol].fillna(-1).to_numpy() * percent
        if not (values > 0).any():
            continue
        top = values.max() * 1.1
        factor = 1 if percent != 1 else 1000 if top < 0.01 else 100 if top < 0.1 else 10 if top < 1 else 1
        name = names.get(symbol, symbol)
        out.append((f"{name}*{factor}" if factor != 1 else name, np.maximum(values * factor, 0)))
    return out


@pytest.fixture(autouse=True)
def close_figures():
    yield
    import matplotlib.pyplot as plt

    plt.close("all")


@pytest.fixture(scope="module")
def runs():
    drained = korvelin.Inputs.defaults()
    undrained = korvelin.Inputs.defaults()
    undrained.Kd = 0
    undrained.Gi = 0.05
    generated = [korvelin.run(generated_inputs(seed)) for seed in (1, 4, 7)]
    return [korvelin.run(drained), korvelin.run(undrained)] + generated


@pytest.mark.parametrize("key", sorted(GRAPHS))
def test_graph_shows_the_programs_series(runs, key):
    drawn_any = False
    for result in runs:
        expected = expected_curves(result.steps, key)
        if not expected:
            with pytest.raises(ValueError, match="Only zero data present. Graph is not made"):
                result.plot(key)
            continue
        drawn_any = True
        fig = result.plot(key)
        assert isinstance(fig, Figure)
        lines = [line for line in fig.axes[0].get_lines() if not line.get_label().startswith("_")]
        assert [line.get_label() for line in lines] == [name for name, _ in expected]
        for line, (name, values) in zip(lines, expected):
            y = np.asarray(line.get_ydata(), dtype=float)
            # A step curve holds nothing up to the initial state.
            assert np.allclose(y[1:], values[1:], rtol=1e-12, atol=0), name
            assert list(line.get_xdata()) == list(range(1, len(values) + 1))
        assert fig.axes[0].get_xlabel() == result.tstep
    assert drawn_any


HEADINGS = {
    "CrA": "Soil salinity, EC in dS/m",
    "Dw": "Water level relative to soil surface",
    "Gd": "Drain/well discharge (m/timestep)",
    "A": "Area fractions (%)",
}


@pytest.mark.parametrize("key,heading", sorted(HEADINGS.items()))
def test_graph_headings(runs, key, heading):
    fig = runs[0].plot(key)
    assert fig.axes[0].get_title(loc="left") == heading
    assert fig._suptitle.get_text().startswith('"')
    assert any(t.get_text() == "Vandrel: korvelin.res" for t in fig.texts)


def test_water_level_bars(runs):
    result = runs[0]
    fig = result.plot("Dw")
    bars = fig.axes[0].patches
    levels = -result.steps["Dw"].to_numpy()
    assert [bar.get_height() for bar in bars] == pytest.approx(levels, rel=1e-12)
    assert [bar.get_x() for bar in bars] == list(range(len(levels)))


def test_graph_names_the_files_written(runs, tmp_path):
    result = runs[0]
    result.to_files(tmp_path / "case")
    fig = result.plot("CrA")
    assert any(t.get_text() == f"Vandrel: {tmp_path / 'case.res'}" for t in fig.texts)


def test_unknown_key(runs):
    with pytest.raises(ValueError, match="CrA Cxf Zs Gd Dw LrA RrA It FfA EaU A"):
        runs[0].plot("Cr")
