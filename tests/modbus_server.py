#!/usr/bin/python3
"""A Modbus server for the watch tests, from Debian's python3-pymodbus: TCP
on 127.0.0.1 (modbus_server.py PORT, 0: a free one), or RTU on a serial
device at 9600 8N1 (modbus_server.py rtu DEVICE). Prints "port N" (RTU:
"port 0") once it listens; then each line on standard input, "REGISTER
WORD WORD ...", sets holding and input registers from REGISTER on (hexadecimal
words) and is answered by "set"."""
import asyncio
import socket
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartAsyncSerialServer, StartAsyncTcpServer
from pymodbus.transaction import ModbusRtuFramer

REGISTERS = 128


async def main():
    rtu = sys.argv[1] == "rtu"
    port = 0 if rtu else int(sys.argv[1])
    if port == 0 and not rtu:
        with socket.socket() as probe:
            probe.bind(("127.0.0.1", 0))
            port = probe.getsockname()[1]
    store = ModbusSlaveContext(
        hr=ModbusSequentialDataBlock(0, [0] * REGISTERS), ir=ModbusSequentialDataBlock(0, [0] * REGISTERS)
    )
    context = ModbusServerContext(slaves=store, single=True)
    if rtu:
        # pymodbus serves a serial port until cancelled, and says nothing once it
        # has the port open: give it a moment.
        serving = asyncio.ensure_future(
            StartAsyncSerialServer(context=context, framer=ModbusRtuFramer, port=sys.argv[2], baudrate=9600)
        )
        await asyncio.sleep(0.5)
    else:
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
