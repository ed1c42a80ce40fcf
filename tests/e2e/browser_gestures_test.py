#!/usr/bin/env python3
"""The page in front of the person, in a real browser, on the demo company worked as the demo does up
to the voucher generation (the month's inputs, the calculation, the voucher lines completed):

- every dialog is in front of everything behind it: points sampled over the whole box of the
  options dialogs of the work in process (CA0311), the outsourced material (CA0390) and the
  outsourced processing cost (CA0391), of the voucher lines' account dialog and account list
  (CA0619) and of the ledger's voucher window (CA0618) all belong to the dialog, the grids' header
  rows behind it included; a click on the first account of the list (1001) picks it;
- no click is dropped: in the voucher generation (CA0618) a click on the first line and, 0.2 s
  later, a shift-click on the second (the two reversed labour lines) reach the portal in that
  order, the selection is drawn, "delete" sets both aside, select all leaves them unmarked, and the
  voucher saved in the ledger's window is that of the other lines alone;
- the voucher lines' account dialog (CA0619), an account kept by department picked: the department
  list shows the line's department in its search box and lists every department, the others shown
  once the search is cleared, and a click on another one picks it;
- a right-button drag over the labour lines of CA0619, pressed on line 1 and let go on line 3,
  reaches the portal as one command (`rdrag`) without the browser's own menu, and the grid's
  selection of those lines is drawn.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import SKIP, Gestures, browser_main, settle, stop_portal  # noqa: E402

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"

# The points of the box of the dialog over the page (every 6 pixels, within the window) and how
# many of them show something else: what covers them, named.
SAMPLE = """
const d = document.querySelector('.overlay > *');
if (!d) return null;
const r = d.getBoundingClientRect(), covered = {};
let points = 0, bad = 0;
for (let x = Math.max(0, r.left + 1); x < Math.min(innerWidth, r.right - 1); x += 6)
  for (let y = Math.max(0, r.top + 1); y < Math.min(innerHeight, r.bottom - 1); y += 6) {
    ++points;
    const e = document.elementFromPoint(x, y);
    if (e && d.contains(e)) continue;
    ++bad;
    const name = e ? e.tagName.toLowerCase() + (e.className ? '.' + e.className : '') + ' ' + e.textContent.trim().slice(0, 12) : 'nothing';
    covered[name] = (covered[name] || 0) + 1;
  }
