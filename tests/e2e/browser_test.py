#!/usr/bin/env python3
"""The portal in a real browser: headless Chromium, driven through chromedriver, loads the page of
`caportal --web`, opens a function from the menu and finds the form's caption and a grid cell in the
DOM. It opens the voucher line form, which fills the page's area without two visible controls lying
on each other (their boxes as the page lays them out) and with its toolbar's empty places drawn as
the room they keep, no control without a caption in its toolbar, and closes it through the page set-up drawn as its form; it answers a filter window
through its captioned fields; it presses a button of the portal's toolbar above the work in
process. Then, on a company whose January is closed, in each language the portal speaks (zh-CN,
zh-TW, en-US), it opens every function of the menu by a click, answers what each asks as a person
accepting what is offered, opens the dialogs of two toolbars and the choice of the cost accounting
system, and checks every hosted form and dialog: no two visible controls on each other, no caption
wrapping or cut in its button, no text wider or taller than its control (labels, buttons, check and
option boxes, tabs, frames' captions, combos' and lists' items, grid cells and headers, browse
buttons), no toolbar cutting buttons off, no English on the buttons of a Chinese session, no filter
field shown by its name. Screenshots of each are kept. Everything listens on 127.0.0.1 only.

A browser that cannot be started (after a few tries) skips the test (exit 77) rather than failing
it; anything the page does wrong fails it.
"""
import argparse
import base64
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

SKIP = 77
STARTS = 3           # tries at starting the browser
CLICKS = 3           # tries at a click on what the page drew again meanwhile
START_TIMEOUT = 40   # seconds for one try
STEP_TIMEOUT = 30    # seconds for the page to show what a step waits for
LANGUAGES = ("zh-CN", "zh-TW", "en-US")  # the login's languages the walk through the menu runs in
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
# The demo's script, and the line its work up to the voucher generation ends before.
DEMO, DEMO_INPUTS_END = "tools/caportal/demo.cas", "# The voucher generation (CA0618)"


def browser_tools():
    """Chromium and chromedriver, or None (said as a skip) where they are not installed."""
    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        print("SKIP: chromium or chromedriver is not installed (scripts/setup installs them)")
        return None
    return chromium, driver


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def call(base, method, path, body=None, timeout=STEP_TIMEOUT):
    data = None if body is None else json.dumps(body).encode()
    req = urllib.request.Request(base + path, data=data, method=method,
                                 headers={"Content-Type": "application/json"})
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return json.loads(r.read().decode() or "{}").get("value")
    except urllib.error.HTTPError as e:
        raise RuntimeError(f"{method} {path}: {e.code} {e.read().decode(errors='replace')[:500]}")


class Browser:
    def __init__(self, driver, chromium, workdir):
        self.driver, self.chromium, self.workdir = driver, chromium, workdir
        self.proc = None
        self.base = None
        self.session = None
        # Capabilities of the session beyond the browser's options (a test that answers the
        # browser's own questions itself asks for "unhandledPromptBehavior": "ignore").
        self.capabilities = {}

    def start(self):
        """Starts chromedriver and a headless session; True when both are up."""
        port = free_port()
        self.base = f"http://127.0.0.1:{port}"
        log = open(os.path.join(self.workdir, "chromedriver.log"), "ab")
        self.proc = subprocess.Popen([self.driver, f"--port={port}", "--allowed-ips=127.0.0.1"],
                                     stdout=log, stderr=subprocess.STDOUT)
        deadline = time.time() + START_TIMEOUT
        while time.time() < deadline:
            try:
                if call(self.base, "GET", "/status", timeout=5).get("ready"):
                    break
            except Exception:
                pass
            time.sleep(0.2)
        else:
            return False
        profile = tempfile.mkdtemp(prefix="profile-", dir=self.workdir)
        caps = {"capabilities": {"alwaysMatch": {"goog:chromeOptions": {
            "binary": self.chromium,
            "args": ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                     "--no-first-run", "--window-size=1280,900", f"--user-data-dir={profile}",
                     "--proxy-server=direct://", "--proxy-bypass-list=*"]}, **self.capabilities}}}
        try:
            value = call(self.base, "POST", "/session", caps, timeout=START_TIMEOUT)
            self.session = value["sessionId"]
            return True
        except Exception as e:
            print(f"browser start failed: {e}", file=sys.stderr)
            return False

    def stop(self):
        if self.session:
            try:
                call(self.base, "DELETE", f"/session/{self.session}", timeout=10)
            except Exception:
                pass
            self.session = None
        if self.proc:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
            self.proc = None

    def s(self, method, path, body=None):
        return call(self.base, method, f"/session/{self.session}{path}", body)

    def find(self, css):
        """The element for the selector, waited for; None when it never appears."""
        deadline = time.time() + STEP_TIMEOUT
        while time.time() < deadline:
            try:
                found = self.s("POST", "/elements", {"using": "css selector", "value": css})
            except RuntimeError:
                found = []
            if found:
                return list(found[0].values())[0]
            time.sleep(0.2)
        return None

    def text(self, element):
        return self.s("GET", f"/element/{element}/text")

    def text_of(self, css):
        """The text of what the selector finds, read as the page stands: an element found earlier
        may have been drawn again meanwhile (the page redraws its menu when the session starts)."""
        return self.until("const e = document.querySelector(arguments[0]); return e ? e.innerText : null;"
                          .replace("arguments[0]", json.dumps(css)), css)

    def script(self, body, *args):
        return self.s("POST", "/execute/sync", {"script": body, "args": list(args)})

    def until(self, body, what):
        """Waits until the page's script `body` returns a true value; that value, or None."""
        deadline = time.time() + STEP_TIMEOUT
        while time.time() < deadline:
            value = self.script(body)
            if value:
                return value
            time.sleep(0.2)
        print(f"waited in vain for {what}", file=sys.stderr)
        return None

    def screenshot(self, path):
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(base64.b64decode(self.s("GET", "/screenshot")))
        print(f"screenshot: {path}")

    def type_into(self, element, text):
        self.s("POST", f"/element/{element}/clear", {})
        self.s("POST", f"/element/{element}/value", {"text": text})


