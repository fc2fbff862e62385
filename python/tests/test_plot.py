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


def _hex(colour):
    return "#%02x%02x%02x" % tuple(colour)


@pytest.mark.parametrize("key", ["CrA", "Cxf", "Zs", "Gd", "Dw", "LrA", "RrA", "It", "FfA", "EaU", "A"])
def test_figure_is_drawn_from_the_programs_layout(runs, key):
    # The program's layout of the graph, as the canvas painter reads it.
    import matplotlib.colors as mcolors

    for result in runs:
        layout = result._outcome.group_graph(key, result._result_file or "korvelin.res")
        if not layout["complete"]:
            continue
        fig = result.plot(key)
        ax = fig.axes[0]
        by_role = {}
        for text in layout["texts"]:
            by_role.setdefault(text["role"], []).append(text)
        heading = by_role["heading"][0]
        assert ax.get_title(loc="left") == heading["text"]
        assert mcolors.to_hex(ax._left_title.get_color()) == _hex(heading["colour"])
        assert ax.get_xlabel() == by_role["unit"][0]["text"]
        assert fig._suptitle.get_text() == "\n".join(t["text"] for t in by_role["title"] if t["text"])
        assert [t.get_text() for t in fig.texts if t is not fig._suptitle] == [by_role["footer"][0]["text"]]
        notes = [t.get_text() for t in ax.texts]
        assert notes == [t["text"] for t in by_role.get("note", [])]

        curves = [c for c in layout["curves"] if c["curve"] != "bars"]
        lines = [line for line in ax.get_lines() if not line.get_label().startswith("_")]
        assert [line.get_label() for line in lines] == [c["legend"] for c in curves]
        assert [t["text"] for t in by_role.get("legend", [])] == [c["legend"] for c in curves]
        for line, curve in zip(lines, curves):
            assert mcolors.to_hex(line.get_color()) == _hex(curve["colour"])
            assert line.get_linewidth() == curve["pen_width"]
            assert line.get_drawstyle() == ("steps-pre" if curve["curve"] == "steps" else "default")
            y = np.asarray(line.get_ydata(), dtype=float)
            assert np.array_equal(y[1:], np.asarray(curve["values"])[1:])
        bars = [c for c in layout["curves"] if c["curve"] == "bars"]
        assert len(ax.patches) == sum(len(c["values"]) for c in bars)
        for bar in bars:
            assert [p.get_height() for p in ax.patches] == list(bar["values"])
            assert all(mcolors.to_hex(p.get_facecolor()) == _hex(bar["fill"]) for p in ax.patches)
        if layout["has_value_scale"]:
            assert ax.get_ylim() == (layout["plot_low"], layout["plot_high"])


def test_a_long_run_is_drawn_over_years_as_its_axis_says():
    # Ten years of days: the program's axis counts years, and so do the x
    # values of the figure (years of steps; calendar years when dated).
    inputs = korvelin.Inputs.defaults().convert("Day")
    undated = korvelin.run(inputs, steps=3650)
    ax = undated.plot("Dw").axes[0]
    assert ax.get_xlabel() == "Year"
    lefts = [bar.get_x() for bar in ax.patches]
    assert len(lefts) == 3651
    assert lefts[365] + ax.patches[365].get_width() == pytest.approx(1.0)
    assert ax.get_xlim()[1] == pytest.approx(10.0)
    dated = korvelin.run(inputs, steps=3653, start="2015-01-01")
    ax = dated.plot("CrA").axes[0]
    assert ax.get_xlabel() == "Year"
    low, high = ax.get_xlim()
    assert 2014.99 < low < 2015.01 and high == pytest.approx(2025.0)
    line = ax.get_lines()[0]
    assert line.get_xdata()[-1] == pytest.approx(2025.0)
