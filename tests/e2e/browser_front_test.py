#!/usr/bin/env python3
"""What the page puts in front of the person, in a real browser (zh-CN), on the demo company worked
up to its voucher generation:

- Esc: in the voucher lines (CA0619) an amount beyond what the store keeps, typed into a receipt
  variance's cell, is refused with the advice to press Esc; the cell keeps the typed text, focused.
  Esc pressed there ends the edit: the cell shows the stored amount again, which the database still
  holds once the portal has ended. Esc in a cell whose typing the portal has not seen yet gives the
  cell back what it showed, and sends nothing;
- the offer of a written file: exported under a long name, it covers no control of the three forms
  then open (their tabs and close buttons in the strip, the front form's controls), nor any control
  of the standard cost calculation's dialog (CA0411), whose every control also lies in the window,
  and the offer stays in view, at each size the page is used at (1280 x 900, 1024 x 768, 800 x 900,
  800 x 520);
- the month-end close (CA0615) on a copy of the company worked up to its close: each step's marker
  shows its number in the look the wizard gives it (current, done, to come) as the close goes on,
  back and forth, up to the month closed, and the dialog keeps its place through every step.

Screenshots of each are kept. A browser that cannot be started (after a few tries) skips the test
(exit 77).
"""
import os
import re
import shutil
import sys
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import DEMO, ROOT, SKIP, Gestures, browser_main, settle, size_inside, stop_portal  # noqa: E402

ENTER, ESC = "\ue007", "\ue00c"
# The sizes of the window's inside the page is used at: a desktop's, the narrowest before the menu
# narrows, and the two narrow ones the other browser tests use.
SIZES = ((1280, 900), (1024, 768), (800, 900), (800, 520))
# The demo's script from its voucher generation to the line before its month-end close.
GENERATION, CLOSE = "# The voucher generation (CA0618)", "# The month-end close (CA0615)"
# A name a person may give an export, long enough that its offer takes three lines.
LONG_NAME = ("accounts-of-the-cost-centres-and-the-cost-accounts-of-each-inventory-class-as-set-for-january-2026"
             "-before-the-month-end-close-of-the-demo-company")
TOO_LONG = "12345678901234.56"

CELL = 'div.form[data-form="frmvofin"] div[data-name="SGD2"] td[data-r="{r}"][data-c="8"]'
# A cell of the voucher lines: its class, its input's value, and whether the input has the focus.
CELL_STATE = """
const td = document.querySelector(arguments[0]);
if (!td) return null;
const i = td.querySelector('input');
return [td.className, i ? i.value : td.textContent.trim(), !!i && document.activeElement === i];
"""

# The controls of the open dialog (or, with none, of the strip of open forms and the front form)
# that the offer of written files lies on, those of a dialog that lie out of the window or out of
# the dialog's box, and
# whether the offer's link is in view and takes a click.
COVERS = """
const w = document.querySelector('.written');
if (!w) return null;
const rw = w.getBoundingClientRect();
const visible = e => { const r = e.getBoundingClientRect(), cs = getComputedStyle(e);
  return r.width > 0 && r.height > 0 && cs.visibility !== 'hidden' && cs.display !== 'none' && e.offsetParent !== null; };
const layers = document.querySelectorAll('.overlay');
const front = layers.length ? layers[layers.length - 1] : document.querySelector('main');
const controls = [...front.querySelectorAll('div.form .ctl:not(.holder), div.form .portalbar button, div.form .tabrow button')];
if (!layers.length) controls.push(...document.querySelectorAll('.forms .open, .forms .open button'));
const covered = [], out = [];
let seen = 0;
for (const e of controls) {
  if (!visible(e)) continue;
  ++seen;
  const r = e.getBoundingClientRect();
  const name = (e.closest('[data-name]') || {dataset: {}}).dataset.name || e.textContent.trim().slice(0, 24);
  const x = Math.min(r.right, rw.right) - Math.max(r.left, rw.left), y = Math.min(r.bottom, rw.bottom) - Math.max(r.top, rw.top);
  if (x > 1 && y > 1) covered.push(name);
  // A control of a dialog lies in the window and in its dialog's box (which cuts what leaves it).
  if (!layers.length) continue;
  const f = e.closest('div.form').getBoundingClientRect();
  const within = b => r.left >= b.left - 0.5 && r.top >= b.top - 0.5 && r.right <= b.right + 0.5 && r.bottom <= b.bottom + 0.5;
  if (!within({left: 0, top: 0, right: innerWidth, bottom: innerHeight}) || !within(f))
    out.push(name + ' at [' + [r.left, r.top, r.right, r.bottom].map(Math.round) + '] in a dialog at [' +
             [f.left, f.top, f.right, f.bottom].map(Math.round) + ']');
}
const a = w.querySelector('a[download]'), ra = a.getBoundingClientRect();
const hit = document.elementFromPoint(ra.left + ra.width / 2, ra.top + ra.height / 2);
return {seen, covered, out, offer: [rw.left, rw.top, rw.right, rw.bottom].map(Math.round), reachable: hit === a,
        forms: document.querySelectorAll('.forms .open').length};
"""

