"""The graph of an output group with matplotlib.

The program lays its graph out first and paints it from that layout; the
figure is made from the same layout: its texts by role (titles, heading,
note, legend, unit, footer) and its curves with their colours, kinds, pen
widths and scale factors (values of series that do not apply drawn as 0,
small series multiplied by 10, 100 or 1000 as their legend says).
"""


def _hex(colour):
    return "#%02x%02x%02x" % tuple(colour)


def _texts(graph, role):
    return [t for t in graph["texts"] if t["role"] == role]


def _first(graph, role):
    texts = _texts(graph, role)
    return texts[0] if texts else None


# Steps to the year, as the engine counts a month 30 days and a week 7.
_STEPS_PER_YEAR = {"Month": 12, "Week": 52, "Day": 365}


def _time_positions(result, graph, count):
    """The x of each value and the width of a step: time positions 1, 2, ...
    (the program's value j at position j + 1), or years where the program's
    axis counts years (a run longer than the Input page allows): the
    calendar year of each step's date for a dated run, years of steps from
    the start otherwise."""
    unit = _first(graph, "unit")
    if not unit or unit["text"] != "Year":
        return list(range(1, count + 1)), 1.0, 0
    dates = list(result._outcome.step_dates)[:count]
    if dates:
        import datetime

        def year(text):
            d = datetime.date.fromisoformat(text)
            start = datetime.date(d.year, 1, 1)
            days = (datetime.date(d.year + 1, 1, 1) - start).days
            return d.year + ((d - start).days + 1) / days
        x = [year(t) for t in dates]
        width = (x[-1] - x[0]) / max(count - 1, 1)
        return x, width, x[0] - width
    per = _STEPS_PER_YEAR.get(result._outcome.tstep, 12)
    return [j / per for j in range(count)], 1.0 / per, -1.0 / per


def plot_group(result, key, ax=None):
    import matplotlib.pyplot as plt

    graph = result._outcome.group_graph(key, _result_name(result))
    if not graph["complete"]:
        raise ValueError(" ".join(graph["messages"]) or f"no graph of group {key}")

    if ax is None:
        fig, ax = plt.subplots(figsize=(7.42, 4.47))
    else:
        fig = ax.figure
    blocks = len(result._outcome.steps)
    legends = 0
    x, step_width, x_start = _time_positions(result, graph, blocks)
    for curve in graph["curves"]:
        values = list(curve["values"])
        x = x[:len(values)]
        colour = _hex(curve["colour"])
        if curve["curve"] == "bars":
            # From the soil surface to the level, over the step up to it;
            # a long run's steps are too narrow for an edge of their own.
            ax.bar([v - step_width for v in x], values, width=step_width, align="edge", color=_hex(curve["fill"]),
                   edgecolor=colour if x_start == 0 else _hex(curve["fill"]), linewidth=0.5 if x_start == 0 else 0)
            ax.axhline(0, color=colour, linewidth=1)
            continue
        label = curve["legend"]
        legends += label is not None
        width = curve["pen_width"]
        if curve["curve"] == "line":
            ax.plot(x, values, color=colour, linewidth=width, label=label)
        else:
            # The initial state is no time step: nothing is held up to it.
            held = list(values)
            if len(held) > 1:
                held[0] = held[1]
            ax.step(x, held, where="pre", color=colour, linewidth=width, label=label)
    if graph["has_value_scale"]:
        ax.set_ylim(graph["plot_low"], graph["plot_high"])
    ax.set_xlim(x_start, x[-1] if x_start != 0 and x else max(blocks, 1))
    ax.xaxis.get_major_locator().set_params(integer=True)
    heading = _first(graph, "heading")
    if heading:
        ax.set_title(heading["text"], color=_hex(heading["colour"]), fontsize=10,
                     fontweight="bold" if heading["bold"] else "normal", loc="left")
    unit = _first(graph, "unit")
    ax.set_xlabel(unit["text"] if unit else "")
    if legends:
        ax.legend(loc="upper left", ncol=legends, fontsize=8, frameon=False)
    titles = _texts(graph, "title")
    if titles:
        fig.suptitle("\n".join(t["text"] for t in titles if t["text"]), color=_hex(titles[0]["colour"]),
                     fontsize=8, x=0.02, ha="left")
    note = _first(graph, "note")
    if note:
        ax.text(1.0, 1.01, note["text"], transform=ax.transAxes, ha="right", va="bottom", fontsize=7,
                color=_hex(note["colour"]))
    footer = _first(graph, "footer")
    if footer:
        fig.text(0.02, 0.01, footer["text"], color=_hex(footer["colour"]), fontsize=8,
                 fontweight="bold" if footer["bold"] else "normal")
    fig.subplots_adjust(top=0.80, bottom=0.16)
    return fig


def _result_name(result):
    # The footer names the result file the graph is made from.
    return getattr(result, "_result_file", None) or "korvelin.res"
