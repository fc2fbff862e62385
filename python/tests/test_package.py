"""The package as a user meets it: its version, run() of a path, the
exceptions it raises (standard classes with the program's messages) and
Ctrl+C in a run."""
import os
import re
import subprocess
import sys

import pytest

import korvelin
from conftest import batch, Exit

ROOT = os.path.join(os.path.dirname(__file__), "..", "..")


def test_version_is_the_projects():
    with open(os.path.join(ROOT, "CMakeLists.txt")) as f:
        declared = re.search(r"project\(Korvelin VERSION ([0-9.]+)", f.read()).group(1)
    assert korvelin.__version__ == declared
    assert "__version__" in korvelin.__all__


def test_run_takes_a_path_as_the_batch_runs_it(workdir):
    inputs = korvelin.Inputs.defaults()
    inputs.write("case.inp")
    by_path = korvelin.run("case.inp")
    assert by_path.steps.equals(korvelin.run(korvelin.Inputs.read("case.inp")).steps)
    code, _out, _err = batch("run", "case.inp")
    assert code == Exit.Done
    with open("case.res", "rb") as f:
        expected = f.read()
    os.remove("case.res")
    res, _frq = by_path.to_files("case")
    with open(res, "rb") as f:
        assert f.read() == expected


def _missing(tmp):
    absent = os.path.join(tmp, "absent")
    inputs = korvelin.Inputs.defaults()
    return [
        # (what, the call, the file named)
        ("read", lambda: korvelin.Inputs.read(absent + ".inp"), absent + ".inp"),
        ("run", lambda: korvelin.run(absent + ".inp"), absent + ".inp"),
        ("sweep", lambda: korvelin.sweep(absent + ".inp", {"Gw": [0.1]}), absent + ".inp"),
        ("series", lambda: korvelin.run(inputs, series=absent + ".csv"), absent + ".csv"),
        ("write", lambda: inputs.write(os.path.join(absent, "x.inp")), os.path.join(absent, "x.inp")),
        ("files", lambda: korvelin.run(inputs).to_files(os.path.join(absent, "x")),
         os.path.join(absent, "x.res")),
    ]


@pytest.mark.parametrize("index", range(6))
def test_a_missing_file_is_a_file_not_found_error(index, tmp_path):
    what, call, name = _missing(str(tmp_path))[index]
    with pytest.raises(FileNotFoundError) as raised:
        call()
    err = raised.value
    assert isinstance(err, korvelin.FileMissingError) and isinstance(err, korvelin.KorvelinFileError)
    assert err.filename == name, what
    # The program's message, naming the file, not Python's "[Errno 2] ...".
    assert str(err).startswith(name) or f'"{name}"' in str(err), what
    assert not str(err).startswith("[Errno")


@pytest.mark.skipif(os.geteuid() == 0, reason="root may read and write every file")
def test_a_file_that_may_not_be_read_is_a_permission_error(tmp_path):
    path = tmp_path / "locked.inp"
    korvelin.Inputs.defaults().write(path)
    path.chmod(0)
    with pytest.raises(PermissionError) as raised:
        korvelin.Inputs.read(path)
    assert isinstance(raised.value, korvelin.FileAccessError)
    folder = tmp_path / "read-only"
    folder.mkdir()
    folder.chmod(0o500)
    with pytest.raises(PermissionError):
        korvelin.Inputs.defaults().write(folder / "x.inp")


def test_a_damaged_input_file_is_a_value_error_with_the_readers_message(tmp_path):
    path = tmp_path / "damaged.inp"
    path.write_bytes(b"title\r\n")
    with pytest.raises(ValueError) as raised:
        korvelin.Inputs.read(path)
    assert isinstance(raised.value, korvelin.InputError)
    assert raised.value.lines == [str(raised.value)]
    assert str(path) in str(raised.value) and "line 1" in str(raised.value)


INTERRUPTED = """
import os, signal, sys, threading
import korvelin
inputs = korvelin.Inputs.defaults()
inputs.Tstep, inputs.Ntst = "Day", 365
for symbol in ("IaA", "IaB", "Pp", "EpA", "EpB", "EpU", "Go", "Gw", "Lc"):
    setattr(inputs, symbol, round(getattr(inputs, symbol) / 30, 5))
# SIGINT from another thread once the run has let go of the interpreter:
# the interpreter does not hand it over before the run starts.
go = threading.Event()
def interrupt():
    go.wait()
    os.kill(os.getpid(), signal.SIGINT)
threading.Thread(target=interrupt).start()
sys.setswitchinterval(1000)
go.set()
try:
    # Long enough that the signal comes before the end, however fast a step.
    result = korvelin.run(inputs, steps=50000)
    print("finished", flush=True)
    result.to_files("interrupted")
except KeyboardInterrupt as err:
    print("interrupted:", err, flush=True)
"""


def test_ctrl_c_stops_a_run_between_steps_and_writes_nothing(tmp_path):
    # The signal is sent at once; on a busy machine its thread may still
    # come too late for one run: five tries.
    # Each try in a folder of its own: a try that finished writes its files.
    for n in range(5):
        folder = tmp_path / f"try{n}"
        folder.mkdir()
        p = subprocess.run([sys.executable, "-c", INTERRUPTED], capture_output=True, text=True,
                           cwd=folder, timeout=120)
        assert p.returncode == 0, p.stderr
        said = p.stdout.strip()
        stopped = re.fullmatch(r"interrupted: the run was stopped after time step (\d+) of 50000", said)
        if stopped:
            break
    assert stopped, said
    assert 0 < int(stopped.group(1)) < 50000
    assert os.listdir(folder) == []
