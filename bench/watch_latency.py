#!/usr/bin/python3
"""How long --watch takes to print a change: from the moment a line is written
to a pseudo-terminal, and from the moment a local Modbus TCP server (Debian's
python3-pymodbus) answers the poll that reads a new code, to the moment the
change's line is read from the program's output. Both must stay within 50 ms.

    bench/watch_latency.py [PROGRAM]      (default: build/app/qort5-decoder)

Wall-clock times: the machine's load is printed with them."""
import asyncio
import logging
import os
import socket
import statistics
import sys
import time

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncTcpServer

PROGRAM = os.path.realpath(sys.argv[1] if len(sys.argv) > 1 else "build/app/qort5-decoder")
CHANGES = 40
LIMIT_MS = 50.0
CODES = [b"00A0B0F1", b"00000001"]


async def read_change(process, code):
    """The time the next line naming code was read."""
    while True:
        line = await asyncio.wait_for(process.stdout.readline(), 10)
        if not line:
            raise RuntimeError("the program ended")
        if b'"code":"' + code + b'"' in line:
            return time.monotonic()


async def pseudo_terminal():
    master, slave = os.openpty()
    path = os.ttyname(slave)
    process = await asyncio.create_subprocess_exec(
        PROGRAM, "--watch", path, "--json", stdout=asyncio.subprocess.PIPE)
    # Until the port is open, a line may be read before the watch set the port up.
    for _ in range(200):
        os.write(master, b"ready 00000000\n")
        try:
            await asyncio.wait_for(read_change(process, b"00000000"), 0.05)
            break
        except asyncio.TimeoutError:
            pass
    delays = []
    for i in range(CHANGES):
        code = CODES[i % 2]
        written = time.monotonic()
        os.write(master, b"status " + code + b"\n")
        delays.append((await read_change(process, code) - written) * 1000)
        await asyncio.sleep(0.02)
    process.terminate()
    await process.wait()
    os.close(master)
    os.close(slave)
    return delays


class TimedBlock(ModbusSequentialDataBlock):
    """Registers that note when a poll first read the values last set."""

    def __init__(self):
        super().__init__(0, [0] * 16)
        self.changed = False
        self.read_at = None

    def getValues(self, address, count=1):
        if self.changed:
            self.changed = False
            self.read_at = time.monotonic()
        return super().getValues(address, count)


async def modbus():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    block = TimedBlock()
    store = ModbusSlaveContext(hr=block, ir=block)
    server = await StartAsyncTcpServer(
        context=ModbusServerContext(slaves=store, single=True), address=("127.0.0.1", port), defer_start=True)
    serving = asyncio.ensure_future(server.serve_forever())
    while server.server is None or not server.server.is_serving():
        await asyncio.sleep(0.01)
    process = await asyncio.create_subprocess_exec(
        PROGRAM, "--watch", f"modbus-tcp:127.0.0.1:{port}", "--interval", "0.1", "--json",
        stdout=asyncio.subprocess.PIPE)
    await read_change(process, b"00000000")
    delays = []
    for i in range(CHANGES):
        code = CODES[i % 2]
        value = int(code, 16)
        block.setValues(1, [value >> 16, value & 0xFFFF])
        block.changed = True
        printed = await read_change(process, code)
        delays.append((printed - block.read_at) * 1000)
    # pymodbus logs a client's leaving as an error.
    logging.disable(logging.ERROR)
    process.terminate()
    await process.wait()
    serving.cancel()
    return delays


def report(name, delays):
    worst = max(delays)
    print(f"{name}: {len(delays)} changes, median {statistics.median(delays):.2f} ms, "
          f"worst {worst:.2f} ms ({'within' if worst <= LIMIT_MS else 'OVER'} {LIMIT_MS:.0f} ms)")
    return worst <= LIMIT_MS


async def main():
    print("load average (1, 5, 15 min): %.2f %.2f %.2f on %d cores" % (*os.getloadavg(), os.cpu_count()))
    good = report("line written to a pseudo-terminal -> change printed", await pseudo_terminal())
    good &= report("Modbus poll answered with a new code -> change printed", await modbus())
    return 0 if good else 1


sys.exit(asyncio.run(main()))
