"""pandas reads every export of korvelin-batch into float columns.

Run by ctest with Debian's /usr/bin/python3 (python3-pandas):
    export_pandas_test.py KORVELIN_BATCH EXAMPLE.inp FIXTURE.res
"""
import math
import pathlib
import re
import subprocess
import sys
import tempfile
import unittest

import pandas as pd

BATCH, EXAMPLE, FIXTURE = sys.argv[1:4]


def run(args, cwd):
    return subprocess.run([BATCH, *args], cwd=cwd, capture_output=True, check=False)


def engine_run(folder, unit, Kd):
    """The example data set run with another time-step unit and drainage key."""
    text = pathlib.Path(EXAMPLE).read_bytes().decode("latin-1")
    text = text.replace("Month", unit, 1).replace("12       1", "12       %d" % Kd, 1)
    (folder / "run.inp").write_bytes(text.encode("latin-1"))
    done = run(["run", "run.inp", "--quiet"], folder)
    assert done.returncode == 0, done.stderr
    return folder / "run.res"


def export(folder, res):
    out = folder / (res.stem + ".csv")
    done = run(["export", str(res), "-o", str(out)], folder)
    assert done.returncode == 0, done.stderr
    return out


class ExportReadsIntoFloats(unittest.TestCase):
    def check(self, csv, blocks):
        frame = pd.read_csv(csv)
        header = csv.read_bytes().split(b"\r\n", 1)[0].decode().split(",")
        self.assertEqual(list(frame.columns), header)
        self.assertEqual(len(frame), blocks)
        self.assertTrue(pd.api.types.is_integer_dtype(frame["step"]), frame["step"].dtype)
        self.assertEqual(list(frame["step"]), list(range(blocks)))
        for column in header[1:]:
            self.assertEqual(frame[column].dtype, "float64", "%s: %s" % (csv.name, column))
        self.assertTrue(frame["Cr4"].isna().all())  # never computed
        return frame

    def test_engine_runs(self):
        for unit, Kd in (("Month", 1), ("Week", 1), ("Day", 0)):
            with self.subTest(unit=unit), tempfile.TemporaryDirectory() as tmp:
                folder = pathlib.Path(tmp)
                frame = self.check(export(folder, engine_run(folder, unit, Kd)), 13)
                # Kd = 0: no drains, so the drain columns are empty, Cxf is not.
                self.assertEqual(frame["Gd"].isna().all(), Kd == 0)
                self.assertEqual(frame["Cxf"].isna().all(), Kd == 1)
                self.assertFalse(frame["Dw"].isna().any())

    def test_fixture_in_either_separator(self):
        with tempfile.TemporaryDirectory() as tmp:
            folder = pathlib.Path(tmp)
            point = pathlib.Path(FIXTURE).read_bytes()
            comma = re.sub(rb"(\d)\.(\d\dE)", rb"\1,\2", point)
            self.assertNotEqual(point, comma)
            (folder / "point.res").write_bytes(point)
            (folder / "comma.res").write_bytes(comma)
            frames = [self.check(export(folder, folder / name), 2) for name in ("point.res", "comma.res")]
            pd.testing.assert_frame_equal(frames[0], frames[1])
            self.assertEqual(frames[0].loc[0, "It"], 0.81)
            self.assertEqual(frames[0].loc[1, "Gw"], 0.0005)
            self.assertTrue(math.isnan(frames[0].loc[1, "IaB"]))
            self.assertTrue(frames[0].loc[1, ["CrB_20", "CrU_80"]].isna().all())


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
