#!/usr/bin/env python3
"""Writes geodesy/stateplanezones.inc, the constants of every State Plane zone of the
1927 and 1983 systems, from the EPSG dataset that PROJ ships (proj.db, read with
Python's sqlite3). Run once when the table changes; the output is checked in.

    python3 scripts/gen-stateplane-zones.py [/usr/share/proj/proj.db] > geodesy/stateplanezones.inc

Angles are written in degrees, lengths in metres, whatever the dataset's units; each
zone also records the EPSG code of its projected system and that system's unit, so that
the tests can compare with PROJ zone by zone.
"""
import sqlite3
import sys
from decimal import Decimal

DB = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/proj/proj.db"

# The 1927 rows: abbreviation, name, four-digit code, EPSG code of the zone.
ROWS27 = [
    ("ALE", "Alabama East", "0101", 26729), ("ALW", "Alabama West", "0102", 26730),
    ("AK1", "Alaska 1", "5001", 26731), ("AK2", "Alaska 2", "5002", 26732), ("AK3", "Alaska 3", "5003", 26733),
    ("AK4", "Alaska 4", "5004", 26734), ("AK5", "Alaska 5", "5005", 26735), ("AK6", "Alaska 6", "5006", 26736),
    ("AK7", "Alaska 7", "5007", 26737), ("AK8", "Alaska 8", "5008", 26738), ("AK9", "Alaska 9", "5009", 26739),
    ("AK10", "Alaska 10", "5010", 26740),
    ("AZE", "Arizona East", "0201", 26748), ("AZC", "Arizona Central", "0202", 26749),
    ("AZW", "Arizona West", "0203", 26750),
    ("ARN", "Arkansas North", "0301", 26751), ("ARS", "Arkansas South", "0302", 26752),
    ("CA1", "California 1", "0401", 26741), ("CA2", "California 2", "0402", 26742),
    ("CA3", "California 3", "0403", 26743), ("CA4", "California 4", "0404", 26744),
    ("CA5", "California 5", "0405", 26745), ("CA6", "California 6", "0406", 26746),
    ("CA7", "California 7", "0407", 26799),
    ("CON", "Colorado North", "0501", 26753), ("COC", "Colorado Central", "0502", 26754),
    ("COS", "Colorado South", "0503", 26755),
    ("CT", "Connecticut", "0600", 26756), ("DE", "Delaware", "0700", 26757),
    ("FLE", "Florida East", "0901", 26758), ("FLW", "Florida West", "0902", 26759),
    ("FLN", "Florida North", "0903", 26760),
    ("GAE", "Georgia East", "1001", 26766), ("GAW", "Georgia West", "1002", 26767),
    ("HI1", "Hawaii 1", "5101", 3561), ("HI2", "Hawaii 2", "5102", 3562), ("HI3", "Hawaii 3", "5103", 3563),
    ("HI4", "Hawaii 4", "5104", 3564), ("HI5", "Hawaii 5", "5105", 3565),
    ("IDE", "Idaho East", "1101", 26768), ("IDC", "Idaho Central", "1102", 26769),
    ("IDW", "Idaho West", "1103", 26770),
    ("ILE", "Illinois East", "1201", 26771), ("ILW", "Illinois West", "1202", 26772),
    ("INE", "Indiana East", "1301", 26773), ("INW", "Indiana West", "1302", 26774),
    ("IAN", "Iowa North", "1401", 26775), ("IAS", "Iowa South", "1402", 26776),
    ("KSN", "Kansas North", "1501", 26777), ("KSS", "Kansas South", "1502", 26778),
    ("KYN", "Kentucky North", "1601", 26779), ("KYS", "Kentucky South", "1602", 26780),
    ("LAN", "Louisiana North", "1701", 26781), ("LAS", "Louisiana South", "1702", 26782),
    ("LAOS", "Louisiana Offshore", "1703", 32099),
    ("MEE", "Maine East", "1801", 26783), ("MEW", "Maine West", "1802", 26784),
    ("MD", "Maryland", "1900", 26785),
    ("MA", "Massachusetts Mainland", "2001", 26786), ("MAI", "Massachusetts Island", "2002", 26787),
    ("MIE", "Michigan East", "2101", 5623), ("MIC2", "Michigan Central", "2102", 5624),
    ("MIW", "Michigan West", "2103", 5625),
    ("MIN", "Michigan North", "2111", 6966), ("MIC", "Michigan Central", "2112", 6201),
    ("MIS", "Michigan South", "2113", 6202),
    ("MNN", "Minnesota North", "2201", 26791), ("MNC", "Minnesota Central", "2202", 26792),
    ("MNS", "Minnesota South", "2203", 26793),
    ("MSE", "Mississippi East", "2301", 26794), ("MSW", "Mississippi West", "2302", 26795),
    ("MOE", "Missouri East", "2401", 26796), ("MOC", "Missouri Central", "2402", 26797),
    ("MOW", "Missouri West", "2403", 26798),
    ("MTN", "Montana North", "2501", 32001), ("MTC", "Montana Central", "2502", 32002),
    ("MTS", "Montana South", "2503", 32003),
    ("NEN", "Nebraska North", "2601", 32005), ("NES", "Nebraska South", "2602", 32006),
    ("NVE", "Nevada East", "2701", 32007), ("NVC", "Nevada Central", "2702", 32008),
    ("NVW", "Nevada West", "2703", 32009),
    ("NH", "New Hampshire", "2800", 32010), ("NJ", "New Jersey", "2900", 32011),
    ("NME", "New Mexico East", "3001", 32012), ("NMC", "New Mexico Central", "3002", 32013),
    ("NMW", "New Mexico West", "3003", 32014),
    ("NYE", "New York East", "3101", 32015), ("NYC", "New York Central", "3102", 32016),
    ("NYW", "New York West", "3103", 32017), ("NYLI", "New York Long Island", "3104", 4456),
    ("NC", "North Carolina", "3200", 32019),
    ("NDN", "North Dakota North", "3301", 32020), ("NDS", "North Dakota South", "3302", 32021),
    ("OHN", "Ohio North", "3401", 32022), ("OHS", "Ohio South", "3402", 32023),
    ("OKN", "Oklahoma North", "3501", 32024), ("OKS", "Oklahoma South", "3502", 32025),
    ("ORN", "Oregon North", "3601", 32026), ("ORS", "Oregon South", "3602", 32027),
    ("PAN", "Pennsylvania North", "3701", 32028), ("PAS", "Pennsylvania South", "3702", 4455),
    ("RI", "Rhode Island", "3800", 32030),
    ("SCN", "South Carolina North", "3901", 32031), ("SCS", "South Carolina South", "3902", 32033),
    ("SDN", "South Dakota North", "4001", 32034), ("SDS", "South Dakota South", "4002", 32035),
    ("TN", "Tennessee", "4100", 2204),
    ("TXN", "Texas North", "4201", 32037), ("TXNC", "Texas North Central", "4202", 32038),
    ("TXC", "Texas Central", "4203", 32039), ("TXSC", "Texas South Central", "4204", 32040),
    ("TXS", "Texas South", "4205", 32041),
    ("UTN", "Utah North", "4301", 32042), ("UTC", "Utah Central", "4302", 32043),
    ("UTS", "Utah South", "4303", 32044),
    ("VT", "Vermont", "4400", 32045),
    ("VAN", "Virginia North", "4501", 32046), ("VAS", "Virginia South", "4502", 32047),
    ("WAN", "Washington North", "4601", 32048), ("WAS", "Washington South", "4602", 32049),
    ("WVN", "West Virginia North", "4701", 32050), ("WVS", "West Virginia South", "4702", 32051),
    ("WIN", "Wisconsin North", "4801", 32052), ("WIC", "Wisconsin Central", "4802", 32053),
    ("WIS", "Wisconsin South", "4803", 32054),
    ("WYE", "Wyoming E I", "4901", 32055), ("WYEC", "Wyoming EC II", "4902", 32056),
    ("WYWC", "Wyoming WC III", "4903", 32057), ("WYW", "Wyoming W IV", "4904", 32058),
    ("AS", "American Somoa", "5300", 3102), ("GU", "Guam", "5400", 3993),
    ("PRVI", "PuertoRico/Virgin Island", "5201", 3991), ("SX", "St. Croix", "5202", 3992),
]

