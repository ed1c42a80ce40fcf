#!/usr/bin/env python3
"""The portal in a real browser: headless Chromium, driven through chromedriver, loads the page of
`caportal --web`, opens a function from the menu and finds the form's caption and a grid cell in the
DOM. It opens the voucher line form, which fills the page's area without two visible controls lying
on each other (their boxes as the page lays them out), and closes it through the page set-up drawn
as its form; it answers a filter window through its fields. Screenshots of the page, the voucher
line form and the filter window are kept. Everything listens on 127.0.0.1 only.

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
START_TIMEOUT = 40   # seconds for one try
STEP_TIMEOUT = 30    # seconds for the page to show what a step waits for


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
                     "--proxy-server=direct://", "--proxy-bypass-list=*"]}}}}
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


# The visible controls of a form that lie on each other, neither holding the other, by the boxes the
# page gives them; and the form's box beside the area it is drawn in.
OVERLAPS = """
const form = document.querySelector('div.form[data-form="' + arguments[0] + '"]');
if (!form) return null;
const shown = [...form.querySelectorAll('.ctl')].filter(e => {
  const r = e.getBoundingClientRect(), cs = getComputedStyle(e);
  return r.width > 0 && r.height > 0 && cs.visibility !== 'hidden' && cs.display !== 'none' && e.offsetParent !== null;
});
const bad = [];
for (let i = 0; i < shown.length; ++i)
  for (let j = i + 1; j < shown.length; ++j) {
    const a = shown[i], b = shown[j];
    if (a.contains(b) || b.contains(a)) continue;
    const ra = a.getBoundingClientRect(), rb = b.getBoundingClientRect();
    const w = Math.min(ra.right, rb.right) - Math.max(ra.left, rb.left);
    const h = Math.min(ra.bottom, rb.bottom) - Math.max(ra.top, rb.top);
    if (w > 1 && h > 1)
      bad.push(a.dataset.name + ' [' + [ra.left, ra.top, ra.width, ra.height].map(Math.round) + '] over ' +
               b.dataset.name + ' [' + [rb.left, rb.top, rb.width, rb.height].map(Math.round) + ']');
  }
const main = document.querySelector('main');
return {controls: shown.length, overlaps: bad, width: form.getBoundingClientRect().width, area: main.clientWidth};
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--portal", required=True)
    ap.add_argument("--screenshot", required=True)
    args = ap.parse_args()
    args.portal = os.path.abspath(args.portal)

    chromium = shutil.which("chromium") or shutil.which("chromium-browser")
    driver = shutil.which("chromedriver")
    if not chromium or not driver:
        print("SKIP: chromium or chromedriver is not installed (scripts/setup installs them)")
        return SKIP

    work = tempfile.mkdtemp(prefix="morvane-browser-")
    portal = None
    browser = Browser(driver, chromium, work)
    try:
        out = open(os.path.join(work, "portal.out"), "w+")
        portal = subprocess.Popen([args.portal, "--db", os.path.join(work, "co"), "--init", "--web", "--port", "0"],
                                  stdout=out, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, cwd=work)
        url = None
        deadline = time.time() + 60
        while time.time() < deadline and portal.poll() is None:
            out.seek(0)
            m = re.search(r"http://127\.0\.0\.1:\d+/\?token=[0-9a-f]{32}", out.read())
            if m:
                url = m.group(0)
                break
            time.sleep(0.1)
        if not url:
            out.seek(0)
            print("FAIL: the portal did not show its address\n" + out.read())
            return 1

        for attempt in range(1, STARTS + 1):
            if browser.start():
                break
            print(f"the browser did not start (try {attempt} of {STARTS})", file=sys.stderr)
            browser.stop()
            time.sleep(2)
        else:
            print("SKIP: the browser could not be started; see chromedriver.log")
            return SKIP

        browser.s("POST", "/url", {"url": url})
        failures = []
        item = browser.find('nav.menu button[data-cmd="menu CA010901"]')
        if not item:
            print("FAIL: the page shows no menu entry CA010901")
            return 1
        # The entry shows the code with the function's caption in the login's language.
        if " ".join(browser.text(item).split()) != "CA010901 科目设置":
            failures.append(f"menu entry: {browser.text(item)!r}")
        browser.s("POST", f"/element/{item}/click", {})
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
        browser.screenshot(args.screenshot)
        artifacts = os.path.dirname(os.path.abspath(args.screenshot))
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
            opened = browser.find('div.form[data-form="frmvofin"]')
            # The page sends its area once it is drawn: wait for the form to take it.
            layout = browser.until(
                "const l = (function(){" + OVERLAPS.replace("arguments[0]", "'frmvofin'") + "})();"
                " return l && l.width >= 0.9 * l.area ? l : null;", "the voucher line form at the page's size")
            if opened and not layout:
                layout = browser.script("return (function(){" + OVERLAPS.replace("arguments[0]", "'frmvofin'") + "})();")
            browser.screenshot(os.path.join(artifacts, "portal-voucher-lines.png"))
            if not layout:
                failures.append("the voucher line form did not open")
            else:
                if layout["width"] < 0.9 * layout["area"]:
                    failures.append(f"the voucher line form is {layout['width']}px wide in an area of {layout['area']}px")
                if layout["controls"] < 5 or layout["overlaps"]:
                    failures.append(f"{layout['controls']} visible controls of the voucher line form, lying on each other: "
                                    + "; ".join(layout["overlaps"]))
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

        # A filter window shows its fields with their defaults; the person answers through them.
        checks += 3
        item = browser.find('nav.menu button[data-cmd="menu CA0115"]')
        period = None
        if item:
            browser.s("POST", f"/element/{item}/click", {})
            period = browser.find('.dialog[data-kind="filter"] input[data-key="A.iperiod"]')
        if not period:
            failures.append("the filter window of CA0115 shows no period field")
        else:
            kind = browser.find('.dialog[data-kind="filter"] input[data-key="cotype"]')
            default = browser.script(
                "const i = document.querySelector('.dialog[data-kind=\"filter\"] input[data-key=\"cotype\"]');"
                " return i ? i.value : null;")
            if default != "委外成本对象(当月)":
                failures.append(f"the filter's default cost object type: {default!r}")
            browser.screenshot(os.path.join(artifacts, "portal-filter.png"))
            browser.type_into(period, "1")
            browser.type_into(kind, "委外成本对象")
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

        for f in failures:
            print("FAIL: " + f)
        print(f"{checks - len(failures)} passed, {len(failures)} failed")
        return 1 if failures else 0
    finally:
        browser.stop()
        if portal and portal.poll() is None:
            portal.terminate()
            try:
                portal.wait(20)
            except subprocess.TimeoutExpired:
                portal.kill()
                portal.wait()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
