"""A budget CSV written by korvelin-batch reads into pandas with no options:
one row per step, an integer step column and real numbers everywhere else,
and the column's water books agree with its terms."""
import os
import shutil
import subprocess
import sys
import tempfile

import pandas as pd

batch, example = sys.argv[1], sys.argv[2]
with tempfile.TemporaryDirectory() as folder:
    inp = os.path.join(folder, "run.inp")
    shutil.copy(example, inp)
    out = os.path.join(folder, "budget.csv")
    subprocess.run([batch, "run", inp, "--budget", out, "--quiet"], check=True)
    frame = pd.read_csv(out)

assert list(frame["step"]) == list(range(1, len(frame) + 1)), frame["step"]
assert len(frame) > 1
assert frame["step"].dtype.kind == "i"
others = frame.drop(columns="step")
not_real = [c for c in others.columns if others[c].dtype.kind != "f"]
assert not not_real, not_real
for zone in ("root_zone", "transition_zone", "aquifer", "standing_water", "column"):
    for what in ("water", "salt"):
        for column in (f"{zone}_{what}_discrepancy", f"{zone}_{what}_discrepancy_pct"):
            assert column in frame.columns, column
water_in = frame.filter(regex=r"^column_water_(rain|irrigation_.*|surface_inflow|canal_percolation|incoming_groundwater)$").sum(axis=1)
assert (abs(water_in - frame["column_water_in"]) < 1e-12).all()
books = frame["column_water_in"] - frame["column_water_out"] - frame["column_water_storage"]
assert (abs(books - frame["column_water_discrepancy"]) < 1e-12).all()
print(f"{len(frame)} steps, {len(frame.columns)} columns read")
