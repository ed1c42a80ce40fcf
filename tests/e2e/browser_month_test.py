#!/usr/bin/env python3
"""January of the demo company worked in the browser by a person, by clicks on what the page draws
alone: the menu, the filter windows through their fields, the toolbars, the dialogs' own buttons,
grid cells and the suite's windows; nothing is typed into the page's command line. It runs what
the month's script (month_cycle.cas) runs for January: the opening balances posted, the work in
process and the outsourced material taken, the calculation and its checks, the first vouchers
generated and saved by the voucher window's OK (which tells their numbers), a first close refused
over two incomplete lines, those lines completed in the voucher line form through its grid and its
account dialog (the account and the department picked from their reference lists by a click), a
second voucher, the month closed.

It runs once per language of the suite (zh-CN, zh-TW, en-US), the three at once, each on its own
company, portal and browser. Every screen is kept as a screenshot, and its texts are checked: on
the English page a Chinese text that is not the company's own stored data is a text of the module
left untranslated; on every page a text of another language's file (and not of the page's own), or
a field's name shown as a caption (a column header like "coutno_id"), is listed with its screen and
control. Once the portal has ended, the closed month is read back by a script of the portal with
that script's own figures.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import concurrent.futures
import glob
import os
import re
import sqlite3
import subprocess
import sys
import time
import urllib.request

# The helpers come from the other browser test, imported without leaving compiled files in the tree.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import SKIP, Gestures, browser_main, settle, stop_portal  # noqa: E402

# Chinese: the ideographs, their punctuation and the full-width forms ("：，、").
CHINESE = re.compile(r"[\u3000-\u303f\u3400-\u4dbf\u4e00-\u9fff\uff00-\uffef]")

# Tables of the company's database whose texts are the module's own words (captions, hints, option
# names, report definitions), not the company's data: their texts count as the module's. The column
# sets (aa_columnset) are the company's: its users rename and arrange those columns in "colset".
MODULE_TABLES = {"aa_columndic", "aa_busobject", "accinformation", "pl_co_error_hint",
                 "pl_co_errcolumnsdic", "pl_co_checkrptkmdic", "rpt_glbdef_base", "vouchers", "vouchertemplates",
                 "vouchertemplateitems_lang", "ua_caption", "userdef"}


LANGUAGES = ("zh-CN", "zh-TW", "en-US")
RES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "res")


def language_texts(lang):
    """The texts of a language's file, by key."""
    out = {}
    with open(os.path.join(RES, f"texts.{lang}.tsv"), encoding="utf-8") as f:
        for line in f:
            key, _, text = line.rstrip("\n").partition("\t")
            if text:
                out[key] = text.strip()
    return out


def foreign_texts(lang):
    """Texts of the other languages' files that the page's own never uses: shown on the page, they
    are a window of another language. Short ones (codes, numbers, "OK") are left out."""
    own = set(language_texts(lang).values())
    out = set()
    for other in LANGUAGES:
        if other != lang:
            out |= {t for t in language_texts(other).values() if t not in own and len(t) >= 4 and not t.isdigit()}
    return out


# A field's name shown as a caption: one lower-case word of letters, digits and "_" ("coutno_id",
# "cdepcode", "cInvCode").
FIELD_NAME = re.compile(r"^[a-z][A-Za-z0-9]*(_[A-Za-z0-9]+)*$")


def stored_texts(folder):
    """The texts the company keeps in its databases (names, codes, documents), read before any
    work of the session, as stored: what the page shows of them is data, not the module's text."""
    texts = set()
    for path in glob.glob(os.path.join(folder, "*.db")):
        db = sqlite3.connect(f"file:{path}?mode=ro", uri=True)
        # The schema names the server-like collation; reading needs only its name.
        db.create_collation("SQLSRV", lambda a, b: (a.lower() > b.lower()) - (a.lower() < b.lower()))
        for (table,) in db.execute("select name from sqlite_master where type = 'table'").fetchall():
            if table.lower() in MODULE_TABLES:
                continue
            for row in db.execute(f'select * from "{table}"'):
                for value in row:
                    if isinstance(value, str) and CHINESE.search(value):
                        texts.add(value.strip())
        db.close()
    return texts