# The visible controls of a form that lie on each other, neither holding the other (a control within
# a frame's inside lies on nothing of it; an empty label covers nothing), by the boxes the page
# gives them; the buttons whose caption wraps or does not fit; the toolbars that cut buttons off;
# and the form's box beside the area it is drawn in.
LAYOUT = """
const form = document.querySelector('div.form[data-form="' + arguments[0] + '"]');
if (!form) return null;
const visible = e => { const r = e.getBoundingClientRect(), cs = getComputedStyle(e);
  return r.width > 0 && r.height > 0 && cs.visibility !== 'hidden' && cs.display !== 'none' && e.offsetParent !== null; };
const container = {};
for (const e of form.querySelectorAll('[data-name]')) if (e.dataset.in) container[e.dataset.name] = e.dataset.in;
const within = (a, b) => { for (let n = container[a], i = 0; n && i < 50; n = container[n], ++i) if (n === b) return true; return false; };
const insideFrame = (f, e) => { if (f.tagName !== 'FIELDSET') return false;
  const rf = f.getBoundingClientRect(), r = e.getBoundingClientRect();
  return r.left >= rf.left && r.right <= rf.right && r.top >= rf.top + 8 && r.bottom <= rf.bottom; };
const shown = [...form.querySelectorAll('.ctl:not(.holder)')].filter(visible)
  .filter(e => !(e.classList.contains('label') && e.textContent.trim() === '') && !e.classList.contains('line'));
const bad = [];
for (let i = 0; i < shown.length; ++i)
  for (let j = i + 1; j < shown.length; ++j) {
    const a = shown[i], b = shown[j];
    if (a.contains(b) || b.contains(a) || within(a.dataset.name, b.dataset.name) || within(b.dataset.name, a.dataset.name) ||
        insideFrame(a, b) || insideFrame(b, a)) continue;
    const ra = a.getBoundingClientRect(), rb = b.getBoundingClientRect();
    const w = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
    const h = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
    if (w > 1 && h > 1)
      bad.push(a.dataset.name + ' [' + [ra.left, ra.top, ra.width, ra.height].map(Math.round) + '] over ' +
               b.dataset.name + ' [' + [rb.left, rb.top, rb.width, rb.height].map(Math.round) + ']');
  }
const cramped = [];
for (const b of form.querySelectorAll('button, select.tool')) {
  if (!visible(b)) continue;
  const lines = new Set(), range = document.createRange();
  range.selectNodeContents(b);
  for (const r of range.getClientRects()) if (r.width > 0) lines.add(Math.round(r.top));
  if (lines.size > 1 || b.scrollWidth > b.clientWidth + 1)
    cramped.push((b.closest('[data-name]') || b).dataset.name + ' "' + b.textContent.trim() + '"');
}
for (const t of form.querySelectorAll('.toolbar'))
  if (visible(t) && t.scrollWidth > t.clientWidth + 1) cramped.push('the toolbar ' + t.dataset.name + ' cuts buttons off');
// A control a user acts on, reaching out of its frame, picture or tab page, or out of the form, is
// cut off there.
const inside = form.querySelector('.inside').getBoundingClientRect();
for (const e of shown.filter(e => e.matches('button, input, select, textarea, label.check, label.option'))) {
  const r = e.getBoundingClientRect();
  const holder = e.dataset.in && form.querySelector('[data-name="' + e.dataset.in + '"]:not(.holder)');
  const box = holder && ['FIELDSET'].includes(holder.tagName) || (holder && /picture|tabs/.test(holder.className))
              ? holder.getBoundingClientRect() : inside;
  if (r.right > box.right + 1 || r.bottom > box.bottom + 1 || r.left < box.left - 1 || r.top < box.top - 1)
    cramped.push(e.dataset.name + ' is cut off by ' + (box === inside ? 'the form' : e.dataset.in));
}
// A text wider or taller than the box it shows in is cut: captions, labels, check and option
// boxes, tabs, frames' captions, a combo's choice and a list's items, grid cells and headers, a grid
// cell's value in its input (with room for its browse button). A label that wraps within its box is
// whole; a line's glyphs may reach a little over a box lower than the line (2 pixels). A frame's
// caption sits on its border, cut only at its sides.
const ctx = document.createElement('canvas').getContext('2d');
const measured = (t, e) => { ctx.font = getComputedStyle(e).font; return ctx.measureText(t).width; };
const px = v => parseFloat(v) || 0;
const box = e => { const r = e.getBoundingClientRect(), cs = getComputedStyle(e);
  return {left: r.left + px(cs.borderLeftWidth), right: r.right - px(cs.borderRightWidth),
          top: r.top + px(cs.borderTopWidth), bottom: r.bottom - px(cs.borderBottomWidth),
          width: e.clientWidth - px(cs.paddingLeft) - px(cs.paddingRight)}; };
const cut = [];
const tell = (e, t, why) => cut.push((e.closest('[data-name]') || e).dataset.name + ' "' + t.trim().slice(0, 40) + '" ' + why);
const spill = (e, b, t, across) => {
  const range = document.createRange(); range.selectNodeContents(e);
  const r = range.getBoundingClientRect();
  if (r.width === 0) return;
  if (r.left < b.left - 1 || r.right > b.right + 1) tell(e, t, 'is wider than its box (' + Math.round(r.width) + ' in ' + Math.round(b.right - b.left) + ')');
  else if (!across && (r.top < b.top - 2 || r.bottom > b.bottom + 2)) tell(e, t, 'is taller than its box (' + Math.round(r.height) + ' in ' + Math.round(b.bottom - b.top) + ')');
};
const texts = [...form.querySelectorAll('.label, button, label.check, label.option, .grid th, .grid td.ro, .grid tr.total td')]
  .filter(e => visible(e) && e.textContent.trim() !== '' && !e.closest('.toolbar'));
for (const e of texts) spill(e, box(e), e.textContent);
for (const f of form.querySelectorAll('fieldset.frame > legend')) {
  const t = f.textContent.trim();
  if (t && visible(f.parentElement)) spill(f, box(f.parentElement), t, true);
}
for (const s of form.querySelectorAll('select.combo, select.list')) {
  if (!visible(s)) continue;
  const items = s.classList.contains('combo') ? [s.selectedOptions[0]].filter(o => o) : [...s.options];
  const room = box(s).width - (s.classList.contains('combo') ? 20 : 0);
  for (const o of items)
    if (measured(o.textContent, s) > room + 1) tell(s, o.textContent, 'is wider than its list');
}
for (const td of form.querySelectorAll('.grid td.edit')) {
  const i = td.querySelector('input'), b = td.querySelector('button.browse');
  if (!visible(td) || !i) continue;
  if (i.value && measured(i.value, i) > box(i).width + 1) tell(td, i.value, 'is wider than its cell');
  if (b) { const rb = b.getBoundingClientRect(), rt = td.getBoundingClientRect();
    if (rb.width < 12 || rb.right > rt.right + 1 || rb.left < rt.left - 1) tell(td, i.value, 'has its browse button cut'); }
}
const main = document.querySelector('main');
return {controls: shown.length, overlaps: bad, cramped: cramped, cut: cut, width: form.getBoundingClientRect().width,
        area: main.clientWidth};
"""

