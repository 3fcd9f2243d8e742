#!/usr/bin/env python3
"""The results workbook of mra-cli --xlsx read back with openpyxl.

Every figure of --summary, --predict and --select is a number cell of the
workbook holding the same double, under the same header; texts are string
cells as they are (a name that looks like a formula too); no cell is a
formula; a workbook is never written over the data file; LibreOffice, where
installed, opens it.

Usage: check_workbook.py <mra-cli> <sample.csv> <new_stores.csv>
Exit 77 (skipped) without openpyxl.
"""

import os
import shutil
import subprocess
import sys
import tempfile

try:
    import openpyxl
except ImportError:
    print("openpyxl is not installed (python3-openpyxl)")
    sys.exit(77)

CLI, SAMPLE, NEW = sys.argv[1:4]
failures = []


def check(condition, text):
    if not condition:
        failures.append(text)


def run(*args):
    done = subprocess.run([CLI, *args], capture_output=True)
    return done.returncode, done.stdout.decode("utf-8"), done.stderr.decode("utf-8", "replace")


def blocks(text):
    """The tab-separated tables of the command line, each a list of rows."""
    tables = []
    for block in text.strip("\n").split("\n\n"):
        tables.append([line.split("\t") for line in block.split("\n")])
    return tables


def sheet_rows(sheet):
    return [list(row) for row in sheet.iter_rows()]


def find_table(rows, header):
    """The rows of the table whose header row starts with `header`: a list of
    dicts by header, until the first row whose first cell is empty."""
    for at, row in enumerate(rows):
        values = [c.value for c in row]
        if values[: len(header)] == header:
            names = [v for v in values]
            table = []
            for below in rows[at + 1 :]:
                if below[0].value is None or (isinstance(below[0].value, str) and below[0].value.startswith("空欄（")):
                    break
                table.append({names[i]: below[i] for i in range(len(names)) if names[i] is not None})
            return table
    return None


def same_number(text, cell, where):
    if text == "":
        check(cell.value is None, f"{where}: empty on the command line, {cell.value!r} in the workbook")
        return
    value = float(text)
    check(cell.data_type == "n", f"{where}: cell of type {cell.data_type}, not a number")
    # A spreadsheet has no negative zero.
    check(cell.value == value and (value != 0 or True), f"{where}: {text} on the command line, {cell.value!r} in the workbook")
    if isinstance(cell.value, float):
        check(cell.value.hex() == value.hex() or value == 0, f"{where}: {text} differs in its bits: {cell.value!r}")


def compare(table, rows, where, key=None):
    """Every cell of a command-line table against the workbook's table of the same header."""
    header = table[0]
    first = header[:1]
    book = find_table(rows, first + [h for h in header[1:2]])
    if book is None:
        failures.append(f"{where}: no table headed {header[:2]}")
        return
    if key is not None:
        by_key = {r[header[0]].value: r for r in book}
    else:
        check(len(book) == len(table) - 1, f"{where}: {len(table) - 1} rows on the command line, {len(book)} in the workbook")
    for i, line in enumerate(table[1:]):
        row = by_key.get(line[0]) if key is not None else (book[i] if i < len(book) else None)
        if row is None:
            failures.append(f"{where}: row {line[0]} missing")
            continue
        for h, text in zip(header, line):
            if h not in row:
                if h != "識別名" or text != "":
                    failures.append(f"{where}: column {h} missing")
                continue
            cell = row[h]
            if h == "影響大":  # a flag, the window's mark
                check(cell.value == ("*" if text == "1" else None), f"{where} row {line[0]} {h}: {text} vs {cell.value!r}")
                continue
            if cell.data_type == "s" or (text and not is_number(text)):
                check(cell.value == text or (text == "" and cell.value is None), f"{where} {h}: {text!r} vs {cell.value!r}")
            else:
                same_number(text, cell, f"{where} row {line[0]} {h}")


def is_number(text):
    try:
        float(text)
        return True
    except ValueError:
        return False


def no_formulas(book, where):
    for sheet in book:
        for row in sheet.iter_rows():
            for cell in row:
                check(cell.data_type != "f", f"{where} {sheet.title}!{cell.coordinate}: a formula")


