"""Reads the newest CSV test report as a spreadsheet would: check_csv_report.py TESTRESULTS SURVEY

Every row names the survey in its first column, and the noise test has its two SPECIFICATION rows.
A failed assertion is a failed test.
"""

import csv
import sys
from pathlib import Path

folder, survey = Path(sys.argv[1]), sys.argv[2]
newest = (folder / "Test_File_Names.Index.csv").read_text().splitlines()[0]
name = newest.rsplit("\\", 1)[-1]
assert ".test." in name and name.endswith(".csv"), name
with open(folder / name, newline="", encoding="cp1252") as file:
    rows = list(csv.reader(file))
heading, rows = rows[0], rows[1:]
assert heading[:8] == ["Survey Name", "", "", "Date", "Time", "SERIES", "Record type", "Data Type"], heading
assert rows, "no rows"
for row in rows:
    assert row[0].strip() == survey, row
kinds = {row[7] for row in rows}
assert kinds >= {"DEFINITION", "SUMMARY", "SPECIFICATION", "PARAMETERS", "MEASUREMENT"}, kinds
noise = [row for row in rows if row[7] == "SPECIFICATION" and "SPECIFICATION (mV)" in row[8]]
assert [row[8] for row in noise] == ["DC OFFSET SPECIFICATION (mV)", "AC RMS SPECIFICATION (mV)"], noise
assert noise[0][10] == "FAILED" and noise[1][10] == "PASSED", noise
gain = [row for row in rows if row[7] == "MEASUREMENT" and row[5].strip() == "1" and row[8] == "5"]
assert gain and "FAIL" in gain[0], gain
