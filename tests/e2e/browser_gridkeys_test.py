#!/usr/bin/env python3
"""The keyboard in the page's grids, in a real browser (zh-CN), on the demo company worked up to its
voucher generation, as a person who leaves the mouse after one click:

- a grid is one stop of Tab: its current cell (with that cell's browse button), not every cell;
- the arrows move the current cell over every cell a click reaches, column by column along a row
  and row by row down a column, the portal moving the grid's current cell (`move`) and the focus
  following it; at each edge an arrow does nothing and sends nothing; a move is no click (the grey
  department cells of the voucher lines, which tell where a department is given when clicked, say
  nothing when the arrows pass them);
- typing in a cell the arrows reached replaces its text and begins the edit; Enter ends the edit
  and stores it; Enter on a cell begins the edit at the end of its text, where the arrows then
  move the caret, not the cell, until Enter ends it;
- on a line grid of the voucher lines (CA0619) and on a cost-input grid (GridBody, the outsourced
  processing cost CA0391). What each stored is read back from the company once the portal ended.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import PageGestures, browser_main, stop_portal  # noqa: E402

LEFT, UP, RIGHT, DOWN, ENTER = "\ue012", "\ue013", "\ue014", "\ue015", "\ue007"
# The cell with the focus: its grid, row, column, whether it is an input, and its text.
FOCUSED = """
const e = document.activeElement, td = e && e.closest('td[data-r]');
if (!td) return null;
return [td.closest('div.grid[data-name]').dataset.name, +td.dataset.r, +td.dataset.c, e.tagName === 'INPUT',
        e.tagName === 'INPUT' ? e.value : td.textContent];
"""
# The columns of a grid's row that a click reaches, in order.
COLUMNS = """
const cell = document.querySelector(arguments[0]), tr = cell && cell.closest('tr');
if (!tr) return null;
return [...tr.querySelectorAll('td[data-r]')].filter(td => td.matches('td.edit, td.ro[data-cmd]')).map(td => +td.dataset.c);
"""
# What a grid offers Tab: its elements Tab stops at.
TAB_STOPS = """
return [...document.querySelectorAll(arguments[0] + ' input, ' + arguments[0] + ' button, ' + arguments[0] + ' td')]
  .filter(e => e.tabIndex >= 0 && !e.disabled).length;
