#!/usr/bin/env python3
"""The offline page (--export-html) in a real headless Chromium, driven through
its DevTools protocol over a pipe, in a network namespace of its own.

One decoder's rules, two implementations: for every example table and a hostile
one, 10^4 random codes pasted into the page give the same active errors as
`--decode --json` and the same report as `--decode`, and 10^4 random texts
pasted are taken or refused as the core's rule (paste_oracle); typing, pasting and the
grid follow the window's own cases; a link opens a code decoded and says when
it was made for another table; the QR code read back by zbarimg is the link;
tidy finds nothing; the browser asks for nothing.

    page_in_browser.py PROGRAM RESOURCES_DIR PASTE_ORACLE [CODES]
Exit 77 (skipped) where Chromium, tidy or zbarimg is missing.
"""
import base64
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

PROGRAM = RESOURCES = ORACLE = None  # from the command line, in main()
CHROMIUM = shutil.which('chromium')
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print('FAIL:', what, flush=True)
    return condition


def run(*args, stdin=None):
    return subprocess.run([PROGRAM, *args], input=stdin, capture_output=True, check=False)


def network_namespace():
    """The prefix that runs a command without a network, or why there is none."""
    for prefix in (['unshare', '-n'], ['unshare', '-rn']):
        if shutil.which(prefix[0]) and subprocess.run(prefix + ['true'], capture_output=True).returncode == 0:
            return prefix, None
    return [], 'unshare -n is not permitted here'


