#!/usr/bin/env python3
"""The page in a window of 800 x 520 pixels, in a session of each language (zh-CN, zh-TW, en-US), on
the demo company worked up to its voucher generation:

- the structured query (CA0621): its filter taken empty is refused and comes back with the cost
  version still a list of the versions; taken with a product and a version, the window shows no
  text of its own where the tree and the card leave room (no splitter's name), and its template
  list lies whole within its picture, the form's view and the window; its preview is offered as a
  file named by the card it lays out; its export is saved under a long name;
- the offer of that file, left standing over several lines, lies over no part of a dialog opened
  next: points sampled over the whole box of the standard cost calculation's dialog (CA0411) all
  belong to the dialog, and the offer is still there to be taken below it;
- the ledger's voucher window of the voucher generation (CA0618) shows its every column, the
  credit column the last, within the window and its own list, without scrolling.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import re
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_gestures_test import SAMPLE  # noqa: E402
from browser_test import Gestures, browser_main, close_everything, size_inside  # noqa: E402

WIDTH, HEIGHT = 800, 520
LANGUAGES = ("zh-CN", "zh-TW", "en-US")
PRODUCT, VERSION = "F001", "202601001"
# A name a person may give an export, long enough that its offer wraps onto several lines.
LONG_NAME = "structure-of-unit-standard-costs-of-the-reducer-F001-in-cost-version-202601001-as-costed-for-january-2026.txt"

# The filter's fields: each key with its control's tag and the values it offers (null while no
# filter is shown).
FILTER_FIELDS = """
const d = document.querySelector('.overlay .dialog[data-kind="filter"]');
return d && [...document.querySelectorAll('.overlay .dialog[data-kind="filter"] [data-key]')].map(e =>
  [e.dataset.key, e.tagName.toLowerCase(), e.tagName === 'SELECT' ? [...e.options].map(o => o.value).filter(v => v) : []]);
"""

# The structured query as drawn: texts that no control of the window holds (a container's own
# text), and the box of its template list beside its picture's, the form's view's and the window's.
QUERY = """
const f = document.querySelector('div.form[data-form="FrmMutiRpt"]');
if (!f) return null;
const stray = [];
const walker = document.createTreeWalker(f.querySelector('.inside'), NodeFilter.SHOW_TEXT);
for (let n = walker.nextNode(); n; n = walker.nextNode()) {
  const t = n.textContent.trim(), owner = n.parentElement.closest('[data-name]');
  if (!t || !owner) continue;
  if (['Resizer1', 'PictureRight', 'lblResizer'].includes(owner.dataset.name)) {
    const r = n.parentElement.getBoundingClientRect();
    if (r.width > 0 && r.height > 0) stray.push(owner.dataset.name + ': ' + t.slice(0, 20));
  }
}
const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom].map(Math.round); };
const list = f.querySelector('[data-name="ComTemplatePRN"]'), picture = f.querySelector('[data-name="PictureRight"]');
const view = f.closest('.view');
const ctx = document.createElement('canvas').getContext('2d');
ctx.font = getComputedStyle(list).font;
const chosen = list.selectedOptions[0] ? list.selectedOptions[0].textContent : '';
return {stray, list: box(list), picture: box(picture), view: view ? box(view) : null, window: [0, 0, innerWidth, innerHeight],
        chosen, room: list.clientWidth - 20 - ctx.measureText(chosen).width};
"""

# The voucher window's list: the box of each header cell, the list's visible box and the window's.
VOUCHER = """
const d = document.querySelector('.overlay .dialog[data-kind="voucher"]');
if (!d) return null;
const rows = d.querySelector('.rows');
const box = e => { const r = e.getBoundingClientRect(); return [r.left, r.top, r.right, r.bottom].map(Math.round); };
const seen = rows.getBoundingClientRect(), inner = {l: seen.left + rows.clientLeft, r: seen.left + rows.clientLeft + rows.clientWidth};
return {heads: [...rows.querySelectorAll('th')].map(th => [th.textContent.trim(), box(th)]), rows: [Math.round(inner.l), Math.round(inner.r)],
        scrolls: rows.scrollWidth > rows.clientWidth + 1, dialog: box(d), window: [innerWidth, innerHeight]};