# The 1983 zones by their 1927 abbreviation (None: the 1927 zone has no 1983 successor),
# with changes of abbreviation, name and code where the 1983 system has them.
NAD83 = {
    "MIE": None, "MIC2": None, "MIW": None, "MTC": None, "MTS": None, "NES": None, "SCS": None,
    "SX": None, "CA7": None,
    "MA": ("MAM", "Massachusetts Mainland", "2001"),
    "MTN": ("MT", "Montana", "2500"),
    "NEN": ("NE", "Nebraska North", "2600"),
    "SCN": ("SC", "South Carolina", "3900"),
}
# EPSG codes of the 1983 zones (metres) that do not follow "NAD83 / <1927 name>".
EPSG83 = {
    "MT": 32100, "NE": 32104, "SC": 32133, "PRVI": 32161, "GU": 4414, "AS": None,
    "CA1": 26941, "CA2": 26942, "CA3": 26943, "CA4": 26944, "CA5": 26945, "CA6": 26946,
    "HI1": 26961, "HI2": 26962, "HI3": 26963, "HI4": 26964, "HI5": 26965,
    "WYE": 32155, "WYEC": 32156, "WYWC": 32157, "WYW": 32158, "NYLI": 32118,
    **{f"AK{i}": 26930 + i for i in range(1, 11)},
}
# The 1983 zones whose coordinates are read in international feet when no unit is named.
INTERNATIONAL_FEET83 = {"0201", "0202", "0203", "2111", "2112", "2113", "2500", "3301", "3302", "3601", "3602",
                        "3900", "4301", "4302", "4303"}

