#!/usr/bin/python3
"""Pumping from wells against the use of the well water for irrigation: a
sweep of the monthly example data set over Gw x Fw on a Dask LocalCluster,
and a heat map of the root-zone salinity of land type A at the end of the
year (CrA_end).

    PYTHONPATH=build/release/python examples/sweep_gw_fw.py [OUT.png]

More pumping lowers the water table and so the capillary rise of salty
ground water; re-using more of the pumped water brings its salt back to the
fields. Cells of scenarios that did not run to the end are left blank.
"""
import os
import sys


def main(out):
    import matplotlib

    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    import numpy as np
    from distributed import Client, LocalCluster

    import korvelin

    here = os.path.dirname(os.path.abspath(__file__))
    base = korvelin.Inputs.read(os.path.join(here, "default.inp"))
    scenarios = {
        "Gw": [round(0.05 * i, 2) for i in range(9)],  # m a month
        "Fw": [round(0.125 * i, 3) for i in range(9)],
    }
    with LocalCluster(n_workers=2, threads_per_worker=2, processes=True,
                      dashboard_address=None) as cluster, Client(cluster) as client:
        table = korvelin.sweep(base, scenarios, client=client)

    done = table[table["status"] == "ok"]
    grid = done.pivot(index="Fw", columns="Gw", values="CrA_end").reindex(
        index=scenarios["Fw"], columns=scenarios["Gw"])

    fig, ax = plt.subplots(figsize=(7.5, 5.5))
    image = ax.imshow(grid.to_numpy(), origin="lower", cmap="YlOrRd", aspect="auto")
    ax.set_xticks(range(len(grid.columns)), [f"{g:g}" for g in grid.columns])
    ax.set_yticks(range(len(grid.index)), [f"{f:g}" for f in grid.index])
    ax.set_xlabel("Pumping from wells Gw (m/month)")
    ax.set_ylabel("Fraction of the pumped water used for irrigation Fw")
    ax.set_title(f"Root-zone salinity of land A after {base.Ntst} months, CrA_end (dS/m)\n"
                 f"{base.Title1.strip()}: {len(table)} scenarios on a Dask LocalCluster")
    values = grid.to_numpy()
    middle = np.nanmean(values)
    for (i, j), v in np.ndenumerate(values):
        if not np.isnan(v):
            ax.text(j, i, f"{v:.1f}", ha="center", va="center", fontsize=7,
                    color="white" if v > middle else "black")
    fig.colorbar(image, ax=ax, label="CrA_end (dS/m)")
    fig.tight_layout()
    fig.savefig(out, dpi=120)
    others = table[table["status"] != "ok"]
    print(f"{len(table)} scenarios, {len(others)} not run to the end; heat map in {out}")
    for _, row in others.iterrows():
        print(f"  Gw={row.Gw:g} Fw={row.Fw:g}: {row.status}, {row.message}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "sweep_gw_fw.png")
