#!/usr/bin/env python3
"""The page's own parts in a real browser, in a session of each language (zh-CN, zh-TW, en-US): the
header and the start-up line speak the login's language; the account settings' grid is exported by
clicks, once as an Excel workbook and once as CSV, each offered at once over the page's top and
downloaded by a click on that offer, named with its extension and served as its type; the
workbook opens (its zip holds the sheet, whose cells hold the grid's account codes) and the CSV is
UTF-8 text holding them, and both are listed as exports in the login's language; a long grid keeps
its header row in view; quit asks first, in the login's language, and No keeps the portal.
Everything listens on 127.0.0.1 only.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import csv
import io
import os
import re
import shutil
import sys
import time
import urllib.request
import xml.etree.ElementTree as ET
import zipfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import SKIP, Gestures, browser_main, settle, stop_portal  # noqa: E402

XLSX = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
SHEET_NS = {"s": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}

# What each language shows: the header's start, the start-up line's start, the quit question, its
# buttons, and the word before an exported file in the list of written files.
LANGUAGES = {
    "zh-CN": {"header": "用户 demo，日期 2026-01-31", "startup": "启动：用户 demo", "ask": "确定退出门户吗？",
              "yes": "是", "no": "否", "exported": "输出："},
    "zh-TW": {"header": "使用者 demo，日期 2026-01-31", "startup": "啟動：使用者 demo", "ask": "確定結束入口嗎？",
              "yes": "是", "no": "否", "exported": "輸出："},
    "en-US": {"header": "User demo, date 2026-01-31", "startup": "start-up: user demo", "ask": "Quit the portal?",
              "yes": "Yes", "no": "No", "exported": "export: "},
}


def workbook_cells(data):
    """The texts of the first sheet's cells of an .xlsx, read from its zipped XML."""
    book = zipfile.ZipFile(io.BytesIO(data))
    names = book.namelist()
    shared = []
    if "xl/sharedStrings.xml" in names:
        for si in ET.fromstring(book.read("xl/sharedStrings.xml")).findall("s:si", SHEET_NS):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % SHEET_NS["s"])))
    sheet = ET.fromstring(book.read("xl/worksheets/sheet1.xml"))
    cells = []
    for c in sheet.iter("{%s}c" % SHEET_NS["s"]):
        v = c.find("s:v", SHEET_NS)
        if c.get("t") == "s" and v is not None:
            cells.append(shared[int(v.text)])
        elif c.get("t") == "inlineStr":
            cells.append("".join(t.text or "" for t in c.iter("{%s}t" % SHEET_NS["s"])))
        elif v is not None:
            cells.append(v.text)
    return cells