# Every text the page shows: text nodes, the values of inputs, the options of lists, tips and
# placeholders, each with the control (or part of the page) that shows it.
PAGE_TEXTS = """
const out = [], seen = new Set();
const where = e => { const c = e.closest('[data-name]'); if (c) return c.dataset.name;
  const d = e.closest('.dialog'); if (d) return 'window ' + d.dataset.kind;
  const p = e.closest('nav, header, .forms, pre.output, .downloads, .refused, .caption');
  return p ? (p.className || p.tagName.toLowerCase()) : e.tagName.toLowerCase(); };
const form = e => { const f = e.closest('div.form'); return f ? f.dataset.form : ''; };
const add = (e, t) => { t = (t || '').trim(); if (!t) return; const k = form(e) + '|' + where(e) + '|' + t;
  if (!seen.has(k)) { seen.add(k); out.push([form(e), where(e), t]); } };
const walker = document.createTreeWalker(document.getElementById('app'), NodeFilter.SHOW_TEXT);
for (let n = walker.nextNode(); n; n = walker.nextNode())
  if (n.parentElement && n.parentElement.tagName !== 'OPTION') add(n.parentElement, n.textContent);
for (const e of document.querySelectorAll('#app input, #app textarea')) if (e.type !== 'checkbox' && e.type !== 'radio') add(e, e.value);
for (const e of document.querySelectorAll('#app option')) add(e.parentElement, e.textContent);
for (const e of document.querySelectorAll('#app [title], #app [placeholder]')) { add(e, e.title); add(e, e.placeholder); }
return out;
"""

# The captions the page shows: grid and list headers, the windows' field labels and titles.
CAPTIONS = """
const out = [];
for (const e of document.querySelectorAll('#app th, #app .dialog label.field > span:first-child, #app .dialog .title'))
  out.push([(e.closest('div.form') || {dataset: {}}).dataset.form || '', (e.closest('.dialog') ? 'window ' + e.closest('.dialog').dataset.kind : 'grid'), e.textContent.trim()]);
return out;
"""


