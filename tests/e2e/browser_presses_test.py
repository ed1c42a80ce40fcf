#!/usr/bin/env python3
"""A value typed and, with no Tab, a control pressed at once, in a real browser (zh-CN), on the demo
company worked up to its voucher generation. The press is a hand's: the button goes down as the typed
value leaves its box (the page sends it then), and comes up once the portal has answered it. Each
time the typed value reaches the portal, then the press, and the press is done:

- the voucher lines (CA0619), the batch change of their summaries: a summary typed (leaving the page
  then asks first, and the page drawn again meanwhile keeps it), then Cancel: the dialog closes;
- a summary typed into a line, then a tab of the lines pressed: the tab shows, the summary is stored;
- the account dialog of a line's debit account: the account 500101 typed, then the department's
  "…" (disabled until the account says it is kept by department): the department list opens; the
  account 1405 typed, then OK: the dialog closes and the line holds 1405;
- a summary typed, then another line's browse button: the account dialog opens; there the account
  500101 typed, then the department's box, disabled until the account says it is kept by department:
  the box takes the focus;
- a summary typed, then "退出" on the form's toolbar: the form closes;
- a summary typed, then the form's close button above it: the form closes;
- a summary typed, then the page's quit: the quit question shows and stays;
- a summary typed, then the department list of the lines opened by the press: it stays open over
  the answer, and the entry chosen there by the keyboard is the one choice made.

What a window of the suite was set to before it is answered stays when the page is drawn again (for
a new size): CA0115's filter window, a period typed and a type chosen there.

The summaries and the account are read back from the company once the portal has ended.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys
import time
import urllib.request

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import CLICKS, STEP_TIMEOUT, PageGestures, browser_main, leaving_asks, settle, size_inside, stop_portal  # noqa: E402

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
FORM = 'div.form[data-form="frmvofin"] '
DIALOG = '.overlay div.form[data-form="frmkmfin"] '
DOWN, ENTER = "\ue015", "\ue007"


def summary(row):
    return f'{FORM}div[data-name="SGD2"] td[data-r="{row}"][data-c="11"] input'


class Presses(PageGestures):
    def pointer(self, actions):
        self.b.s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                                                   "actions": actions}]})

    def state(self):
        """The page as the portal draws it now, once what it runs is done."""
        with urllib.request.urlopen(self.url.replace("/?token=", "/state?token="), timeout=30) as r:
            return r.read().decode()

    def typed_then_pressed(self, field, text, css, what, typed=None, opens=False):
        """Types `text` into `field` (its text replaced), then (after `typed()`, when given) presses
        `css` at once: the button goes down, stays down until the portal has answered the typed value
        (which the page sends as the field loses the focus to the press), and comes up. The page's
        answer is waited for, unless the press `opens` a list (the page waits for its choice).
        Whether the press was made."""
        box = self.b.find(field)
        if not box or not self.b.find(css):
            self.fail(f"{what}: nothing drawn for {field if not box else css}")
            return False
        self.b.s("POST", f"/element/{box}/click", {})
        self.b.script("document.querySelector(arguments[0]).select();", field)
        before = self.state()
        typing = []
        for ch in text:
            typing += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
        self.b.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": typing}]})
        if typed:
            typed()
        for attempt in range(1, CLICKS + 1):
            try:
                self.pointer([{"type": "pointerMove", "origin": {ELEMENT: self.b.find(css)}, "x": 0, "y": 0},
                              {"type": "pointerDown", "button": 0}])
                break
            except RuntimeError as error:
                # Drawn again since it was found (the page's new size answered late): the one drawn in
                # its place is pressed.
                if "stale element reference" not in str(error) or attempt == CLICKS:
                    raise
        deadline = time.time() + STEP_TIMEOUT
        while time.time() < deadline and self.state() == before:
            time.sleep(0.1)
        if self.state() == before:
            self.fail(f"{what}: the typed value did not reach the portal")
        # The answer is drawn (where the page draws it under a held button) before the button comes up.
        deadline = time.time() + 2
        while time.time() < deadline and self.b.script("return document.body.style.cursor === 'wait';"):
            time.sleep(0.1)
        self.pointer([{"type": "pointerUp", "button": 0}])
        self.b.s("DELETE", "/actions")
        if not opens:
            settle(self.b)
        return True

    def expect_sent(self, what, lines):
        """The session's last commands are `lines`, in order (within a dialog's block, once it is
        closed, the answers to the windows it opened left out)."""
        sent = [line.strip() for line in self.transcript() if not line.strip().startswith(("refer ", "answer "))]
        if sent[-len(lines):] != lines:
            self.fail(f"{what}: the portal got {sent[-len(lines) - 1:]}, not {lines}")

    def shown(self, css):
        return self.b.script("const e = document.querySelector(arguments[0]); return e ? (e.value ?? e.textContent) : null;", css)

    def open_lines(self):
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        self.click(FORM + 'button[data-cmd="tab SSTab1 1"]', "the receipt variances' tab")

    def window_kept(self):
        """CA0115's filter window: a period typed, then a type chosen by the keyboard; the page drawn
        again (for a new size) keeps both; Esc cancels the window."""
        self.click('nav.menu button[data-cmd="menu CA0115"]', "menu CA0115")
        period, kind = '.overlay form.window [data-key="A.iperiod"]', '.overlay form.window select[data-key="cotype"]'
        field = self.b.find(period)
        if not field or not self.b.find(kind):
            self.fail("CA0115's filter window shows no period and no type")
            return
        self.b.s("POST", f"/element/{field}/click", {})
        offered = self.b.script(f"return document.querySelector('{kind}').value;")
        self.keys("1\ue004\ue013")
        chosen = self.b.script(f"return [document.querySelector('{period}').value, document.querySelector('{kind}').value];")
        if chosen[1] == offered:
            self.fail(f"the type offered, {offered!r}, is chosen still after the arrow up")
        self.b.script("document.querySelector('header').dataset.before = '1';")
        size_inside(self.b, 1240, 880)
        if not self.b.until("return !document.querySelector('header[data-before]');", "the page drawn again"):
            self.fail("a new size did not draw the page again")
        settle(self.b)
        kept = self.b.script(f"return [document.querySelector('{period}').value, document.querySelector('{kind}').value];")
        if chosen[0] != "1" or kept != chosen:
            self.fail(f"the filter window set to {chosen} shows {kept} once drawn again")
        self.keys("\ue00c")
        if self.b.script("return !!document.querySelector('.overlay');"):
            self.fail("Esc left CA0115's filter window open")

    def run(self):
        self.window_kept()
        self.open_lines()
        # The batch change of the summaries: a summary typed and not left is lost with the page (nothing
        # else is typed yet), so leaving asks first; it stays while the page is drawn again; then
        # its Cancel.
        batch = '.overlay div.form[data-form="frmBatchModify"] '
        drop = self.b.find(FORM + '.toolbar select[data-key="batchModify"] option[value="batchMoComment"]')
        if drop:
            self.b.s("POST", f"/element/{drop}/click", {})
            settle(self.b)

        def asks_and_stays():
            if not leaving_asks(self.b):
                self.fail("a summary typed and not left: leaving the page did not ask")
            # The page drawn again meanwhile (for its new size): the text typed stays, focused.
            self.b.script("document.querySelector('header').dataset.before = '1';")
            size_inside(self.b, 1200, 860)
            if not self.b.until("return !document.querySelector('header[data-before]');", "the page drawn again"):
                self.fail("a new size did not draw the page again")
            settle(self.b)
            stays = self.b.script("const e = document.activeElement; return [e.dataset.name, e.value];")
            if stays != ["Edit1", "typed then cancel"]:
                self.fail(f"a summary typed while the page was drawn again: the focus is on {stays}")
        if self.typed_then_pressed(batch + '[data-name="Edit1"]', "typed then cancel", batch + '[data-name="BtnCancel"]',
                                   "a summary, then Cancel", asks_and_stays):
            if self.b.script("return !!document.querySelector('.overlay');"):
                self.fail("a summary, then Cancel: the batch change is still open")
            self.expect_sent("a summary, then Cancel", ["modal frmBatchModify {", 'set Edit1 "typed then cancel"', "click BtnCancel", "}",
                                                        "toolbar KITOToolbar1 batchModify batchMoComment"])

        # A tab pressed right after typing.
        if self.typed_then_pressed(summary(2), "typed then tab", FORM + 'button[data-cmd="tab SSTab1 3"]',
                                   "a summary, then a tab"):
            self.expect_sent("a summary, then a tab", ['cell SGD2 2 11 "typed then tab"', "tab SSTab1 3"])
            if not self.b.script(f"return !!document.querySelector('{FORM}button.tab.current[data-cmd=\"tab SSTab1 3\"]');"):
                self.fail("a summary, then a tab: the labour lines' tab is not shown")
        self.click(FORM + 'button[data-cmd="tab SSTab1 1"]', "back to the receipt variances")
        if self.shown(summary(2)) != "typed then tab":
            self.fail(f"a summary, then a tab: line 2 shows the summary {self.shown(summary(2))!r}")

        # The account dialog: the department's "…", enabled by the account typed; then OK.
        self.click(FORM + 'button.browse[data-cmd="browse SGD2 1 9"]', "the debit account's browse button")
        if self.typed_then_pressed(DIALOG + '[data-name="Text1"]', "500101", DIALOG + '[data-name="Toolbar2"] button',
                                   "an account, then the department's …"):
            if not self.b.script("return !!document.querySelector('.overlay .dialog[data-kind=\"refer\"]');"):
                self.fail("an account, then the department's …: no department list")
            self.b.screenshot(os.path.join(self.artifacts, "presses-department-list.png"))
            self.click('.overlay .dialog[data-kind="refer"] button[data-cmd$=" cancel"]', "the department list cancelled")
        if self.typed_then_pressed(DIALOG + '[data-name="Text1"]', "1405", DIALOG + '[data-name="Command1"]',
                                   "an account, then OK"):
            if self.b.script("return !!document.querySelector('.overlay');"):
                self.fail("an account, then OK: the account dialog is still open")
                self.click(DIALOG + '[data-name="Command2"]', "the account dialog cancelled")
            self.expect_sent("an account, then the department's … and OK",
                             ["modal frmkmfin {", "set Text1 500101", "toolbar Toolbar2 refer", "set Text1 1405", "click Command1", "}",
                              "browse SGD2 1 9"])
            debit = f'{FORM}div[data-name="SGD2"] td[data-r="1"][data-c="9"] input'
            if self.shown(debit) != "1405":
                self.fail(f"an account, then OK: line 1's debit account shows {self.shown(debit)!r}")

        # Another line's browse button.
        if self.typed_then_pressed(summary(4), "typed then browse", FORM + 'button.browse[data-cmd="browse SGD2 5 9"]',
                                   "a summary, then a browse button"):
            if not self.b.script(f"return !!document.querySelector('{DIALOG}');"):
                self.fail("a summary, then a browse button: no account dialog")
            # The department's box, disabled until the account typed says it is kept by department,
            # takes the focus once that is answered.
            box = DIALOG + '[data-name="Text2"]'
            if self.typed_then_pressed(DIALOG + '[data-name="Text1"]', "500101", box, "an account, then the department's box"):
                focused = self.b.script("const e = document.activeElement; return [e.dataset.name, e.disabled];")
                if focused != ["Text2", False]:
                    self.fail(f"an account, then the department's box: the focus is on {focused}")
            self.click(DIALOG + '[data-name="Command2"]', "the account dialog cancelled")
            self.expect_sent("a summary, then a browse button", ['cell SGD2 4 11 "typed then browse"', "modal frmkmfin {",
                                                                 "set Text1 500101", "click Command2", "}", "browse SGD2 5 9"])

        # The form's toolbar (退出), and its close button above it: the form closes.
        for row, said, css, cmd in ((6, "exit", FORM + '.toolbar button[data-key="Exit"]', "toolbar KITOToolbar1 Exit"),
                                    (7, "close", '.forms button[data-cmd="close frmvofin"]', "close frmvofin")):
            what = f"a summary, then {cmd}"
            if self.typed_then_pressed(summary(row), f"typed then {said}", css, what):
                self.expect_sent(what, [f'cell SGD2 {row} 11 "typed then {said}"', cmd])
                if self.b.script("return !!document.querySelector('div.form[data-form=\"frmvofin\"]');"):
                    self.fail(f"{what}: the voucher lines are still open")
                    self.click('.forms button[data-cmd="close frmvofin"]', "the voucher lines closed")
            self.open_lines()

        # The page's quit: its question stays over the page drawn again.
        if self.typed_then_pressed(summary(8), "typed then quit", "header button[data-quit]",
                                   "a summary, then quit"):
            time.sleep(0.5)
            if not self.b.script("return !!document.querySelector('.overlay.quit');"):
                self.fail("a summary, then quit: the quit question is not shown")
            self.click(".overlay [data-quitno]", "quit: No")

        # The department list of the lines, opened by the press: it stays open over the answer, and
        # the entry the keyboard moves to there (two down) is the one choice made.
        combo = FORM + 'select[data-name="Combo4"]'
        entries = self.b.script(f"const s = document.querySelector('{combo}'); return s ? [...s.options].map(o => o.value).slice(s.selectedIndex) : null;")
        if not entries or len(entries) < 3:
            self.fail(f"the lines' department list offers {entries}")
        elif self.typed_then_pressed(summary(9), "typed then list", combo, "a summary, then the department list", opens=True):
            self.b.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": [
                {"type": "keyDown", "value": DOWN}, {"type": "keyUp", "value": DOWN},
                {"type": "keyDown", "value": DOWN}, {"type": "keyUp", "value": DOWN},
                {"type": "keyDown", "value": ENTER}, {"type": "keyUp", "value": ENTER}]}]})
            self.b.s("DELETE", "/actions")
            settle(self.b)
            self.expect_sent("a summary, then the department list", ['cell SGD2 9 11 "typed then list"', f"select Combo4 {entries[2]}"])
            if self.shown(combo) != entries[2]:
                self.fail(f"a summary, then the department list: the list shows {self.shown(combo)!r}, not {entries[2]!r}")
        self.b.screenshot(os.path.join(self.artifacts, "presses-end.png"))


def test(frame):
    portal, url, failed = frame.demo_page("CA0619")
    if failed is not None:
        return failed
    presses = Presses(frame.browser, url, frame.artifacts)
    presses.run()
    stop_portal(portal)
    stored = frame.script("co", "#! --date 2026-01-31\nsql select ccomments from pl_CO_CA_SPDf where ccomments like 'typed then %'"
                          " order by ccomments\nsql select count(*) as lines from pl_CO_CA_SPDf where cborsjtid = '1405'\n").stdout
    return presses.verdict(stored, [(f"typed then {said}\n", f"the summary typed before the {said}")
                                    for said in ("browse", "close", "exit", "list", "quit", "tab")] +
                           [("lines\n1\n", "the account typed before OK, on one line,")])


if __name__ == "__main__":
    sys.exit(browser_main("morvane-presses-", test))