return [points, bad, covered];
"""

# The voucher of the lines left after the two reversed labour lines are set aside. demo.cas
# completes the reducers' two material variances (31.50 and 1.50) before the generation, so every
# pending line of January but those two goes in, two entries each: the 56 lines of the first
# voucher of month_cycle.cas (112 entries, 45,153.90 each side) and those two (4 entries, 33):
# 116 entries, 45,186.90. With the reversed lines (1,200 and 800) it would be 120 and 47,186.90.
VOUCHER = "1 | 116 | 45186.9 | 45186.9"
# The demo company's departments.
DEPARTMENTS = ["01", "02", "03", "04", "05", "06", "07"]
CHECKS = """#! --date 2026-01-31
sql select coutno_id, count(*) as entries, sum(md) as debit, sum(mc) as credit from GL_accvouch where coutsysname = 'CA' and coutno_id <> 'CA2026010001' group by coutno_id
sql select iamo, cast(bdel as int) as setaside, cast(bbuild as int) as built from pl_CO_CA_SPDf where cType = N'结转本期发生人工费用' and isnull(cPPid, 0) = 0 order by iamo
"""


class Page(Gestures):
    def in_front(self, what):
        """The dialog over the page shows at every point of its box."""
        sample = self.b.script(SAMPLE)
        self.b.screenshot(os.path.join(self.artifacts, "front-" + what.replace(" ", "-") + ".png"))
        if not sample:
            self.fail(f"{what}: no dialog is shown")
            return
        points, bad, covered = sample
        print(f"{what}: {points} points sampled, {bad} covered")
        if points < 100 or bad:
            self.fail(f"{what}: {bad} of {points} points of the dialog show the page behind it: {covered}")

    def options_dialog(self, code):
        """A function's options dialog, opened by its toolbar's "取数" and cancelled."""
        self.click(f'nav.menu button[data-cmd="menu {code}"]', f"menu {code}")
        self.filter_ok(f"{code}: the filter's OK")
        if self.tool("getdata", f"{code}: 取数"):
            self.in_front(f"{code} options")
        self.click('.overlay [data-name="cmdCancel"]', f"{code}: the options cancelled")
        self.click('.forms button[data-cmd^="close"]', f"{code}: closed")

    def account_list(self):
        """CA0619: the account dialog of a line's debit account, and its account list."""
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        if not self.click('button.browse[data-cmd="browse SGD2 1 9"]', "CA0619: the debit account's button"):
            return
        self.in_front("CA0619 account dialog")
        self.click('.overlay button[data-cmd="toolbar Toolbar1 refer"]', "CA0619: the account list")
        self.in_front("CA0619 account list")
        window = '.overlay .dialog[data-kind="glaccount"]'
        first = self.b.script(f"const r = document.querySelector('{window} tr[data-code]'); return r ? r.dataset.code : null;")
        if first != "1001":
            self.fail(f"CA0619: the account list begins with {first!r}")
        if self.click(f'{window} tr[data-code="1001"] td:last-child', "CA0619: a click on the account 1001"):
            picked = self.b.script(f"return [...document.querySelectorAll('{window} input[name=pick]:checked')].map(p => p.value);")
            if picked != ["1001"]:
                self.fail(f"CA0619: the click on 1001 picked {picked}")
        self.click(f'{window} button[data-cmd$=" cancel"]', "CA0619: the list cancelled")
        self.click('.overlay [data-name="Command2"]', "CA0619: the account dialog cancelled")
        self.click('.forms button[data-cmd^="close"]', "CA0619: closed")

    def department_list(self):
        """CA0619: the account dialog of a line's debit account, the account 500101 (kept by
        department) picked; the department list opened on the department the line proposes."""
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        if not self.click('button.browse[data-cmd="browse SGD2 1 9"]', "CA0619: the debit account's button"):
            return
        dialog = '.overlay div.form[data-form="frmkmfin"] '
        accounts = '.overlay .dialog[data-kind="glaccount"] form.window'
        self.click(dialog + '[data-name="Toolbar1"] button', "CA0619: the account list")
        self.click(f'{accounts} tr[data-code="500101"] td:last-child', "CA0619: the account 500101")
        self.click(f'{accounts} button[type="submit"]', "CA0619: the account list's OK")
        box = dialog + '[data-name="Text2"]'
        proposed = self.b.script(f"const i = document.querySelector('{box}'); return i ? i.value : null;")
        if not proposed:
            self.fail(f"CA0619: the account 500101 proposed no department ({proposed!r})")
            return
        self.click(dialog + '[data-name="Toolbar2"] button', "CA0619: the department list")
        window = '.overlay .dialog[data-kind="refer"] form.window'
        listing = f"""
const f = document.querySelector('{window}');
if (!f) return null;
const rows = [...f.querySelectorAll('tr[data-code]')];
return [f.querySelector('input.search').value, rows.map(r => r.dataset.code), rows.filter(r => !r.hidden).map(r => r.dataset.code)];"""
        seen = self.b.script(listing)
        self.b.screenshot(os.path.join(self.artifacts, "gestures-department-list.png"))
        if not seen:
            self.fail("CA0619: no department list")
            return
        search, listed, shown = seen
        if search != proposed:
            self.fail(f"CA0619: the department list's search box holds {search!r}, not the proposed {proposed!r}")
        if sorted(listed) != DEPARTMENTS:
            self.fail(f"CA0619: the department list lists {listed}")
        if shown != [proposed]:
            self.fail(f"CA0619: the department list shows {shown} for the search {proposed!r}")
        # The person clears the search: every department shows; a click on sales (03) picks it.
        search_box = self.b.find(f"{window} input.search")
        self.b.s("POST", f"/element/{search_box}/value", {"text": "\ue009a\ue000\ue003"})
        seen = self.b.script(listing)
        if not seen or seen[0] != "" or sorted(seen[2]) != DEPARTMENTS:
            self.fail(f"CA0619: the department list with its search cleared: {seen}")
        self.click(f'{window} tr[data-code="03"] td:last-child', "CA0619: the department 03")
        self.click(f'{window} button[type="submit"]', "CA0619: the department list's OK")
        chosen = self.b.script(f"const i = document.querySelector('{box}'); return i ? i.value : null;")
        if chosen != "销售部":
            self.fail(f"CA0619: the department box shows {chosen!r} after 03 was picked")
        self.click(dialog + '[data-name="Command2"]', "CA0619: the account dialog cancelled")
        self.click('.forms button[data-cmd^="close"]', "CA0619: closed")

    def right_drag(self, url):
        """CA0619's labour lines: the right button pressed on line 1's amount, the pointer moved
        over line 2 to line 3, the button let go there."""
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        self.click('div.form[data-form="frmvofin"] button[data-cmd="tab SSTab1 3"]', "CA0619: the labour lines")
        # Pressed on the first cell of line 1 that takes no typing, moved down its column.
        col = self.b.until("const c = document.querySelector('div[data-name=\"SGD4\"] td.ro[data-r=\"1\"]');"
                           " return c ? c.dataset.c : null;", "the labour lines")
        cells = [self.b.find(f'div[data-name="SGD4"] td[data-r="{r}"][data-c="{col}"]') for r in (1, 2, 3)] if col else []
        if not cells or not all(cells):
            self.b.screenshot(os.path.join(self.artifacts, "gestures-right-drag.png"))
            self.fail("CA0619: the labour lines show no three lines")
            return
        # Whether the browser's own menu was let show: the page's refusal of it is seen below it.
        self.b.script("window.menus = []; document.addEventListener('contextmenu', e => window.menus.push(e.defaultPrevented));")
        move = lambda e: {"type": "pointerMove", "origin": {ELEMENT: e}, "x": 0, "y": 0, "duration": 50}  # noqa: E731
        self.b.s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                                                   "actions": [move(cells[0]), {"type": "pointerDown", "button": 2},
                                                               move(cells[1]), move(cells[2]),
                                                               {"type": "pointerUp", "button": 2}]}]})
        self.b.s("DELETE", "/actions")
        settle(self.b)
        menus = self.b.script("return window.menus;")
        if not menus or not all(menus):
            self.fail(f"CA0619: the browser's own menu over the grid was not held back: {menus}")
        with urllib.request.urlopen(url.replace("/?token=", "/transcript.cas?token="), timeout=30) as r:
            sent = [line for line in r.read().decode().splitlines() if " SGD4 " in line]
        if sent != [f"rdrag SGD4 1 {col} 3"]:
            self.fail(f"CA0619: the right-button drag reached the portal as {sent}")
        said = self.b.script("const o = document.querySelector('pre.output'); return o ? o.textContent : '';")
        if "SGD4 selection (1, 8) to (3, 14)" not in (said or ""):
            self.fail(f"CA0619: the portal answered the drag with {said!r}")
        drawn = self.b.script("""
return [...document.querySelectorAll('div[data-name="SGD4"] tr')].filter(tr => tr.querySelector('td[data-r]'))
  .map(tr => tr.classList.contains('selected'));""") or []
        if drawn[:5] != [True, True, True, False, False]:
            self.fail(f"CA0619: the lines drawn selected after the drag: {drawn}")
        self.b.screenshot(os.path.join(self.artifacts, "gestures-right-drag.png"))
        self.click('.forms button[data-cmd^="close"]', "CA0619: closed")

    def rows(self):
        """The generation list's first rows: whether each is drawn selected, its mark and colour."""
        return self.b.script("""
return [...document.querySelectorAll('div[data-name="SGD1"] tr')].filter(tr => tr.querySelector('td[data-r]')).map(tr => {
  const mark = tr.querySelector('td[data-c="8"]');
  return [tr.classList.contains('selected'), mark ? mark.textContent : null, getComputedStyle(tr.querySelector('td')).backgroundColor];
});""") or []

    def generation(self, url):
        """CA0618: a click on line 1, a shift-click on line 2 0.2 s later, delete, select all, the
        voucher saved in the ledger's window."""
        self.click('nav.menu button[data-cmd="menu CA0618"]', "menu CA0618")
        self.filter_ok("CA0618: the filter's OK")
        first = self.b.find('div[data-name="SGD1"] td[data-r="1"][data-c="1"]')
        second = self.b.find('div[data-name="SGD1"] td[data-r="2"][data-c="1"]')
        if not first or not second:
            self.fail("CA0618: the list shows no first and second line")
            return
        # The person's hand: click, 0.2 s, shift held, click; the two sources move tick by tick.
        move = lambda e: {"type": "pointerMove", "origin": {ELEMENT: e}, "x": 0, "y": 0}  # noqa: E731
        mouse = [move(first), {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0},
                 {"type": "pause", "duration": 200}, move(second), {"type": "pointerDown", "button": 0},
                 {"type": "pointerUp", "button": 0}, {"type": "pause", "duration": 0}]
        keys = [{"type": "pause", "duration": 0}] * 3 + [{"type": "pause", "duration": 200}, {"type": "keyDown", "value": "\ue008"},
                                                         {"type": "pause", "duration": 0}, {"type": "pause", "duration": 0},
                                                         {"type": "keyUp", "value": "\ue008"}]
        self.b.s("POST", "/actions", {"actions": [
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": mouse},
            {"type": "key", "id": "keys", "actions": keys}]})
        self.b.s("DELETE", "/actions")
        settle(self.b)
        with urllib.request.urlopen(url.replace("/?token=", "/transcript.cas?token="), timeout=30) as r:
            sent = [line for line in r.read().decode().splitlines() if " SGD1 " in line]
        if sent != ["goto SGD1 1 1", "rowsel SGD1 2"]:
            self.fail(f"CA0618: the click and the shift-click reached the portal as {sent}")
        rows = self.rows()
        if [r[0] for r in rows[:3]] != [True, True, False]:
            self.fail(f"CA0618: the rows drawn selected: {[r[0] for r in rows[:5]]}")
        self.b.screenshot(os.path.join(self.artifacts, "gestures-selected.png"))
        self.tool("delete", "CA0618: delete", "frmvocre")
        set_aside = "rgb(247, 237, 236)"
        rows = self.rows()
        if [r[2] == set_aside for r in rows[:3]] != [True, True, False]:
            self.fail(f"CA0618: the rows set aside after delete: {[r[2] for r in rows[:3]]}")
        self.tool("deselall", "CA0618: select all", "frmvocre")
        rows = self.rows()
        marks = [r[1] for r in rows]
        if marks[:2] != ["", ""] or not marks[2:] or any(m != "Y" for m in marks[2:]):
            self.fail(f"CA0618: select all marked {marks}")
        self.b.screenshot(os.path.join(self.artifacts, "gestures-marked.png"))
        self.tool("vouch", "CA0618: vouch", "frmvocre")
        if not self.b.find('.overlay .dialog[data-kind="voucher"] form.window'):
            self.fail("CA0618: no voucher window")
            return
        self.in_front("CA0618 voucher window")
        self.click('.overlay .dialog[data-kind="voucher"] button[type="submit"]', "CA0618: the voucher window's OK")