class Browser:
    """Headless Chromium and one page, spoken to over --remote-debugging-pipe."""

    def __init__(self, profile, prefix):
        to_browser = os.pipe()
        from_browser = os.pipe()
        # Above 4, so that placing them on 3 and 4 cannot overwrite one another.
        fds = [os.dup2(fd, 10 + k) for k, fd in enumerate((to_browser[0], from_browser[1]))]

        def place():
            os.dup2(fds[0], 3)
            os.dup2(fds[1], 4)

        self.process = subprocess.Popen(
            prefix + [CHROMIUM, '--headless', '--no-sandbox', '--disable-gpu', '--disable-background-networking',
                      '--disable-component-update', '--disable-sync', '--no-first-run', '--remote-debugging-pipe',
                      '--user-data-dir=' + profile, 'about:blank'],
            preexec_fn=place, close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for fd in (to_browser[0], from_browser[1], *fds):
            os.close(fd)
        self.writer = os.fdopen(to_browser[1], 'wb')
        self.reader = from_browser[0]
        self.buffer = b''
        self.next_id = 0
        self.events = []
        target = self.call('Target.createTarget', url='about:blank')['targetId']
        self.session = self.call('Target.attachToTarget', targetId=target, flatten=True)['sessionId']
        for domain in ('Page', 'Runtime', 'Network'):
            self.send(domain + '.enable')

    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {'id': self.next_id, 'method': method, 'params': params}
        if session:
            message['sessionId'] = session
        self.writer.write(json.dumps(message).encode() + b'\0')
        self.writer.flush()
        while True:
            reply = self.read()
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise RuntimeError(f'{method}: {reply["error"]}')
                return reply.get('result', {})
            self.events.append(reply)

    def read(self):
        while b'\0' not in self.buffer:
            piece = os.read(self.reader, 1 << 16)
            if not piece:
                raise RuntimeError('the browser left')
            self.buffer += piece
        message, _, self.buffer = self.buffer.partition(b'\0')
        return json.loads(message)

    def send(self, method, **params):
        return self.call(method, self.session, **params)

    def open(self, url, language='en-US', phone=False):
        self.send('Emulation.setUserAgentOverride', userAgent='Mozilla/5.0 (X11; Linux x86_64) HeadlessChrome',
                  acceptLanguage=language)
        self.send('Emulation.setDeviceMetricsOverride', width=360 if phone else 1280, height=740 if phone else 800,
                  deviceScaleFactor=1, mobile=phone)
        self.send('Emulation.setTouchEmulationEnabled', enabled=phone)
        self.events = [e for e in self.events if e.get('method') == 'Network.requestWillBeSent']
        self.send('Page.navigate', url=url)
        self.evaluate_until('document.readyState === "complete" && !!document.getElementById("bit31")')

    def evaluate(self, expression):
        result = self.send('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=True)
        if 'exceptionDetails' in result:
            raise RuntimeError(json.dumps(result['exceptionDetails'])[:2000])
        return result['result'].get('value')

    def evaluate_until(self, expression, seconds=20):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            try:
                if self.evaluate(expression):
                    return True
            except RuntimeError:
                pass
            time.sleep(0.05)
        raise RuntimeError('timed out waiting for ' + expression)

    def key(self, key, code=None, text=None, modifiers=0, vk=0):
        base = {'key': key, 'code': code or key, 'modifiers': modifiers, 'windowsVirtualKeyCode': vk}
        if text is not None:
            self.send('Input.dispatchKeyEvent', type='keyDown', text=text, **base)
        else:
            self.send('Input.dispatchKeyEvent', type='rawKeyDown', **base)
        self.send('Input.dispatchKeyEvent', type='keyUp', **base)

    def requests(self):
        return [e['params']['request']['url'] for e in self.events if e.get('method') == 'Network.requestWillBeSent']

    def close(self):
        try:
            self.call('Browser.close')
        except RuntimeError:
            pass
        self.process.wait(timeout=20)


# Keys as the window's test names them.
KEYS = {'<Home>': ('Home', 36), '<End>': ('End', 35), '<Left>': ('ArrowLeft', 37), '<Right>': ('ArrowRight', 39),
        '<Delete>': ('Delete', 46), '<Backspace>': ('Backspace', 8)}
ALT, CTRL, META, SHIFT = 1, 2, 4, 8
# Characters typed with a modifier that does not make them a command.
TYPED_WITH = {'<Alt+g>': ('g', ALT), '<Alt+5>': ('5', ALT), '<Alt+Shift+A>': ('A', ALT | SHIFT),
              '<Meta+x>': ('x', META), '<Ctrl+Alt+@>': ('@', CTRL | ALT)}
COMMANDS = {'<SelectAll>': ('a', CTRL), '<Undo>': ('z', CTRL), '<Redo>': ('z', CTRL | SHIFT),
            '<Ctrl+Y>': ('y', CTRL), '<Cut>': ('x', CTRL), '<Ctrl+Shift+G>': ('G', CTRL | SHIFT)}


def perform(browser, actions):
    for action in actions:
        if action in KEYS:
            name, vk = KEYS[action]
            browser.key(name, vk=vk)
        elif action == '<Shift+Right>':
            browser.key('ArrowRight', vk=39, modifiers=SHIFT)
        elif action in TYPED_WITH:
            c, modifiers = TYPED_WITH[action]
            code = 'Digit' + c if c.isdigit() else 'Key' + c.upper() if c.isalpha() else 'Digit2'
            browser.key(c, code=code, text=c, modifiers=modifiers, vk=ord(c.upper()))
        elif action in COMMANDS:
            letter, modifiers = COMMANDS[action]
            browser.key(letter, code='Key' + letter.upper(), modifiers=modifiers, vk=ord(letter.upper()))
        else:
            for c in action:
                code = ('Digit' + c) if c.isdigit() else ('Key' + c.upper()) if c.isascii() and c.isalpha() else ''
                browser.key(c, code=code, text=c, vk=ord(c.upper()) if c.isascii() else 0)


GRID_CODE = '''(() => { let v = 0; for (let b = 0; b < 32; ++b) {
    const box = document.getElementById("bit" + b);
    if (box.checked !== box.parentElement.classList.contains("on")) return "cell " + b + " disagrees";
    if (box.checked) v = (v | (1 << b)) >>> 0; }
  return v.toString(16).toUpperCase().padStart(8, "0"); })()'''

PASTE = '''((text, start, end) => { const field = document.getElementById("code");
    field.focus(); field.setSelectionRange(start, end);
    const data = new DataTransfer(); data.setData("text/plain", text);
    field.dispatchEvent(new ClipboardEvent("paste", {clipboardData: data, bubbles: true, cancelable: true})); })'''

DROP = '''((text, start, end) => { const field = document.getElementById("code");
    field.focus(); field.setSelectionRange(start, end);
    const data = new DataTransfer(); data.setData("text/plain", text);
    field.dispatchEvent(new DragEvent("drop", {dataTransfer: data, bubbles: true, cancelable: true})); })'''

NOTICE = '(() => { const n = document.getElementById("notice"); return n.hidden ? "" : n.textContent; })()'


def typing_cases(browser, url):
    # The window's keysDriveTheGrid cases, typed with real key events.
    cases = [
        (['00000001'], '00000001'), (['8'], '80000000'), (['00A'], '00A00000'), (['dEaDbEeF'], 'dEaDbEeF'),
        (['1g-1 1'], '10010100'), (['1\u00e91'], '10100000'),
        (['1', '<Alt+g>', '1'], '10100000'), (['<Alt+5>'], '50000000'), (['<Alt+Shift+A>'], 'A0000000'),
        (['1', '<Meta+x>', '1'], '10100000'), (['1', '<Ctrl+Alt+@>', '1'], '10100000'),
        (['1', '<Ctrl+Shift+G>', '1'], '11000000'), (['123456789'], '12345678'),
        (['FFFFFFFF', '<Home>', '<Delete>'], '0FFFFFFF'), (['FF', '<Backspace>'], 'F0000000'),
        (['12', '<Left>', '3', '<End>', '<Left>', 'F'], '1300000F'),
        (['FFFFFFFF', '<SelectAll>', '5'], '50000000'), (['12', '<Undo>', '<Redo>'], '12000000'),
        (['12', '<Undo>', '<Ctrl+Y>'], '12000000'), (['FF', '<Home>', '<Shift+Right>', '<Cut>'], '0F000000'),
    ]
    for actions, shown in cases:
        browser.open(url)
        browser.evaluate('(() => { const f = document.getElementById("code"); f.focus(); f.setSelectionRange(0, 0); })()')
        perform(browser, actions)
        got = browser.evaluate('document.getElementById("code").value')
        grid = browser.evaluate(GRID_CODE)
        check(got == shown, f'typing {actions}: shows {got!r}, not {shown!r}')
        check(grid == shown.upper(), f'typing {actions}: grid shows {grid}, not {shown.upper()}')


def composed_typing(browser, url):
    # A phone's keyboard composes, then commits: one character each, at the caret.
    browser.open(url, phone=True)
    browser.evaluate('(() => { const f = document.getElementById("code"); f.focus(); f.setSelectionRange(0, 0); })()')
    browser.send('Input.insertText', text='1g')
    for letter in 'ax':
        browser.send('Input.imeSetComposition', text=letter, selectionStart=1, selectionEnd=1)
        browser.send('Input.insertText', text=letter)
    got = browser.evaluate('[document.getElementById("code").value, document.getElementById("code").selectionStart]')
    check(got == ['10a00000', 4], f'composed on a phone: {got}')


def paste_cases(browser, url):
    # The window's pastesWholeCodes cases: start, caret, selected, pasted, shown, grid, message.
    not_pasted = '"{}" was not pasted: {}'
    blanks = 'a code has no blanks or line breaks inside.'
    letters_digits = 'a code has only letters and digits.'
    hex_digits = 'a code has only the digits 0-9 and A-F.'
    cases = [
        ('12345678', 4, 0, 'DEADBEEF', 'DEADBEEF', 'DEADBEEF', ''),
        ('', 4, 0, 'dead', '0000dead', '0000DEAD', ''),
        ('12345678', 4, 0, '1 2', '12345678', '12345678', not_pasted.format('1 2', blanks)),
        ('12345678', 0, 8, 'AB', '000000AB', '000000AB', ''),
        ('12345678', 2, 3, 'AB', '000000AB', '000000AB', ''),
        ('12345678', 0, 0, ' 1234567', '01234567', '01234567', ''),
        ('', 0, 0, '\r\n  ab12\t\n', '0000ab12', '0000AB12', ''),
        ('12345678', 0, 0, 'AB\nCD', '12345678', '12345678', not_pasted.format('AB\\x0aCD', blanks)),
        ('12345678', 0, 0, '12345678901234567890', '12345678', '12345678',
         not_pasted.format('12345678901234567890', 'a code has at most 8 digits.')),
        ('12345678', 0, 0, 'GHIJKLMNO', '12345678', '12345678',
         not_pasted.format('GHIJKLMNO', 'a code has at most 8 characters.')),
        ('', 0, 0, 'A' * 50, '00000000', '00000000', not_pasted.format('A' * 40 + '...', 'a code has at most 8 digits.')),
        ('12345678', 0, 0, '12-34', '12345678', '12345678', not_pasted.format('12-34', letters_digits)),
        ('12345678', 0, 0, '1\u00e92', '12345678', '12345678', not_pasted.format('1\u00e92', hex_digits)),
        ('12345678', 0, 0, '\uff11\uff12', '12345678', '12345678', not_pasted.format('\uff11\uff12', hex_digits)),
        ('', 0, 0, '\u00a000A0b0F1\u202f\u2007', '00A0b0F1', '00A0B0F1', ''),
        ('12345678', 4, 0, '0x00A0B0F1', '00A0B0F1', '00A0B0F1', ''),
        ('12345678', 4, 0, '0x1F', '0000001F', '0000001F', ''),
        ('', 0, 0, '\0' + '1', '00000000', '00000000', not_pasted.format('\\x001', letters_digits)),
        ('12345678', 3, 0, 'G', '123G5678', '12345678', '"$123G5678" is an invalid integer'),
        ('12345678', 3, 0, '', '12345678', '12345678', ''),
        ('12345678', 3, 0, ' \r\n', '12345678', '12345678', ''),
    ]
    # A drop takes the same road as a paste.
    cases += [(start, caret, selected, pasted, shown, grid, message, DROP)
              for start, caret, selected, pasted, shown, grid, message in cases[:3] + cases[14:15]]
    for start, caret, selected, pasted, shown, grid, message, *how in cases:
        browser.open(url)
        if start:
            browser.evaluate(f'{PASTE}({json.dumps(start)}, 0, 0)')
        browser.evaluate(f'{(how or [PASTE])[0]}({json.dumps(pasted)}, {caret}, {caret + selected})')
        got = browser.evaluate('document.getElementById("code").value')
        check(got == shown, f'paste {pasted!r}: shows {got!r}, not {shown!r}')
        check(browser.evaluate(GRID_CODE) == grid, f'paste {pasted!r}: grid is not {grid}')
        notice = browser.evaluate(NOTICE)
        check(notice == message, f'paste {pasted!r}: says {notice!r}, not {message!r}')
    # The same words as the window's German.
    browser.open(url, language='de-DE,de')
    browser.evaluate(f'{PASTE}("1 2", 0, 0)')
    notice = browser.evaluate(NOTICE)
    check(notice == '\u201e1 2\u201c wurde nicht eingef\u00fcgt: Ein Code enth\u00e4lt keine Leerzeichen oder Zeilenumbr\u00fcche.',
          f'German refusal: {notice!r}')
    check(browser.evaluate('document.title') == 'Fehlerdecoder QORT5', 'German title')


def paste_differential(browser, url, oracle, rng, count):
    # Random texts pasted into the page at the caret, against the core's rule.
    alphabet = '0123456789abcdefABCDEF' * 3 + 'GgZz \t\r\n-_.\0\x1b\x9b\u00e9\u20ac\U0001F600\u00a0\u202f\u2007\uff11'
    texts = [rng.choice(('', '', '', '0x', '0X', '\u00a0')) + ''.join(
        rng.choice(alphabet) for _ in range(rng.choice((0, 1, 2, 3, 5, 8, 8, 8, 9, 12, 45)))) for _ in range(count)]
    answers = subprocess.run([oracle], input=''.join(t.encode().hex() + '\n' for t in texts), capture_output=True,
                             text=True, check=True).stdout.splitlines()
    why = {'blankInside': 'a code has no blanks or line breaks inside.',
           'notLetterOrDigit': 'a code has only letters and digits.',
           'notAscii': 'a code has only the digits 0-9 and A-F.',
           'tooManyDigits': 'a code has at most 8 digits.', 'tooManyCharacters': 'a code has at most 8 characters.'}
    start, caret = '12345678', 3
    browser.open(url)
    got = []
    for at in range(0, len(texts), 500):
        got += browser.evaluate(f'''({json.dumps(texts[at:at + 500])}).map(text => {{
            {PASTE}({json.dumps(start)}, 0, 0);
            {PASTE}(text, {caret}, {caret});
            return [document.getElementById("code").value, {NOTICE}]; }})''')
    wrong = 0
    for text, answer, (shown, notice) in zip(texts, answers, got):
        kind, pasted, refusal, echo = answer.split(' ')
        pasted, echo = (bytes.fromhex(p).decode() if p != '-' else '' for p in (pasted, echo))
        expected = {'nothing': start, 'code': pasted, 'refused': start,
                    'letters': (start[:caret] + pasted + start[caret + len(pasted):])[:8]}[kind]
        message = f'"{echo}" was not pasted: {why[refusal]}' if kind == 'refused' else \
            f'"${expected}" is an invalid integer' if re.search('[^0-9a-fA-F]', expected) else ''
        if (shown, notice) != (expected, message):
            wrong += 1
            if wrong <= 5:
                check(False, f'paste {text!r}: the page shows {shown!r} and says {notice!r}; '
                             f'the core: {expected!r}, {message!r}')
    check(len(got) == len(texts) and wrong == 0, f'{wrong} of {len(texts)} pastes differ from the core')


def grid_cases(browser, url, phone):
    # The window's gridSetsBits cases, by a click or a tap on the cell.
    cases = [('00000000', [0], '00000001'), ('00000001', [0], '00000000'), ('00000000', [31], '80000000'),
             ('00a0b0F1', [0], '00a0b0F0'), ('00a00001', [3, 2], '00a0000d'), ('000000ab', [0, 6], '000000ea'),
             ('000000AB', [0], '000000AA'), ('000000aB', [2], '000000aF'), ('0000G000', [0], '00000001')]
    for start, bits, shown in cases:
        browser.open(url, phone=phone)
        browser.evaluate(f'{PASTE}({json.dumps(start)}, 0, 0)')
        for bit in bits:
            box = browser.evaluate(f'(() => {{ const r = document.getElementById("bit{bit}").parentElement'
                                   '.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()')
            if phone:
                for kind in ('touchStart', 'touchEnd'):
                    points = [{'x': box[0], 'y': box[1]}] if kind == 'touchStart' else []
                    browser.send('Input.dispatchTouchEvent', type=kind, touchPoints=points)
            else:
                for kind in ('mousePressed', 'mouseReleased'):
                    browser.send('Input.dispatchMouseEvent', type=kind, x=box[0], y=box[1], button='left',
                                 clickCount=1)
        got = browser.evaluate('document.getElementById("code").value')
        check(got == shown, f'{"tap" if phone else "click"} {bits} on {start}: shows {got!r}, not {shown!r}')
        details = browser.evaluate('document.getElementById("details").textContent')
        check(f'Bit {bits[-1]}, 0x' in details, f'the tapped cell {bits[-1]} shows no details: {details!r}')


def keyboard_and_speech(browser, url):
    browser.open(url)
    browser.evaluate('document.getElementById("code").focus()')
    perform(browser, ['00a0'])
    browser.key('Tab', vk=9)
    check(browser.evaluate('document.activeElement.id') == 'bit0', 'Tab goes into the grid at bit 0')
    browser.key('ArrowDown', vk=40)
    browser.key('ArrowRight', vk=39)
    check(browser.evaluate('document.activeElement.id') == 'bit5', 'arrow keys move between cells')
    browser.key(' ', code='Space', text=' ', vk=32)
    check(browser.evaluate('document.getElementById("code").value') == '00a00020', 'Space flips the focused bit')
    check(not browser.evaluate('document.getElementById("summary").textContent').startswith('3 active'),
          'the summary waits for a pause')
    browser.evaluate_until('document.getElementById("summary").textContent.startsWith("3 active")', 5)
    summary = browser.evaluate('document.getElementById("summary").textContent')
    check(summary.startswith('3 active: '), f'spoken summary: {summary!r}')
    check(browser.evaluate('document.getElementById("summary").getAttribute("aria-live")') == 'polite',
          'the summary is a live region')
    browser.key('Tab', vk=9)
    check(browser.evaluate('document.activeElement.id') == 'copy', 'Tab leaves the grid in one step')
    browser.key('Tab', vk=9, modifiers=SHIFT)
    check(browser.evaluate('document.activeElement.id') == 'bit5', 'Shift+Tab comes back to the cell focused last')
    browser.key('f', code='KeyF', text='f', vk=70)
    check(browser.evaluate('document.activeElement.id') == 'code', 'a digit on a cell goes back to the field')
    check(browser.evaluate('document.getElementById("code").value') == '00a0f020', 'and is typed there')
    browser.key('Tab', vk=9)
    browser.key('Tab', vk=9, modifiers=SHIFT)
    perform(browser, ['7'])
    check(browser.evaluate('document.getElementById("code").value') == '70a0f020',
          'Shift+Tab back into the field puts the caret on the first digit')
    names = browser.evaluate('[...document.querySelectorAll("#grid input")].map(b => b.labels[0].textContent'
                             ' || b.getAttribute("aria-label"))')
    check(all(names), 'every cell has a name')
    # What a screen reader is given: the cell's role, name, state and description.
    node = browser.send('Accessibility.getPartialAXTree', backendNodeId=browser.send(
        'DOM.describeNode', objectId=browser.send('Runtime.evaluate', expression='document.getElementById("bit5")')
        ['result']['objectId'])['node']['backendNodeId'], fetchRelatives=False)['nodes'][0]
    values = {key: (node.get(key) or {}).get('value') for key in ('role', 'name', 'description')}
    checked = [p['value']['value'] for p in node.get('properties', []) if p['name'] == 'checked']
    check(values == {'role': 'checkbox', 'name': 'Example: sensor B', 'description': 'Example: sensor B Bit 5, 0x00000020'}
          and checked == ['true'], f'the cell as a screen reader has it: {values}, checked {checked}')


def link_cases(browser, url, fingerprint):
    browser.open(url + '#code=00A0B0F1&table=' + fingerprint)
    check(browser.evaluate('document.getElementById("code").value') == '00A0B0F1', 'a link opens its code')
    check(browser.evaluate(GRID_CODE) == '00A0B0F1', 'a link opens its code decoded')
    check(browser.evaluate('document.getElementById("table-notice").hidden'), 'the own table is not questioned')
    browser.evaluate(f'{PASTE}("dead", 0, 0)')
    check(browser.evaluate('location.hash') == '#code=0000dead&table=' + fingerprint, 'the link follows the code')
    browser.open(url + '#code=1&table=000000000000')
    check(browser.evaluate('document.getElementById("code").value') == '00000001', 'a short code in a link')
    other = browser.evaluate('(() => { const n = document.getElementById("table-notice"); '
                             'return n.hidden ? "" : n.textContent; })()')
    check('000000000000' in other and fingerprint in other, f'another table is told: {other!r}')
    check(fingerprint in browser.evaluate('document.getElementById("fingerprint").textContent'),
          'the page shows its fingerprint')


def differential(browser, url, program_args, codes):
    expected = [json.loads(line) for line in run('--decode', '--json', *program_args, '-',
                                                 stdin=''.join(c + '\n' for c in codes).encode()).stdout.splitlines()]
    plain = run('--decode', *program_args, '-', stdin=''.join(c + '\n' for c in codes).encode()).stdout.decode()
    browser.open(url)
    got, reports = [], []
    batch = 500
    for at in range(0, len(codes), batch):
        values = browser.evaluate(
            f'''(({json.dumps(codes[at:at + batch])}).map(code => {{
                {PASTE}(code, 0, 0);
                const items = [...document.querySelectorAll("#active-list li[data-bit]")].map(li => {{
                    const entry = {{bit: Number(li.dataset.bit), mask: li.querySelector(".mask").textContent,
                        text: li.querySelector(".text.none") ? null : li.querySelector(".text").textContent}};
                    for (const name of ["severity", "cause", "remedy"]) {{
                        const more = li.querySelector(".more." + name);
                        if (more) entry[name] = more.dataset.value;
                    }}
                    return entry; }});
                return {{code: document.getElementById("code").value, grid: {GRID_CODE}, active: items,
                         report: document.getElementById("report").value}}; }}))''')
        got.extend(values)
        reports.extend(v['report'] for v in values)
    wrong = 0
    for want, have in zip(expected, got):
        same = (have['code'] == want['code'] and have['grid'] == want['code'].upper()
                and have['active'] == want['active'])
        if not same and wrong < 5:
            check(False, f'code {want["code"]}: the page shows {have}, the program {want}')
        wrong += not same
    check(len(got) == len(expected) == len(codes) and wrong == 0, f'{wrong} of {len(codes)} codes differ')
    check(''.join(reports) == plain, 'the copied reports are not the program\'s --decode output')


def speaks_german(browser, url):
    # Every word of the page but the table's own, with a notice of each kind shown.
    browser.open(url + '#code=00000C01&table=000000000000', language='de-DE,de;q=0.9,en;q=0.8')
    browser.evaluate(f'{PASTE}("1 2", 0, 0)')
    browser.evaluate('document.getElementById("bit10").focus()')
    browser.evaluate_until('document.getElementById("summary").textContent !== ""', 5)
    text = browser.evaluate('document.title + "\\n" + document.body.innerText + document.getElementById("summary")'
                            '.textContent + [...document.querySelectorAll("[aria-label], [title]")]'
                            '.map(e => e.getAttribute("aria-label") || e.title).join("\\n")')
    english = [word for word in ('Error', 'Copy', 'Print', 'Active', 'active', 'Table', 'Time', 'Severity', 'Cause',
                                 'Remedy', 'No text', 'no text', 'pasted', 'link', 'blank')
               if word in text]
    check(not english, f'English on the German page: {english}')
    check(browser.evaluate('document.documentElement.lang') == 'de', 'the German page says it is German')


def copy_cases(browser, url, table):
    # The copied report is the program's, through the real clipboard.
    browser.call('Browser.grantPermissions', permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'])
    expected = run('--decode', '--texts', table, '00000401').stdout.decode()
    for how in ('button', 'Ctrl+Shift+C'):
        browser.open(url + '#code=00000401')
        browser.evaluate('navigator.clipboard.writeText("")')
        if how == 'button':
            browser.evaluate('document.getElementById("copy").focus()')
            browser.key('Enter', vk=13, text='\r')
        else:
            browser.evaluate('document.getElementById("code").focus()')
            browser.key('C', code='KeyC', modifiers=CTRL | SHIFT, vk=67)
        browser.evaluate_until('document.getElementById("copied").textContent !== ""', 5)
        copied = browser.evaluate('navigator.clipboard.readText()')
        check(copied == expected, f'copied by {how}: {copied!r}, not {expected!r}')


def read_qr(png):
    result = subprocess.run(['zbarimg', '-q', '--raw', png], capture_output=True, text=True)
    return result.stdout.strip()


def half_blocks_as_png(text, path):
    """A terminal's half blocks as an image, as a phone's camera sees them."""
    lines = [line for line in text.splitlines() if line]
    rows = []
    for line in lines:
        top = [0 if c in '\u2588\u2580' else 255 for c in line]
        bottom = [0 if c in '\u2588\u2584' else 255 for c in line]
        rows += [top, bottom]
    scale = 6
    raw = b''.join(b'\0' + bytes(v for v in row for _ in range(scale)) for row in rows for _ in range(scale))
    width, height = len(rows[0]) * scale, len(rows) * scale

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))
    with open(path, 'wb') as f:
        f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 0, 0, 0, 0))
                + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


