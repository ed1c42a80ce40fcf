#!/usr/bin/env python3
"""The portal in a real browser: headless Chromium, driven through chromedriver, loads the page of
`caportal --web`, opens a function from the menu and finds the form's caption and a grid cell in the
DOM; a screenshot of the page is kept. Everything listens on 127.0.0.1 only.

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
        shot = browser.s("GET", "/screenshot")
        os.makedirs(os.path.dirname(os.path.abspath(args.screenshot)), exist_ok=True)
        with open(args.screenshot, "wb") as f:
            f.write(base64.b64decode(shot))
        print(f"screenshot: {args.screenshot}")
        for f in failures:
            print("FAIL: " + f)
        print(f"{3 - len(failures)} passed, {len(failures)} failed")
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
