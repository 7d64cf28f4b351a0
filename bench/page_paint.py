#!/usr/bin/env python3
"""First paint of the offline page in headless Chromium, against a page of one
line: the median and the spread of N loads each, in a network namespace of
their own where one may be made.

    bench/page_paint.py PROGRAM [--texts TABLE] [N]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests'))
import page_in_browser  # noqa: E402  the test's DevTools client


def first_paints(browser, url, loads):
    paints = []
    for load in range(loads):
        browser.send('Page.navigate', url=f'{url}?{load}')
        browser.evaluate_until('document.readyState === "complete"'
                               ' && performance.getEntriesByName("first-contentful-paint").length > 0')
        paints.append(browser.evaluate('performance.getEntriesByName("first-contentful-paint")[0].startTime'))
    return paints


def main():
    program, rest = sys.argv[1], sys.argv[2:]
    texts = rest[rest.index('--texts') + 1] if '--texts' in rest else None
    loads = int(rest[-1]) if rest and rest[-1].isdigit() else 20
    work = tempfile.mkdtemp(prefix='qort5-paint-')
    try:
        page = os.path.join(work, 'page.html')
        subprocess.run([program, '--export-html', page] + (['--texts', texts] if texts else []), check=True)
        floor = os.path.join(work, 'one_line.html')
        with open(floor, 'w') as f:
            f.write('<!DOCTYPE html><title>x</title><p>00A0B0F1</p>\n')
        prefix, why = page_in_browser.network_namespace()
        if why:
            print('note:', why)
        browser = page_in_browser.Browser(os.path.join(work, 'profile'), prefix)
        try:
            for name, path in (('one line', floor), ('the page', page)):
                paints = sorted(first_paints(browser, 'file://' + path, loads))
                print(f'{name:9} first paint: median {statistics.median(paints):6.1f} ms,'
                      f' {paints[0]:.0f} to {paints[-1]:.0f} ms over {loads} loads')
        finally:
            browser.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    main()
