#!/usr/bin/env python3
"""The keyboard over the page's boxes, windows and dialogs, in a real browser (zh-CN), as a person who
never presses Tab, on the demo company worked up to its voucher generation:

- a filter window (CA0115) takes the focus on its first field; Esc cancels it (the script says
  "filter * cancel", no form opens) and the focus goes back to the menu entry; Enter there opens the
  function again, and Enter in the window takes it as it stands: the form opens;
- a message box takes the focus on its default button: the account settings (CA010901) closed with
  a typed class row unsaved ask Yes/No/Cancel, Esc answers Cancel (the form and its row stay) and
  the focus goes back to the close button; Enter there asks again, Enter answers Yes (the row is
  stored) and Esc takes the OK-only box that says so;
- the account dialog a cell's browse button opens (CA0619) takes the focus on its first field, and
  Esc cancels it, the cell's account unchanged and its cell focused again; the quit question takes
  Esc as No, the focus back on the quit button;
- a click on a grey department cell of CA0619's grid tells where the department is given (the
  debit's), a double click on another tells the credit's, once each; Enter takes each box.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import PageGestures, browser_main, settle, stop_portal  # noqa: E402

ENTER, ESC = "\ue007", "\ue00c"
ELEMENT = "element-6066-11e4-a52e-4f735466cecf"
# What has the keyboard's focus: its tag, command, field key, control's name, grid cell, the layer it
# is in (a box's kind or a dialog's form) and its text; None for the page itself.
FOCUSED = """
const e = document.activeElement;
if (!e || e === document.body) return null;
const o = e.closest('.overlay'), d = o && o.firstElementChild, n = e.closest('[data-name]'), td = e.closest('td[data-r]');
return {tag: e.tagName, cmd: e.dataset.cmd || null, key: e.dataset.key || null, name: n ? n.dataset.name : null,
        cell: td ? td.dataset.r + ',' + td.dataset.c : null, layer: d ? (d.dataset.form || d.dataset.kind) : null,
        text: e.textContent.trim()};
