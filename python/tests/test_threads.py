"""Runs release the interpreter while the model computes, so that threads
run side by side."""
import threading
import time

import korvelin


def test_runs_in_two_threads_release_the_interpreter():
    inputs = korvelin.Inputs.defaults()
    inputs.Tstep, inputs.Ntst = "Day", 365

    def runs(n):
        for _ in range(n):
            korvelin.run(inputs)

    def two_threads(n):
        threads = [threading.Thread(target=runs, args=(n,)) for _ in range(2)]
        start = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        return time.perf_counter() - start

    # Enough runs for about a second on this machine.
    start = time.perf_counter()
    runs(20)
    n = max(20, int(20 / max(time.perf_counter() - start, 1e-6)))
    # Other work on the machine can only slow the threads down, never make
    # runs that hold the interpreter overlap: the best of three tries.
    tries = []
    for _ in range(3):
        start = time.perf_counter()
        runs(n)
        one = time.perf_counter() - start
        two = two_threads(n)
        tries.append((one, two))
        if two < 1.5 * one:
            break
    assert any(two < 1.5 * one for one, two in tries), tries