# The close wizard as drawn: each stage marker's look and number (null when it is not shown) and
# the dialog's place.
WIZARD = """
const f = document.querySelector('.overlay div.form[data-form="frmchout"]');
if (!f) return null;
const marks = ['Picture1', 'Picture2', 'Picture3', 'Picture4'].map(n => {
  const p = f.querySelector('[data-name="' + n + '"]');
  if (!p || p.offsetParent === null) return null;
  const g = p.querySelector('.glyph');
  return [p.dataset.look || '', g ? g.textContent : '', g ? getComputedStyle(g).color : ''];
});
const r = f.getBoundingClientRect();
return {marks, place: [Math.round(r.left), Math.round(r.top)]};
"""


class Front(Gestures):
    def shot(self, name):
        self.b.screenshot(os.path.join(self.artifacts, f"front-{name}.png"))

    def cell(self, row):
        return self.b.script(CELL_STATE.replace("arguments[0]", repr(CELL.format(r=row)))) or [None, None, False]

    def focus_cell(self, row):
        """A click into the cell's text, all of it selected, as a person about to type over it."""
        self.click(CELL.format(r=row) + " input", f"the amount of line {row}")
        self.b.script("const i = document.querySelector(arguments[0]); i.focus(); i.select();".replace(
            "arguments[0]", repr(CELL.format(r=row) + " input")))

    def escape(self, url):
        """CA0619: an amount refused, then Esc; the stored amounts the cells had."""
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        if self.b.script("return !!document.querySelector('.overlay .dialog[data-kind=msgbox]');"):
            self.click('.overlay .dialog button.default', "CA0619: the box on re-opened lines")
        self.click('div.form[data-form="frmvofin"] button[data-cmd="tab SSTab1 1"]', "CA0619: receipt variances")
        stored = self.cell(1)[1]
        if not stored or not re.fullmatch(r"-?\d+\.\d\d", stored):
            self.fail(f"Esc: line 1's amount shows {stored!r}")
            return None
        self.focus_cell(1)
        self.keys(TOO_LONG + ENTER)
        self.box("按 Esc 键恢复单元格中保存的值", "OK", "Esc: the refused amount", lambda what: self.shot("esc-refused"))
        state = self.cell(1)
        if "editing" not in state[0] or state[1] != TOO_LONG or not state[2]:
            self.fail(f"Esc: after the refusal the cell is {state}, not in its edit with {TOO_LONG}, focused")
        self.keys(ESC)
        self.shot("esc-pressed")
        state = self.cell(1)
        if "editing" in state[0] or state[1] != stored:
            self.fail(f"Esc: after Esc the cell is {state}, not out of its edit showing the stored {stored}")
        # Typing the portal has not seen (no Enter, the cell not left), taken back by Esc.
        second = self.cell(2)[1]
        self.focus_cell(2)
        self.keys("777")
        typed = self.cell(2)[1]
        self.keys(ESC)
        state = self.cell(2)
        if typed != "777" or state[1] != second:
            self.fail(f"Esc: line 2 typed {typed!r}, after Esc shows {state[1]!r}, not {second!r}")
        with urllib.request.urlopen(url.replace("/?token=", "/transcript.cas?token="), timeout=30) as r:
            sent = [line for line in r.read().decode().splitlines() if line.startswith(("cell ", "key "))]
        if sent != [f"cell SGD2 1 8 {TOO_LONG}", "key 27"]:
            self.fail(f"Esc: the page sent {sent}")
        self.click('.forms button[data-cmd="close frmvofin"]', "CA0619: closed")
        return stored

    def window(self, width, height):
        """The window's inside made width x height; the page's answer to its new size waited for."""
        inner = size_inside(self.b, width, height)
        if inner != [width, height]:
            self.fail(f"the window's inside is {inner}, not {[width, height]}")
        self.b.script("return new Promise(done => setTimeout(done, 600));")
        settle(self.b)

    def covers(self, where, dialog):
        found = self.b.until("return (function(){" + COVERS + "})();", f"{where}: the offer")
        if not found:
            self.fail(f"{where}: no offer of the written file")
            return
        print(f"{where}: {found['seen']} controls, the offer at {found['offer']}")
        if found["seen"] < (8 if dialog else 10):
            self.fail(f"{where}: only {found['seen']} controls shown")
        if not dialog and found["forms"] != 3:
            self.fail(f"{where}: {found['forms']} forms open, not 3")
        if found["covered"]:
            self.fail(f"{where}: the offer at {found['offer']} lies on {found['covered']}")
        if found["out"]:
            self.fail(f"{where}: controls of the dialog out of the window: {found['out']}")
        if not found["reachable"]:
            self.fail(f"{where}: the offer's link is out of view or covered")

    def offer(self):
        """An export offered; three forms open; the dialog over them; at every size."""
        self.click('nav.menu button[data-cmd="menu CA010901"]', "menu CA010901")
        self.click('.portalbar button[data-key="output"], button[data-cmd="toolbar CTBCtrl1 output"]', "CA010901: output")
        save = self.b.find('.overlay .dialog[data-kind="savefile"] input[data-key="save"]')
        if not save:
            self.fail("CA010901: the save window shows no name")
            return
        self.b.type_into(save, LONG_NAME)
        self.click('.overlay .dialog[data-kind="savefile"] button[type="submit"]', "CA010901: save")
        if self.b.script("return !!document.querySelector('.overlay .dialog[data-kind=msgbox]');"):
            self.click('.overlay .dialog button.default', "CA010901: the export's box")
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        self.click('nav.menu button[data-cmd="menu CA0618"]', "menu CA0618")
        self.filter_ok("CA0618: the filter's OK")
        for width, height in SIZES:
            size = f"{width}x{height}"
            self.window(width, height)
            self.shot(f"offer-forms-{size}")
            self.covers(f"{size}, three forms", False)
            self.click('nav.menu button[data-cmd="menu CA0411"]', f"{size}: menu CA0411")
            if not self.b.until("return !!document.querySelector('.overlay div.form[data-form=\"frmStCost\"]');", "the dialog"):
                self.fail(f"{size}: CA0411 shows no dialog")
                continue
            self.shot(f"offer-dialog-{size}")
            self.covers(f"{size}, CA0411", True)
            self.click('.overlay [data-name="CancelCmd"]', f"{size}: CA0411 closed")
        self.window(1280, 900)

    def wizard(self):
        """CA0615 step by step: the markers after each, and the dialog's place."""
        self.click('nav.menu button[data-cmd="menu CA0615"]', "menu CA0615")
        if not self.b.until("return !!document.querySelector('.overlay div.form[data-form=\"frmchout\"]');", "the wizard"):
            self.fail("CA0615: no wizard")
            return
        form = '.overlay div.form[data-form="frmchout"] '
        places = []
        # Each gesture and the looks of the four markers after it.
        steps = [
            (None, "opened", ["current", "pending", "pending", "pending"]),
            ("Command3", "the modules checked", ["done", "pending", "pending", "pending"]),
            ("Command1", "next", ["done", "current", "pending", "pending"]),
            ("Command4", "back", ["current", "pending", "pending", "pending"]),
            ("Command3", "the modules checked again", ["done", "pending", "pending", "pending"]),
            ("Command1", "next again", ["done", "current", "pending", "pending"]),
            ("Command3", "the voucher lines checked", ["done", "done", "pending", "pending"]),
            ("Command1", "to the reconciliation", ["done", "done", "current", "pending"]),
            ("Text1", "reconciled", ["done", "done", "done", "pending"]),
        ]
        for n, (button, what, looks) in enumerate(steps):
            if button == "Text1":
                e = self.b.find(form + '[data-name="Text1"]')
                if e:
                    self.b.type_into(e, "5001\ue004")
                    settle(self.b)
                self.click(form + '[data-name="Command3"]', "CA0615: reconcile")
            elif button:
                self.click(form + f'[data-name="{button}"]', f"CA0615: {what}")
            shown = self.b.script("return (function(){" + WIZARD + "})();")
            self.shot(f"wizard-{n}")
            if not shown:
                self.fail(f"CA0615 {what}: the wizard is not shown")
                return
            marks = shown["marks"]
            if [m and m[0] for m in marks] != looks or [m and m[1] for m in marks] != ["1", "2", "3", "4"]:
                self.fail(f"CA0615 {what}: the markers show {marks}, not {looks}")
            colours = {m[0]: m[2] for m in marks if m}
            if len(set(colours.values())) < len(colours):
                self.fail(f"CA0615 {what}: the looks {colours} are not told apart")
            places.append(shown["place"])
        if len(set(map(tuple, places))) != 1:
            self.fail(f"CA0615: the dialog moved between the steps: {places}")
        self.click(form + '[data-name="Command3"]', "CA0615: close the month")
        self.box("1 月已结账", "OK", "CA0615: the month closed")