def main():
    global PROGRAM, RESOURCES, ORACLE
    PROGRAM, RESOURCES, ORACLE = sys.argv[1:4]
    codes_wanted = int(sys.argv[4]) if len(sys.argv) > 4 else 10000
    missing = [tool for tool in ('chromium', 'tidy', 'zbarimg') if not shutil.which(tool)]
    if missing:
        print('skipped: missing', ', '.join(missing))
        return 77
    prefix, why = network_namespace()
    if why:
        print('note: the browser runs with the machine\'s network:', why)
    work = tempfile.mkdtemp(prefix='qort5-page-')
    try:
        # Every example table, the README's, and one whose texts try to leave the data.
        tables = [os.path.join(RESOURCES, name) for name in sorted(os.listdir(RESOURCES))
                  if name.endswith(('.dat', '.csv', '.tsv'))]
        readme_table = os.path.join(work, 'readme.csv')
        with open(readme_table, 'w', newline='') as f:
            f.write('bit;text;severity;cause;remedy;page\r\n0x00000400;Surchauffe moteur;fault;Fan blocked;'
                    '"Clean the fan.\r\nRestart the device.";12\r\n0;Power &low;warning;;\r\n')
        hostile = os.path.join(work, 'hostile.csv')
        with open(hostile, 'w', encoding='utf-8', newline='') as f:
            f.write('bit,text,severity,cause,remedy\n'
                    '0,"</script><script>document.title=\'owned\'</script>",<!--,"a""b\\",&amp;\n'
                    '1,"line\u2028sep\u2029para","\'x\'","<img src=x onerror=alert(1)>","tab\there"\n'
                    '2,&&,"","",""\n'
                    '31,"\u00e9\u20ac\U0001F600 last","fault","c\r\nd","r"\n')
        tables += [readme_table, hostile]

        rng = random.Random(int(os.environ.get('QORT5_PAGE_SEED', '40')))
        codes = []
        for _ in range(codes_wanted):
            kind = rng.random()
            value = rng.getrandbits(32)
            if kind >= 0.7:  # a few bits, as a device mostly shows
                value = 0
                for _ in range(rng.randint(0, 3)):
                    value |= 1 << rng.randrange(32)
            digits = f'{value:08x}'
            if kind > 0.9:
                digits = digits.lstrip('0') or '0'
            codes.append(''.join(c.upper() if rng.random() < 0.5 else c for c in digits))

        browser = Browser(os.path.join(work, 'profile'), prefix)
        try:
            for number, table in enumerate(tables):
                page = os.path.join(work, f'page{number}.html')
                result = run('--export-html', page, '--texts', table)
                check(result.returncode == 0, f'{table}: --export-html failed: {result.stderr!r}')
                html = open(page, 'rb').read()
                data = html[html.index(b'id="qort5-data">'):html.index(b'</script>')]
                check(len(html) - len(data) < 100 * 1024, f'{table}: the page is {len(html) - len(data)} bytes')
                check(b'</script><script>' not in data and b'<!--' not in data, f'{table}: data breaks out')
                tidy = subprocess.run(['tidy', '-q', '-e', page], capture_output=True, text=True)
                check(tidy.returncode == 0, f'{table}: tidy: {tidy.stderr}')
                url = 'file://' + page
                started = time.monotonic()
                differential(browser, url, ['--texts', table], codes)
                print(f'{os.path.basename(table)}: {len(codes)} codes compared in {time.monotonic() - started:.1f} s',
                      flush=True)
                check(browser.evaluate('document.title') == 'Error Decoder QORT5', f'{table}: the title is intact')

            page = os.path.join(work, 'page0.html')
            url = 'file://' + page
            fingerprint = json.loads(open(page, encoding='utf-8').read().split('id="qort5-data">')[1]
                                     .split('</script>')[0])['fingerprint']
            typing_cases(browser, url)
            composed_typing(browser, url)
            paste_cases(browser, url)
            paste_differential(browser, url, ORACLE, rng, codes_wanted)
            grid_cases(browser, url, phone=False)
            grid_cases(browser, url, phone=True)
            keyboard_and_speech(browser, url)
            link_cases(browser, url, fingerprint)
            speaks_german(browser, 'file://' + os.path.join(work, 'page%d.html' % (len(tables) - 2)))
            copy_cases(browser, 'file://' + os.path.join(work, 'page%d.html' % (len(tables) - 2)), readme_table)
            # The browser's own print: one page, even with every error active.
            for table_page in (page, os.path.join(work, 'page%d.html' % (len(tables) - 2))):
                browser.open('file://' + table_page + '#code=FFFFFFFF')
                pdf = base64.b64decode(browser.send('Page.printToPDF', printBackground=False)['data'])
                pages = len(re.findall(rb'/Type\s*/Page[^s]', pdf))
                check(pages == 1, f'{table_page}: the service report takes {pages} pages')
            paint = browser.evaluate('(performance.getEntriesByName("first-contentful-paint")[0] || {}).startTime')
            print(f'first contentful paint: {paint} ms (under load; not a measure)')

            # The QR code, as a PNG and on a terminal, read back: the link, which opens the page decoded.
            qr_page = os.path.join(work, 'qr page.html')
            png = os.path.join(work, 'qr.png')
            result = run('--qr', '00a0B0F1', '--export-html', qr_page, '--qr-png', png, '--texts', tables[0])
            link = result.stdout.decode().strip()
            check(result.returncode == 0 and link.startswith('file:///') and '%20' in link, f'--qr link: {link!r}')
            check(read_qr(png) == link, f'the PNG reads {read_qr(png)!r}, not {link!r}')
            result = run('--qr', '1', '--base-url', 'https://intranet.invalid/decoder.html')
            lines = result.stdout.decode().split('\n', 1)
            terminal_png = os.path.join(work, 'terminal.png')
            half_blocks_as_png(lines[1], terminal_png)
            check(read_qr(terminal_png) == lines[0], f'the half blocks read {read_qr(terminal_png)!r}')
            browser.open(link, phone=True)
            check(browser.evaluate(GRID_CODE) == '00A0B0F1', 'the QR code\'s link opens the page decoded')

            asked = [u for u in browser.requests() if not u.startswith('file://')]
            check(not asked, f'the browser asked for {asked[:5]}')
            pages = {u.split('#')[0] for u in browser.requests()}
            check(all(u.startswith('file://' + work) for u in pages), f'requests beyond the pages: {pages}')
        finally:
            browser.close()
    finally:
        shutil.rmtree(work, ignore_errors=True)
    print(f'{len(failures)} failures')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