UNIT = {9001: Decimal(1), 9002: Decimal("0.3048"), 9003: Decimal(1200) / Decimal(3937)}
PROJECTION = {9807: "TransverseMercator", 9802: "Lambert", 1051: "Lambert", 9801: "Lambert",
              9812: "ObliqueMercator", 9831: "Guam"}
FIELD = {8801: "lat0", 8802: "lon0", 8805: "k0", 8806: "falseEasting", 8807: "falseNorthing",
         8821: "lat0", 8822: "lon0", 8823: "lat1", 8824: "lat2", 8826: "falseEasting", 8827: "falseNorthing",
         8811: "lat0", 8812: "lon0", 8813: "azimuth", 8814: "gridAngle", 8815: "k0", 1038: "ellipsoidScale"}


def sexagesimal(v):
    """EPSG unit 9110: sign, degrees, then minutes and seconds packed as DDD.MMSSsss."""
    s = Decimal(repr(abs(v)))
    deg = int(s)
    frac = (s - deg) * 100
    minutes = int(frac)
    seconds = (frac - minutes) * 100
    value = deg + Decimal(minutes) / 60 + seconds / 3600
    return -value if v < 0 else value


def zone(db, epsg):
    row = db.execute(
        "select p.geodetic_crs_code, c.* from projected_crs p join conversion_table c"
        " on c.auth_name = p.conversion_auth_name and c.code = p.conversion_code"
        " where p.auth_name = 'EPSG' and p.code = ?", (epsg,)).fetchone()
    assert row, epsg
    geog, method = row[0], int(row[6])
    ell = db.execute(
        "select e.semi_major_axis, e.uom_code, e.inv_flattening, e.semi_minor_axis from geodetic_crs g"
        " join geodetic_datum d on d.auth_name = g.datum_auth_name and d.code = g.datum_code"
        " join ellipsoid e on e.auth_name = d.ellipsoid_auth_name and e.code = d.ellipsoid_code"
        " where g.auth_name = 'EPSG' and g.code = ?", (geog,)).fetchone()
    a = Decimal(repr(ell[0])) * UNIT[int(ell[1])]
    inv_f = Decimal(repr(ell[2])) if ell[2] else Decimal(repr(ell[0])) / (Decimal(repr(ell[0])) - Decimal(repr(ell[3])))
    unit = db.execute(
        "select a.uom_code from projected_crs p join axis a on a.coordinate_system_auth_name ="
        " p.coordinate_system_auth_name and a.coordinate_system_code = p.coordinate_system_code"
        " where p.auth_name = 'EPSG' and p.code = ?", (epsg,)).fetchone()[0]
    z = {"projection": PROJECTION[method], "a": a, "invF": inv_f, "k0": Decimal(1), "ellipsoidScale": Decimal(1),
         "epsgUnit": {9001: "kMeters", 9002: "kFeet", 9003: "kSurveyFeet"}[int(unit)]}
    params = row[7:]
    for i in range(7):
        auth, code, value, uom_auth, uom = params[i * 5:i * 5 + 5]
        if code is None:
            continue
        uom = int(uom)
        if uom == 9110:
            v = sexagesimal(value)
        elif uom in (9102, 9201):
            v = Decimal(repr(value))
        else:
            v = Decimal(repr(value)) * UNIT[uom]
        z[FIELD[int(code)]] = v
    if method == 9801:  # one standard parallel: the origin's
        z["lat1"] = z["lat2"] = z["lat0"]
    return z


