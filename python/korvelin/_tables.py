"""DataFrames and dicts as the core takes them: a step series and the
scenarios of a sweep as numbers (never as text to be parsed, so that no
value can carry another), the files they name as their bytes."""
import math
import numbers
import os

from ._errors import InputError, file_error


def series_argument(series):
    """(the series as the core takes it, the name its messages give it):
    the bytes of a step-series CSV file given by its path, read here; or a
    DataFrame (index or column ``step``, a column per symbol, NaN = keep)
    as numbers: (symbols, steps, one list of values a step). A DataFrame
    without a ``step`` column but with a ``date`` column, a DatetimeIndex or
    an index named ``date`` is keyed by date: (symbols, dates as
    YYYY-MM-DD, values, "date"), the core telling the steps they stand for.
    No value of a table passes through text, so no cell can hold a second
    value."""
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
    by_date = False
    if "step" in names or "date" in names:
        by_date = "step" not in names
        at = names.index("date" if by_date else "step")
        steps = series.iloc[:, at].tolist()
        columns = [i for i in range(len(names)) if i != at]
    else:
        by_date = _dated_index(series.index)
        steps = list(series.index)
        columns = list(range(len(names)))
    problems, numbers_, rows = [], [], []
    for r, (step, row) in enumerate(zip(steps, series.itertuples(index=False, name=None))):
        line = r + 2
        number = _date(step) if by_date else _whole(step)
        if number is None:
            problems.append(f"series, line {line}, column 1: '{step}' is not a step number "
                            "(a whole number from 1)")
        values = []
        for k, i in enumerate(columns):
            value = _number(row[i])
            if value is None:
                problems.append(f"series, line {line}, column {k + 2}: '{row[i]}' is not a number")
                value = math.nan
            values.append(value)
        numbers_.append(number if number is not None else 0)
        rows.append(values)
    if problems:
        raise InputError(problems)
    if by_date:
        return ([names[i] for i in columns], numbers_, rows, "date"), "series"
    return ([names[i] for i in columns], numbers_, rows), "series"


def _dated_index(index):
    return index.name == "date" or getattr(index, "inferred_type", "") in ("datetime64", "date")


def _date(value):
    # A date as YYYY-MM-DD (a Timestamp's day); any other key as its text,
    # which the core refuses as no date.
    if isinstance(value, str):
        return value
    if not _missing(value) and hasattr(value, "strftime"):
        return value.strftime("%Y-%m-%d")
    return str(value)


def scenario_rows(frame):
    """("table", symbols, rows) of a DataFrame: a column per symbol, a row
    per scenario (the index is not part of it); numbers, and the unit's
    name for Tstep."""
    symbols = [str(c) for c in frame.columns]
    rows = [[_scenario_value(v) for v in row] for row in frame.itertuples(index=False, name=None)]
    return ("table", symbols, rows)


def value_lists(scenarios):
    """("lists", [(symbol, values)]) of a dict, in its order: a list's
    values as numbers (the unit's name for Tstep), a text as --set takes
    it (``"0:0.5:0.1"``)."""
    lists = []
    for symbol, values in scenarios.items():
        if not isinstance(symbol, str):
            raise TypeError(f"the symbols are texts, not {symbol!r}")
        if isinstance(values, str):
            lists.append((symbol, values))
            continue
        try:
            items = list(values)
        except TypeError:
            items = [values]
        lists.append((symbol, [_scenario_value(v) for v in items]))
    return ("lists", lists)


def _missing(value):
    if value is None:
        return True
    try:
        import pandas as pd

        return bool(pd.isna(value)) if not isinstance(value, (list, tuple)) else False
    except (TypeError, ValueError):
        return False


def _is_bool(value):
    return isinstance(value, bool) or type(value).__name__ == "bool_"


def _number(value):
    """A cell as a float (NaN for a missing one), or None for a value that
    is no number."""
    if _is_bool(value) or isinstance(value, str):
        return None
    if isinstance(value, numbers.Real):
        return float(value)
    if _missing(value):
        return math.nan
    return None


def _whole(value):
    # A float index or column of whole steps (pandas makes one where a
    # column holds NaN) names the steps as whole numbers.
    if _is_bool(value):
        return None
    if isinstance(value, numbers.Integral):
        return int(value)
    if isinstance(value, numbers.Real) and float(value).is_integer():
        return int(value)
    return None


def _scenario_value(value):
    if _is_bool(value):
        # No input is a truth value.
        raise TypeError(f"a scenario value is a number, not {value!r}")
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Integral):
        return float(int(value)) if abs(int(value)) < 2**63 else math.inf
    if isinstance(value, numbers.Real):
        return float(value)
    if _missing(value):
        return math.nan
    raise TypeError(f"a scenario value is a number, not {value!r}")


def read_file(path, missing):
    """The bytes of ``path``; a file exception with the program's words
    (``missing``, after the name) when it cannot be read."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        raise file_error(f"{path}: {missing}", path) from None


# --- texts for the calibration's binding, which takes its series and
# observations as the files' texts: a cell is one number or nothing, and a
# text that could hold a second cell or row is refused. ---

def cell(value):
    """A value as the cell of a CSV file: '' for a missing value."""
    if value is None:
        return ""
    if isinstance(value, str):
        if any(c in value for c in ',;"\r\n'):
            raise InputError([f"'{value}' is not one value"])
        return value
    if _is_bool(value):
        # No input is a truth value: the reader says what it got.
        return str(value)
    if isinstance(value, numbers.Integral):
        return str(int(value))
    if isinstance(value, numbers.Real):
        x = float(value)
        # repr is the shortest text that reads back to the same double.
        return "" if math.isnan(x) else repr(x)
    if _missing(value):
        return ""
    return cell(str(value))


def _step_cell(value):
    # A float index or column of whole steps (pandas makes one where a
    # column holds NaN) names the steps as whole numbers.
    whole = _whole(value)
    return str(whole) if whole is not None else cell(value)


def _csv(lines):
    return ("\r\n".join(lines) + "\r\n").encode("latin-1", errors="replace")


def series_text(series):
    """(the bytes of a step-series file, the name its messages give it) of
    a DataFrame keyed by step or of the path of a step-series CSV file,
    read here. A DataFrame keyed by date stays the table series_argument
    makes of it (symbols, dates, values, "date"): without a start its first
    row dates the run, which no file's text does."""
    values, name = series_argument(series)
    if isinstance(values, bytes) or len(values) == 4:
        return values, name
    symbols, steps, rows = values
    lines = [",".join(["step"] + symbols)]
    for step, row in zip(steps, rows):
        lines.append(",".join([str(step)] + [cell(v) for v in row]))
    return _csv(lines), name