# The structured query's toolbar buttons (each with its key) and what its card shows: its labels,
# its grid's column headers, and whether the page shows a control's type where the card should be.
CARD = """
const f = document.querySelector('div.form[data-form="FrmMutiRpt"]');
if (!f) return null;
const card = f.querySelector('[data-name="ctlVoucher1"]');
return {buttons: [...f.querySelectorAll('.toolbar button[data-key]')].map(b => [b.dataset.key, b.textContent.trim()]),
        labels: card ? [...card.querySelectorAll('.label')].map(l => l.textContent.trim()).filter(t => t) : [],
        headers: card ? [...card.querySelectorAll('th')].map(t => t.textContent.trim()) : [],
        typed: f.textContent.includes('VoucherControl')};
"""
# The columns of the card's head and body documents: none may stand as a caption.
CARD_FIELDS = {"PartId", "bomid", "cInvCode", "cInvName", "cInvStd", "CoVersion", "CoVersionDesc", "LLC",
               "fInvStdCost", "fLaborStdCost", "fOmCost", "fManuFixCost", "fManuVarCost", "BaseQty", "ByproductFlag"}


def card_failures(browser, where):
    """What the structured query shows of keys and fields' names where captions belong."""
    card = browser.script(CARD)
    if not card:
        return [f"{where}: the structured query is not drawn"]
    out = []
    keyed = [key for key, text in card["buttons"] if text == key]
    if keyed:
        out.append(f"{where}: toolbar buttons captioned with their keys: {keyed}")
    named = [t for t in card["labels"] + card["headers"] if t in CARD_FIELDS or any(f + "=" in t for f in CARD_FIELDS)]
    if named:
        out.append(f"{where}: the card shows fields' names: {named}")
    if len(card["labels"]) < 12 or len(card["headers"]) < 5:
        out.append(f"{where}: the card shows {len(card['labels'])} labels and {len(card['headers'])} column headers")
    if card["typed"]:
        out.append(f"{where}: the page shows the control's type where the card belongs")
    return out


# The forms the page shows now: the hosted ones and a modal dialog over them.
FORMS = "return [...document.querySelectorAll('div.form')].map(f => f.dataset.form);"
# The open question's kind, when one is open.
ASKING = "const d = document.querySelector('.overlay .dialog'); return d ? d.dataset.kind : null;"
# English words on the buttons of the page, outside the forms' own data.
ENGLISH_BUTTONS = """
return [...document.querySelectorAll('button, a, .dialog .title, nav .head')]
  .map(e => e.textContent.trim()).filter(t => /^(OK|Cancel|Yes|No|Abort|Retry|Ignore|quit|menu|close|outputs)$/i.test(t) ||
                                              /session as a script/.test(t));
"""


def layout_failures(browser, name, where):
    """The layout faults of the form `name` as the page draws it."""
    layout = browser.script("return (function(){" + LAYOUT.replace("arguments[0]", json.dumps(name)) + "})();")
    if not layout:
        return [f"{where}: {name} is not drawn"]
    out = []
    if layout["overlaps"]:
        out.append(f"{where}: controls of {name} lying on each other: " + "; ".join(layout["overlaps"]))
    if layout["cramped"]:
        out.append(f"{where}: captions of {name} that wrap or do not fit: " + "; ".join(layout["cramped"]))
    if layout["cut"]:
        out.append(f"{where}: texts of {name} cut by their control: " + "; ".join(layout["cut"]))
    return out


