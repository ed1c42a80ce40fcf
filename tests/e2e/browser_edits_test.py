#!/usr/bin/env python3
"""Typing in the page where the form has put a cell in its edit, in a real browser (zh-CN): in the
opening balances (CA0155), the material dialog's "增加" leaves the new row's code cell in its edit,
and the page gives it the focus, so the keys a person types go there at once, with no click. A
code listed in another row is refused; the cell then shows the typed code, still focused, and the
code typed over it is taken. Closing the form with a typed change unsaved asks whether to save, with
the three answers in the login's language.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import SKIP, Gestures, browser_main, settle  # noqa: E402

ENTER, BACKSPACE = "\ue007", "\ue003"
GRID = '.overlay div.form[data-form="FrmInvInitDetail"] div[data-name="SuperGridVouch"]'
# The cell that has the focus: its grid's name, row and column, its class and its text.
FOCUSED = ("const e = document.activeElement; const td = e && e.closest('td');"
           " return td ? [td.closest('[data-name]').dataset.name, +td.dataset.r, +td.dataset.c, td.className, e.value] : null;")


class Edits(Gestures):
    def __init__(self, browser, url, artifacts):
        super().__init__(browser, artifacts)
        self.url = url

    def cell_text(self, row, col):
        return self.b.script(f"const td = document.querySelector('{GRID} td[data-r=\"{row}\"][data-c=\"{col}\"]');"
                             " return td ? (td.querySelector('input') ? td.querySelector('input').value : td.textContent.trim()) : null;")

    def run(self):
        b = self.b
        b.s("POST", "/url", {"url": self.url})
        if not self.click('nav.menu button[data-cmd="menu CA0155"]', "menu CA0155"):
            return
        self.filter_ok("the filter's OK")
        self.tool("refresh1", "refresh")
        self.tool("Modi", "modify")
        # The kits' material cost (row 8, column 10), then its detail: the material dialog.
        self.click('div[data-name="SuperGridVouch"] td[data-r="8"][data-c="10"]', "the kits' material cell")
        self.tool("detail", "detail")
        if not b.until("return !!document.querySelector('.overlay div.form[data-form=\"FrmInvInitDetail\"]');", "the dialog"):
            self.fail("the material dialog is not shown")
            return
        self.click('.overlay [data-name="CmdAdd"]', "增加")
        b.screenshot(os.path.join(self.artifacts, "edits-material-added.png"))
        focused = b.script(FOCUSED)
        if not focused or focused[:3] != ["SuperGridVouch", 4, 1] or "editing" not in focused[3]:
            self.fail(f"after 增加 the focus is on {focused}, not the new row's code cell in its edit")
        # Typed without a click: a code listed already, refused; the text stays there, focused.
        self.keys("P003" + ENTER)
        self.box("存货编码已经存在", "OK", "the listed code")
        focused = b.script(FOCUSED)
        if not focused or focused[:3] != ["SuperGridVouch", 4, 1] or focused[4] != "P003":
            self.fail(f"after the refusal the focus is on {focused}, not the code cell holding P003")
        if self.cell_text(4, 2):
            self.fail(f"the refused code's name reached the row: {self.cell_text(4, 2)!r}")
        self.keys(BACKSPACE * 4 + "P004" + ENTER)
        if self.cell_text(4, 1) != "P004" or self.cell_text(4, 2) != "螺栓":
            self.fail(f"the code typed over it: row 4 shows {self.cell_text(4, 1)!r} {self.cell_text(4, 2)!r}")
        b.screenshot(os.path.join(self.artifacts, "edits-material-taken.png"))
        self.click('.overlay [data-name="CmdSave"]', "保存")
        self.click('.overlay [data-name="CmdOk"]', "确定")
        # A quantity typed (through the page's command line), so that something typed is unsaved:
        # closing then asks, with the three answers; No closes it. (With nothing typed it would
        # close at once: the dialog's lines are saved already.)
        command = b.find('form.command input[name="value"]')
        if not command:
            self.fail("the page has no command line")
            return
        b.type_into(command, "cell SuperGridVouch 8 9 9\ue007")
        settle(b)
        self.click('.forms button[data-cmd="close FrmStCostInit"]', "closing the opening balances")
        buttons = self.box("期初余额有未保存的修改", "No", "closing while editing")
        if buttons != ["是", "否", "取消"]:
            self.fail(f"the question's buttons are {buttons}")
        if b.script("return !!document.querySelector('div.form[data-form=\"FrmStCostInit\"]');"):
            self.fail("No did not close the opening balances")


def test(frame):
    _, url = frame.portal("co", ["--init", "--lang", "zh-CN", "--date", "2026-01-31"])
    if not url:
        return 1
    if not frame.start_browser():
        return SKIP
    edits = Edits(frame.browser, url, frame.artifacts)
    edits.run()
    print(f"{len(edits.failures)} failed")
    return 1 if edits.failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-edits-", test))
