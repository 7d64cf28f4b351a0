#!/usr/bin/python3
"""A Modbus TCP server on 127.0.0.1 for the watch tests and bench, from
Debian's python3-pymodbus. Usage: modbus_server.py PORT (0: a free one).
Prints "port N" once it listens; then each line on standard input, "REGISTER
WORD WORD ...", sets holding and input registers from REGISTER on (hexadecimal
words) and is answered by "set"."""
import asyncio
import socket
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncTcpServer

REGISTERS = 128


async def main():
    port = int(sys.argv[1])
    if port == 0:
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
    store = ModbusSlaveContext(
        hr=ModbusSequentialDataBlock(0, [0] * REGISTERS), ir=ModbusSequentialDataBlock(0, [0] * REGISTERS)
    )
    context = ModbusServerContext(slaves=store, single=True)
    server = await StartAsyncTcpServer(context=context, address=("127.0.0.1", port), defer_start=True)
    serving = asyncio.ensure_future(server.serve_forever())
    while server.server is None or not server.server.is_serving():
        await asyncio.sleep(0.01)
    print("port", port, flush=True)
    loop = asyncio.get_running_loop()
    while True:
        line = await loop.run_in_executor(None, sys.stdin.readline)
        if not line:
            break
        first, *words = line.split()
        values = [int(word, 16) for word in words]
        store.setValues(3, int(first), values)
        store.setValues(4, int(first), values)
        print("set", flush=True)
    serving.cancel()


asyncio.run(main())