def size_inside(browser, width, height):
    """Sizes the window around an inside (the page's viewport) of width x height; the inside it got.
    A loaded machine answers a new size late: the inside is read until it holds still, and after
    the correction until it is the size asked for (each for at most a few seconds)."""
    browser.s("POST", "/window/rect", {"width": width, "height": height})
    inner = browser.script("return [innerWidth, innerHeight];")
    for _ in range(20):
        time.sleep(0.1)
        again = browser.script("return [innerWidth, innerHeight];")
        if again == inner:
            break
        inner = again
    browser.s("POST", "/window/rect", {"width": 2 * width - inner[0], "height": 2 * height - inner[1]})
    for _ in range(50):
        inner = browser.script("return [innerWidth, innerHeight];")
        if inner == [width, height]:
            break
        time.sleep(0.1)
    return inner


def settle(browser):
    """Waits until the page has the answer of the last gesture."""
    time.sleep(0.3)
    browser.until("return document.body.style.cursor !== 'wait';", "the page to answer")


def session_script(url):
    """The lines of the session's script so far, as the portal at `url` keeps them (its transcript)."""
    with urllib.request.urlopen(url.replace("/?token=", "/transcript.cas?token="), timeout=STEP_TIMEOUT) as r:
        return r.read().decode().splitlines()


def leaving_asks(browser):
    """Whether leaving the page now asks first: the page's answer to the browser's "beforeunload",
    read where the browser reads it (the event's default prevented). Headless Chromium under its
    driver leaves without showing the question."""
    return bool(browser.script("const e = new Event('beforeunload', {cancelable: true});"
                               " window.dispatchEvent(e); return e.defaultPrevented;"))


def press(browser, css, what, fail):
    """A click on what the page draws, as the browser's input makes it (refused where something
    else lies over it), then the page's answer waited for; what went wrong goes to `fail`, a
    refusal of the page too. Whether the click was made."""
    for attempt in range(1, CLICKS + 1):
        e = browser.find(css)
        if not e:
            fail(f"{what}: nothing drawn for {css}")
            return False
        try:
            browser.s("POST", f"/element/{e}/click", {})
            break
        except RuntimeError as error:
            # The page may have drawn it again since it was found (it redraws its menu as the
            # session starts): the one drawn in its place is clicked, a few times at most.
            if "stale element reference" in str(error) and attempt < CLICKS:
                continue
            fail(f"{what}: the click did not reach {css}: {str(error)[:300]}")
            return False
    settle(browser)
    refused = browser.script("const r = document.querySelector('.refused'); return r ? r.textContent : null;")
    if refused:
        fail(f"{what}: the page refused: {refused}")
    return True


class Gestures:
    """A person's gestures on the page, each waited for, and what went wrong on the way; each
    browser test's own gestures build on these."""

    def __init__(self, browser, artifacts):
        self.b, self.artifacts, self.failures = browser, artifacts, []

    def fail(self, what):
        print(f"FAIL: {what}", flush=True)
        self.failures.append(what)

    def click(self, css, what):
        """A click on what the page draws, then the page's answer waited for (see `press`)."""
        return press(self.b, css, what, self.fail)

    def keys(self, text):
        """Keys typed by the person into whatever has the focus; the page's answer waited for."""
        down_up = []
        for ch in text:
            down_up += [{"type": "keyDown", "value": ch}, {"type": "keyUp", "value": ch}]
        self.b.s("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": down_up}]})
        self.b.s("DELETE", "/actions")
        settle(self.b)

    def tool(self, key, what, form=None):
        """Presses a toolbar button as drawn: the form's own toolbar or the portal's above it."""
        scope = f'div.form[data-form="{form}"] ' if form else ""
        return self.click(f'{scope}.toolbar button[data-key="{key}"], {scope}.portalbar button[data-key="{key}"]', what)

    def filter_ok(self, what):
        """The filter window taken by its OK, its fields as they stand."""
        return self.click('.overlay .dialog[data-kind="filter"] button[type="submit"]', what)

    def box(self, prompt, answer, what, seen=None):
        """The message box, its text holding `prompt`, answered by its button `answer` (after
        `seen(what)`, when given, looked at it); the texts of its buttons, None when no box showed."""
        shown = self.b.until("const d = document.querySelector('.overlay .dialog[data-kind=msgbox]');"
                             " return d ? [d.querySelector('.prompt').textContent,"
                             " [...d.querySelectorAll('button')].map(b => b.textContent)] : null;", what)
        if not shown:
            self.fail(f"{what}: no message box")
            return None
        if seen:
            seen(what)
        if prompt not in shown[0]:
            self.fail(f"{what}: the box says {shown[0]!r}, not {prompt!r}")
        self.click(f'.overlay .dialog button[data-cmd="answer {answer}"]', what)
        return shown[1]


class PageGestures(Gestures):
    """Gestures on the page of the portal at `url`, whose session's script they read back."""

    def __init__(self, browser, url, artifacts):
        super().__init__(browser, artifacts)
        self.url = url

    def transcript(self):
        return session_script(self.url)

    def verdict(self, stored, wanted):
        """Once the portal has ended: a failure for each (text, what) of `wanted` whose text the
        company's read-back `stored` lacks, the failures counted; the test's exit code."""
        for text, what in wanted:
            if text not in stored:
                self.fail(f"{what} is not stored: {stored[-600:]!r}")
        print(f"{len(self.failures)} failures")
        return 1 if self.failures else 0