class Month(Gestures):
    """A person's gestures on the page, each waited for, and what each screen showed."""

    def __init__(self, browser, artifacts, stored, lang):
        super().__init__(browser, artifacts)
        self.lang = lang
        self.hits = {}  # (screen, form, control, text) in the order found
        self.foreign = {}  # the same, for texts of another language
        self.names = {}  # the same, for fields shown by their names
        self.stored = stored
        self.other = foreign_texts(lang)
        self.texts = language_texts(lang)
        # Longest first, so that a name holding another is taken whole.
        self.data = re.compile("|".join(re.escape(t) for t in sorted(stored, key=len, reverse=True))) if stored else None
        self.screens = 0

    def screen(self, name):
        """Keeps the screen and lists the module's Chinese on it."""
        self.screens += 1
        slug = re.sub(r"[^a-z0-9]+", "-", name.lower()).strip("-")
        self.b.screenshot(os.path.join(self.artifacts, f"month-{self.lang}-{self.screens:02d}-{slug}.png"))
        for form, control, text in self.b.script(PAGE_TEXTS) or []:
            if text in self.other and text not in self.stored:
                self.foreign.setdefault((name, form, control, text), None)
            if self.lang != "en-US" or not CHINESE.search(text):
                continue
            rest = self.data.sub("", text) if self.data else text
            if CHINESE.search(rest):
                self.hits.setdefault((name, form, control, text), None)
        for form, control, text in self.b.script(CAPTIONS) or []:
            if FIELD_NAME.match(text) and text not in self.stored:
                self.names.setdefault((name, form, control, text), None)

    def shown(self, css):
        """Whether the page shows the selector now (not waited for: the page answered already)."""
        return bool(self.b.script("return !!document.querySelector(arguments[0]);", css))

    def element(self, css, what):
        e = self.b.find(css)
        if not e:
            self.fail(f"{what}: nothing drawn for {css}")
        return e

    def shift_click(self, css, what):
        """A click with the shift key held, as the browser's input sends it."""
        e = self.element(css, what)
        if not e:
            return False
        r = self.b.script("const e = document.querySelector(arguments[0]); e.scrollIntoView({block: 'center'});"
                          " const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];", css)
        self.b.s("POST", "/actions", {"actions": [
            {"type": "key", "id": "keys", "actions": [{"type": "keyDown", "value": "\ue008"}] +
             [{"type": "pause", "duration": 0}] * 3 + [{"type": "keyUp", "value": "\ue008"}]},
            {"type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"}, "actions": [
                {"type": "pause", "duration": 0}, {"type": "pointerMove", "origin": "viewport", "x": round(r[0]), "y": round(r[1])},
                {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.b.s("DELETE", "/actions")
        self.answered(what)
        return True

    def type_in(self, css, text, what):
        """Types into a field drawn on the page and leaves it, as a person tabs on."""
        e = self.element(css, what)
        if e:
            self.b.type_into(e, text + "\ue004")
            self.answered(what)
        return bool(e)

    def choose(self, css, option, what):
        """Picks an entry of a list drawn on the page by its shown text."""
        e = self.element(css, what)
        if not e:
            return False
        found = self.b.s("POST", f"/element/{e}/elements", {"using": "css selector", "value": "option"})
        for o in found or []:
            ref = list(o.values())[0]
            if self.b.text(ref).strip() == option:
                self.b.s("POST", f"/element/{ref}/click", {})
                self.answered(what)
                return True
        self.fail(f"{what}: the list offers no {option!r}")
        return False

    def box(self, prompt, answer, what):
        """The message box answered by its drawn button, kept as a screen first."""
        return super().box(prompt, answer, what, self.screen)

    def no_question(self, what):
        """Nothing asks: a question left open here is one the month's script does not answer."""
        kind = self.b.script("const d = document.querySelector('.overlay .dialog'); return d ? d.dataset.kind + ': ' + d.textContent : null;")
        if kind:
            self.screen(what + " unexpected")
            self.fail(f"{what}: an unexpected question is open: {kind[:300]}")
            return False
        return True

    def answered(self, what):
        """Waits for the page's answer to a gesture; a gesture the page refused fails."""
        settle(self.b)
        text = self.b.script("const r = document.querySelector('.refused'); return r ? r.textContent : null;")
        if text:
            self.fail(f"{what}: the page refused: {text}")

    def menu(self, code):
        self.click(f'nav.menu button[data-cmd="menu {code}"]', f"menu {code}")

    def filter(self, what, **fields):
        """Answers the filter window through its fields: the values given, the rest as offered."""
        if not self.b.find('.overlay .dialog[data-kind="filter"] form.window'):
            self.fail(f"{what}: no filter window")
            return
        for key, value in fields.items():
            self.type_in(f'.overlay .dialog[data-kind="filter"] [data-key="{key}"]', value, f"{what}: the field {key}")
        self.screen(what + " filter")
        self.filter_ok(f"{what}: the filter's OK")

    def form(self, name, what):
        if not self.b.until(f"return !!document.querySelector('div.form[data-form=\"{name}\"]');", what):
            self.fail(f"{what}: the form {name} is not shown")
            return False
        return True

    def modal(self, name, what):
        if not self.b.until(f"return !!document.querySelector('.overlay div.form[data-form=\"{name}\"]');", what):
            self.fail(f"{what}: the dialog {name} is not shown")
            return False
        return True

    def close(self, form):
        self.click(f'.forms button[data-cmd="close {form}"]', f"closing {form}")
        if not self.b.until(f"return !document.querySelector('div.form[data-form=\"{form}\"]');", f"{form} to close"):
            self.fail(f"{form} did not close")

    def voucher_window(self, what):
        """The ledger's voucher window: every voucher it shows is ticked to begin with, and its OK
        saves them; the page then tells the numbers the ledger gave them."""
        if not self.b.find('.overlay .dialog[data-kind="voucher"] form.window'):
            self.fail(f"{what}: no voucher window")
            return
        self.screen(what + " voucher")
        ticked = self.b.script("return [...document.querySelectorAll('.overlay .dialog[data-kind=voucher] input[name=pick]')]"
                               ".map(p => p.checked);")
        if not ticked:
            self.fail(f"{what}: the voucher window offers no voucher")
        elif not all(ticked):
            self.fail(f"{what}: the voucher window shows vouchers it will not save: {ticked}")
        self.click('.overlay .dialog[data-kind="voucher"] button[type="submit"]', f"{what}: the voucher window's OK")
        if self.shown('.overlay .dialog[data-kind="voucher"]'):
            self.fail(f"{what}: the voucher window's OK left it open")
            return
        told = self.b.script("return [...document.querySelectorAll('.notice')].map(n => n.textContent).join('\\n');") or ""
        head = self.texts["Norv.suite.voucher.saved"].split("{0}")[0]
        if not re.search(re.escape(head) + r"\S+-\d{4}", told):
            self.fail(f"{what}: the saved vouchers' numbers are not told (the page says {told!r})")
        self.screen(what + " told")

    def pick_row(self, kind, code, what):
        """Picks a row of a reference window by a click on it, then its OK: the list is read from
        the database, each column captioned."""
        window = f'.overlay .dialog[data-kind="{kind}"] form.window'
        if not self.b.until(f"return !!document.querySelector('{window}');", what):
            self.fail(f"{what}: no {kind} window listing rows")
            return False
        self.screen(what)
        if not self.shown(window + " input.search"):
            self.fail(f"{what}: the {kind} window has no search box")
        rows = self.b.script(f"return document.querySelectorAll('{window} tr[data-code]').length;")
        if not rows:
            self.fail(f"{what}: the {kind} window lists nothing")
            return False
        if not self.click(f'{window} tr[data-code="{code}"] td:last-child', f"{what}: the row {code}"):
            return False
        if not self.b.script(f"const p = document.querySelector('{window} input[name=pick][value=\"{code}\"]'); return !!p && p.checked;"):
            self.fail(f"{what}: the click on the row {code} did not pick it")
        self.click(f'{window} button[type="submit"]', f"{what}: the window's OK")
        if self.shown(window):
            self.fail(f"{what}: the {kind} window stayed open")
            return False
        return True


def january(m):
    """The month as month_cycle.cas runs January, by clicks."""
    # The opening balances (CA0155): the filter as offered; refresh, then post, confirmed.
    m.menu("CA0155")
    m.filter("opening balances")
    if m.form("FrmStCostInit", "opening balances"):
        m.screen("opening-balances")
        m.tool("refresh1", "opening balances: refresh")
        m.tool("Post", "opening balances: post")
        m.box("", "Yes", "opening balances: post confirmed")
        m.no_question("opening balances posted")
        m.screen("opening-balances-posted")
        m.close("FrmStCostInit")

    # The work in process (CA0311) and the outsourced material (CA0390) of period 1: "Get data"
    # runs through the action runner, its OK then its close.
    for code, key, form, what in (("CA0311", "A.iperiod", "frmenmopnew", "work in process"),
                                  ("CA0390", "A.iperiod", "frmOmBSW", "outsourced material")):
        m.menu(code)
        m.filter(what, **{key: "1"})
        if not m.form(form, what):
            continue
        m.screen(what)
        m.tool("getdata", f"{what}: get data", form)
        if m.modal("frmGetOption", f"{what}: the action runner"):
            m.screen(what + " runner")
            m.click('.overlay div.form[data-form="frmGetOption"] [data-name="cmdOK"]', f"{what}: the runner's OK")
            m.box("", "OK", f"{what}: done")
            m.click('.overlay div.form[data-form="frmGetOption"] [data-name="cmdCancel"]', f"{what}: the runner closed")
        m.no_question(f"{what} taken")
        m.screen(what + " taken")
        m.close(form)

    # The calculation (CA0411): its checks, then the run, its warnings acknowledged; the dialog
    # closed by its own button.
    m.menu("CA0411")
    if m.modal("frmStCost", "calculation"):
        m.screen("calculation")
        m.click('.overlay div.form[data-form="frmStCost"] [data-name="ChkCmd"]', "calculation: check")
        m.box("", "OK", "calculation: checks passed")
        m.click('.overlay div.form[data-form="frmStCost"] [data-name="CmpCmd"]', "calculation: run")
        m.box("", "OK", "calculation: done")
        m.no_question("calculation")
        m.screen("calculation-done")
        m.click('.overlay div.form[data-form="frmStCost"] [data-name="CancelCmd"]', "calculation: closed")

    # The voucher generation (CA0618): opening it re-opens the reversed labour voucher's two lines
    # and says which and where (on the labour tab of the voucher lines, CA0619); at the top of the
    # list they are set aside, as it says (a click on the first, a shift-click on the second,
    # "delete"); a click on the mark of
    # the reducers' incomplete material variance says what it lacks; select all says which lines
    # it left out; one voucher of the rest, saved in the ledger's voucher window.
    m.menu("CA0618")
    m.filter("voucher generation")
    m.box("CA0619", "OK", "generation: the reversed voucher's lines re-opened")
    if m.form("frmvocre", "voucher generation"):
        m.screen("voucher-generation")
        m.click('div[data-name="SGD1"] td[data-r="1"][data-c="1"]', "generation: the first reversed line")
        m.shift_click('div[data-name="SGD1"] td[data-r="2"][data-c="1"]', "generation: the second reversed line")
        m.tool("delete", "generation: set aside", "frmvocre")
        m.no_question("generation: set aside")
        m.click('div[data-name="SGD1"] td[data-r="42"][data-c="8"]', "generation: the mark of an incomplete line")
        m.box("CA0619", "OK", "generation: an incomplete line")
        m.tool("deselall", "generation: select all", "frmvocre")
        m.box("", "OK", "generation: lines left out")
        m.screen("voucher-generation-marked")
        m.tool("vouch", "generation: vouch", "frmvocre")
        m.voucher_window("generation")
        m.no_question("generation: saved")
        m.screen("voucher-generation-saved")
        m.close("frmvocre")

    # The first close (CA0615): the checks list the two incomplete lines and ask; No keeps the
    # month open.
    m.menu("CA0615")
    close_form = '.overlay div.form[data-form="frmchout"] '
    if m.modal("frmchout", "month end"):
        m.screen("month-end")
        m.click(close_form + '[data-name="Command3"]', "month end: next")
        m.click(close_form + '[data-name="Command1"]', "month end: check")
        m.click(close_form + '[data-name="Command3"]', "month end: next")
        m.box("", "No", "month end: close without the incomplete lines")
        m.screen("month-end-refused")
        m.click(close_form + '[data-name="Command2"]', "month end: cancel")
        m.no_question("month end refused")

    # The voucher line form (CA0619): the receipt variances of assembly, each line's credit
    # account through the browse button of its cell: the account dialog, its account and its
    # department picked from their reference lists by a click.
    m.menu("CA0619")
    if m.form("frmvofin", "voucher lines"):
        m.click('div.form[data-form="frmvofin"] button[data-cmd="tab SSTab1 1"]', "voucher lines: receipt variances")
        m.choose('div.form[data-form="frmvofin"] [data-name="Combo4"]', "装配车间", "voucher lines: assembly")
        m.screen("voucher-lines")
        dialog = '.overlay div.form[data-form="frmkmfin"] '
        for row in (1, 2):
            what = f"voucher lines: line {row}'s credit account"
            m.click(f'div[data-name="SGD2"] td[data-r="{row}"][data-c="10"] button.browse', what + ": the browse button")
            if m.modal("frmkmfin", what + ": the account dialog"):
                m.screen(f"account-dialog-{row}")
                m.click(dialog + '[data-name="Toolbar1"] button', what + ": the account reference")
                m.pick_row("glaccount", "500101", what + ": the account")
                m.click(dialog + '[data-name="Toolbar2"] button', what + ": the department reference")
                m.pick_row("refer", "06", what + ": the department")
                m.screen(f"account-dialog-{row}-picked")
                m.click(dialog + '[data-name="Command1"]', what + ": the dialog's OK")
            m.no_question(what)
        m.screen("voucher-lines-completed")
        m.close("frmvofin")

    # The second voucher: the completed lines.
    m.menu("CA0618")
    m.filter("second generation")
    if m.form("frmvocre", "second generation"):
        m.tool("deselall", "second generation: select all", "frmvocre")
        m.no_question("second generation: select all")
        m.tool("vouch", "second generation: vouch", "frmvocre")
        m.voucher_window("second generation")
        m.no_question("second generation: saved")
        m.close("frmvocre")

    # The close: checks, the reconciliation of production cost 5001 with the work in process,
    # the month closed.
    m.menu("CA0615")
    if m.modal("frmchout", "the close"):
        m.click(close_form + '[data-name="Command3"]', "close: next")
        m.click(close_form + '[data-name="Command1"]', "close: check")
        m.click(close_form + '[data-name="Command3"]', "close: next")
        m.click(close_form + '[data-name="Command1"]', "close: check")
        m.type_in(close_form + '[data-name="Text1"]', "5001", "close: the production cost account")
        m.click(close_form + '[data-name="Command3"]', "close: reconcile")
        m.screen("month-end-reconciled")
        m.click(close_form + '[data-name="Command3"]', "close: close the month")
        m.box(m.texts["Norv.ca.tekvar.frmchout.closed"].replace("{0}", "1"), "OK", "the close: the month is closed")
        m.no_question("the close")
        m.screen("month-closed")


# The closed month read back by the portal's own script, with month_cycle.cas' figures for
# January (derived there): the first voucher balances at 45,153.90 in 112 entries and carries the
# calculation's figures per account; the second one the reducers' material variances, 33; of the
# month's lines only the reversed labour voucher's two (1,200 and 800), set aside, are unbuilt;
# January is closed, February open; the orders carried.
CHECKS = """\
sql select iPeriod, sVersion, cast(bCalOk as int) as ok from pl_CO_CalOption
expect 1 | 202601001 | 1
sql select Item, isPosted from pl_CO_InitPost order by Item
expect MO | 1
sql select cPPID, iOnPdtAmo, iFinPdtAmo from ca_enmop where iperiod = 1 order by cPPID
expect 5 | 5 | 95
sql select iRealCOID, cInvCode, iOutQua, iOutMoney from pl_CO_OmBSW where iPeriod = 1 order by iRealCOID, cInvCode
expect 1002 | M003 | 10 | 1800
sql select coutno_id, count(*) as entries, sum(md) as debit, sum(mc) as credit from GL_accvouch where coutsysname = 'CA' and iperiod = 1 and coutno_id <> 'CA2026010001' group by coutno_id order by coutno_id
expect 1 | 112 | 45153.9 | 45153.9
expect 2 | 4 | 33 | 33
sql select ccode, sum(md) as debit, sum(mc) as credit from GL_accvouch where coutsysname = 'CA' and iperiod = 1 and coutno_id = '1' group by ccode order by ccode
expect 140401 | 135.9 | 0
expect 140402 | -9500 | 0
expect 140403 | -3900 | 0
expect 140404 | 300 | 0
expect 2202 | 0 | 9300
expect 500101 | 0 | 135.9
expect 500102 | 35800 | -10840
expect 500103 | 15390 | -4932
expect 500104 | 9300 | 300
expect 510101 | 0 | 10250
expect 510102 | 0 | 5140
expect 510103 | 0 | 35800
expect 640102 | -2372 | 0
sql select ccode, sum(md) as debit, sum(mc) as credit from GL_accvouch where coutsysname = 'CA' and iperiod = 1 and coutno_id = '2' group by ccode order by ccode
expect 500101 | 0 | 33
expect 640102 | 33 | 0
sql select count(*) as unbuilt, sum(cast(bdel as int)) as aside, sum(iamo) as amount from pl_CO_CA_SPDf where iPeriod = 1 and bbuild = 0
expect 2 | 2 | 2000
sql select round(sum(md) - sum(mc), 2) as balance from GL_accvouch where ccode like '5001%' and iperiod <= 1 and isnull(iflag, 2) <> 1
expect 5960.25
sql select iperiod, bflag_ca from gl_mend where iperiod <= 2 order by iperiod
expect 1 | True
expect 2 | False
sql select iStep, icalculate, iEndMonth from CA_cbsys
expect 0 | 1 | 1
sql select cPPid, iQua, ihisqua, icurqua, cast(bcompmark as int) as complete, icompperiod from ca_pronb order by cast(cPPid as int)
expect 1 | 150 | 150 | 0 | 1 | 1
expect 5 | 100 | 95 | 0 | 0 | NULL
"""


def month(frame, lang):
    """January in one language; 0 when it passed, 1 when it failed, SKIP without a browser."""
    made = frame.script("co", "", init=True)
    if made.returncode != 0:
        print("FAIL: the demo company could not be made:\n" + made.stdout[-2000:] + made.stderr[-2000:])
        return 1
    stored = stored_texts(os.path.join(frame.work, "co"))
    portal, url = frame.portal("co", ["--date", "2026-01-31", "--lang", lang])
    if not url:
        return 1
    if not frame.start_browser():
        return SKIP
    browser = frame.browser
    browser.s("POST", "/url", {"url": url})
    m = Month(browser, frame.artifacts, stored, lang)
    if not browser.find('nav.menu button[data-cmd="menu CA0155"]'):
        print("FAIL: the page shows no menu")
        return 1
    m.screen("start")
    try:
        january(m)
    except RuntimeError as error:  # the browser refused a step: the month stops there
        m.fail(f"the month stopped: {error}")
    transcript = os.path.join(frame.work, "session.cas")
    with urllib.request.urlopen(url.replace("/?token=", "/transcript.cas?token="), timeout=30) as r:
        open(transcript, "wb").write(r.read())
    browser.stop()
    stop_portal(portal)

    # The closed month, read by the portal's own script after the browser's portal ended.
    read = frame.script("co", f"#! --date 2026-01-31 --lang {lang}\n" + CHECKS)
    if read.returncode != 0:
        m.fail("the closed month's figures differ:\n" + read.stdout[-6000:] + read.stderr[-2000:])
        print("the session as a script:\n" + open(transcript, encoding="utf-8").read())

    # What the month's work wrote into the company's books (the voucher lines' summaries and kinds,
    # which the ledger keeps as written) is the company's data too, in whatever screen shows it.
    written = stored_texts(os.path.join(frame.work, "co")) - stored
    if written:
        data = re.compile("|".join(re.escape(t) for t in sorted(written, key=len, reverse=True)))
        m.hits = {hit: None for hit in m.hits if CHINESE.search(data.sub("", hit[3]))}
        m.foreign = {hit: None for hit in m.foreign if hit[3] not in written}
        m.names = {hit: None for hit in m.names if hit[3] not in written}
    for screen, form, control, text in m.hits:
        print(f"CHINESE: {screen} | {form or '-'} | {control} | " + " / ".join(text.split("\n")))
    distinct = sorted({text for _, _, _, text in m.hits})
    if distinct:
        print(f"{len(distinct)} distinct texts:")
        for text in distinct:
            print("  " + " / ".join(text.split("\n")))
    if m.hits:
        m.failures.append(f"{len(m.hits)} texts of the module in Chinese on the English page")
    for screen, form, control, text in m.foreign:
        print(f"OTHER LANGUAGE: {screen} | {form or '-'} | {control} | " + " / ".join(text.split("\n")))
    if m.foreign:
        m.failures.append(f"{len(m.foreign)} texts of another language on the {lang} page")
    for screen, form, control, text in m.names:
        print(f"FIELD NAME: {screen} | {form or '-'} | {control} | {text}")
    if m.names:
        m.failures.append(f"{len(m.names)} captions that are fields' names")
    for f in m.failures:
        print("FAIL: " + f)
    print(f"{m.screens} screens; {len(m.failures)} failures")
    return 1 if m.failures else 0


def test(frame):
    """January in the language asked for; without one, in each language at once, each in a process
    of its own whose output is printed whole, one after another, when each has ended."""
    if frame.args.lang:
        return month(frame, frame.args.lang)

    def child(lang):
        started = time.time()
        p = subprocess.run([sys.executable, os.path.abspath(__file__), "--portal", frame.program,
                            "--artifacts", frame.artifacts, "--lang", lang], capture_output=True, text=True, timeout=1500)
        return lang, p.returncode, p.stdout + p.stderr, time.time() - started

    with concurrent.futures.ThreadPoolExecutor(len(LANGUAGES)) as pool:
        results = list(pool.map(child, LANGUAGES))
    codes = []
    for lang, code, out, seconds in results:
        print(f"===== {lang}: exit {code} in {seconds:.0f} s")
        print(out)
        codes.append(code)
    if any(c not in (0, SKIP) for c in codes):
        return 1
    return SKIP if SKIP in codes else 0


def options(parser):
    parser.add_argument("--lang", choices=LANGUAGES, help="one language alone (default: the three at once)")


if __name__ == "__main__":
    sys.exit(browser_main("morvane-month-", test, options))