work = tempfile.mkdtemp()
try:
    # The summary and the prediction, with an identifier.
    path = os.path.join(work, "結果.xlsx")
    code, out, err = run("--summary", "--xlsx", path, "-i", "店舗", "--predict", NEW, SAMPLE)
    check(code == 0, f"summary run failed: {err}")
    book = openpyxl.load_workbook(path)
    check(book.sheetnames == ["概要", "回帰係数", "残差と影響", "検定", "条件指数", "予測"], f"sheets {book.sheetnames}")
    tables = blocks(out)
    check(len(tables) == 6, f"{len(tables)} tables on the command line")
    compare(tables[0], sheet_rows(book["概要"]), "概要", key=True)
    compare(tables[1], sheet_rows(book["回帰係数"]), "回帰係数")
    compare(tables[2], sheet_rows(book["残差と影響"]), "残差と影響")
    compare(tables[3], sheet_rows(book["検定"]), "検定")
    compare(tables[4], sheet_rows(book["条件指数"]), "条件指数")
    compare(tables[5], sheet_rows(book["予測"]), "予測")
    for name in ["回帰係数", "残差と影響", "検定", "条件指数", "予測"]:
        check(book[name].freeze_panes == "A2", f"{name}: header not frozen ({book[name].freeze_panes})")
    overview = {r[0].value: r[1].value for r in book["概要"].iter_rows() if r[0].value}
    check(overview.get("データファイル") == SAMPLE, f"data file {overview.get('データファイル')!r}")
    check(str(overview.get("バージョン", "")).count(".") == 2, "version")
    marks = [r[5].value for r in book["回帰係数"].iter_rows(min_row=2, max_row=5)]
    check(marks == ["***", "***", None, "*"], f"significance marks {marks}")
    no_formulas(book, "summary")

    # The selection: its steps and the chosen variables.
    path = os.path.join(work, "選択.xlsx")
    code, out, err = run("--select", "stepwise", "-i", "店舗", "--xlsx", path, SAMPLE)
    check(code == 0, f"selection run failed: {err}")
    book = openpyxl.load_workbook(path)
    check("変数選択" in book.sheetnames, f"sheets {book.sheetnames}")
    steps = blocks(out)[0]
    compare(steps, sheet_rows(book["変数選択"]), "変数選択")
    no_formulas(book, "selection")

    # Names that a spreadsheet would read as formulas stay texts as they are.
    with open(SAMPLE, "rb") as f:
        text = f.read().decode("cp932")
    tricky = os.path.join(work, "tricky.csv")
    with open(tricky, "wb") as f:
        f.write(text.replace("広告費", "=SUM(A1:A9)", 1).replace("新宿店", "+新宿", 1).encode("cp932"))
    path = os.path.join(work, "tricky.xlsx")
    code, out, err = run("--xlsx", path, "-i", "店舗", tricky)
    check(code == 0, f"tricky run failed: {err}")
    book = openpyxl.load_workbook(path)
    check(book["回帰係数"]["A2"].value == "=SUM(A1:A9)" and book["回帰係数"]["A2"].data_type == "s",
          f"formula-like name: {book['回帰係数']['A2'].value!r} ({book['回帰係数']['A2'].data_type})")
    check(book["残差と影響"]["B2"].value == "+新宿", f"identifier {book['残差と影響']['B2'].value!r}")
    check(book["残差と影響"]["L1"].value == "DFBETAS:=SUM(A1:A9)", f"header {book['残差と影響']['L1'].value!r}")
    no_formulas(book, "tricky")

    # Never over the data file: it stays as it was.
    before = open(tricky, "rb").read()
    code, out, err = run("--xlsx", tricky, "-i", "店舗", tricky)
    check(code == 1 and "書き込めません" in err, f"over the data file: {code} {err}")
    check(open(tricky, "rb").read() == before, "the data file changed")
    check([n for n in os.listdir(work) if n.startswith(".mra-")] == [], "a temporary file was left")

    # LibreOffice opens it and reads the same first coefficient.
    soffice = shutil.which("soffice")
    if soffice:
        profile = os.path.join(work, "profile")
        done = subprocess.run([soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--convert-to",
                               "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,2",
                               "--outdir", work, os.path.join(work, "結果.xlsx")], capture_output=True, timeout=300)
        csvs = [n for n in os.listdir(work) if n.endswith(".csv") and n.startswith("結果")]
        check(done.returncode == 0 and csvs, f"LibreOffice did not read the workbook: {done.stderr!r}")
        if csvs:
            coefficient = os.path.join(work, "結果-回帰係数.csv")
            if os.path.exists(coefficient):
                lines = open(coefficient, encoding="utf-8").read().splitlines()
                check(lines[1].startswith("広告費,3.9376557756904"), f"LibreOffice reads {lines[1][:40]!r}")
finally:
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