"""


class GridKeys(PageGestures):
    def focused(self):
        return self.b.script(FOCUSED)

    def at(self, what, grid, row, col):
        """The focus is on the cell (row, col) of `grid`; what it shows."""
        got = self.focused()
        if not got or got[:3] != [grid, row, col]:
            self.fail(f"{what}: the focus is on {got}, not {grid} ({row}, {col})")
            return None
        return got[4]

    def no_box(self, what):
        box = self.b.script("const p = document.querySelector('.overlay .prompt'); return p ? p.textContent : null;")
        if box:
            self.fail(f"{what}: a box says {box!r}")
            self.click('.overlay .dialog button.default', "the box answered")

    def steps(self, what, grid, key, cells):
        """Presses `key` once for each of `cells` (row, column), the cells it reaches in turn from the
        focused one."""
        for r, c in cells:
            self.keys(key)
            self.at(f"{what}, to ({r}, {c})", grid, r, c)
            self.no_box(f"{what}, to ({r}, {c})")

    def walk(self, what, grid, key, cells):
        """`steps`, then `key` once more at the edge, where nothing moves and nothing is sent."""
        self.steps(what, grid, key, cells)
        sent = len(self.transcript())
        before = self.focused()
        self.keys(key)
        if self.focused() != before or len(self.transcript()) != sent:
            self.fail(f"{what}: an arrow at the edge moved to {self.focused()} or sent {self.transcript()[sent:]}")

    def tab_stop(self, what, grid_css):
        stops = self.b.script(TAB_STOPS, grid_css)
        if not stops or stops > 2:
            self.fail(f"{what}: Tab stops at {stops} elements of the grid, not at its current cell")

    def voucher_lines(self):
        grid, g = "SGD2", 'div.form[data-form="frmvofin"] div[data-name="SGD2"]'
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        self.click('button[data-cmd="tab SSTab1 1"]', "the receipt variances' tab")
        self.tab_stop("the voucher lines", g)
        first = f'{g} td[data-r="1"]'
        cols = self.b.script(COLUMNS, first + '[data-c]')
        if not cols or 11 not in cols or 12 not in cols:
            self.fail(f"the voucher lines' row 1 offers the columns {cols}")
            return
        # One click into the first cell of line 1 (it sends nothing); then the keyboard alone.
        self.click(f'{g} td[data-r="1"][data-c="{cols[0]}"]', "line 1's first cell")
        self.at("the click", grid, 1, cols[0])
        self.walk("left on line 1", grid, LEFT, [])
        self.walk("up on line 1", grid, UP, [])
        self.walk("right along line 1", grid, RIGHT, [(1, c) for c in cols[1:]])
        back = [c for c in reversed(cols[:-1]) if c >= 11]
        self.steps("left back to the summary", grid, LEFT, [(1, c) for c in back])
        moves = [line for line in self.transcript() if line.startswith(("move SGD2", "goto SGD2", "dblclick SGD2"))]
        if moves != [f"move SGD2 1 {c}" for c in cols[1:] + back]:
            self.fail(f"the click and the arrows reached the portal as {moves}")
        # Typing replaces the text and begins the edit; Enter stores it.
        self.keys("keyed 1")
        if self.at("typed into the summary", grid, 1, 11) != "keyed 1":
            self.fail(f"the typing did not replace line 1's summary: {self.focused()}")
        self.keys(ENTER)
        if self.transcript()[-1] != 'cell SGD2 1 11 "keyed 1"':
            self.fail(f"Enter sent {self.transcript()[-1]!r}, not the summary")
        if self.at("after Enter", grid, 1, 11) != "keyed 1":
            self.fail(f"line 1 shows the summary {self.focused()} once stored")
        # Down, Enter: the edit begins at the end of the text, the arrows move in the text.
        self.keys(DOWN)
        old = self.at("down to line 2", grid, 2, 11)
        self.keys(ENTER + " more" + LEFT + LEFT)
        sent = len(self.transcript())
        if self.at("in line 2's edit", grid, 2, 11) != f"{old} more" or len(self.transcript()) != sent:
            self.fail(f"Enter and typing on line 2 show {self.focused()}, not {old!r} with ' more' at its end")
        self.keys(ENTER)
        if self.transcript()[-1] != f'cell SGD2 2 11 "{old} more"':
            self.fail(f"Enter sent {self.transcript()[-1]!r}, not line 2's summary")
        self.keys(DOWN)
        self.at("down to line 3", grid, 3, 11)
        self.no_box("down to line 3")
        self.b.screenshot(os.path.join(self.artifacts, "gridkeys-voucher-lines.png"))
        self.click('.forms button[data-cmd^="close"]', "CA0619 closed")
        return old

    def cost_input(self):
        grid, g = "sgdData", 'div.form[data-form="frmOmPrcData"] div[data-name="sgdData"]'
        self.click('nav.menu button[data-cmd="menu CA0391"]', "menu CA0391")
        self.filter_ok("CA0391: the filter's OK")
        self.tab_stop("the outsourced processing cost", g)
        cols = self.b.script(COLUMNS, f'{g} td[data-r="2"][data-c]')
        if not cols or cols[-1] != 9:
            self.fail(f"the outsourced processing cost's row 2 offers the columns {cols}")
            return
        self.click(f'{g} td[data-r="2"][data-c="{cols[0]}"]', "row 2's first cell")
        self.at("the click", grid, 2, cols[0])
        self.walk("right along row 2", grid, RIGHT, [(2, c) for c in cols[1:]])
        self.keys(DOWN)
        if self.at("down to assembly's cost", grid, 3, 9) is None:
            return
        self.keys("1234.5" + ENTER)
        if self.transcript()[-1] != "cell sgdData 3 9 1234.5":
            self.fail(f"the cost typed reached the portal as {self.transcript()[-1]!r}")
        self.walk("down to the last row", grid, DOWN, [(4, 9)])
        self.walk("up to the first row", grid, UP, [(3, 9), (2, 9)])
        shown = self.b.script(f"const i = document.querySelector('{g} td[data-r=\"3\"][data-c=\"9\"] input'); return i ? i.value : null;")
        if shown not in ("1234.50", "1234.5"):
            self.fail(f"assembly's cost shows {shown!r}")
        self.b.screenshot(os.path.join(self.artifacts, "gridkeys-cost-input.png"))
        self.click('.forms button[data-cmd^="close"]', "CA0391 closed")


def test(frame):
    portal, url, failed = frame.demo_page("CA0619")
    if failed is not None:
        return failed
    keys = GridKeys(frame.browser, url, frame.artifacts)
    old = keys.voucher_lines()
    keys.cost_input()
    stop_portal(portal)
    stored = frame.script("co", "#! --date 2026-01-31\nsql select ccomments from pl_CO_CA_SPDf where ccomments = 'keyed 1'"
                          f" or ccomments = '{old} more'\nsql select fRelCost from pl_CO_OmCost where iPeriod = 1 and"
                          " iRealCOID = 1002\n").stdout
    return keys.verdict(stored, [(want, repr(want.strip())) for want in ("keyed 1\n", f"{old} more\n", "fRelCost\n1234.5\n")])


if __name__ == "__main__":
    sys.exit(browser_main("morvane-gridkeys-", test))
