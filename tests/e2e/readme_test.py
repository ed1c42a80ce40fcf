#!/usr/bin/env python3
"""The README's examples hold: every portal script it shows runs and passes on a fresh demo company,
every window kind it tells `pick` to answer is one the portal answers, and the tools whose `--help`
it names print their usage and exit 0. It tells of all there is, and of nothing else: every command
and option of `caportal --help` and every browser test CTest runs, and no command or option that the
help of the program it is given to lacks. Its performance figures are the performance page's, as
`scripts/perfpage` writes them.

    readme_test.py --portal build/tools/caportal/caportal --tsqlsh build/tools/tsqlsh/tsqlsh --root . \
        --work build/tests/e2e/work-readme
"""
import argparse
import difflib
import pathlib
import re
import shutil
import subprocess
import sys
import types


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


# The programs the README gives options to, as it names them, and the name of the program whose
# help holds those options (scripts/run passes its options to caportal; scripts/newdb runs mkcadb).
PROGRAMS = [
    (r"\bscripts/run\b", "caportal"), (r"\bcaportal\b", "caportal"), (r"\bscripts/newdb\b", "newdb"),
    (r"\bmkcadb\b", "newdb"), (r"\btsqlsh\b", "tsqlsh"), (r"\bscripts/perfpage\b", "perfpage"),
    (r"\btests/e2e/refresh\b", "refresh"), (r"\bbrowser_\w*test\.py\b", None), (r"\bcmake\b", None),
]
# A section whose options, where no program is named before them in their paragraph, are the portal's.
PORTAL_SECTIONS = ("The portal program", "The portal in a browser")


def paragraphs(readme):
    """(section, paragraph) of the README: text between blank lines, each line of a code block apart
    (a code block's line is a command line of its own)."""
    section, out, lines = "", [], []
    for line in readme.splitlines() + [""]:
        if line.startswith("## "):
            section = line[3:].strip()
        if not line.strip() or line.startswith("    "):
            if lines:
                out.append((section, " ".join(lines)))
            lines = []
            if line.strip():
                out.append((section, line.strip()))
            continue
        lines.append(line)
    return out


def options_by_program(readme):
    """Each option the README names (--word), with the program it is given to: the last program
    named before it in its paragraph, else the portal in the portal's sections, else None."""
    found = []
    for section, text in paragraphs(readme):
        marks = []
        for pattern, program in PROGRAMS:
            marks += [(m.start(), program) for m in re.finditer(pattern, text)]
        marks.sort()
        for m in re.finditer(r"(?<![\w-])--[a-z][a-z-]*", text):
            named = [program for at, program in marks if at < m.start()]
            if named:
                program = named[-1]
            else:
                program = "caportal" if section in PORTAL_SECTIONS else "?"
            found.append((m.group(0), program, section))
    return found


def help_options(text):
    return set(re.findall(r"(?<![\w-])--[a-z][a-z-]*", text))


def performance_figures(root, readme, failures):
    """The README's figures are those scripts/perfpage takes from the performance page; its
    performance section names no figure beside them."""
    # scripts/perfpage has no .py suffix, so it is run into a module of its own by hand
    script = root / "scripts" / "perfpage"
    perfpage = types.ModuleType("perfpage")
    perfpage.__file__ = str(script)
    exec(compile(script.read_text(encoding="utf-8"), str(script), "exec"), perfpage.__dict__)
    page = (root / "docs" / "performance.md").read_text(encoding="utf-8")
    try:
        wanted = perfpage.readme_with_figures(readme, page)
    except ValueError as e:
        failures.append(f"the README's performance figures: {e}")
        return
    if wanted != readme:
        diff = "\n".join(difflib.unified_diff(readme.splitlines(), wanted.splitlines(), "README.md",
                                               "from docs/performance.md", n=0, lineterm=""))
        failures.append("the README's performance figures are not the page's (scripts/perfpage --readme writes "
                        "them):\n" + diff)
    outside = perfpage.README_BLOCK.sub("", readme)
    at = outside.find("\n## Performance\n")
    section = outside[at:outside.find("\n## ", at + 1)] if at >= 0 else ""
    for figure in re.findall(r"\d[\d,.]*\s?(?:×|MB|ms)|\b\d+ of the \d+\b|[≤<] ?\d[\d.]*", section):
        failures.append(f"the README's performance section gives \"{figure}\" outside the figures the page gives")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--portal", required=True)
    parser.add_argument("--root", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--tsqlsh", required=True)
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
    # Every command of the README's table is one the portal's help lists.
    listed = set()
    if at is not None:
        for line in lines[at + 1:]:
            if not line.startswith("  "):
                break
            found = re.match(r"^  (\S+)", line)
            if found:
                listed.add(found.group(1))
        for word in sorted(table - listed):
            failures.append(f"the README's command table has `{word}`, which caportal --help does not list")
    # Every option the README gives a program is one that program's help names.
    helps = {"caportal": help_run.stdout}
    for program, command in (("newdb", [str(root / "scripts" / "newdb"), "--help"]),
                             ("perfpage", [str(root / "scripts" / "perfpage"), "--help"]),
                             ("tsqlsh", [args.tsqlsh, "--help"]),
                             ("refresh", [str(root / "tests" / "e2e" / "refresh")])):
        run = subprocess.run(command, capture_output=True, text=True, timeout=60)
        helps[program] = run.stdout + run.stderr
    for option, program, section in options_by_program(readme):
        # --help is how each help is asked for (checked above for the tools the README sends there).
        if program is None or option == "--help":
            continue
        if program == "?":
            failures.append(f"the README names {option} (section \"{section}\") without the program it is given to")
        elif option not in help_options(helps[program]):
            failures.append(f"the README gives {program} the option {option}, which its help lacks")
    performance_figures(root, readme, failures)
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