def answer_questions(browser, where, failures, screenshots=None, entries=None, chinese=True):
    """Answers what the module asks, as a person accepting what is offered: a window by its OK
    (after typing the entries given for fields that offer nothing), a box by its default button.
    The texts of the boxes' buttons are checked for a Chinese login on the way."""
    for _ in range(6):
        kind = browser.script(ASKING)
        if not kind:
            return
        if screenshots:
            browser.screenshot(screenshots)
        if kind == "msgbox":
            english = browser.script(ENGLISH_BUTTONS) if chinese else None
            if english:
                failures.append(f"{where}: a box of a Chinese session with the buttons {english}")
            browser.script("(document.querySelector('.overlay .dialog button.default') || "
                           "document.querySelector('.overlay .dialog button')).click();")
        else:
            labels = browser.script("return [...document.querySelectorAll('.dialog label.field')].map("
                                    "l => [l.querySelector('[data-key]').dataset.key, l.firstChild.textContent]);")
            for key, caption in labels or []:
                if caption == key:
                    failures.append(f"{where}: the {kind} window shows the field {key} by its name")
            for key, value in (entries or {}).items():
                browser.script("const i = document.querySelector('.overlay .dialog [data-key=\"' + arguments[0] + '\"]');"
                               " if (i && !i.value) i.value = arguments[1];", key, value)
            browser.script("document.querySelector('.overlay .dialog button[type=submit]').click();")
        settle(browser)


def close_everything(browser):
    """Closes the dialog over the page and the open forms, as a person does."""
    for _ in range(8):
        if browser.script("return !!document.querySelector('.overlay');"):
            # The window's cancel, the box's default button, else the dialog's exit or cancel button.
            browser.script("""
const o = document.querySelector('.overlay');
for (const pick of ['.dialog button[data-cmd$=" cancel"]', '.dialog button.default', '.dialog button',
                    '[data-name=cmdExit]', '[data-name=CancelCmd]', '[data-name=cmdCancel]', '[data-name=Command2]',
                    '[data-name=Command1]']) {
  const b = o.querySelector(pick);
  if (b && !b.disabled) { b.click(); break; }
}""")
        elif browser.script("return !!document.querySelector('.forms button[data-cmd^=close]');"):
            browser.script("document.querySelector('.forms button[data-cmd^=close]').click();")
        else:
            return
        settle(browser)


def start_browser(browser):
    """Starts the browser, a few tries at most (a machine under load may miss the first)."""
    for attempt in range(1, STARTS + 1):
        if browser.start():
            return True
        print(f"the browser did not start (try {attempt} of {STARTS})", file=sys.stderr)
        browser.stop()
        time.sleep(2)
    return False


