"""The graph of an output group with matplotlib.

The program's own drawing decides what is shown: it is made on a canvas
that keeps only its texts, and gives the series it scaled (values of series
that do not apply drawn as 0, small series multiplied by 10, 100 or 1000 as
their legend says). The figure takes its headings, note, legend, unit and
footer from those texts, and the series' colours and curve kinds from the
table below, the graph styles of the program.
"""

# Per group key: (series index, colour, curve) in the order the legend
# names them. Curves: "line" joins the values, "steps" holds each value
# over its time step, "bars" stands from the soil surface to the level.
_BLUE, _GREEN, _RED, _LIME = "#0000ff", "#008000", "#ff0000", "#00ff00"
_SILVER, _FUCHSIA, _ORANGE = "#c0c0c0", "#ff00ff", "#fdd58a"
_NAVY, _MAROON, _PALE_GREEN = "#000080", "#800000", "#c0dcc0"
_STYLES = {
    "CrA": [(1, _BLUE, "line"), (2, _GREEN, "line"), (3, _RED, "line"), (4, _LIME, "line")],
    "Cxf": [(1, _BLUE, "line"), (2, _GREEN, "line"), (3, _RED, "line"), (4, _LIME, "line"),
            (5, _SILVER, "steps"), (6, _FUCHSIA, "steps"), (7, _ORANGE, "steps")],
    "Zs": [(6, _NAVY, "line")],
    "Gd": [(1, _BLUE, "steps"), (2, _RED, "steps"), (3, _GREEN, "steps"), (4, _ORANGE, "steps")],
    "A": [(1, _BLUE, "steps"), (2, _RED, "steps"), (3, _GREEN, "steps")],
    "LrA": [(1, _BLUE, "steps"), (2, _GREEN, "steps"), (3, _RED, "steps"), (4, _LIME, "steps")],
    "RrA": [(1, _BLUE, "steps"), (2, _GREEN, "steps"), (3, _RED, "steps"), (4, _LIME, "steps")],
    "It": [(1, _GREEN, "steps"), (2, _FUCHSIA, "steps"), (3, _RED, "steps"), (4, _BLUE, "steps"),
           (5, _MAROON, "steps")],
    "FfA": [(1, _GREEN, "steps"), (2, _FUCHSIA, "steps"), (3, _RED, "steps"), (4, _BLUE, "steps"),
            (5, _MAROON, "steps")],
    "EaU": [(6, _NAVY, "steps")],
    "Dw": [(5, _NAVY, "bars")],
}

# Where the program's drawing puts its texts.
_LEGEND_Y = 70
_LEGEND_X = 85
_NOTE_Y = 45
_UNIT_AT = (625, 395)
_FOOTER_Y = 415
_TITLE_X = 120
_HEADING_X = 80


def plot_group(result, key, ax=None):
    import matplotlib.pyplot as plt

    graph = result._outcome.group_graph(key, _result_name(result))
    if not graph["complete"]:
        raise ValueError(" ".join(graph["messages"]) or f"no graph of group {key}")
    texts = graph["texts"]
    titles = [t for x, y, t, _ in texts if x == _TITLE_X]
    heading = next((t for x, y, t, _ in texts if x == _HEADING_X), "")
    note = next((t for x, y, t, _ in texts if y == _NOTE_Y), None)
    legends = [t for x, y, t, _ in texts if y == _LEGEND_Y and x >= _LEGEND_X]
    unit = next((t for x, y, t, _ in texts if (x, y) == _UNIT_AT), "")
    footer = next((t for x, y, t, _ in texts if y == _FOOTER_Y), "")

    if ax is None:
        fig, ax = plt.subplots(figsize=(7.42, 4.47))
    else:
        fig = ax.figure
    blocks = len(result._outcome.steps)
    drawn = [style for style in _STYLES[key] if style[0] in graph["series"]]
    labels = iter(legends)
    for index, colour, curve in drawn:
        values, _factor = graph["series"][index]
        x = list(range(1, len(values) + 1))
        if curve == "bars":
            # From the soil surface to the level, over the step up to it.
            ax.bar([v - 1 for v in x], values, width=1.0, align="edge", color=_PALE_GREEN,
                   edgecolor=_NAVY, linewidth=0.5)
            ax.axhline(0, color=_NAVY, linewidth=1)
            continue
        label = next(labels, None)
        width = 2 if key in ("CrA", "Cxf") else 1
        if curve == "line":
            ax.plot(x, values, color=colour, linewidth=width, label=label)
        else:
            # The initial state is no time step: nothing is held up to it.
            held = list(values)
            if len(held) > 1:
                held[0] = held[1]
            ax.step(x, held, where="pre", color=colour, linewidth=width, label=label)
    if graph["has_value_scale"]:
        ax.set_ylim(graph["plot_low"], graph["plot_high"])
    ax.set_xlim(0, max(blocks, 1))
    ax.xaxis.get_major_locator().set_params(integer=True)
    ax.set_title(heading, color=_MAROON, fontsize=10, fontweight="bold", loc="left")
    ax.set_xlabel(unit)
    if legends:
        ax.legend(loc="upper left", ncol=len(legends), fontsize=8, frameon=False)
    fig.suptitle("\n".join(t for t in titles if t), color="#008080", fontsize=8, x=0.02, ha="left")
    if note:
        ax.text(1.0, 1.01, note, transform=ax.transAxes, ha="right", va="bottom", fontsize=7)
    fig.text(0.02, 0.01, footer, color=_MAROON, fontsize=8, fontweight="bold")
    fig.subplots_adjust(top=0.80, bottom=0.16)
    return fig


def _result_name(result):
    # The footer names the result file the graph is made from.
    return getattr(result, "_result_file", None) or "korvelin.res"
