#!/usr/bin/env python3
"""What the page does with typing not stored yet, in a real browser (zh-CN), on the outsourced
materials (CA0390): a quantity typed into a cell and not left makes closing or reloading the tab
ask first (the page's answer to the browser's "beforeunload"); once the cell is left
the portal holds the row unstored until the row is left, and the page marks that row and says so,
the totals counting it; a reloaded tab shows the row marked still. The page's quit then asks what
closing the form asks: Cancel keeps the portal and the form, Yes stores the row and ends the
portal. Nothing typed and stored leaves the tab free to close.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import SKIP, STEP_TIMEOUT, Gestures, browser_main, leaving_asks, settle  # noqa: E402

FORM = 'div.form[data-form="frmOmBSW"]'
CELL = FORM + ' div[data-name="sgdData"] td[data-r="2"][data-c="6"] input'
ROW = FORM + ' div[data-name="sgdData"] tr:has(td[data-r="2"])'
TOTAL = FORM + ' div[data-name="sgdData"] tr.total'
QUESTION = "委外材料耗用表有未保存的修改。"


class Unsaved(Gestures):
    def __init__(self, browser, url, artifacts):
        super().__init__(browser, artifacts)
        self.url = url

    def shot(self, name):
        self.b.screenshot(os.path.join(self.artifacts, f"unsaved-{name}.png"))

    def reload_asks(self, what):
        """Whether leaving the page now asks first (see `leaving_asks`); the question itself is not
        drawn, and the page then is left as a person leaves it (see `leave`)."""
        return leaving_asks(self.b)

    def leave(self):
        """Leaves the page for the portal's address again, the question taken as "leave" (as the
        browser's navigation by its driver takes it)."""
        self.b.s("POST", "/url", {"url": self.url})
        settle(self.b)

    def row_state(self):
        return self.b.script(
            "const tr = document.querySelector(arguments[0]), i = document.querySelector(arguments[1]);"
            " const t = document.querySelector(arguments[2]);"
            " const note = document.querySelector(arguments[3] + ' .unstored-note');"
            " return {marked: !!tr && tr.classList.contains('unstored'), title: tr ? tr.title : null,"
            " value: i ? i.value : null, total: t ? t.textContent : null, note: note ? note.textContent : null};",
            ROW, CELL, TOTAL, FORM + ' div[data-name="sgdData"]')

    def run(self):
        b = self.b
        b.s("POST", "/url", {"url": self.url})
        if not self.click('nav.menu button[data-cmd="menu CA0390"]', "menu CA0390"):
            return False
        self.filter_ok("the filter's OK")
        if not b.find(CELL):
            self.fail("the materials' quantity cell is not drawn")
            return False
        stored = self.row_state()
        # Nothing typed: the tab closes without a question.
        if self.reload_asks("reload with nothing typed"):
            self.fail("reloading with nothing typed asked before leaving")
        self.leave()
        if not b.find(CELL):
            self.fail("the page did not come back after the reload")
            return False
        # Typed and not left: the text is the page's alone, and the browser asks before leaving.
        self.click(CELL, "the quantity cell")
        b.script("const i = document.querySelector(arguments[0]); i.select(); return true;", CELL)
        self.keys("160")
        self.shot("typed")
        if not self.reload_asks("reload over a typed cell"):
            self.fail("reloading over a cell typed and not left did not ask")
            return False
        if self.row_state()["value"] != "160":
            self.fail(f"staying lost the typed text: the cell shows {self.row_state()['value']!r}")
        # Left: the portal holds the row unstored; the page marks it and says so, the totals count it.
        b.script("document.querySelector(arguments[0]).dispatchEvent(new Event('change', {bubbles: true}));", CELL)
        settle(b)
        held = b.until("const tr = document.querySelector(arguments[0]);"
                       " return tr && tr.classList.contains('unstored') ? true : null;".replace("arguments[0]", repr(ROW)),
                       "the row marked as not stored")
        state = self.row_state()
        self.shot("unstored")
        if not held or state["title"] != "尚未保存" or not state["note"] or "尚未保存" not in state["note"]:
            self.fail(f"the typed row is not marked as not stored: {state}")
        if state["total"] == stored["total"] or "28800" not in (state["total"] or ""):
            self.fail(f"the totals do not count the typed row: {stored['total']!r} then {state['total']!r}")
        # Reloaded (the browser asks first, and leaving is taken): the row comes back marked.
        if not self.reload_asks("reload over a row not stored"):
            self.fail("reloading over a row the portal holds unstored did not ask")
        self.leave()
        b.find(CELL)
        again = b.until("const tr = document.querySelector(arguments[0]);"
                        " return tr && tr.classList.contains('unstored') ? true : null;".replace("arguments[0]", repr(ROW)),
                        "the reopened row marked")
        reopened = self.row_state()
        self.shot("reopened")
        if not again or reopened["value"] != "160.00" and reopened["value"] != "160":
            self.fail(f"the reopened tab shows the typed row as {reopened}")
        # The page's quit asks what closing the form asks: Cancel keeps the portal, Yes stores.
        for answer in ("Cancel", "Yes"):
            self.click("header button[data-quit]", "quit")
            self.click(".overlay [data-quityes]", "quit: Yes")
            self.box(QUESTION, answer, f"quit, the form's question answered {answer}")
            if answer == "Cancel":
                if not b.find(CELL) or not self.row_state()["marked"]:
                    self.fail("Cancel did not keep the form with its row")
        ended = b.until("const e = document.querySelector('[data-ended]'); return e ? e.textContent : null;",
                        "the page saying the portal ended")
        if ended != "门户已结束。":
            self.fail(f"after the quit the page shows {ended!r}")
        # Ended: nothing is lost by leaving now.
        if self.reload_asks("reload after the quit"):
            self.fail("the ended page asked before leaving")
        return True


def test(frame):
    proc, url = frame.portal("co", ["--init", "--lang", "zh-CN", "--date", "2026-01-31"])
    if not url:
        return 1
    if not frame.start_browser():
        return SKIP
    unsaved = Unsaved(frame.browser, url, frame.artifacts)
    quit_taken = unsaved.run()
    if quit_taken:
        try:
            proc.wait(STEP_TIMEOUT)
        except Exception:
            unsaved.fail("the quit did not end the portal")
        # Yes stored the typed quantity.
        made = frame.script("co", "#! --date 2026-01-31\nsql select iOutQua from pl_CO_OmBSW where iPeriod = 1 and "
                            "iRealCOID = 1001\nexpect 160\nsql select count(*) as locks from kitosystem..ua_task\n"
                            "expect 0\n")
        if made.returncode != 0:
            unsaved.fail("after the quit the company does not hold the typed row, or holds a lock:\n" + made.stdout[-2000:])
    print(f"{len(unsaved.failures)} failed")
    return 1 if unsaved.failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-unsaved-", test))
