"""Makes the synthetic observations of the calibration example: the daily
year of daily.inp run with known leaching efficiencies, drain discharge
factor and outflow of ground water, then observed once a week (the water
table, the root-zone salinity of land A, the aquifer's salinity and the
drain discharge) with measurement noise of known size.

    PYTHONPATH=build/release/python /usr/bin/python3 examples/calibration/make_observed.py

The true values: Flr 0.62, Flx 0.75, QH1 0.0028, Go 0.0045; the noise's
standard deviations: 0.005 m, 0.1 dS/m, 0.05 dS/m and 0.00005 m a day."""
import os

import numpy as np

import korvelin

here = os.path.dirname(os.path.abspath(__file__))

# The Input page's defaults by days: the water amounts per step divided by 30.
base = korvelin.Inputs.defaults()
base.Title1, base.Title2 = "Calibration example", "A daily year of the default data set"
base.Tstep, base.Ntst = "Day", 365
for symbol, value in {"IaA": 0.02667, "IaB": 0.02333, "Pp": 0.02, "EpA": 0.04, "EpB": 0.03667,
                      "EpU": 0.03, "Go": 0.00333, "Gw": 0.00333, "Lc": 0.007}.items():
    setattr(base, symbol, value)
base.write(os.path.join(here, "daily.inp"))

truth = base.copy()
truth.Flr, truth.Flx, truth.QH1, truth.Go = 0.62, 0.75, 0.0028, 0.0045
# On the closed balances, which calibrate fits by default.
steps = korvelin.run(truth, balances="closed").steps
weekly = steps.loc[7::7, ["Dw", "CrA", "Cqf", "Gd"]].copy()
noise = np.random.default_rng(2026)
for column, sd in {"Dw": 0.005, "CrA": 0.1, "Cqf": 0.05, "Gd": 0.00005}.items():
    weekly[column] = (weekly[column] + noise.normal(0, sd, len(weekly))).round(5 if column == "Gd" else 3)
# Two gaps, as field records have them: no salinity samples in weeks 20 to 24.
weekly.loc[140:168, ["CrA", "Cqf"]] = float("nan")
weekly.index.name = "step"
weekly.to_csv(os.path.join(here, "observed.csv"), lineterminator="\r\n")
