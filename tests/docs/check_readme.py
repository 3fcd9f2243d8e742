#!/usr/bin/env python3
"""Runs the command examples of Markdown files and compares their output.

    check_readme.py --bin BIN --source SRC [--update] FILE.md...

A command example is a fenced block marked `console`: each line that starts
with "$ " is a command, the lines after it up to the next command are what it
prints (standard output and standard error together, as a terminal shows
them). A last output line "..." stands for the rest of the output, which is
not compared. Any other fenced block whose first line starts with "$ " is an
error: an example with output that nothing would check.

The commands of one block run one after the other in one bash, in a new empty
folder that holds the links build/bin (to BIN), examples and tests (to SRC's),
so that the README's paths work and what the commands write goes nowhere
else. LC_ALL is C.UTF-8.

--update rewrites each block's outputs with what the commands printed, keeping
as many lines before a "..." as were shown.
"""

import argparse
import difflib
import os
import subprocess
import sys
import tempfile

ELISION = "..."
PROMPT = "$ "
MARK = "@@readme-example-{}@@"


class Block:
    def __init__(self, path, first_line, fence):
        self.path = path
        self.first_line = first_line  # 1-based line of the opening fence
        self.fence = fence
        self.commands = []  # [command, line number, expected lines]


def parse(path, lines):
    """The console blocks of a file, and the errors of blocks that lack the mark."""
    blocks, errors = [], []
    i = 0
    while i < len(lines):
        stripped = lines[i].lstrip()
        if not stripped.startswith("```"):
            i += 1
            continue
        fence = stripped[: len(stripped) - len(stripped.lstrip("`"))]
        info = stripped[len(fence):].strip()
        start = i
        i += 1
        body = []
        while i < len(lines) and not lines[i].lstrip().startswith(fence):
            body.append(lines[i])
            i += 1
        i += 1  # the closing fence
        if info == "console":
            block = Block(path, start + 1, fence)
            for n, line in enumerate(body):
                if line.startswith(PROMPT):
                    block.commands.append([line[len(PROMPT):], start + 2 + n, []])
                elif block.commands:
                    block.commands[-1][2].append(line)
                else:
                    errors.append(f"{path}:{start + 2 + n}: a console block starts with a command (\"$ ...\")")
                    break
            blocks.append(block)
        elif body and body[0].startswith(PROMPT):
            errors.append(
                f"{path}:{start + 1}: a command example with output in a block not marked ```console;"
                " mark it so that this test runs it")
    return blocks, errors


def run(block, bin_dir, source_dir):
    """What each command of the block printed, as lists of lines."""
    script = ["exec 2>&1", f"printf '%s\\n' '{MARK.format(0)}'"]
    for k, (command, _, _) in enumerate(block.commands):
        script.append(command)
        script.append(f"mra_status=$?; printf '\\n%s\\n' '{MARK.format(k + 1)}'; (exit $mra_status)")
    with tempfile.TemporaryDirectory(prefix="readme-example-") as work:
        os.mkdir(os.path.join(work, "build"))
        os.symlink(os.path.abspath(bin_dir), os.path.join(work, "build", "bin"))
        for name in ("examples", "tests"):
            os.symlink(os.path.join(os.path.abspath(source_dir), name), os.path.join(work, name))
        env = dict(os.environ, LC_ALL="C.UTF-8")
        done = subprocess.run(["bash", "--noprofile", "--norc"], input="\n".join(script) + "\n", cwd=work, env=env,
                              capture_output=True, text=True, errors="replace", check=False)
    text = done.stdout
    outputs = []
    for k in range(len(block.commands)):
        begin = text.find(MARK.format(k) + "\n")
        end = text.find("\n" + MARK.format(k + 1) + "\n")
        if begin < 0 or end < 0:
            outputs.append(text.splitlines() + ["(the block's shell ended before this command's end)"])
            continue
        chunk = text[begin + len(MARK.format(k)) + 1:max(end, begin + len(MARK.format(k)) + 1)]
        # The marker's own line end follows an output without one; a last line
        # end is no line of its own.
        ended = chunk.endswith("\n")
        chunk = chunk[:-1] if ended else chunk
        outputs.append(chunk.split("\n") if chunk or ended else [])
    return outputs


def matches(expected, actual):
    if expected and expected[-1] == ELISION:
        shown = expected[:-1]
        return actual[: len(shown)] == shown
    return actual == expected


def updated(expected, actual):
    if expected and expected[-1] == ELISION and len(actual) > len(expected) - 1:
        return actual[: len(expected) - 1] + [ELISION]
    return actual


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the folder of mra-cli and the sample (build/bin)")
    parser.add_argument("--source", required=True, help="the source tree (for examples/ and tests/)")
    parser.add_argument("--update", action="store_true", help="rewrite the shown outputs with the actual ones")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()

    failures = []
    for path in args.files:
        with open(path, encoding="utf-8") as f:
            lines = f.read().split("\n")
        blocks, errors = parse(path, lines)
        failures += errors
        if not blocks:
            failures.append(f"{path}: no ```console block: the examples lost their mark?")
        replacements = []  # (first body line index, end index, new body lines), in file order
        for block in blocks:
            outputs = run(block, args.bin, args.source)
            body = []
            for (command, line, expected), actual in zip(block.commands, outputs):
                body.append(PROMPT + command)
                body += updated(expected, actual) if args.update else expected
                if matches(expected, actual):
                    continue
                shown = expected[:-1] if expected and expected[-1] == ELISION else expected
                compared = actual[: len(shown)] if shown is not expected else actual
                diff = difflib.unified_diff(shown, compared, f"{path}:{line + 1} (as the file shows it)",
                                            f"what `{command}` prints", lineterm="", n=2)
                note = " (the lines before its \"...\")" if shown is not expected else ""
                failures.append(f"{path}:{line}: `{command}` prints other lines than the file shows{note}:\n" +
                                "\n".join(diff))
            begin = block.first_line  # index of the first body line
            replacements.append((begin, begin + sum(1 + len(e) for _, _, e in block.commands), body))
        if args.update:
            for begin, end, body in reversed(replacements):
                lines[begin:end] = body
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))

    if args.update:
        print("check_readme: the outputs are rewritten; review them with git diff")
        return 0
    if failures:
        print("\n\n".join(failures))
        print(f"\n{len(failures)} problem(s). Where the program's output is now right, update the examples: "
              f"python3 {os.path.abspath(__file__)} --update --bin {os.path.abspath(args.bin)} "
              f"--source {os.path.abspath(args.source)} " + " ".join(os.path.abspath(f) for f in args.files) +
              " (it keeps each \"...\"), then read the change with git diff.")
        return 1
    print(f"check_readme: every example of {', '.join(args.files)} prints what it shows")
    return 0


if __name__ == "__main__":
    sys.exit(main())
