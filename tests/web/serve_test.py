#!/usr/bin/python3
"""make web-run's server (scripts/serve-web) on this computer: it says the
address to open and how to reach it from the other computers, serves
lumvex.wasm as application/wasm and the page's files with their types,
takes an address of 2000 actions, and refuses a port in use in German.

    serve_test.py SERVE_WEB SITE_DIR
"""
import socket
import subprocess
import sys
import time
import urllib.request

serve, site = sys.argv[1], sys.argv[2]
passed = failures = 0


def check(ok, what):
    global passed, failures
    print(("ok   " if ok else "FEHLER ") + what)
    passed += 1 if ok else 0
    failures += 0 if ok else 1


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


port = free_port()
server = subprocess.Popen([serve, site, str(port)], stdout=subprocess.PIPE, text=True)
try:
    first = server.stdout.readline().strip()
    second = server.stdout.readline().strip()
    check(f"http://127.0.0.1:{port}/index.html" in first, f"Adresse: „{first}“")
    check("WEB_BIND=0.0.0.0" in second, f"für die anderen Rechner: „{second}“")
    base = f"http://127.0.0.1:{port}/"
    for name, wanted in [("lumvex.wasm", "application/wasm"), ("lumvex.js", "text/javascript"),
                         ("index.html", "text/html"), ("page.css", "text/css")]:
        for attempt in range(50):
            try:
                with urllib.request.urlopen(base + name, timeout=30) as response:
                    kind = response.headers.get("Content-Type", "")
                break
            except OSError:
                time.sleep(0.1)
        else:
            kind = "keine Antwort"
        check(kind.startswith(wanted), f"{name}: {kind}")
    long_address = "index.html?" + "&".join(f"temp={(i * 37) % 10000}" for i in range(2000))
    with urllib.request.urlopen(base + long_address, timeout=30) as response:
        check(response.status == 200, f"Adresse mit 2000 Aktionen ({len(long_address)} Zeichen): {response.status}")
    busy = subprocess.run([serve, site, str(port)], capture_output=True, text=True, timeout=60)
    check(busy.returncode == 1 and "schon belegt" in busy.stderr,
          f"belegter Port: {busy.returncode}, „{busy.stderr.strip()}“")
finally:
    server.terminate()
    server.wait(timeout=30)
print(f"{passed} passed, {failures} failed")
sys.exit(1 if failures else 0)