def number(v):
    if isinstance(v, Decimal):
        v = round(v, 15)
    return format(v.normalize(), "f") + "L" if isinstance(v, Decimal) else str(v)


def entry(code, name, abbrev, width, z, epsg, unit):
    display = f"{name:<{width}}-{code}" if name else ""
    if z is None:
        return f'    {{{int(code)}, "{display}", "{abbrev}", SpcProjection::None, 0, {unit}, kMeters, {{}}}},'
    fields = ", ".join(f".{k} = {number(z[k])}" for k in
                       ("a", "invF", "ellipsoidScale", "lat0", "lon0", "lat1", "lat2", "k0", "falseEasting",
                        "falseNorthing", "azimuth", "gridAngle") if k in z)
    return (f'    {{{int(code)}, "{display}", "{abbrev}", SpcProjection::{z["projection"]}, {epsg}, {unit}, '
            f'{z["epsgUnit"]}, {{{fields}}}}},')


def main():
    db = sqlite3.connect(f"file:{DB}?mode=ro", uri=True)
    out = ["// Generated by scripts/gen-stateplane-zones.py from PROJ's copy of the EPSG dataset.",
           "// Do not edit: run the script again. Angles in degrees, lengths in metres.", "",
           "// The 1927 zones, in the order of the zone table.", "const SpcZone kSpc27Zones[] = {"]
    for abbrev, name, code, epsg in ROWS27:
        out.append(entry(code, name, abbrev, 25, zone(db, epsg), epsg, "kSurveyFeet"))
    out += ["};", "", "// The 1983 slots: the 1927 order without California 7; zones that the 1983 system",
            "// dropped keep an empty slot, and Puerto Rico, American Samoa and Guam come last.",
            "const SpcZone kSpc83Zones[] = {"]
    before, tail = [], []
    for abbrev, name, code, _ in ROWS27:
        if abbrev == "CA7":
            continue
        if abbrev in NAD83 and NAD83[abbrev] is None:
            slot = None
        else:
            abbrev83, name83, code83 = NAD83.get(abbrev, (abbrev, name, code))
            slot = (abbrev83, name83, code83)
        ordinal = [r[0] for r in ROWS27].index(abbrev)
        after_nye = ordinal > [r[0] for r in ROWS27].index("NYE")
        if after_nye and slot is None:
            continue  # the empty slots after New York East go before the last three
        if abbrev in ("AS", "GU", "PRVI"):
            tail.append(slot)
        else:
            before.append(slot)
    tail.sort(key=lambda s: ["PRVI", "AS", "GU"].index(s[0]))
    slots = before + [None] * (133 - len(before) - len(tail)) + tail
    assert len(slots) == 133
    for slot in slots:
        if slot is None:
            out.append(entry("0000", "", "", 24, None, 0, "kFeet"))
            continue
        abbrev, name, code = slot
        unit = "kFeet" if code in INTERNATIONAL_FEET83 else "kSurveyFeet"
        if abbrev in EPSG83:
            epsg = EPSG83[abbrev]
        else:
            hit = db.execute("select code from projected_crs where auth_name = 'EPSG' and deprecated = 0"
                             " and name = ?", (f"NAD83 / {name}",)).fetchone()
            assert hit, name
            epsg = hit[0]
        if epsg is None:  # no published 1983 definition
            out.append(entry(code, name, abbrev, 24, None, 0, unit))
        else:
            out.append(entry(code, name, abbrev, 24, zone(db, epsg), epsg, unit))
    out.append("};")
    print("\n".join(out))


if __name__ == "__main__":
    main()
