#!/usr/bin/env python3
"""The layering check against violations planted in a copy of the tree.

Copies the source tree (without build folders) into a temporary folder,
configures it, and expects check_layering.py to pass the copy as it is and
to fail each planted violation with the problem it names: includes spelt
relative to the file, by folder path and in angle brackets, through a
header of the target's own, of another target's source, of a test helper
from production code, of a Qt header in the core; a test helper that
reaches beyond the test's links; and, configured again, Qt and a window
library linked into core targets, directly and through a private link.

Usage: test_check_layering.py <source root> <cmake> <ON|OFF: the build has Qt>
"""

import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CHECKER = os.path.join(HERE, "check_layering.py")

# name, file, lines appended to it, a text every failure must print
INCLUDE_PLANTS = [
    ("relative_path", "engine/sweep.cpp", ['#include "../analysis/normal_scores.h"'],
     "analysis/normal_scores.h of mra_analysis, which mra_engine does not link"),
    ("folder_path", "engine/sweep.cpp", ['#include "analysis/normal_scores.h"'],
     "analysis/normal_scores.h of mra_analysis, which mra_engine does not link"),
    ("angle_brackets", "engine/sweep.cpp", ["#include <analysis/normal_scores.h>"],
     "analysis/normal_scores.h of mra_analysis, which mra_engine does not link"),
    ("dot_segments", "engine/sweep.cpp", ['#include "engine/../analysis/normal_scores.h"'],
     "analysis/normal_scores.h of mra_analysis, which mra_engine does not link"),
    ("through_a_private_header", "engine/sweep.cpp", ['#include "planted_private.h"'],
     "engine/planted_private.h (mra_engine) includes \"analysis/normal_scores.h\""),
    ("another_targets_source", "cli/cli.cpp", ['#include "../engine/sweep.cpp"'],
     "engine/sweep.cpp, a source of mra_engine, not a header it exposes"),
    ("exposed_header_under_another_name", "cli/cli.cpp", ['#include "../input/loader.h"'],
     "input/loader.h of mra_input under another name"),
    ("test_helper_in_production", "engine/sweep.cpp", ['#include "../tests/engine/testing_report.h"'],
     "tests/engine/testing_report.h, which no target exposes"),
    ("analysis_above_its_layer", "analysis/summary.cpp", ['#include "tables/table.h"'],
     "tables/table.h of mra_tables, which mra_analysis does not link"),
    ("tables_into_the_command_line", "tables/table.cpp", ['#include "cli/summary_text.h"'],
     "cli/summary_text.h of mra_cli_lib, which mra_tables does not link"),
    ("qt_header_in_the_tables", "tables/text_table.cpp", ["#include <QString>"],
     "a Qt header in the core"),
    ("qt_header_in_the_core", "report/report_file.cpp", ["#include <QString>"],
     "a Qt header in the core"),
    ("test_helper_beyond_the_tests_links", "tests/platform/codepage_test.cpp",
     ['#include "../engine/testing_report.h"'], "which platform_tests does not link"),
]
# Created for the plants above; no target owns it.
PRIVATE_HEADER = ("engine/planted_private.h", '#pragma once\n#include "analysis/normal_scores.h"\n')


def copy_tree(root, into):
    def ignored(folder, names):
        if os.path.samefile(folder, root):
            return [n for n in names if n.startswith("build") or n == ".git"]
        return []

    shutil.copytree(root, into, ignore=ignored, symlinks=True)


def configure(cmake, copy, gui):
    subprocess.run([cmake, "-S", copy, "-B", os.path.join(copy, "build"), "-DMRA_BUILD_BENCHMARKS=OFF",
                    f"-DMRA_BUILD_GUI={gui}"], check=True, stdout=subprocess.DEVNULL)


def check(copy):
    run = subprocess.run([sys.executable, CHECKER, os.path.join(copy, "build", "target_graph.txt"), copy],
                         capture_output=True, text=True)
    return run.returncode, run.stdout


def planted(path, lines):
    """Appends lines to a file; returns what restores it."""
    with open(path, encoding="utf-8") as f:
        before = f.read()
    with open(path, "a", encoding="utf-8") as f:
        f.write("\n" + "\n".join(lines) + "\n")
    def restore():
        with open(path, "w", encoding="utf-8") as f:
            f.write(before)
    return restore


def main():
    root, cmake, gui = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3]
    failures = []

    def expect_failure(name, wanted):
        status, output = check(copy)
        if status == 0 or wanted not in output:
            failures.append(f"{name}: exit status {status}, expected a failure naming '{wanted}'; it printed:\n{output}")
        else:
            print(f"ok   {name}: {next(l for l in output.splitlines() if wanted in l)}")

    with tempfile.TemporaryDirectory(prefix="mra-layering-") as temp:
        copy = os.path.join(temp, "src")
        copy_tree(root, copy)
        configure(cmake, copy, gui)
        status, output = check(copy)
        if status != 0:
            print(output)
            print("FAIL the unchanged copy does not pass")
            return 1
        print("ok   the unchanged copy passes")

        with open(os.path.join(copy, PRIVATE_HEADER[0]), "w", encoding="utf-8") as f:
            f.write(PRIVATE_HEADER[1])
        for name, file, lines, wanted in INCLUDE_PLANTS:
            restore = planted(os.path.join(copy, file), lines)
            expect_failure(name, wanted)
            restore()

        # Links: a window library into mra_input, and with Qt, Qt Core into
        # mra_engine and the Qt-side mra_app_common into mra_report (privately).
        links = [("input/CMakeLists.txt", ["target_link_libraries(mra_input PRIVATE user32)"],
                  "window_library_in_the_core", "core target mra_input links a window library: user32")]
        if gui == "ON":
            links += [
                ("engine/CMakeLists.txt", ["find_package(Qt6 REQUIRED COMPONENTS Core)",
                                           "target_link_libraries(mra_engine PRIVATE Qt6::Core)"],
                 "qt_linked_into_the_core", "core target mra_engine links Qt: Qt6::Core"),
                ("report/CMakeLists.txt", ["target_link_libraries(mra_report PRIVATE mra_app_common)"],
                 "qt_through_a_private_link", "core target mra_report links Qt"),
            ]
        for file, lines, _, _ in links:
            planted(os.path.join(copy, file), lines)
        configure(cmake, copy, gui)
        for _, _, name, wanted in links:
            expect_failure(name, wanted)

    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
