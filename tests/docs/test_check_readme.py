#!/usr/bin/env python3
"""The README's example check against a file of its own: a right example
passes, a changed output fails with the difference and the way to update, a
"..." leaves the rest of an output out, an unmarked example with output is
refused, and --update makes the file pass again keeping its "...".

    test_check_readme.py CHECKER
"""

import os
import subprocess
import sys
import tempfile

checker = sys.argv[1]

EXAMPLE = """# Example
```console
$ printf 'one\\ntwo\\n'
one
two
$ seq 1 5 >numbers.txt; cat numbers.txt
1
2
...
$ false
$ echo $?
1
```
"""

UNMARKED = """```
$ echo hidden
hidden
```
"""


def check(path, *extra):
    with tempfile.TemporaryDirectory() as source:
        for name in ("examples", "tests"):
            os.mkdir(os.path.join(source, name))
        done = subprocess.run([sys.executable, checker, *extra, "--bin", source, "--source", source, path],
                              capture_output=True, text=True, check=False)
    return done.returncode, done.stdout + done.stderr


problems = []


def expect(condition, what, output):
    if not condition:
        problems.append(f"{what}\n--- the checker said:\n{output}")


with tempfile.TemporaryDirectory() as folder:
    path = os.path.join(folder, "README.md")
    with open(path, "w", encoding="utf-8") as f:
        f.write(EXAMPLE)
    status, output = check(path)
    expect(status == 0, "a right example fails", output)

    changed = EXAMPLE.replace("two\n", "2\n").replace("2\n...", "3\n...")
    with open(path, "w", encoding="utf-8") as f:
        f.write(changed)
    status, output = check(path)
    expect(status == 1, "a changed output passes", output)
    expect("-2\n+two" in output, "the difference is not shown", output)
    expect("-3\n+2" in output, "the difference before a \"...\" is not shown", output)
    expect("--update" in output, "the way to update is not told", output)

    status, output = check(path, "--update")
    with open(path, encoding="utf-8") as f:
        rewritten = f.read()
    expect(rewritten == EXAMPLE, "--update does not restore the right outputs", rewritten)

    with open(path, "w", encoding="utf-8") as f:
        f.write(EXAMPLE + UNMARKED)
    status, output = check(path)
    expect(status == 1 and "not marked" in output, "an unmarked example with output passes", output)

if problems:
    print("\n\n".join(problems))
    sys.exit(1)
print("test_check_readme: every case as expected")
