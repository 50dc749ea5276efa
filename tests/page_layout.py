#!/usr/bin/python3
"""Measures the report's page in a real browser (Chromium through Selenium), at a desktop's
1280 x 800 and a phone's 390 x 844, and prints each problem on a line of its own:

  - the page scrolls sideways;
  - a listed table's name, rows, change or mark lies outside the viewport;
  - an axis label of a chart lies outside its chart;
  - at the phone's width, a text is drawn smaller than 11 px (an SVG's text as it is scaled).

  tests/page_layout.py PAGE.html      exit 0: none; 1: problems; 77: no browser or Selenium
"""

import os
import shutil
import sys
import tempfile

try:
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
except ImportError:
    print("python3-selenium is not installed")
    sys.exit(77)

SIZES = [("desktop", 1280, 800, False), ("phone", 390, 844, True)]

# Runs in the page: returns the problems found at the current viewport.
MEASURE = r"""
const minimum = arguments[0];
const problems = [];
const width = window.innerWidth;
const inside = (r) => r.left >= -0.5 && r.right <= width + 0.5;
const shown = (e) => {
  const s = getComputedStyle(e);
  return s.display !== 'none' && s.visibility !== 'hidden' && e.getClientRects().length > 0;
};
if (document.documentElement.scrollWidth > width)
  problems.push('the page scrolls sideways: ' + document.documentElement.scrollWidth + ' px wide');
for (const row of document.querySelectorAll('#growth tbody tr')) {
  const name = (row.querySelector('td.name') || row.cells[0]).textContent;
  for (const kind of ['name', 'rows', 'change', 'mark']) {
    const cell = row.querySelector('td.' + kind) || (kind === 'name' ? row.cells[0] : null);
    if (!cell || !shown(cell) || cell.textContent === '') continue;
    const r = cell.getBoundingClientRect();
    if (!inside(r)) problems.push(kind + ' of ' + name + ' outside the viewport: ' +
                                  Math.round(r.left) + ' to ' + Math.round(r.right));
  }
}
for (const svg of document.querySelectorAll('svg.chart')) {
  if (!shown(svg)) continue;
  const box = svg.getBoundingClientRect();
  for (const text of svg.querySelectorAll('text')) {
    const r = text.getBoundingClientRect();
    if (r.left < box.left - 0.5 || r.right > box.right + 0.5 || r.top < box.top - 0.5 ||
        r.bottom > box.bottom + 0.5)
      problems.push('the label "' + text.textContent + '" lies outside its chart');
  }
}
if (minimum > 0) {
  for (const e of document.querySelectorAll('body *')) {
    if (!shown(e) || e.closest('title')) continue;
    const own = [...e.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '');
    if (!own) continue;
    let size = parseFloat(getComputedStyle(e).fontSize);
    const svg = e.closest('svg');
    if (svg && svg.viewBox.baseVal && svg.viewBox.baseVal.width > 0)
      size *= svg.getBoundingClientRect().width / svg.viewBox.baseVal.width;
    if (size < minimum - 0.05)
      problems.push('"' + e.textContent.trim().slice(0, 30) + '" is drawn at ' +
                    size.toFixed(1) + ' px');
  }
}
return problems;
"""


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    # The browser's and its driver's temporary folders, removed at the end.
    scratch = tempfile.mkdtemp(prefix="tablegrowth-page-layout-")
    os.environ["TMPDIR"] = scratch
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for flag in ("--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                 "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync"):
        options.add_argument(flag)
    try:
        browser = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    except Exception as error:  # no browser, or one that would not start here
        shutil.rmtree(scratch, ignore_errors=True)
        print("no browser: %s" % str(error).splitlines()[0])
        sys.exit(77)
    problems = []
    try:
        for name, width, height, mobile in SIZES:
            browser.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
                "width": width, "height": height, "deviceScaleFactor": 1, "mobile": mobile})
            browser.get("file://" + sys.argv[1])
            for problem in browser.execute_script(MEASURE, 11 if mobile else 0):
                problems.append("%s %dx%d: %s" % (name, width, height, problem))
    finally:
        browser.quit()
        shutil.rmtree(scratch, ignore_errors=True)
    for problem in problems:
        print(problem)
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
