#!/usr/bin/env python3
"""Builds the starter development times of resources/csv/ from the makers' tables.

The makers' tables are the transcriptions kodak.csv, ilford.csv and europe.csv
(one row per printed cell, small tank, hand inversions), with the header
Révélateur;Film;Dilution;ISO;Temps;Température;Méthode;Source;Édition;URL.
They are not shipped with the program: the files this script writes are
committed, and the script stays here to document the rules and to run again
when a sheet is added.

    tools/make_starter_set.py DATASHEETS_DIR [OUT_DIR] [--conflicts FILE] [--series FILE]

Rules (also written in resources/csv/SOURCES.md):
- one name per developer and per film, maker first (NAMES below);
- a cell printing two speeds ("100/200") gives one line per EI, same time;
- a range ("7:00-8:00") gives the middle of the range, the source says the
  range as printed;
- dilutions are written the way the program reads them: "stock", "1+4",
  Kodak's letters "A" and "B";
- two sheets giving different times for the same key (developer, film,
  dilution, EI, temperature): the film's own sheet wins, then the newer
  edition; every such conflict is listed (--conflicts);
- the same time from several sheets is written once, citing the sheet the
  rule above prefers;
- a film printed with one developer by several sheets keeps the lines of
  each: the program's proposal reads the lines of one sheet only (the sheet
  of the line the user starts from), never a mix; those series are listed
  (--series).

Every line gets a source text naming the maker's document, its edition and
the page when the transcription gives it, never the address of a copy.
"""

import csv
import os
import sys
from collections import defaultdict

# --- names -------------------------------------------------------------------

DEVELOPERS = {
    "Kodak T-Max Developer": "Kodak T-MAX Developer",
    "Kodak Xtol": "Kodak XTOL",
    "Agfa Rodinal": "Agfa Rodinal",
    "R09 / Rodinal": "Agfa Rodinal",
    "Adox Adonal (Rodinal)": "Agfa Rodinal",
    "R09 Spezial": "Rollei R09 Spezial",
}

# The name as printed, when it differs from the one kept, is said in the
# source so that the reader can find the row on the sheet.
PRINTED_DEVELOPER = {
    "R09 / Rodinal": "R09/Rodinal",
    "Adox Adonal (Rodinal)": "Adonal (Rodinal)",
}

FILMS = {
    # Kodak's own sheets write Kodak films without the maker.
    "Tri-X 400": "Kodak Tri-X 400",
    "Tri-X 320": "Kodak Tri-X 320",
    "T-MAX 100": "Kodak T-MAX 100",
    "T-MAX 400": "Kodak T-MAX 400",
    "T-MAX P3200": "Kodak T-MAX P3200",
    "Plus-X 125": "Kodak Plus-X 125",
    "Plus-X 125 (135)": "Kodak Plus-X 125 (135)",
    "Plus-X 125 (120/220)": "Kodak Plus-X 125 (120/220)",
    # ILFORD's sheets write ILFORD films without the maker, and Kodak films
    # in their own spelling.
    "HP5 Plus": "Ilford HP5 Plus",
    "FP4 Plus": "Ilford FP4 Plus",
    "Pan F Plus": "Ilford Pan F Plus",
    "Delta 100": "Ilford Delta 100",
    "Delta 400": "Ilford Delta 400",
    "Delta 3200": "Ilford Delta 3200",
    "SFX 200": "Ilford SFX 200",
    "Ortho Plus": "Ilford Ortho Plus",
    "Kodak T-Max 100": "Kodak T-MAX 100",
    "Kodak T-Max 400": "Kodak T-MAX 400",
    "Kodak T-Max 3200": "Kodak T-MAX P3200",
    "Kodak Plus-X": "Kodak Plus-X 125",
    # FOMA's sheets write the film's full trade name.
    "Fomapan 100 Classic": "Foma Fomapan 100",
    "Fomapan 200 Creative": "Foma Fomapan 200",
    "Fomapan 400 Action": "Foma Fomapan 400",
}

# --- documents ---------------------------------------------------------------

MONTHS = {
    "jan": "janvier", "feb": "février", "mar": "mars", "apr": "avril",
    "may": "mai", "jun": "juin", "jul": "juillet", "aug": "août",
    "sep": "septembre", "oct": "octobre", "nov": "novembre", "dec": "décembre",
}


class Doc:
    def __init__(self, key, label, edition, date, films=()):
        self.key = key
        self.label = label      # maker and document, e.g. "Kodak F-4017, ..."
        self.edition = edition  # in French, as on the sheet
        self.date = date        # yyyy-mm, for "the newer edition"
        self.films = set(films)  # films whose own sheet this is