def test(frame):
    said = frame.demo_inputs("co")
    if said:
        print("FAIL: the demo's inputs could not be worked:\n" + said)
        return 1
    portal, url = frame.portal("co", ["--date", "2026-01-31"])
    if not url:
        return 1
    if not frame.start_browser():
        return SKIP
    browser = frame.browser
    browser.s("POST", "/url", {"url": url})
    page = Page(browser, frame.artifacts)
    if not browser.find('nav.menu button[data-cmd="menu CA0618"]'):
        print("FAIL: the page shows no menu")
        return 1
    for code in ("CA0311", "CA0390", "CA0391"):
        page.options_dialog(code)
    page.account_list()
    page.department_list()
    page.right_drag(url)
    page.generation(url)
    stop_portal(portal)

    # What the voucher window saved, read by a script of the portal once the page's portal ended.
    lines = frame.script("co", CHECKS).stdout.splitlines()
    if VOUCHER not in lines:
        page.fail(f"the voucher is not {VOUCHER!r}: " + " / ".join(lines[-8:]))
    if "800 | 1 | 0" not in lines or "1200 | 1 | 0" not in lines:
        page.fail("the reversed labour lines are not set aside and waiting: " + " / ".join(lines[-8:]))
    print(f"{len(page.failures)} failures")
    return 1 if page.failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-gestures-", test))
