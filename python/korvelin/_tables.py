"""DataFrames and dicts as the CSV texts the programs read: a step series
and a scenario table, with '.' and numbers that read back to the same
double, so that the core checks them exactly as it checks the files."""
import math
import numbers
import os

from ._errors import file_error


def cell(value):
    """A value as the cell of a CSV file: '' for a missing value."""
    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, (bool,)) or type(value).__name__ == "bool_":
        # No input is a truth value: the reader says what it got.
        return str(value)
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        x = float(value)
        if math.isnan(x):
            return ""
        # repr is the shortest text that reads back to the same double.
        return repr(x)
    try:
        import pandas as pd

        if pd.isna(value):
            return ""
    except (TypeError, ValueError):
        pass
    return str(value)


def _step_cell(value):
    # A float index or column of whole steps (pandas makes one where a
    # column holds NaN) names the steps as whole numbers.
    if isinstance(value, numbers.Real) and not isinstance(value, numbers.Integral):
        x = float(value)
        if x.is_integer():
            return str(int(x))
    return cell(value)


def _csv(lines):
    return ("\r\n".join(lines) + "\r\n").encode("latin-1", errors="replace")


def series_text(series):
    """(the bytes of a step-series file, the name its messages give it)
    of a DataFrame (index or column ``step``, a column per symbol, NaN =
    keep) or of the path of a step-series CSV file, read here."""
    if isinstance(series, (str, os.PathLike)):
        path = os.fspath(series)
        return read_file(path, "no such step-series file, or it cannot be read"), path
    if hasattr(series, "to_frame") and not hasattr(series, "columns"):
        # A pandas Series named by its symbol: a one-column series.
        if series.name is None:
            raise TypeError("a Series as a step series needs a name: the symbol it changes")
        series = series.to_frame()
    if not hasattr(series, "columns"):
        raise TypeError("series is a DataFrame or the path of a step-series CSV file")
    names = [str(c) for c in series.columns]
    if "step" in names:
        at = names.index("step")
        steps = series.iloc[:, at].tolist()
        columns = [i for i in range(len(names)) if i != at]
    else:
        steps = list(series.index)
        columns = list(range(len(names)))
    lines = [",".join(["step"] + [names[i] for i in columns])]
    for step, row in zip(steps, series.itertuples(index=False, name=None)):
        lines.append(",".join([_step_cell(step)] + [cell(row[i]) for i in columns]))
    return _csv(lines), "series"


def scenario_table_text(frame):
    """The scenario table of a DataFrame: a column per symbol, a row per
    scenario (the index is not part of it)."""
    lines = [",".join(str(c) for c in frame.columns)]
    for row in frame.itertuples(index=False, name=None):
        # A missing value is an empty quoted field: the table's reader
        # refuses it, where an unquoted one would make a line of one
        # column empty, which the reader skips with its scenario.
        lines.append(",".join(cell(v) or '""' for v in row))
    return _csv(lines)


def set_lists(scenarios):
    """--set SYM=LIST of each item of a dict, in its order. A list value
    gives its values; a text is taken as --set takes it (``"0:0.5:0.1"``)."""
    sets = []
    for symbol, values in scenarios.items():
        if isinstance(values, str):
            text = values
        else:
            try:
                text = ",".join(cell(v) for v in values)
            except TypeError:
                text = cell(values)
        sets.append(f"{symbol}={text}")
    return sets


def read_file(path, missing):
    """The bytes of ``path``; a file exception with the program's words
    (``missing``, after the name) when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        raise file_error(f"{path}: {missing}", path) from None