DOCS = [
    Doc("F-4017", "Kodak F-4017, TRI-X 320 and 400 Films", "décembre 2016", "2016-12",
        ["Kodak Tri-X 400", "Kodak Tri-X 320"]),
    Doc("F-4016", "Kodak F-4016, T-MAX 100 Film", "février 2016", "2016-02", ["Kodak T-MAX 100"]),
    Doc("F-4043", "Kodak F-4043, T-MAX 400 Film", "février 2016", "2016-02", ["Kodak T-MAX 400"]),
    Doc("F-4001", "Kodak F-4001, T-MAX P3200 Black & White Negative Film", "mars 2018", "2018-03",
        ["Kodak T-MAX P3200"]),
    Doc("J-86", "Kodak J-86, T-MAX Developers", "décembre 2017", "2017-12"),
    Doc("J-109", "Kodak J-109, XTOL Developer", "février 2018", "2018-02"),
    Doc("chart", "Ilford, FILM PROCESSING CHART", "octobre 2019", "2019-10"),
    Doc("ddx", "Ilford, ILFOTEC DD-X Technical Information", "août 2019", "2019-08"),
    Doc("powder", "Ilford, PERCEPTOL, ID-11 and MICROPHEN Film Developers Technical Information",
        "juin 2010", "2010-06"),
    Doc("hp5", "Ilford, HP5 PLUS Technical Information", "novembre 2018", "2018-11", ["Ilford HP5 Plus"]),
    Doc("d400", "Ilford, DELTA 400 PROFESSIONAL Technical Information", "novembre 2018", "2018-11",
        ["Ilford Delta 400"]),
    Doc("k400", "Kentmere (Harman), KENTMERE PAN 400 Technical Information", "juillet 2022", "2022-07",
        ["Kentmere Pan 400"]),
    Doc("foma100", "Foma, FOMAPAN 100 Classic, technical data sheet", "mai 2022 (FOMA 05/22)", "2022-05",
        ["Foma Fomapan 100"]),
    Doc("foma400", "Foma, FOMAPAN 400 Action, technical data sheet", "avril 2023 (FOMA 04/23)", "2023-04",
        ["Foma Fomapan 400"]),
    Doc("fomadev", "Foma, Processing of B/W photomaterials: Developers for black-and-white negative films",
        "mars 2005 (FOMA 03/05)", "2005-03"),
    Doc("retro400", "Rollei (Maco), RETRO 400S Data Sheet", "R 210701 (2021)", "2021-07", ["Rollei Retro 400S"]),
    Doc("retro80", "Rollei (Maco), RETRO 80S Data Sheet", "R 210701 (2021)", "2021-07", ["Rollei Retro 80S"]),
    Doc("apx400", "AgfaPhoto, APX 400 Product Information", "octobre 2014", "2014-10", ["AgfaPhoto APX 400"]),
]
DOC = {d.key: d for d in DOCS}


def which_doc(source, edition):
    """The document of a transcribed row, and the detail (page, table, note)."""
    s = source
    for number in ("F-4017", "F-4016", "F-4043", "F-4001", "J-86", "J-109"):
        if s.startswith(number + " "):
            # "<number> <title>, Table 1, p. 6": no title holds ", ".
            detail = s.split(", ")[1:]
            detail = [d.replace("Table ", "tableau ") for d in detail]
            return number, ", ".join(detail)
    starts = [
        ("FILM PROCESSING CHART", "chart"),
        ("ILFOTEC DD-X Technical Information", "ddx"),
        ("PERCEPTOL, ID-11 and MICROPHEN", "powder"),
        ("HP5 PLUS Technical Information", "hp5"),
        ("DELTA 400 PROFESSIONAL Technical Information", "d400"),
        ("KENTMERE PAN 400 Technical Information", "k400"),
        ("FOMAPAN 100 Classic", "foma100"),
        ("FOMAPAN 400 Action", "foma400"),
        ("Processing of B/W photomaterials", "fomadev"),
        ("Rollei Retro 400S Data Sheet", "retro400"),
        ("Rollei Retro 80S Data Sheet", "retro80"),
        ("AgfaPhoto APX 400 Product Information", "apx400"),
    ]
    for prefix, key in starts:
        if s.startswith(prefix):
            detail = ""
            if "(accidental exposure only)" in s:
                detail = "tableau « accidental exposure only »"
            if "(note: " in s:
                note = s[s.index("(note: ") + 7:].rstrip(")")
                detail = "note « " + note + " »"
            return key, detail
    raise SystemExit("unknown source: " + source + " / " + edition)


# --- values ------------------------------------------------------------------


def seconds(text):
    m, s = text.split(":")
    return int(m) * 60 + int(s)


