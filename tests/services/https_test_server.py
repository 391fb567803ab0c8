#!/usr/bin/env python3
"""Loopback HTTPS server for the update-check tests.

Makes a throwaway CA and certificates with openssl, then serves fixed answers on 127.0.0.1
only: one listener with a certificate for 127.0.0.1 from the test CA, one whose certificate
comes from a CA the client does not trust, one whose certificate names another host, and one
plain-HTTP listener. Every request line is appended to requests.log. The server exits by itself
after --max-seconds or --max-requests, whichever comes first.
"""

import argparse
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

LOOPBACK = "127.0.0.1"


def openssl(*args, cwd):
    subprocess.run(["openssl", *args], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_ca(folder, name):
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
            "-keyout", f"{name}.key", "-out", f"{name}.pem",
            "-subj", f"/CN=Tubrix test {name}",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign", cwd=folder)


def make_leaf(folder, name, ca, san):
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key",
            "-out", f"{name}.csr", "-subj", f"/CN={name}", cwd=folder)
    with open(os.path.join(folder, f"{name}.ext"), "w") as ext:
        ext.write(f"subjectAltName={san}\nbasicConstraints=CA:FALSE\n"
                  "extendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", f"{name}.csr", "-CA", f"{ca}.pem", "-CAkey", f"{ca}.key",
            "-CAcreateserial", "-days", "2", "-out", f"{name}.pem",
            "-extfile", f"{name}.ext", cwd=folder)


def padded_document(total):
    head = '{"current_version": "1.0.4", "pad": "'
    tail = '"}'
    return (head + "x" * (total - len(head) - len(tail)) + tail).encode()


FIXED = {
    "/newer": (200, b'{"current_version": "1.0.4"}'),
    "/equal": (200, b'{"current_version": "1.0.3"}'),
    "/older": (200, b'{"current_version": "1.0.2"}'),
    "/missing": (404, b"not here"),
    "/error": (500, b'{"current_version": "1.0.4"}'),
    "/exact1024": (200, padded_document(1024)),
    "/over1025": (200, padded_document(1025)),
    "/badjson": (200, b'{"current_version": "1.0.4"'),
    "/nokey": (200, b'{"version": "1.0.4"}'),
    "/notstring": (200, b'{"current_version": 104}'),
    "/notobject": (200, b'["1.0.4"]'),
    "/empty": (200, b'{"current_version": ""}'),
    "/len32": (200, ('{"current_version": "1.0.' + "0" * 27 + '4"}').encode()),
    "/len33": (200, ('{"current_version": "1.0.' + "0" * 28 + '4"}').encode()),
    "/once": (200, b'{"current_version": "2.0"}'),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def do_GET(self):
        with self.server.log_lock:
            with open(self.server.log_path, "a") as log:
                log.write(f"{self.path} {self.headers.get('User-Agent', '')}\n")
        if self.path in FIXED:
            status, body = FIXED[self.path]
            self.answer(status, body)
        elif self.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", "/newer")
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/unannounced":
            # No length announced: the body runs to the end of the connection, far over the cap.
            body = padded_document(4096)
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            self.wfile.write(body)
        elif self.path == "/stall":
            time.sleep(8)
        elif self.path == "/trickle":
            body = b'{"current_version": "1.0.4"}'
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.flush()
            for i in range(len(body)):
                self.wfile.write(body[i:i + 1])
                self.wfile.flush()
                time.sleep(0.2)
        else:
            self.answer(404, b"unknown")

    def answer(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, context, log_path, log_lock, budget):
        super().__init__((LOOPBACK, 0), Handler)
        self.context = context
        self.log_path = log_path
        self.log_lock = log_lock
        self.budget = budget

    def verify_request(self, request, client_address):
        return self.budget.take()

    def finish_request(self, request, client_address):
        request.settimeout(10)
        if self.context is not None:
            try:
                request = self.context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
        try:
            super().finish_request(request, client_address)
        except (ssl.SSLError, OSError):
            pass

    def handle_error(self, request, client_address):
        pass


class Budget:
    def __init__(self, count):
        self.count = count
        self.lock = threading.Lock()
        self.spent = threading.Event()

    def take(self):
        with self.lock:
            if self.count <= 0:
                self.spent.set()
                return False
            self.count -= 1
            return True


def tls_context(folder, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, f"{name}.pem"), os.path.join(folder, f"{name}.key"))
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--max-seconds", type=float, default=60)
    parser.add_argument("--max-requests", type=int, default=200)
    args = parser.parse_args()
    folder = args.dir

    make_ca(folder, "ca")
    make_ca(folder, "stranger")
    # The address is named twice: as an IP entry, which the Linux client matches, and as a DNS entry,
    # which is all that wine's certificate check compares a host with.
    make_leaf(folder, "good", "ca", "IP:127.0.0.1,DNS:127.0.0.1")
    make_leaf(folder, "wronghost", "ca", "DNS:wrong-host.example")
    make_leaf(folder, "untrusted", "stranger", "IP:127.0.0.1,DNS:127.0.0.1")

    log_path = os.path.join(folder, "requests.log")
    open(log_path, "w").close()
    log_lock = threading.Lock()
    budget = Budget(args.max_requests)
    servers = {
        "good": Server(tls_context(folder, "good"), log_path, log_lock, budget),
        "wronghost": Server(tls_context(folder, "wronghost"), log_path, log_lock, budget),
        "untrusted": Server(tls_context(folder, "untrusted"), log_path, log_lock, budget),
        "plain": Server(None, log_path, log_lock, budget),
    }
    for server in servers.values():
        threading.Thread(target=server.serve_forever, daemon=True).start()

    ready = {name: server.server_address[1] for name, server in servers.items()}
    ready["ca"] = os.path.join(folder, "ca.pem")
    temporary = os.path.join(folder, "ready.json.tmp")
    with open(temporary, "w") as out:
        json.dump(ready, out)
    os.rename(temporary, os.path.join(folder, "ready.json"))

    budget.spent.wait(args.max_seconds)
    for server in servers.values():
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
