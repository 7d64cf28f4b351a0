#!/usr/bin/env python3
"""The plain report of `qort5-decoder --decode -`, written the obvious way in
Python: the yardstick for the terminal mode's speed. Usage:
    reference_decoder.py TEXTS_FILE < codes > reports"""
import re, sys

with open(sys.argv[1], "rb") as f:
    lines = f.read().removeprefix(b"\xef\xbb\xbf").replace(b"\r\n", b"\n").replace(b"\r", b"\n").split(b"\n")
texts = [re.sub(rb"&(.?)", rb"\1", line) for line in lines[:32]] + [b""] * 32
out = sys.stdout.buffer
status = 0
for number, line in enumerate(sys.stdin.buffer.read().removeprefix(b"\xef\xbb\xbf").splitlines(), 1):
    code = line.strip(b" \t")
    if not code:
        continue
    if not re.fullmatch(rb"[0-9A-Fa-f]{1,8}", code):
        sys.stderr.buffer.write(b'qort5-decoder: line %d: "$%s" is an invalid integer\n' % (number, code))
        status = 1
        continue
    value = int(code, 16)
    out.write(code.rjust(8, b"0") + b"\n")
    out.write(b"".join(b"%d 0x%08x%s\n" % (bit, 1 << bit, b" " + texts[bit] if texts[bit] else b"")
                       for bit in range(32) if value >> bit & 1) or b"No active errors\n")
sys.exit(status)