"""


def within(inner, outer, slack=1):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack and inner[2] <= outer[2] + slack
            and inner[3] <= outer[3] + slack)


class Session(Gestures):
    def __init__(self, browser, artifacts, lang):
        super().__init__(browser, artifacts)
        self.lang = lang

    def fail(self, what):
        super().fail(f"{self.lang}: {what}")

    def shot(self, name):
        self.b.screenshot(os.path.join(self.artifacts, f"overlaps-{self.lang}-{name}.png"))

    def filter_fields(self, what):
        fields = self.b.until(FILTER_FIELDS, what)
        return {key: (tag, values) for key, tag, values in fields or []}

    def structured_query(self):
        """CA0621: the empty filter refused, the filter again, the window, its preview."""
        self.click('nav.menu button[data-cmd="menu CA0621"]', "menu CA0621")
        first = self.filter_fields("CA0621: the filter")
        if not first:
            self.fail("CA0621: no filter window")
            return False
        self.shot("filter")
        self.filter_ok("CA0621: the filter's OK, nothing chosen")
        if not self.b.until("return !!document.querySelector('.overlay .dialog[data-kind=msgbox]');", "the refusal"):
            self.fail("CA0621: the empty filter was taken without a word")
        self.click('.overlay .dialog[data-kind="msgbox"] button.default', "CA0621: the refusal's OK")
        again = self.filter_fields("CA0621: the filter again")
        self.shot("filter-again")
        for when, fields in (("at first", first), ("after the empty filter", again)):
            tag, versions = fields.get("coversion", (None, []))
            if tag != "select" or VERSION not in versions:
                self.fail(f"CA0621: the filter {when} offers the cost version as {tag} {versions}")
            tag, products = fields.get("cinvcode", (None, []))
            if tag != "select" or PRODUCT not in products:
                self.fail(f"CA0621: the filter {when} offers the product as {tag} {products}")
        if not again:
            return False
        self.b.script("for (const [k, v] of [['cinvcode', arguments[0]], ['coversion', arguments[1]]]) {"
                      " const e = document.querySelector('.overlay .dialog [data-key=\"' + k + '\"]'); if (e) e.value = v; }",
                      PRODUCT, VERSION)
        self.filter_ok("CA0621: the filter's OK with a product and a version")
        query = self.b.until("return (function(){" + QUERY + "})();", "the structured query")
        self.shot("query")
        if not query:
            self.fail("CA0621: the structured query is not drawn")
            return False
        if query["stray"]:
            self.fail(f"CA0621: texts of no control in the window: {query['stray']}")
        for where in ("picture", "view", "window"):
            if query[where] and not within(query["list"], query[where]):
                self.fail(f"CA0621: the template list at {query['list']} is cut by the {where} at {query[where]}")
        if not query["chosen"] or query["room"] < -1:
            self.fail(f"CA0621: the template list shows {query['chosen']!r} in too little room ({query['room']:.0f})")
        # The preview, offered as a file named by the card.
        self.tool("preview", "CA0621: preview", "FrmMutiRpt")
        offered = self.b.until("const a = document.querySelector('.written a[download]'); return a ? a.getAttribute('download') : null;",
                               "the offer of the preview")
        if not offered or not re.fullmatch(r"CA50-preview-\d+-\d+\.txt", offered):
            self.fail(f"CA0621: the preview is offered as {offered!r}")
        # The export under a long name: its offer takes several lines over the page's top.
        self.tool("output", "CA0621: output", "FrmMutiRpt")
        save = self.b.find('.overlay .dialog[data-kind="savefile"] input[data-key="save"]')
        if not save:
            self.fail("CA0621: the save window shows no name")
            return True
        self.b.type_into(save, LONG_NAME)
        self.click('.overlay .dialog[data-kind="savefile"] button[type="submit"]', "CA0621: save")
        ok = self.b.script("return !!document.querySelector('.overlay .dialog[data-kind=msgbox] button.default');")
        if ok:
            self.click('.overlay .dialog[data-kind="msgbox"] button.default', "CA0621: the export's box")
        lines = self.b.until("const w = document.querySelector('.written'); if (!w || w.textContent.indexOf(arguments[0]) < 0) return null;"
                             " return Math.round(w.getBoundingClientRect().height);".replace("arguments[0]", repr(LONG_NAME)),
                             "the offer of the export")
        if not lines:
            self.fail("CA0621: no offer of the export")
        return True

    def dialog_over_offer(self):
        """CA0411 opened while the offer of the preview stands: the dialog shows at every point."""
        if not self.b.script("return !!document.querySelector('.written');"):
            self.fail("CA0411: no offer of a written file stands before the dialog opens")
        self.click('nav.menu button[data-cmd="menu CA0411"]', "menu CA0411")
        if not self.b.until("return !!document.querySelector('.overlay div.form[data-form=\"frmStCost\"]');", "the dialog"):
            self.fail("CA0411: no dialog")
            return
        sample = self.b.script(SAMPLE)
        self.shot("CA0411")
        if not sample:
            self.fail("CA0411: no dialog over the page")
            return
        points, bad, covered = sample
        print(f"{self.lang} CA0411: {points} points sampled, {bad} covered")
        if points < 100 or bad:
            self.fail(f"CA0411: {bad} of {points} points of the dialog show something else: {covered}")
        # The offer is still there for the person, below the dialog, in view.
        offer = self.b.script("const a = document.querySelector('.written a[download]'); if (!a) return null;"
                              " const r = a.getBoundingClientRect(); return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === a;")
        if not offer:
            self.fail(f"CA0411: the offer of the written file is {'covered' if offer is False else 'gone'}")
        close_everything(self.b)

    def voucher_window(self):
        """CA0618: every line marked, the ledger's voucher window shown, its columns all in view."""
        self.click('nav.menu button[data-cmd="menu CA0618"]', "menu CA0618")
        self.filter_ok("CA0618: the filter's OK")
        self.tool("deselall", "CA0618: select all", "frmvocre")
        self.tool("vouch", "CA0618: vouch", "frmvocre")
        window = self.b.until("return (function(){" + VOUCHER + "})();", "the voucher window")
        self.shot("voucher")
        if not window:
            self.fail("CA0618: no voucher window")
            return
        heads, (left, right) = window["heads"], window["rows"]
        if len(heads) < 5:
            self.fail(f"CA0618: the voucher window shows the columns {[h[0] for h in heads]}")
        cut = [f"{text} at {b[0]}..{b[2]}" for text, b in heads if b[0] < left - 1 or b[2] > right + 1 or b[2] > window["window"][0]]
        if cut or window["scrolls"]:
            self.fail(f"CA0618: the voucher window's list {left}..{right} in a window {window['window'][0]} wide "
                      f"cuts the columns {cut}{' and scrolls sideways' if window['scrolls'] else ''}")
        self.click('.overlay .dialog[data-kind="voucher"] button[data-cmd$=" cancel"]', "CA0618: the voucher window cancelled")
        close_everything(self.b)


def test(frame):
    failed = frame.demo_browser()
    if failed is not None:
        return failed
    browser = frame.browser
    # The window's inside (the page's viewport) is 800 x 520: the window is sized around it.
    inner = size_inside(browser, WIDTH, HEIGHT)
    if inner != [WIDTH, HEIGHT]:
        print(f"FAIL: the page is {inner}, not {[WIDTH, HEIGHT]}")
        return 1
    failures = []
    for lang, url in frame.languages("co", LANGUAGES, ["--date", "2026-01-31"]):
        if not url:
            failures.append(f"{lang}: the portal did not start")
            continue
        browser.s("POST", "/url", {"url": url})
        session = Session(browser, frame.artifacts, lang)
        if not browser.find('nav.menu button[data-cmd="menu CA0621"]'):
            failures.append(f"{lang}: the page shows no menu")
            continue
        if session.structured_query():
            session.dialog_over_offer()
        close_everything(browser)
        session.voucher_window()
        failures += session.failures
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-overlaps-", test))
