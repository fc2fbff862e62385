"""The example sweep on a Dask LocalCluster runs and draws its heat map."""
import os
import subprocess
import sys

EXAMPLE = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "sweep_gw_fw.py")


def test_sweep_gw_fw_draws_its_heat_map(tmp_path):
    out = tmp_path / "heat.png"
    p = subprocess.run([sys.executable, EXAMPLE, str(out)], capture_output=True, text=True,
                       timeout=300)
    assert p.returncode == 0, p.stderr
    assert p.stdout.startswith("81 scenarios, 0 not run to the end")
    with open(out, "rb") as f:
        assert f.read(8) == b"\x89PNG\r\n\x1a\n"
    assert out.stat().st_size > 20000
