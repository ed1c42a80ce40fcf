#!/usr/bin/env python3
"""The README's examples hold: every portal script it shows runs and passes on a fresh demo company,
every window kind it tells `pick` to answer is one the portal answers, and the tools whose `--help`
it names print their usage and exit 0. It tells of all there is: every command and option of
`caportal --help` and every browser test CTest runs.

    readme_test.py --portal build/tools/caportal/caportal --root . --work build/tests/e2e/work-readme
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys


def command_words(readme):
    """The commands of the README's command table: the first word of each backticked form in the
    table's first column."""
    words = set()
    for line in readme.splitlines():
        if not line.startswith("| `"):
            continue
        first = line.split(" | ")[0]
        for form in re.findall(r"`([^`]+)`", first):
            words.add(form.split()[0])
    return words


def code_blocks(readme):
    """The indented code blocks, each a list of its lines without the indentation."""
    blocks, block, blank_before = [], [], True
    for line in readme.splitlines():
        if line.startswith("    ") and (block or blank_before):
            block.append(line[4:].rstrip())
        else:
            if block:
                blocks.append(block)
            block = []
        blank_before = not line.strip()
    if block:
        blocks.append(block)
    return blocks


def scripts_of(readme):
    """The blocks that are portal scripts: each line a command of the table or a comment."""
    words = command_words(readme)
    found = []
    for block in code_blocks(readme):
        lines = [l for l in block if l.strip()]
        if lines and all(l.startswith("#") or l.split()[0] in words for l in lines):
            found.append(lines)
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    root = pathlib.Path(args.root)
    work = pathlib.Path(args.work)
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    readme = (root / "README.md").read_text(encoding="utf-8")
    failures = []

    scripts = scripts_of(readme)
    if not scripts:
        failures.append("the README shows no portal script")
    for i, lines in enumerate(scripts):
        script = work / f"example{i}.cas"
        script.write_text("\n".join(lines) + "\n", encoding="utf-8")
        run = subprocess.run([args.portal, "--db", str(work / f"company{i}"), "--init", "--script", str(script)],
                             capture_output=True, text=True, timeout=120)
        if run.returncode != 0:
            failures.append(f"the README's script {lines!r} exits {run.returncode}:\n{run.stdout}{run.stderr}")

    # The window kinds the README has `pick` answer are those the portal's help names for pick.
    help_run = subprocess.run([args.portal, "--help"], capture_output=True, text=True, timeout=60)
    if help_run.returncode != 0:
        failures.append(f"caportal --help exits {help_run.returncode}")
    lines = help_run.stdout.splitlines()
    at = next((i for i, l in enumerate(lines) if l.strip().startswith("pick KIND")), None)
    pick_help = ""
    if at is None:
        failures.append("caportal --help does not list pick")
    else:
        pick_help = lines[at]
        for more in lines[at + 1:]:
            if not more.startswith("   "):
                break
            pick_help += " " + more.strip()
    kinds = {k for k in re.findall(r"`pick (\w+)", readme) if not k.isupper()}
    if not kinds:
        failures.append("the README names no window kind for pick")
    for kind in sorted(kinds):
        if not re.search(r"\b" + kind + r"\b", pick_help):
            failures.append(f"the README answers a window with `pick {kind}`, which the portal does not name")

    # Every command of the portal's help is in the README's command table, every option of its
    # usage named in the README.
    table = command_words(readme)
    at = next((i for i, l in enumerate(lines) if l.strip() == "Commands:"), None)
    if at is None:
        failures.append("caportal --help lists no commands")
    else:
        for line in lines[at + 1:]:
            found = re.match(r"^  (\S+)", line)
            if not line.startswith("  "):
                break
            if found and found.group(1) not in table:
                failures.append(f"the README's command table lacks `{found.group(1)}`, which caportal --help lists")
    for option in sorted(set(re.findall(r"--[a-z]+", "\n".join(l for l in lines if l.lstrip().startswith(("usage:", "[")))))):
        if not re.search(r"(?<![\w-])" + re.escape(option) + r"\b", readme):
            failures.append(f"the README does not name {option}, which caportal's usage gives")
    # Every browser test is named by its CTest name.
    cmake = (root / "tests" / "e2e" / "CMakeLists.txt").read_text(encoding="utf-8")
    for name in re.findall(r"^morvane_browser_test\((\w+)", cmake, re.M):
        if f"`e2e_{name}`" not in readme:
            failures.append(f"the README does not name the browser test `e2e_{name}`")

    # The tools whose --help the README points to.
    for tool, usage in (("scripts/newdb", "usage: scripts/newdb DIR"), ("scripts/perfpage", "usage:")):
        run = subprocess.run([str(root / tool), "--help"], capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or not run.stdout.startswith(usage):
            failures.append(f"{tool} --help exits {run.returncode} and prints {run.stdout[:80]!r}{run.stderr[:200]!r}")

    for f in failures:
        print("FAIL:", f)
    print(f"{len(scripts)} script(s), {len(kinds)} pick kind(s) checked")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