class Session(Gestures):
    def __init__(self, browser, url, downloads, artifacts, lang):
        super().__init__(browser, artifacts)
        self.url, self.downloads, self.lang = url, downloads, lang

    def fail(self, what):
        super().fail(f"{self.lang}: {what}")

    def export(self, name, fmt, grid_codes):
        """Presses the toolbar's output, names the file without an extension, picks the format,
        accepts; then takes the offer shown over the page's top by a click."""
        if not self.click('button[data-cmd="toolbar CTBCtrl1 output"], .portalbar button[data-key="output"]',
                          f"{fmt}: output"):
            return
        save = self.b.find('.dialog[data-kind="savefile"] input[data-key="save"]')
        if not save:
            self.fail(f"{fmt}: the save window shows no name")
            return
        formats = self.b.script("return [...document.querySelectorAll('.dialog[data-kind=savefile] select[data-key=format] option')]"
                                ".map(o => o.value).filter(v => v);")
        if formats != ["csv", "xlsx"]:
            self.fail(f"{fmt}: the save window offers {formats}")
        self.b.type_into(save, name)
        self.b.script("const s = document.querySelector('.dialog[data-kind=savefile] select[data-key=format]');"
                      " if (s) { s.value = arguments[0]; }", fmt)
        self.click('.dialog[data-kind="savefile"] button[type="submit"]', f"{fmt}: save")
        offer = self.b.until(
            "const a = document.querySelector('.written a[download]'); if (!a) return null;"
            " const r = a.getBoundingClientRect();"
            " return [a.getAttribute('download'), a.href, r.top >= 0 && r.bottom <= window.innerHeight && r.left >= 0"
            " && r.right <= window.innerWidth, document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2) === a];",
            f"{fmt}: the offer of the file")
        if not offer:
            self.fail(f"{fmt}: no offer of the written file")
            return
        shown, href, in_view, on_top = offer
        self.b.screenshot(os.path.join(self.artifacts, f"page-{self.lang}-{fmt}.png"))
        if shown != f"{name}.{fmt}":
            self.fail(f"{fmt}: the offer names {shown!r}")
        if not in_view or not on_top:
            self.fail(f"{fmt}: the offer is not where the person looks (in view {in_view}, on top {on_top})")
        # The box of the export's success answered by its button; the offer stays.
        ok = self.b.find('.overlay .dialog[data-kind="msgbox"] button[data-cmd^="answer OK"]')
        if ok:
            self.b.s("POST", f"/element/{ok}/click", {})
            settle(self.b)
        # Downloaded by a click on the offer.
        before = set(os.listdir(self.downloads))
        link = self.b.find('.written a[download]')
        if link:
            self.b.s("POST", f"/element/{link}/click", {})
        path = os.path.join(self.downloads, shown)
        deadline = time.time() + 15
        while time.time() < deadline and not (os.path.exists(path) and shown in set(os.listdir(self.downloads)) - before):
            time.sleep(0.2)
        if not os.path.exists(path):
            self.fail(f"{fmt}: the click on the offer downloaded nothing (folder: {sorted(os.listdir(self.downloads))})")
            return
        data = open(path, "rb").read()
        with urllib.request.urlopen(href, timeout=30) as r:
            kind = r.headers.get("Content-Type")
            disposition = r.headers.get("Content-Disposition") or ""
            if r.read() != data:
                self.fail(f"{fmt}: the download differs from the file served")
        want = XLSX if fmt == "xlsx" else "text/csv; charset=utf-8"
        if kind != want:
            self.fail(f"{fmt}: served as {kind!r}")
        if f'filename="{shown}"' not in disposition:
            self.fail(f"{fmt}: named {disposition!r}")
        try:
            cells = workbook_cells(data) if fmt == "xlsx" else [c for row in csv.reader(io.StringIO(data.decode("utf-8"))) for c in row]
        except Exception as e:  # a file that does not open as its type
            self.fail(f"{fmt}: the file does not open: {e}")
            return
        # Codes are stored as numbers in the workbook: compare by their text.
        texts = {c[:-2] if re.fullmatch(r"\d+\.0", c or "") else c for c in cells}
        missing = [c for c in grid_codes if c not in texts]
        if missing:
            self.fail(f"{fmt}: the file lacks the grid's {missing[:5]} ({len(cells)} cells)")

    def run(self):
        b, lang = self.b, LANGUAGES[self.lang]
        b.s("POST", "/url", {"url": self.url})
        header = b.until("const h = document.querySelector('header b'); return h ? h.textContent : null;", "the header")
        if not header or not header.startswith(lang["header"]):
            self.fail(f"the header reads {header!r}")
        output = b.script("const o = document.querySelector('pre.output'); return o ? o.textContent : '';") or ""
        if lang["startup"] not in output:
            self.fail(f"the start-up line: {output[:200]!r}")
        if not self.click('nav.menu button[data-cmd="menu CA010901"]', "menu CA010901"):
            return
        codes = b.until("const g = document.querySelectorAll('div[data-name=\"Grid0\"] td[data-c=\"2\"]');"
                        " return g.length ? [...g].map(td => td.textContent.trim()).filter(t => /^\\d{4,}$/.test(t)) : null;",
                        "the accounts' grid") or []
        if len(codes) < 5:
            self.fail(f"the accounts' grid shows {codes}")
        # The header row stays in view as the grid's rows scroll.
        sticky = b.script("const th = document.querySelector('div[data-name=\"Grid0\"] tr.fixed th');"
                          " return th ? getComputedStyle(th).position : null;")
        if sticky != "sticky":
            self.fail(f"the grid's header row is {sticky!r}, not sticky")
        self.export(f"accounts-{self.lang}", "xlsx", codes[:5])
        self.export(f"accounts-{self.lang}", "csv", codes[:5])
        # The list of written files names each by what wrote it, in the login's language.
        listed = b.script("return [...document.querySelectorAll('.downloads a')].map(a => a.textContent);") or []
        if len(listed) != 2 or not all(t.startswith(lang["exported"]) for t in listed):
            self.fail(f"the written files are listed as {listed}")
        # Quit asks in the login's language; No keeps the portal, Yes ends it.
        self.click("header button[data-quit]", "quit")
        asked = b.until("const d = document.querySelector('.overlay .dialog[data-kind=quit]');"
                        " return d ? [d.querySelector('.prompt').textContent, [...d.querySelectorAll('button')].map(x => x.textContent)] : null;",
                        "the quit question")
        if not asked or asked[0] != lang["ask"] or asked[1] != [lang["yes"], lang["no"]]:
            self.fail(f"quit asks {asked!r}")
            return False
        self.click(".overlay [data-quitno]", "quit: No")
        if b.script("return !!document.querySelector('.overlay');"):
            self.fail("No left the question open")
        with urllib.request.urlopen(self.url.replace("/?token=", "/state?token="), timeout=30) as r:
            if r.status != 200:
                self.fail("after No the portal does not answer")
        self.click("header button[data-quit]", "quit again")
        self.click(".overlay [data-quityes]", "quit: Yes")
        return True


def test(frame):
    if not frame.start_browser():
        return SKIP
    browser, failures = frame.browser, []
    for i, lang in enumerate(LANGUAGES):
        downloads = os.path.join(frame.work, "downloads-" + lang)
        os.makedirs(downloads)
        browser.s("POST", "/goog/cdp/execute",
                  {"cmd": "Browser.setDownloadBehavior", "params": {"behavior": "allow", "downloadPath": downloads}})
        portal, url = frame.portal("co", (["--init"] if i == 0 else []) + ["--lang", lang, "--date", "2026-01-31"])
        if not url:
            failures.append(f"{lang}: the portal did not start")
            continue
        session = Session(browser, url, downloads, frame.artifacts, lang)
        quit_taken = session.run()
        failures += session.failures
        if quit_taken:
            try:
                portal.wait(20)
            except Exception:
                failures.append(f"{lang}: Yes did not end the portal")
            ended = browser.script("return document.getElementById('app').textContent;")
            print(f"{lang}: the page after quit: {ended!r}")
        for f in os.listdir(downloads):
            shutil.copy(os.path.join(downloads, f), frame.artifacts)
        stop_portal(portal)
    checks = 3 * 13
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-page-", test))