"""
# The open box's kind and prompt (a dialog's form name), or None.
LAYER = """
const o = [...document.querySelectorAll('.overlay')].pop(), d = o && o.firstElementChild;
if (!d) return null;
const p = d.querySelector('.prompt');
return [d.dataset.form || d.dataset.kind, p ? p.textContent : ''];
"""
UNSAVED = "科目设置有未保存的修改"
DEBIT_DEPT = "借方部门随借方科目一起填写"
CREDIT_DEPT = "贷方部门随贷方科目一起填写"


class Keys(PageGestures):
    def focused(self):
        return self.b.script(FOCUSED)

    def layer(self):
        return self.b.script(LAYER)

    def press(self, key):
        """A key pressed where the focus is, no Tab before it."""
        self.keys(key)

    def expect_focus(self, what, **want):
        got = self.focused() or {}
        if any(got.get(k) != v for k, v in want.items()):
            self.fail(f"{what}: the focus is on {got or 'the page'}, not {want}")

    def expect_layer(self, what, kind, prompt=""):
        """Waits for the box or dialog `kind` (its prompt holding `prompt`) in front."""
        shown = self.b.until("const l = (function(){" + LAYER + "})(); return l && l[0] === " + repr(kind) +
                             " && l[1].includes(" + repr(prompt) + ") ? l : null;", what)
        if not shown:
            self.fail(f"{what}: {self.layer()} shows, not the {kind} {prompt!r}")
        return bool(shown)

    def expect_none(self, what):
        if self.layer():
            self.fail(f"{what}: {self.layer()} is still open")

    def filter_window(self):
        """CA0115's filter: Esc cancels it; Enter opens the function again and takes its filter."""
        self.click('nav.menu button[data-cmd="menu CA0115"]', "menu CA0115")
        if not self.expect_layer("CA0115", "filter"):
            return
        self.expect_focus("the filter window", key="A.iperiod", layer="filter")
        self.press(ESC)
        self.expect_none("Esc on the filter window")
        if self.b.script("return !!document.querySelector('div.form');"):
            self.fail("Esc on the filter window opened the function")
        sent = self.transcript()
        if sent[-2:] != ["filter * cancel", "menu CA0115"]:
            self.fail(f"Esc on the filter window reached the portal as {sent[-2:]}")
        self.expect_focus("after the filter's Esc", cmd="menu CA0115")
        self.press(ENTER)
        if not self.expect_layer("Enter on the menu entry", "filter"):
            return
        self.expect_focus("the filter window again", key="A.iperiod", layer="filter")
        self.press(ENTER)
        self.expect_none("Enter on the filter window")
        if not self.b.until("return document.querySelector('div.form');", "the function after its filter"):
            self.fail("Enter on the filter window opened no form")
        sent = self.transcript()
        if not sent[-2].startswith("filter * A.iperiod=") or sent[-1] != "menu CA0115":
            self.fail(f"Enter on the filter window reached the portal as {sent[-2:]}")
        self.expect_focus("after the filter's Enter", cmd="menu CA0115")
        self.click('.forms button[data-cmd^="close"]', "CA0115 closed")

    def unsaved_box(self):
        """CA010901 closed with a class row typed and unsaved: Esc = Cancel, Enter = Yes."""
        self.click('nav.menu button[data-cmd="menu CA010901"]', "menu CA010901")
        self.click('button[data-cmd="tab SSTab1 1"]', "the variances' tab")
        self.tool("add", "add")
        cell = 'div[data-name="Grid1"] td[data-r="3"][data-c="2"] input'
        if not self.click(cell, "the new row's class cell"):
            return
        self.press("0101" + ENTER)
        self.click('.forms button[data-cmd="close frmKMSet"]', "close")
        if not self.expect_layer("the close", "msgbox", UNSAVED):
            return
        self.expect_focus("the unsaved box", cmd="answer Yes", layer="msgbox")
        self.b.screenshot(os.path.join(self.artifacts, "keys-unsaved-box.png"))
        self.press(ESC)
        self.expect_none("Esc on the unsaved box")
        sent = self.transcript()
        if not sent[-2].startswith("answer Cancel") or sent[-1] != "close frmKMSet":
            self.fail(f"Esc on the unsaved box reached the portal as {sent[-2:]}")
        if not self.b.script("return !!document.querySelector('div.form[data-form=frmKMSet]');"):
            self.fail("Cancel closed the account settings")
        kept = self.b.script(f"const i = document.querySelector('{cell}'); return i ? i.value : null;")
        if kept != "0101":
            self.fail(f"after Cancel the new row's class reads {kept!r}")
        self.expect_focus("after Cancel", cmd="close frmKMSet")
        # Enter on the close button asks again; Enter answers the default, Yes.
        self.press(ENTER)
        if not self.expect_layer("Enter on the close button", "msgbox", UNSAVED):
            return
        self.expect_focus("the unsaved box again", cmd="answer Yes")
        self.press(ENTER)
        if self.expect_layer("Enter on the unsaved box", "msgbox", "保存成功"):
            self.expect_focus("the box of the save", cmd="answer OK")
            self.press(ESC)
        self.expect_none("Esc on the box of the save")
        if self.b.script("return !!document.querySelector('div.form[data-form=frmKMSet]');"):
            self.fail("Yes left the account settings open")
        sent = self.transcript()
        if [line.split()[:2] for line in sent[-3:]] != [["answer", "Yes"], ["answer", "OK"], ["close", "frmKMSet"]]:
            self.fail(f"Enter and Esc reached the portal as {sent[-3:]}")

    def voucher_lines(self):
        """CA0619: the account dialog cancelled by Esc, the grey department cells' hints taken by Enter."""
        self.click('nav.menu button[data-cmd="menu CA0619"]', "menu CA0619")
        self.click('button[data-cmd="tab SSTab1 1"]', "the receipt variances' tab")
        account = 'div[data-name="SGD2"] td[data-r="1"][data-c="10"] input'
        before = self.b.script(f"const i = document.querySelector('{account}'); return i ? i.value : null;")
        if not before:
            self.fail("CA0619 shows no credit account on its first receipt variance")
            return
        self.click('button.browse[data-cmd="browse SGD2 1 10"]', "the credit account's browse button")
        if self.expect_layer("the account dialog", "frmkmfin"):
            self.b.screenshot(os.path.join(self.artifacts, "keys-account-dialog.png"))
            got = self.focused() or {}
            first = self.b.script("return [...document.querySelectorAll('.overlay div.form .inside input, .overlay div.form .inside select')]"
                                  ".filter(e => !e.disabled && !e.readOnly && e.getClientRects().length)[0].dataset.name;")
            if got.get("layer") != "frmkmfin" or got.get("name") != first:
                self.fail(f"the account dialog: the focus is on {got}, not its first field {first}")
            self.press(ESC)
            self.expect_none("Esc on the account dialog")
            after = self.b.script(f"const i = document.querySelector('{account}'); return i ? i.value : null;")
            if after != before:
                self.fail(f"Esc on the account dialog changed the credit account from {before!r} to {after!r}")
            # The cell stays in its edit, as the browse left it, and has the focus again.
            self.expect_focus("after the account dialog", name="SGD2", cell="1,10", layer=None)
        # The debit department of line 1 clicked, the credit department of line 2 double-clicked.
        self.click('div[data-name="SGD2"] td[data-r="1"][data-c="12"]', "the debit department cell")
        if self.expect_layer("a click on the debit department", "msgbox", DEBIT_DEPT):
            self.expect_focus("the debit department's hint", cmd="answer OK")
            self.press(ENTER)
        self.expect_none("the debit department's hint answered")
        cell = self.b.find('div[data-name="SGD2"] td[data-r="2"][data-c="13"]')
        move = {"type": "pointerMove", "origin": {ELEMENT: cell}, "x": 0, "y": 0}
        clicks = [move] + [{"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}] * 2
        self.b.s("POST", "/actions", {"actions": [{"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
                                                   "actions": clicks}]})
        self.b.s("DELETE", "/actions")
        settle(self.b)
        if self.expect_layer("a double click on the credit department", "msgbox", CREDIT_DEPT):
            self.press(ENTER)
        self.expect_none("the credit department's hint answered once")
        sent = self.transcript()
        if "dblclick SGD2 2 13" not in sent:
            self.fail(f"the double click reached the portal as {sent[-3:]}")
        self.click('.forms button[data-cmd^="close"]', "CA0619 closed")

    def quit_question(self):
        self.click("header button[data-quit]", "quit")
        self.expect_focus("the quit question", layer="quit", text=self.b.script("return PAGE.quit.no;"))
        self.press(ESC)
        if self.b.script("return !!document.querySelector('.overlay');"):
            self.fail("Esc left the quit question open")
        got = self.focused() or {}
        if got.get("tag") != "BUTTON" or got.get("text") != self.b.script("return PAGE.quit.title;"):
            self.fail(f"after the quit question the focus is on {got}")


def test(frame):
    portal, url, failed = frame.demo_page("CA0115")
    if failed is not None:
        return failed
    keys = Keys(frame.browser, url, frame.artifacts)
    keys.filter_window()
    keys.unsaved_box()
    keys.voucher_lines()
    keys.quit_question()
    stop_portal(portal)
    # The class row Yes saved, read by a script of the portal once the page's portal ended.
    stored = frame.script("co", "sql select count(*) as classes from pl_CO_InvCCode where cInvCCode = '0101'\n").stdout
    return keys.verdict(stored, [("classes\n1\n", "the class row Yes saved")])


if __name__ == "__main__":
    sys.exit(browser_main("morvane-keys-", test))
