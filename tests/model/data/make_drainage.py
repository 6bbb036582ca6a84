#!/usr/bin/env python3
# Writes drainage.txw (ditch.txw as a watercourse with drainage entries from a field 100 m wide)
# and its lateral-entry file drainage.m2t: drainage after rain in the winters of 1980-1982, the
# parent and its first metabolite decaying after each November application. Run from this folder.
import math

text = open("ditch.txw", "rb").read().decode("cp1252")
start = text.index("Constant           OptFloWat")
end = text.index("\r\n", text.index("VelWatFlwBas (m.d-1)")) + 2
flow = ("Transient           OptFloWat             ! Option for water flow (Constant, Transient)\r\n"
        "    WaterCourse OptWaterSystemType  ! Water system type [Pond, WaterCourse]\r\n"
        "2.          AreaUpsWatCrsInp (ha)  ! Area of upstream catchment [0|1e4]\r\n"
        "200.        QBasWatCrsInp (m3.d-1) ! Base flow from upstream catchment [0|1e4]\r\n"
        "0.001       SloBotRepCha (-)       ! Slope bottom representative channel [0|0.01]\r\n"
        "0.2         HgtCreRepCha (m)       ! Height of the weir crest [0.01|5]\r\n"
        "0.5         WidCreRepCha (m)       ! Width of the weir crest [0.01|10]\r\n"
        "1.          WidBotRepCha (m)       ! Width bottom representative channel [0.1 - 10]\r\n"
        "40.         CofRghRef (s-1)        ! Value Manning coefficient for bottom roughness at 1 m\r\n")
text = text[:start] + flow + text[end:]
text = text.replace("DriftOnly   OptLoa", "MACRO       OptLoa")
text = text.replace("Yes     OptLoaStr",
                    "    100.        WidFldDra (m)      ! Width of field contributing drainage \r\n"
                    "    table Soil Substances\r\n    drainage.m2t \r\n    end_table   \r\nYes     OptLoaStr")
for key in ("ConcentrationsTgt", "MassBalWaterLayer", "MassBalSediment", "Distribution", "Hydrology", "LateralFluxes"):
    text = text.replace("No          " + key, "Yes         " + key)
open("drainage.txw", "wb").write(text.encode("cp1252"))

months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
days = [31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
rows = ["* Synthetic drainage entries for the model tests", "KAVELO lateral entries 1", "Route Drainage",
        "Time Water(mm/h) PAR(mg/m2/h) MET1(mg/m2/h)"]
state = 7
since = 400
hours = {}  # (year, month, day, hour) -> [water, parent, metabolite]; overlapping events add up
for year in (1980, 1981, 1982):
    for m in range(12):
        for d in range(1, days[m] + (1 if m == 1 and year % 4 == 0 else 0) + 1):
            since += 1
            if m == 10 and d == 1:
                since = 0
            state = (state * 1103515245 + 12345) % 2**31
            if 3 <= m <= 8 or state % 5 != 0:
                continue
            for h in range(48):  # an event: a peak after 6 hours, then a recession
                water = 0.3 * min(1.0, (h + 1) / 6.0) * math.exp(-max(0, h - 6) / 12.0)
                day, hour = d + (h // 24), h % 24
                if day > days[m]:
                    continue
                t = since + h / 24.0
                v = hours.setdefault((year, m, day, hour), [0.0, 0.0, 0.0])
                v[0] += water
                v[1] += water * 0.02 * math.exp(-t / 20.0)
                v[2] += water * 0.01 * (math.exp(-t / 60.0) - math.exp(-t / 20.0))
for (year, m, day, hour), v in sorted(hours.items()):
    rows.append("%02d-%s-%04d-%02dh00 %.4g %.4g %.4g" % (day, months[m], year, hour, v[0], v[1], v[2]))
open("drainage.m2t", "wb").write(("\r\n".join(rows) + "\r\n").encode("cp1252"))