def start_portal(portal, work, folder, args):
    """Starts the portal in a browser on the company in `folder`; its process and address."""
    out = open(os.path.join(work, folder + ".out"), "w+")
    proc = subprocess.Popen([portal, "--db", os.path.join(work, folder), "--web", "--port", "0"] + args,
                            stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=work)
    deadline = time.time() + 60
    while time.time() < deadline and proc.poll() is None:
        out.seek(0)
        m = re.search(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{32}", out.read())
        if m:
            return proc, m.group(0)
        time.sleep(0.1)
    out.seek(0)
    print("FAIL: the portal did not show its address\n" + out.read())
    return proc, None


def stop_portal(proc):
    if proc and proc.poll() is None:
        proc.terminate()
        try:
            proc.wait(20)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()


class Frame:
    """What a browser test run with --portal and --artifacts works with: the portal program, a
    folder of its own, the artifacts' folder, the browser (started by `start_browser`) and the
    options it was run with; the portals it starts through `portal` are stopped, and the folder
    removed, at its end."""

    def __init__(self, program, artifacts, work, browser, args):
        self.program, self.artifacts, self.work, self.browser, self.args = program, artifacts, work, browser, args
        self.portals = []

    def start_browser(self):
        if start_browser(self.browser):
            return True
        print("SKIP: the browser could not be started; see chromedriver.log")
        return False

    def portal(self, folder, args):
        """The portal in a browser on the company in `folder`: its process and address."""
        proc, url = start_portal(self.program, self.work, folder, args)
        self.portals.append(proc)
        return proc, url

    def script(self, folder, text, init=False, timeout=120):
        """Runs a portal script on the company in `folder` (made first with `init`); the finished
        process, with what it printed."""
        with open(os.path.join(self.work, folder + "-script.cas"), "w", encoding="utf-8") as f:
            f.write(text)
        return subprocess.run([self.program, "--db", os.path.join(self.work, folder), "--script", folder + "-script.cas"]
                              + (["--init"] if init else []), cwd=self.work, capture_output=True, text=True, timeout=timeout)

    def demo_inputs(self, folder, script=DEMO, until=DEMO_INPUTS_END):
        """A demo company in `folder`, worked as the portal script `script` (a path from the
        tree's root) works it up to its first line that begins with `until`: by default as the
        demo works it up to its voucher generation (the month's inputs, the calculation, the
        voucher lines completed). None when it was, else what the portal said."""
        with open(os.path.join(ROOT, script), encoding="utf-8") as f:
            text = f.read()
        cut = re.search("^" + re.escape(until), text, re.M)
        made = self.script(folder, text[:cut.start()], init=True, timeout=300)
        return None if made.returncode == 0 else made.stdout[-3000:] + made.stderr[-2000:]

    def demo_browser(self):
        """The demo company in "co" worked up to its voucher generation (see `demo_inputs`), then
        the browser started: None when both are, else the test's exit code (SKIP without a browser)."""
        said = self.demo_inputs("co")
        if said:
            print("FAIL: the demo's inputs could not be worked:\n" + said)
            return 1
        return None if self.start_browser() else SKIP

    def demo_page(self, entry):
        """The demo company in "co" worked up to its voucher generation and the browser started (see
        `demo_browser`), then served on 31 January 2026 by a portal whose page shows the menu entry
        `entry` (see `page`): the portal's process, its address and None, or the test's exit code in
        place of None when something did not come (SKIP without a browser)."""
        failed = self.demo_browser()
        if failed is not None:
            return None, None, failed
        portal, url = self.page("co", ["--date", "2026-01-31"], entry)
        return portal, url, None if url else 1

    def page(self, folder, args, entry):
        """The portal on the company in `folder` with `args`, its page loaded in the started browser
        until its menu shows the entry `entry` (a menu code): its process and address, the address
        None when either did not come (said as a failure)."""
        proc, url = self.portal(folder, args)
        if url:
            self.browser.s("POST", "/url", {"url": url})
            if not self.browser.find(f'nav.menu button[data-cmd="menu {entry}"]'):
                print(f"FAIL: the page shows no menu entry {entry}")
                url = None
        return proc, url

    def languages(self, source, languages, args):
        """A copy of the company in `source` for each language, each served by a portal in a
        session of that language with `args`: the language and the portal's address (None when
        it did not start), the portal stopped once the language is done with."""
        for lang in languages:
            folder = f"{source}-{lang}"
            shutil.copytree(os.path.join(self.work, source), os.path.join(self.work, folder))
            proc, url = self.portal(folder, args + ["--lang", lang])
            yield lang, url
            stop_portal(proc)


def browser_main(prefix, test, options=None):
    """Runs `test(frame)` in a Frame of a folder named after `prefix`; its exit code (SKIP where
    the browser is not installed). `options(parser)` adds the test's own options to --portal and
    --artifacts."""
    ap = argparse.ArgumentParser()
    ap.add_argument("--portal", required=True)
    ap.add_argument("--artifacts", required=True)
    if options:
        options(ap)
    args = ap.parse_args()
    args.portal, args.artifacts = os.path.abspath(args.portal), os.path.abspath(args.artifacts)
    tools = browser_tools()
    if not tools:
        return SKIP
    chromium, driver = tools
    os.makedirs(args.artifacts, exist_ok=True)
    work = tempfile.mkdtemp(prefix=prefix)
    frame = Frame(args.portal, args.artifacts, work, Browser(driver, chromium, work), args)
    try:
        return test(frame)
    finally:
        frame.browser.stop()
        for proc in frame.portals:
            stop_portal(proc)
        shutil.rmtree(work, ignore_errors=True)


def menu_codes(browser, url, lang, failures):
    """The page at `url` loaded: the codes of its menu once it shows (none, said as a failure, when
    it does not)."""
    browser.s("POST", "/url", {"url": url})
    codes = None
    deadline = time.time() + STEP_TIMEOUT
    while time.time() < deadline and not codes:
        codes = browser.script("return [...document.querySelectorAll('nav.menu button[data-cmd]')].map(b => b.dataset.cmd.slice(5));")
        time.sleep(0.2)
    if not codes:
        failures.append(f"the menu of the {lang} session did not show")
    return codes or []


def every_function(browser, codes):
    """Each function of the menu in turn, opened by a click: yields its code once the page has
    answered the click (what it asks still open), then closes what it opened."""
    for code in codes:
        browser.script("document.querySelector('nav.menu button[data-cmd=\"menu ' + arguments[0] + '\"]').click();", code)
        settle(browser)
        yield code
        close_everything(browser)


def walk_every_function(browser, url, artifacts, failures, lang="zh-CN"):
    """Every function of the menu, opened by a click on a company whose January is closed, logged
    in on the last day of February in the language `lang`: each hosted form and each dialog it
    shows lies out at the page's size with its texts whole, its filter window shows captions, the
    boxes of a Chinese session speak Chinese. The dialogs a toolbar opens are opened by a click on
    the toolbar as drawn (the portal's toolbar above the form)."""
    chinese = lang.startswith("zh")
    codes = menu_codes(browser, url, lang, failures)
    if not codes:
        return 0
    english = browser.script(ENGLISH_BUTTONS) if chinese else None
    if english:
        failures.append(f"the page of a Chinese session shows {english}")
    # Toolbar presses that open a dialog, each after its function opened.
    dialogs = {"CA0311": "getdata", "CA0618": "setup"}
    # A filter that offers no default, as a person fills it: the structured query's product and version.
    entries = {"CA0621": {"cinvcode": "F001", "coversion": "202601001"}}
    checked = 0
    for code in every_function(browser, codes):
        where = f"{lang} menu {code}"
        answer_questions(browser, where, failures, os.path.join(artifacts, f"walk-{lang}-{code}-asked.png"), entries.get(code),
                         chinese)
        forms = browser.script(FORMS)
        if forms:
            browser.screenshot(os.path.join(artifacts, f"walk-{lang}-{code}.png"))
        for name in forms:
            failures.extend(layout_failures(browser, name, where))
            checked += 1
        if code == "CA0621":
            failures.extend(card_failures(browser, where))
        key = dialogs.get(code)
        if key and forms:
            button = browser.script("const b = document.querySelector('.toolbar button[data-key=\"' + arguments[0] + '\"]');"
                                    " if (!b) return null; b.click(); return b.textContent;", key)
            if not button:
                failures.append(f"{where}: no toolbar button {key} drawn")
            settle(browser)
            answer_questions(browser, where + " " + key, failures, chinese=chinese)
            dialog = browser.script("const f = document.querySelector('.overlay div.form'); return f ? f.dataset.form : null;")
            if not dialog:
                failures.append(f"{where}: the button {key} ({button}) opened no dialog")
            else:
                browser.screenshot(os.path.join(artifacts, f"walk-{lang}-{code}-{key}.png"))
                failures.extend(layout_failures(browser, dialog, f"{where} {key}"))
                checked += 1
    # The choice of the cost accounting system has no menu entry: the portal command opens it.
    command = browser.find('form.command input[name="value"]')
    if command:
        browser.type_into(command, "hsmethod\ue007")
        if browser.until("return document.querySelector('.overlay div.form[data-form=\"frmHSMethodSetup\"]');", "the dialog"):
            browser.screenshot(os.path.join(artifacts, f"walk-{lang}-hsmethod.png"))
            failures.extend(layout_failures(browser, "frmHSMethodSetup", f"{lang} hsmethod"))
            checked += 1
        else:
            failures.append(f"{lang}: hsmethod opened no dialog")
        close_everything(browser)
    return checked


def test(frame):
    portal, url = frame.portal("co", ["--init"])
    if not url:
        return 1
    if not frame.start_browser():
        return SKIP
    browser, artifacts = frame.browser, frame.artifacts
    browser.s("POST", "/url", {"url": url})
    failures = []
    item = browser.find('nav.menu button[data-cmd="menu CA010901"]')
    if not item:
        print("FAIL: the page shows no menu entry CA010901")
        return 1
    # The entry shows the code with the function's caption in the login's language.
    entry = browser.text_of('nav.menu button[data-cmd="menu CA010901"]') or ""
    if " ".join(entry.split()) != "CA010901 科目设置":
        failures.append(f"menu entry: {entry!r}")
    # The page may draw the menu again as the session's start-up ends: the click is made on the
    # entry drawn then.
    press(browser, 'nav.menu button[data-cmd="menu CA010901"]', "menu CA010901", failures.append)
    caption = browser.find('div.form[data-form="frmKMSet"] > .caption')
    if not caption:
        failures.append("the form frmKMSet did not open from the menu")
    elif browser.text(caption) != "科目设置":
        failures.append(f"caption: {browser.text(caption)!r}")
    cell = browser.find('div[data-name="Grid0"] td[data-r="3"][data-c="2"]')
    if not cell:
        failures.append("no grid cell Grid0 row 3 col 2")
    elif browser.text(cell) != "510101":
        failures.append(f"grid cell: {browser.text(cell)!r}")
    browser.screenshot(os.path.join(artifacts, "portal-browser.png"))
    checks = 3

    # The voucher line form fills the page's area, its own Form_Resize laying it out; no two of
    # its visible controls lie on each other.
    checks += 2
    close = browser.find('button[data-cmd="close frmKMSet"]')
    if close:
        browser.s("POST", f"/element/{close}/click", {})
        browser.until("return !document.querySelector('div.form[data-form=\"frmKMSet\"]');", "frmKMSet to close")
    item = browser.find('nav.menu button[data-cmd="menu CA0619"]')
    if not item:
        failures.append("no menu entry CA0619")
    else:
        browser.s("POST", f"/element/{item}/click", {})
        # Opening it re-opens the demo's reversed labour voucher and says so in a box: taken.
        if browser.until("return !!document.querySelector('.overlay .dialog[data-kind=msgbox]');",
                         "the box on the re-opened lines"):
            browser.script("(document.querySelector('.overlay .dialog button.default') || "
                           "document.querySelector('.overlay .dialog button')).click();")
            browser.until("return !document.querySelector('.overlay');", "the box to close")
        else:
            failures.append("the voucher line form said nothing of the reversed voucher's lines it re-opened")
        opened = browser.find('div.form[data-form="frmvofin"]')
        # The page sends its area once it is drawn: wait for the form to take it.
        layout = browser.until(
            "const l = (function(){" + LAYOUT.replace("arguments[0]", "'frmvofin'") + "})();"
            " return l && l.width >= 0.9 * l.area ? l : null;", "the voucher line form at the page's size")
        if opened and not layout:
            layout = browser.script("return (function(){" + LAYOUT.replace("arguments[0]", "'frmvofin'") + "})();")
        browser.screenshot(os.path.join(artifacts, "portal-voucher-lines.png"))
        if not layout:
            failures.append("the voucher line form did not open")
        else:
            if layout["width"] < 0.9 * layout["area"]:
                failures.append(f"the voucher line form is {layout['width']}px wide in an area of {layout['area']}px")
            if layout["controls"] < 5 or layout["overlaps"] or layout["cramped"]:
                failures.append(f"{layout['controls']} visible controls of the voucher line form, lying on each other: "
                                + "; ".join(layout["overlaps"] + layout["cramped"]))
        # The toolbar's places for a text box and a list, with nothing placed in them, show as the
        # room they keep: no control without a caption stands there, and no button bears their keys.
        places = browser.script(
            "return [...document.querySelectorAll('div.form[data-form=frmvofin] .toolbar .place')].map(e => e.tagName + ':' + e.dataset.key);")
        if places != ["SPAN:txt", "SPAN:combol"]:
            failures.append(f"the voucher line form's toolbar places: {places}")
        uncaptioned = browser.script(
            "return [...document.querySelectorAll('div.form[data-form=frmvofin] .toolbar')].flatMap(t => [...t.querySelectorAll('input, select')])"
            ".filter(e => !e.title && !(e.options && e.options.length && e.options[0].textContent.trim())).map(e => e.outerHTML.slice(0, 80));")
        if uncaptioned:
            failures.append(f"the voucher line form's toolbar holds controls without a caption: {uncaptioned}")
        keyed = browser.script(
            "return [...document.querySelectorAll('div.form[data-form=frmvofin] .toolbar button')].map(b => b.textContent.trim())"
            ".filter(t => t === 'txt' || t === 'combol');")
        if keyed:
            failures.append(f"buttons reading {keyed} in the voucher line form's toolbar")
        # The form's page set-up (a public operation, called from the command line) is drawn as
        # its form and takes its OK; the close then keeps those settings without asking.
        command = browser.find('form.command input[name="value"]')
        if command:
            browser.type_into(command, "call SetupPrint\ue007")
            if browser.find('.dialog[data-kind="pagesetup"] select[data-key="paper"]'):
                browser.s("POST", f"/element/{browser.find('.dialog[data-kind=pagesetup] button[type=submit]')}/click", {})
            else:
                failures.append("the voucher line form's page set-up was not drawn as a form")
            browser.until("return !document.querySelector('.overlay');", "the page set-up to close")
        close = browser.find('button[data-cmd="close frmvofin"]')
        if close:
            browser.s("POST", f"/element/{close}/click", {})
            browser.until("return !document.querySelector('.overlay') && !document.querySelector('div.form');",
                          "the voucher line form to close")

    # A filter window shows its fields by their captions, with their defaults, a list by its
    # values' names; the person answers through them.
    checks += 4
    item = browser.find('nav.menu button[data-cmd="menu CA0115"]')
    period = None
    if item:
        browser.s("POST", f"/element/{item}/click", {})
        period = browser.find('.dialog[data-kind="filter"] input[data-key="A.iperiod"]')
    if not period:
        failures.append("the filter window of CA0115 shows no period field")
    else:
        labels = browser.script("return [...document.querySelectorAll('.dialog label.field > span:first-child')].map(s => s.textContent);")
        if labels != ["会计期间", "成本对象类型"]:
            failures.append(f"the filter's fields: {labels}")
        default = browser.script(
            "const i = document.querySelector('.dialog[data-kind=\"filter\"] select[data-key=\"cotype\"]');"
            " return i ? [i.value, i.selectedOptions[0].textContent] : null;")
        if default != ["委外成本对象(当月)", "委外成本对象(当月)"]:
            failures.append(f"the filter's default cost object type: {default!r}")
        browser.screenshot(os.path.join(artifacts, "portal-filter.png"))
        browser.type_into(period, "1")
        browser.script("document.querySelector('.dialog select[data-key=\"cotype\"]').value = '委外成本对象';")
        browser.s("POST", f"/element/{browser.find('.dialog[data-kind=filter] button[type=submit]')}/click", {})
        if not browser.until("return !document.querySelector('.overlay') && document.querySelector('div.form');",
                             "the function after its filter"):
            failures.append("the filter's answer opened no form")
        with urllib.request.urlopen(url.replace("/?token=", "/transcript.cas?token="), timeout=STEP_TIMEOUT) as r:
            script = r.read().decode()
        if "filter * A.iperiod=1 cotype=委外成本对象\nmenu CA0115\n" not in script:
            failures.append("the session's script lacks the filter's answer:\n" + script)
        if "pick pagesetup * paper=9 orientation=0 left=200 top=200 right=200 bottom=200\n" not in script:
            failures.append("the session's script lacks the page set-up's answer:\n" + script)

    # The portal's toolbar of the work in process, drawn above the form with its captions;
    # a click on "取数" opens the action runner, on January, whose cost objects it takes for (a
    # month that lists none has nothing to take, and says so).
    checks += 1
    close_everything(browser)
    item = browser.find('nav.menu button[data-cmd="menu CA0311"]')
    if item:
        browser.s("POST", f"/element/{item}/click", {})
        settle(browser)
        period = browser.find('.dialog[data-kind="filter"] input[data-key="A.iperiod"]')
        if period:
            browser.type_into(period, "1")
        answer_questions(browser, "menu CA0311", failures)
    getdata = browser.find('div.form[data-form="frmenmopnew"] > .portalbar button[data-key="getdata"]')
    if not getdata or browser.text(getdata) != "取数":
        failures.append("the work in process shows no toolbar button 取数 above the form")
    else:
        browser.s("POST", f"/element/{getdata}/click", {})
        if not browser.find('.overlay div.form[data-form="frmGetOption"]'):
            failures.append("取数 opened no action runner")
        browser.screenshot(os.path.join(artifacts, "portal-toolbar.png"))
    close_everything(browser)
    stop_portal(portal)

    # Every function and its dialogs on a company whose January is closed (the January of the
    # month's script), the session logged in on the last day of February, in each language the
    # portal speaks: each walk on its own copy of the company, as a walk accepts what it is asked.
    checks += len(LANGUAGES)
    said = frame.demo_inputs("closed", "tests/e2e/month_cycle.cas", "#! --date 2026-02-28")
    if said:
        failures.append("January could not be closed:\n" + said)
    else:
        for lang, url in frame.languages("closed", LANGUAGES, ["--date", "2026-02-28"]):
            walked = walk_every_function(browser, url, artifacts, failures, lang) if url else 0
            # Twenty functions show a form or dialog, two toolbars a dialog, and the portal command one.
            if walked < 23:
                failures.append(f"only {walked} forms and dialogs were drawn in the {lang} walk through the menu")

    for f in failures:
        print("FAIL: " + f)
    print(f"{checks - len(failures)} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(browser_main("morvane-browser-", test))