def test(frame):
    said = frame.demo_inputs("co")
    if said:
        print("FAIL: the demo's inputs could not be worked:\n" + said)
        return 1
    # A copy worked on up to its close, as the demo works it.
    shutil.copytree(os.path.join(frame.work, "co"), os.path.join(frame.work, "close"))
    with open(os.path.join(ROOT, DEMO), encoding="utf-8") as f:
        text = f.read()
    rest = text[text.index("\n" + GENERATION) + 1:text.index("\n" + CLOSE) + 1]
    worked = frame.script("close", "#! --date 2026-01-31\n" + rest, timeout=300)
    if not frame.start_browser():
        return SKIP
    browser = frame.browser
    front = Front(browser, frame.artifacts)

    def page(folder):
        """The page of a portal on the company in `folder`, its menu shown: the portal, or None."""
        portal, url = frame.portal(folder, ["--date", "2026-01-31"])
        if not url:
            front.fail(f"the portal on {folder} did not start")
            return None, None
        browser.s("POST", "/url", {"url": url})
        if not browser.find('nav.menu button[data-cmd="menu CA0619"]'):
            front.fail(f"the page on {folder} shows no menu")
        return portal, url

    # Each part on a portal of its own: one that went wrong leaves the next its page.
    portal, url = page("co")
    stored = front.escape(url) if url else None
    stop_portal(portal)
    if stored:
        read = frame.script("co", "#! --date 2026-01-31\nsql select count(*) as lines from pl_CO_CA_SPDf where iPeriod = 1"
                            f" and cborsjtid = '140402' and iamo = {stored}\nexpect 1\n"
                            "sql select count(*) as beyond from pl_CO_CA_SPDf where abs(iamo) > 99999999999\nexpect 0\n")
        if read.returncode != 0:
            front.fail("Esc: the database does not hold the stored amount alone:\n" + read.stdout[-2000:])
    portal, url = page("co")
    if url:
        front.offer()
    stop_portal(portal)

    if worked.returncode != 0:
        front.fail("the demo could not be worked up to its close:\n" + worked.stdout[-3000:] + worked.stderr[-1000:])
    else:
        portal, url = page("close")
        if url:
            front.wizard()
        stop_portal(portal)
    print(f"{len(front.failures)} failures")
    return 1 if front.failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-front-", test))
