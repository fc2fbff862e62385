"""Shared pieces of the Python package's tests: the batch runner, the
fixtures and data sets drawn at random over the domain the checks accept."""
import math
import os
import random
import re
import subprocess

import pytest

import korvelin

BATCH = os.environ.get("KORVELIN_BATCH", "korvelin-batch")
FIXTURES = os.environ.get("KORVELIN_FIXTURES",
                          os.path.join(os.path.dirname(__file__), "..", "..", "tests", "fixtures"))


def _exit_codes():
    """korvelin-batch's exit codes, from the one table the program and its
    C++ tests use (src/app/batch/ExitCodes.h)."""
    header = os.path.join(os.path.dirname(__file__), "..", "..", "src", "app", "batch", "ExitCodes.h")
    with open(header) as f:
        codes = dict(re.findall(r"constexpr int k(\w+) = (\d+);", f.read()))
    return type("Exit", (), {name: int(value) for name, value in codes.items()})


# Exit.Done, Exit.Refused, Exit.UsageOrFile, Exit.StoppedEarly
Exit = _exit_codes()


def batch(*args, cwd=None):
    """korvelin-batch with an argument list: (exit code, stdout, stderr)."""
    p = subprocess.run([BATCH, *map(str, args)], cwd=cwd, capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def generated_inputs(seed):
    """A data set drawn from the whole input domain, edges included, with
    the inputs that do not apply set to -1 as the Input page sets them."""
    r = random.Random(seed)
    inputs = korvelin.Inputs.defaults()

    def edgy(lo, hi):
        u = r.random()
        return lo if u < 0.08 else hi if u < 0.16 else r.uniform(lo, hi)

    def fraction(room):
        if r.random() < 0.3:
            return min(r.choice([0, 0.0005, 0.001, 0.0015, room]), room)
        return r.uniform(0, room)

    unit = r.choice(["Month", "Week", "Day"])
    inputs.Tstep = unit
    inputs.Ntst = {"Month": r.randint(1, 24), "Week": r.randint(1, 30), "Day": r.randint(1, 60)}[unit]
    if unit == "Day" and r.random() < 0.25:
        inputs.Ntst = r.randint(100, 130)
    inputs.Area = r.choice([100, 100.5, 1000]) if r.random() < 0.2 else math.exp(r.uniform(0, 11))
    kd = r.randint(0, 1)
    inputs.Kd = kd
    inputs.Title1 = f"Generated {seed}"
    inputs.Title2 = "data set"
    a = fraction(1)
    b = fraction(1 - a)
    inputs.A, inputs.B = a, b
    inputs.RcA, inputs.RcB = r.randint(0, 1), r.randint(0, 1)
    scale = {"Month": 1, "Week": 0.3, "Day": 0.05}[unit]
    inputs.Lc = 0 if r.random() < 0.4 else r.uniform(0, 0.5) * scale
    inputs.Io = 0 if r.random() < 0.6 else r.uniform(0, 0.3) * scale
    for s in ("IaA", "IaB"):
        setattr(inputs, s, edgy(0, 2.5) * scale)
    for s in ("EpA", "EpB", "EpU", "Pp"):
        setattr(inputs, s, edgy(0, 2) * scale)
    for s in ("FsA", "FsB", "FsU"):
        setattr(inputs, s, edgy(0.01, 1))
    inputs.Gi = 0 if r.random() < 0.4 else r.uniform(0, 0.8) * scale
    inputs.Go = 0 if r.random() < 0.3 else r.uniform(0, 0.8) * scale
    for s in ("SiU", "SoU"):
        setattr(inputs, s, 0 if r.random() < 0.6 else r.uniform(0, 1) * scale)
    for s in ("SoA", "SoB"):
        setattr(inputs, s, 0 if r.random() < 0.6 else r.uniform(0, 0.8) * scale)
    inputs.Gw = 0 if r.random() < 0.4 else r.uniform(0, 0.8) * scale
    inputs.Fw = edgy(0, 1)
    inputs.Dr = edgy(0.1, 3)
    inputs.Dx = edgy(0.1, 10)
    inputs.Dq = r.uniform(0.1, 1) if r.random() < 0.2 else math.exp(r.uniform(0, math.log(100)))
    if inputs.Dq < 1:
        inputs.Gi, inputs.Go = min(inputs.Gi, 0.01), min(inputs.Go, 0.01)
    for p, pe in (("Ptr", "Per"), ("Ptx", "Pex"), ("Ptq", "Peq")):
        setattr(inputs, p, edgy(0.05, 1))
        setattr(inputs, pe, edgy(0.001, getattr(inputs, p)))
    for s in ("Flr", "Flx", "Flq"):
        setattr(inputs, s, edgy(0.01, 1))
    for s in ("Cx0", "Cq0", "Ch", "CA0", "CB0", "CU0", "Cxa0", "Cxb0"):
        setattr(inputs, s, edgy(0, 100))
    inputs.Cic = edgy(0, 20)
    inputs.Cp = 0 if r.random() < 0.6 else r.uniform(0, 5)
    bottom = inputs.Dr + inputs.Dx + inputs.Dq
    inputs.Dw0 = r.uniform(-0.5, 0) if r.random() < 0.15 else r.uniform(0, bottom)
    inputs.Dc = inputs.Dr + r.uniform(0.001, 5)
    inputs.Dd = r.uniform(inputs.Dr + 0.001 * inputs.Dx, inputs.Dr + 0.999 * inputs.Dx)
    inputs.QH1, inputs.QH2 = edgy(0, 0.05), edgy(0, 0.05)
    inputs.Frd = edgy(0, 1)
    inputs.Gu = 0 if r.random() < 0.5 else r.uniform(0, 0.3) * scale

    na = -1
    if a <= 0:
        for s in ("IaA", "EpA", "FsA", "SoA", "CA0"):
            setattr(inputs, s, na)
    if b <= 0:
        for s in ("IaB", "EpB", "FsB", "SoB", "CB0"):
            setattr(inputs, s, na)
    if a + b >= 1:
        for s in ("EpU", "FsU", "SiU", "SoU", "CU0"):
            setattr(inputs, s, na)
    if inputs.Gw <= 0:
        inputs.Fw = na
    if kd == 1:
        inputs.Cx0 = na
    else:
        for s in ("Cxa0", "Cxb0", "Dd", "QH1", "QH2", "Frd", "Gu"):
            setattr(inputs, s, na)
    return inputs


_PAIR = re.compile(r"(\w+)\s+=\s+(\S+)")


def read_result_blocks(path):
    """The blocks of a result file: {step: {symbol: text}}."""
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    blocks = {}
    current = None
    for line in lines:
        m = re.match(r"\s*(MONTH|WEEK|DAY):\s+(\d+)", line)
        if m:
            current = blocks.setdefault(int(m.group(2)), {})
            continue
        if current is not None and "=" in line:
            current.update(_PAIR.findall(line))
    return blocks


def read_frequency_sections(path):
    """The frequency values of a frequency file: {step: {land: [texts]}}."""
    with open(path, newline="") as f:
        lines = f.read().split("\r\n")
    sections = {}
    current = None
    for line in lines:
        m = re.match(r'"\s*(?:MONTH|WEEK|DAY|Month|Week|Day):\s+(\d+)"', line)
        if m:
            current = sections.setdefault(int(m.group(1)), {})
            continue
        m = re.match(r"-\s+(Cr[ABU])\s+-\s+(.*)$", line)
        if m and current is not None:
            current[m.group(1)] = m.group(2).split()
    return sections


def printed(value):
    """A value as the result files print it, read back."""
    return float(f"{value:.2e}")


@pytest.fixture
def workdir(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    return tmp_path


# --- the files of the batch for the same tables: a DataFrame or a dict
# written as the CSV file or the --set lists korvelin-batch reads ---

def _cell(value):
    """A value as a CSV cell, the shortest text that reads back to the same
    double ('' for a missing value), as the program writes numbers."""
    import numbers

    if value is None:
        return ""
    if isinstance(value, str):
        return value
    if isinstance(value, numbers.Integral):
        return str(int(value))
    x = float(value)
    if math.isnan(x):
        return ""
    if x.is_integer() and abs(x) < 1e16:
        return str(int(x))
    return repr(x)


def _csv(lines):
    return ("\r\n".join(lines) + "\r\n").encode("latin-1")


def series_text(frame):
    """(the bytes of the step-series file of a DataFrame, its name)."""
    names = [str(c) for c in frame.columns]
    if "step" in names:
        at = names.index("step")
        steps = frame.iloc[:, at].tolist()
        columns = [i for i in range(len(names)) if i != at]
    else:
        steps = list(frame.index)
        columns = list(range(len(names)))
    lines = [",".join(["step"] + [names[i] for i in columns])]
    for step, row in zip(steps, frame.itertuples(index=False, name=None)):
        lines.append(",".join([_cell(step)] + [_cell(row[i]) for i in columns]))
    return _csv(lines), "series"


def scenario_table_text(frame):
    """The scenario table file of a DataFrame; a missing value is an empty
    quoted field, which the table's reader refuses."""
    lines = [",".join(str(c) for c in frame.columns)]
    for row in frame.itertuples(index=False, name=None):
        lines.append(",".join(_cell(v) or '""' for v in row))
    return _csv(lines)


def set_lists(scenarios):
    """--set SYM=LIST of each item of a dict, in its order."""
    return [f"{symbol}={values if isinstance(values, str) else ','.join(_cell(v) for v in values)}"
            for symbol, values in scenarios.items()]
