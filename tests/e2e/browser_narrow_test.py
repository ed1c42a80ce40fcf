#!/usr/bin/env python3
"""The page in a window 800 pixels wide, in an English session (the widest captions) and a Chinese
one, on the demo company worked up to its voucher generation: every function of the menu is opened
by a click and what it asks is accepted as offered; in each form and dialog shown, every toolbar
button and every command button lies in the window once scrolled into view (its own container
scrolling, not the window past the page), and a click at its centre reaches it (nothing lies over
it). Toolbars narrower than their buttons wrap them; a form wider than the window scrolls in its
view. Every status bar shows each panel's text whole, on one line within the form: in every form of
the walks, and in the account settings (CA010901) of the English session at 1024 pixels too.

A browser that cannot be started (after a few tries) skips the test (exit 77).
"""
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import (answer_questions, browser_main, close_everything, every_function, menu_codes, press,  # noqa: E402
                          size_inside)

WIDTH = 800
LANGUAGES = ("en-US", "zh-CN")

# The buttons of the forms and dialogs shown that a person cannot reach: each scrolled into view
# (the containers that scroll it doing so), then found in the window and under its own centre.
UNREACHABLE = """
const out = [];
let seen = 0;
for (const b of document.querySelectorAll('div.form .toolbar button, div.form .toolbar select, div.form button.ctl')) {
  const cs = getComputedStyle(b);
  if (cs.display === 'none' || cs.visibility === 'hidden' || b.closest('[hidden]')) continue;
  ++seen;
  const name = (b.closest('div.form').dataset.form) + ' ' + (b.dataset.key || (b.closest('[data-name]') || b).dataset.name) +
               ' "' + b.textContent.trim().slice(0, 20) + '"';
  // A container that hides what overflows it scrolls for a script, not for a person: one that had
  // to scroll to show the button cuts it off.
  const hiding = [];
  for (let e = b.parentElement; e; e = e.parentElement) {
    const s = getComputedStyle(e);
    if (/hidden|clip/.test(s.overflowX + s.overflowY)) hiding.push([e, e.scrollLeft, e.scrollTop]);
  }
  b.scrollIntoView({block: 'nearest', inline: 'nearest'});
  const cut = hiding.find(([e, x, y]) => e.scrollLeft !== x || e.scrollTop !== y);
  for (const [e, x, y] of hiding) { e.scrollLeft = x; e.scrollTop = y; }
  if (cut) { out.push(name + ' is cut off by ' + (cut[0].dataset.name || cut[0].className)); continue; }
  const r = b.getBoundingClientRect();
  if (r.width < 4 || r.height < 4) { out.push(name + ' has no size'); continue; }
  if (r.left < 0 || r.top < 0 || r.right > innerWidth + 0.5 || r.bottom > innerHeight + 0.5) {
    out.push(name + ' lies out of the window at [' + [r.left, r.top, r.right, r.bottom].map(Math.round) + ']');
    continue;
  }
  const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
  if (!hit || !(hit === b || b.contains(hit)))
    out.push(name + ' is covered by ' + (hit ? hit.tagName.toLowerCase() + '.' + hit.className : 'nothing'));
}
window.scrollTo(0, 0);
return [seen, out, document.documentElement.scrollWidth - innerWidth];
"""


# The panels of the status bars shown whose text a person cannot read whole: on more than one line,
# or reaching out of its panel, its bar or the form.
CUT_PANELS = """
const out = [];
for (const bar of document.querySelectorAll('div.form .status')) {
  const form = bar.closest('div.form'), f = form.getBoundingClientRect(), b = bar.getBoundingClientRect();
  if (b.width === 0) continue;
  for (const p of bar.querySelectorAll('span')) {
    if (!p.textContent.trim()) continue;
    const range = document.createRange();
    range.selectNodeContents(p);
    const lines = new Set([...range.getClientRects()].filter(r => r.width > 0).map(r => Math.round(r.top)));
    const t = range.getBoundingClientRect(), r = p.getBoundingClientRect();
    if (lines.size > 1 || t.right > r.right + 1 || t.right > f.right + 1 || t.top < b.top - 1 || t.bottom > b.bottom + 1)
      out.push(form.dataset.form + ' "' + p.textContent.trim() + '" at [' + [t.left, t.top, t.right, t.bottom].map(Math.round) +
               '] in [' + [b.left, b.top, f.right, b.bottom].map(Math.round) + ']');
  }
}
return out;
"""


def status_bar_at(browser, url, width, artifacts, failures):
    """The account settings (CA010901) in a window `width` pixels wide: its status bar's texts whole."""
    size_inside(browser, width, 900)
    browser.s("POST", "/url", {"url": url})
    where = f"CA010901 at {width} pixels"
    if not press(browser, 'nav.menu button[data-cmd="menu CA010901"]', where, failures.append):
        return
    shown = browser.until("const b = document.querySelector('div.form[data-form=\"frmKMSet\"] .status span');"
                          " return b && b.textContent.trim() ? true : null;", where)
    browser.screenshot(os.path.join(artifacts, f"narrow-status-{width}.png"))
    if not shown:
        failures.append(f"{where}: no status bar shown")
    else:
        cut = browser.script(CUT_PANELS)
        if cut:
            failures.append(f"{where}: status bar texts cut: " + "; ".join(cut))
    close_everything(browser)


def walk(browser, url, lang, artifacts, failures):
    """Every function of the menu; the number of buttons checked."""
    checked = 0
    for code in every_function(browser, menu_codes(browser, url, lang, failures)):
        where = f"{lang} {code}"
        answer_questions(browser, where, failures, chinese=False)
        if browser.script("return !!document.querySelector('div.form');"):
            browser.screenshot(os.path.join(artifacts, f"narrow-{lang}-{code}.png"))
            seen, unreachable, wider = browser.script(UNREACHABLE)
            checked += seen
            if unreachable:
                failures.append(f"{where}: {len(unreachable)} of {seen} buttons out of reach: " + "; ".join(unreachable))
            if wider > 1:
                failures.append(f"{where}: the page is {wider} pixels wider than the window")
            cut = browser.script(CUT_PANELS)
            if cut:
                failures.append(f"{where}: status bar texts cut: " + "; ".join(cut))
    return checked


def test(frame):
    failed = frame.demo_browser()
    if failed is not None:
        return failed
    browser = frame.browser
    browser.s("POST", "/window/rect", {"width": WIDTH, "height": 900})
    inner = browser.script("return innerWidth;")
    if not inner or inner > WIDTH:
        print(f"FAIL: the window is {inner} pixels wide, not {WIDTH}")
        return 1
    failures = []
    for lang, url in frame.languages("co", LANGUAGES, ["--date", "2026-01-31"]):
        checked = walk(browser, url, lang, frame.artifacts, failures) if url else 0
        print(f"{lang}: {checked} buttons checked at {inner} pixels")
        # Every function of the menu with its buttons: a walk that drew few stopped early.
        if checked < 140:
            failures.append(f"{lang}: only {checked} buttons were drawn in the walk through the menu")
        # The English texts are the widest: the account settings' status bar at the widths where
        # the menu is wide (1024) and narrow (800).
        if url and lang == "en-US":
            for width in (1024, WIDTH):
                status_bar_at(browser, url, width, frame.artifacts, failures)
            size_inside(browser, WIDTH, 900)
    for f in failures:
        print("FAIL: " + f)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-narrow-", test))
