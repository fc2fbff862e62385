"""Drain factors from a drain layout: Hooghoudt's equation with van der
Molen and Wesseling's equivalent depth, as ``korvelin-batch drains``
computes them (the manual's chapter on drain spacing)."""
import numbers

import pandas as pd

from . import _korvelin

COLUMNS = ["spacing", "equivalent_depth", "QH1", "QH2"]


def drain_factors(spacing, k_above, k_below, impermeable_depth, radius):
    """The drain factors QH1 = 8 Kb d / L² and QH2 = 4 Ka / L² (per day) of
    drains ``spacing`` m apart, with the conductivities above and below
    drain level ``k_above`` and ``k_below`` (m/day), the impermeable layer
    ``impermeable_depth`` m below drain level and drains of ``radius`` m.

    One spacing gives a Series (spacing, equivalent_depth, QH1, QH2); a
    list or array of spacings a DataFrame with those columns, a row per
    spacing. A layout or spacing the equation cannot take raises
    ValueError."""
    single = isinstance(spacing, numbers.Real)
    spacings = [float(spacing)] if single else [float(s) for s in spacing]
    rows = _korvelin.drain_factors(spacings, float(k_above), float(k_below), float(impermeable_depth),
                                   float(radius))
    if single:
        return pd.Series(rows[0], index=COLUMNS, dtype=float)
    return pd.DataFrame(rows, columns=COLUMNS, dtype=float)


def design_spacing(discharge, head, k_above, k_below, impermeable_depth, radius):
    """The spacing whose steady drain discharge at a water-table height
    ``head`` m above drain level midway is ``discharge`` m/day, with its
    factors, as a Series like drain_factors gives."""
    row = _korvelin.design_spacing(float(discharge), float(head), float(k_above), float(k_below),
                                   float(impermeable_depth), float(radius))
    return pd.Series(row, index=COLUMNS, dtype=float)
