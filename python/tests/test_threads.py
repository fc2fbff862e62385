"""Runs release the interpreter while the model computes, so that threads
run side by side."""
import os
import threading
import time

import pytest

import korvelin


def test_runs_in_two_threads_release_the_interpreter():
    inputs = korvelin.Inputs.defaults()
    inputs.Tstep, inputs.Ntst = "Day", 365

    reference = korvelin.run(inputs).steps
    mismatches = []

    def runs(n):
        for _ in range(n):
            result = korvelin.run(inputs)
        if not result.steps.equals(reference):
            mismatches.append(result)

    def two_threads(n):
        threads = [threading.Thread(target=runs, args=(n,)) for _ in range(2)]
        start = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return time.perf_counter() - start

    if os.environ.get("KORVELIN_SANITIZED"):
        # The sanitizers' own bookkeeping serialises the threads: check what
        # they compute, and leave the timing to the release build.
        two_threads(5)
        assert not mismatches
        pytest.skip("threads timed in the release build only")

    # Enough runs for about a second on this machine.
    start = time.perf_counter()
    runs(20)
    n = max(20, int(20 / max(time.perf_counter() - start, 1e-6)))
    # Other work on the machine can only slow the threads down, never make
    # runs that hold the interpreter overlap: the best of five tries.
    tries = []
    for _ in range(5):
        start = time.perf_counter()
        runs(n)
        one = time.perf_counter() - start
        two = two_threads(n)
        tries.append((one, two))
        if two < 1.5 * one:
            break
    assert any(two < 1.5 * one for one, two in tries), tries
    # Side by side, every run computes what it computes alone.
    assert not mismatches


def test_sweeps_in_two_threads_release_the_interpreter():
    base = korvelin.Inputs.defaults()
    base.Tstep, base.Ntst = "Day", 365
    # Water amounts per day: the monthly defaults' pumping would empty
    # the aquifer in days.
    for symbol in ("IaA", "IaB", "Pp", "EpA", "EpB", "EpU", "Go", "Gw", "Lc"):
        setattr(base, symbol, round(getattr(base, symbol) / 30, 5))
    sanitized = bool(os.environ.get("KORVELIN_SANITIZED"))
    # About half a second a sweep on one thread.
    scenarios = {"Gw": [0.001, 0.002], "Area": list(range(1, 3 if sanitized else 301))}
    reference = korvelin.sweep(base, scenarios, threads=1)
    assert (reference["status"] == "ok").all() and (reference["steps"] == 365).all()
    tables = []

    def one():
        tables.append(korvelin.sweep(base, scenarios, threads=1))

    def two_threads():
        threads = [threading.Thread(target=one) for _ in range(2)]
        start = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return time.perf_counter() - start

    if sanitized:
        two_threads()
        assert len(tables) == 2 and all(t.equals(reference) for t in tables)
        pytest.skip("threads timed in the release build only")

    tries = []
    for _ in range(5):
        start = time.perf_counter()
        one()
        alone = time.perf_counter() - start
        both = two_threads()
        tries.append((alone, both))
        if both < 1.5 * alone:
            break
    assert any(both < 1.5 * alone for alone, both in tries), tries
    assert len(tables) >= 3 and all(t.equals(reference) for t in tables)