def mmss(sec):
    return "%d:%02d" % (sec // 60, sec % 60)


def read_time(text):
    """Seconds, and the range as printed when the cell is a range."""
    if "-" in text:
        lo, hi = text.split("-")
        a, b = seconds(lo), seconds(hi)
        if (a + b) % 2:
            raise SystemExit("range without a whole middle second: " + text)
        return (a + b) // 2, "%s à %s" % (lo, hi)
    return seconds(text), None


def dilution(developer, text):
    """The dilution as the program reads it, and the printed text if changed."""
    t = text.strip()
    if developer == "Kodak HC-110":
        if t in ("B", "dil. B", "1+31"):
            return "B", None
        if t in ("A", "dil. A"):
            return "A", None
    if t == "1+1+100":
        # Moersch Finol: one part A, one part B, 100 parts water. The
        # program reads a dilution as parts of concentrate + parts of water.
        return "2+100", "1 + 1 + 100 (A + B + eau)"
    if t.lower() == "stock":
        return "stock", None
    return t, None


def isos(text):
    return [p.strip() for p in text.split("/")]


# --- reading and merging -----------------------------------------------------


class Cell:
    def __init__(self, dev, film, dil, iso, sec, temp, doc, detail, notes, printed_iso, file_row):
        self.dev, self.film, self.dil, self.iso = dev, film, dil, iso
        self.sec, self.temp = sec, temp
        self.doc, self.detail, self.notes = doc, detail, notes
        self.printed_iso = printed_iso
        self.file_row = file_row

    def key(self):
        return (self.dev, self.film, self.dil, self.iso, self.temp)

    def source(self):
        d = DOC[self.doc]
        parts = [d.label, d.edition]
        if self.detail:
            parts.append(self.detail)
        text = ", ".join(parts)
        if self.notes:
            text += " — " + ", ".join(self.notes)
        return text


def read_cells(folder):
    cells = []
    for name in ("kodak.csv", "ilford.csv", "europe.csv"):
        with open(os.path.join(folder, name), encoding="utf-8", newline="") as f:
            rows = list(csv.reader(f, delimiter=";"))
        head = rows[0]
        assert head == ["Révélateur", "Film", "Dilution", "ISO", "Temps", "Température",
                        "Méthode", "Source", "Édition", "URL"], head
        for n, r in enumerate(rows[1:], start=2):
            if not any(x.strip() for x in r):
                continue
            dev_p, film_p, dil_p, iso_p, time_p, temp_p, method, source, edition, _url = r
            if method != "small tank":
                raise SystemExit("%s:%d: not a small-tank row" % (name, n))
            dev = DEVELOPERS.get(dev_p, dev_p)
            film = FILMS.get(film_p, film_p)
            doc, detail = which_doc(source, edition)
            notes = []
            if dev_p in PRINTED_DEVELOPER:
                notes.append("révélateur imprimé « %s »" % PRINTED_DEVELOPER[dev_p])
            dil, printed_dil = dilution(dev, dil_p)
            if printed_dil:
                notes.append("dilution imprimée « %s »" % printed_dil)
            if dil == "":
                notes.append("dilution non imprimée")
            sec, rng = read_time(time_p)
            if rng:
                notes.append("temps imprimé : de %s, milieu retenu" % rng)
            temp = int(temp_p)
            speeds = isos(iso_p)
            for iso in speeds:
                c_notes = list(notes)
                if len(speeds) > 1:
                    c_notes.insert(0, "EI imprimé « %s »" % iso_p)
                cells.append(Cell(dev, film, dil, iso, sec, temp, doc, detail, c_notes, iso_p,
                                  "%s:%d" % (name, n)))
    return cells


def rank(cell):
    """Sort key: the preferred cell first (the film's own sheet, then the
    newer edition)."""
    d = DOC[cell.doc]
    return (0 if cell.film in d.films else 1, _neg(d.date))


def _neg(date):
    y, m = date.split("-")
    return -(int(y) * 100 + int(m))


def merge(cells):
    groups = defaultdict(list)
    for c in cells:
        groups[c.key()].append(c)
    kept, conflicts = [], []
    for key, group in groups.items():
        group.sort(key=rank)
        best = group[0]
        times = {c.sec for c in group}
        if len(times) > 1:
            if rank(group[0]) == rank(group[1]) and group[0].sec != group[1].sec:
                # Same document rank: the tie is settled by hand below.
                best = settle_tie(group)
            conflicts.append((best, [c for c in group if c.sec != best.sec]))
        kept.append(best)
    return kept, conflicts


def settle_tie(group):
    """J-109 T-MAX 100 in XTOL: the "100/200" row (CI 0.56) and the "200" row
    (CI 0.62) give two times for EI 200. F-4016's EI 200 push table gives the
    "100/200" figures at 20 and 24 °C, so that row is kept at every
    temperature, for a table that agrees with the film's own sheet."""
    two = [c for c in group if "/" in c.printed_iso]
    if len(two) == 1 and all(c.doc == "J-109" for c in group):
        return two[0]
    raise SystemExit("undecided conflict: %r" % [(c.file_row, c.sec) for c in group])


# --- writing -----------------------------------------------------------------


def iso_key(iso):
    try:
        return (0, int(iso))
    except ValueError:
        return (1, iso)


def dil_key(d):
    if d == "stock":
        return (0, 0, d)
    if "+" in d:
        a, b = d.split("+", 1)
        try:
            return (1, float(b) / float(a), d)
        except ValueError:
            pass
    return (2, 0, d)


def field(text):
    if any(ch in text for ch in ';"\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def write(kept, out):
    by_dev = defaultdict(list)
    for c in kept:
        by_dev[c.dev].append(c)
    for dev, lines in sorted(by_dev.items()):
        lines.sort(key=lambda c: (c.film.lower(), dil_key(c.dil), iso_key(c.iso), c.temp))
        path = os.path.join(out, dev + ".csv")
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write("Film;Dilution;ISO;Temps;Température;Source\n")
            for c in lines:
                if not 1 <= c.sec <= 3 * 3600 or not 10 <= c.temp <= 45:
                    raise SystemExit("implausible line: %s" % c.file_row)
                f.write(";".join([field(c.film), field(c.dil), field(c.iso), mmss(c.sec),
                                  str(c.temp), field(c.source())]) + "\n")
    return by_dev


def write_conflicts(conflicts, path):
    conflicts.sort(key=lambda x: x[0].key())
    with open(path, "w", encoding="utf-8") as f:
        f.write("| Révélateur | Film | Dilution | EI | °C | Retenu | Écarté |\n")
        f.write("|---|---|---|---|---|---|---|\n")
        for best, others in conflicts:
            other = "; ".join("%s (%s)" % (mmss(c.sec), short(c)) for c in others)
            f.write("| %s | %s | %s | %s | %d | %s (%s) | %s |\n" % (
                best.dev, best.film, best.dil, best.iso, best.temp, mmss(best.sec), short(best), other))


def write_series(kept, path):
    """The films printed with one developer by several sheets, with the
    lines each sheet keeps; the first sheet is the one the rule on
    conflicts prefers."""
    series = defaultdict(lambda: defaultdict(int))
    for c in kept:
        series[(c.dev, c.film)][c.doc] += 1
    with open(path, "w", encoding="utf-8") as f:
        f.write("| Révélateur | Film | Fiches (lignes) |\n")
        f.write("|---|---|---|\n")
        for (dev, film), docs in sorted(series.items()):
            if len(docs) < 2:
                continue
            order = sorted(docs, key=lambda d: (0 if film in DOC[d].films else 1, _neg(DOC[d].date)))
            text = " ; ".join("%s (%d)" % (short_doc(d), docs[d]) for d in order)
            f.write("| %s | %s | %s |\n" % (dev, film, text))


def short_doc(key):
    d = DOC[key]
    text = d.label.split(",")[0] if key.startswith(("F-", "J-")) else d.label
    return text + ", " + d.edition


def short(c):
    d = DOC[c.doc]
    text = d.label.split(",")[0] if c.doc.startswith(("F-", "J-")) else d.label
    text += ", " + d.edition
    if c.detail:
        text += ", " + c.detail
    if "/" in c.printed_iso:
        text += ", EI « %s »" % c.printed_iso
    return text


def main(argv):
    args = [a for a in argv[1:] if not a.startswith("--")]
    conflicts_path = None
    if "--conflicts" in argv:
        conflicts_path = argv[argv.index("--conflicts") + 1]
        args.remove(conflicts_path)
    series_path = None
    if "--series" in argv:
        series_path = argv[argv.index("--series") + 1]
        args.remove(series_path)
    if not args:
        print(__doc__)
        return 2
    folder = args[0]
    out = args[1] if len(args) > 1 else os.path.join(os.path.dirname(__file__), "..", "resources", "csv")
    os.makedirs(out, exist_ok=True)
    cells = read_cells(folder)
    kept, conflicts = merge(cells)
    by_dev = write(kept, out)
    if conflicts_path:
        write_conflicts(conflicts, conflicts_path)
    if series_path:
        write_series(kept, series_path)
    print("%d cells, %d lines, %d developers, %d conflicts" % (len(cells), len(kept), len(by_dev), len(conflicts)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
