#!/usr/bin/env python3
"""A small HTTP server on the loopback address that serves one file, MPCORB.DAT.gz, as the
MPC's server does for a daily download: with its time as Last-Modified, and "304 Not
Modified" to a request whose If-Modified-Since is not older. For the test of the daily
recipe.

Usage: edition_server.py ROOT PORT_FILE LIFETIME_SECONDS
  ROOT       the directory that holds MPCORB.DAT.gz; while ROOT/cut exists, every download
             is cut short after half of the file, with the whole length announced first;
             while ROOT/cut-unannounced exists, likewise without announcing a length.
  PORT_FILE  written with the port once the server listens (127.0.0.1, a free port).
  Each request is logged to ROOT/requests.log as "<path> <status>". The server ends by
  itself after LIFETIME_SECONDS, so that a test that fails never leaves it behind.
"""

import email.utils
import http.server
import os
import sys
import threading


class EditionHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    timeout = 10  # seconds a connection may stay idle

    def log_message(self, format, *args):
        pass  # requests.log says what the test needs

    def log_request_status(self, status):
        with open(os.path.join(self.server.root, "requests.log"), "a") as log:
            log.write(f"{self.path} {status}\n")

    def do_GET(self):
        root = self.server.root
        path = os.path.join(root, "MPCORB.DAT.gz")
        if self.path != "/MPCORB.DAT.gz" or not os.path.isfile(path):
            self.log_request_status(404)
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        modified = int(os.stat(path).st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                since_time = email.utils.parsedate_to_datetime(since).timestamp()
            except (TypeError, ValueError):
                since_time = None
            if since_time is not None and modified <= since_time:
                self.log_request_status(304)
                self.send_response(304)
                self.end_headers()
                return
        with open(path, "rb") as edition:
            data = edition.read()
        announced = not os.path.exists(os.path.join(root, "cut-unannounced"))
        cut = not announced or os.path.exists(os.path.join(root, "cut"))
        self.log_request_status("200-cut" if cut else 200)
        self.send_response(200)
        self.send_header("Content-Type", "application/gzip")
        self.send_header("Last-Modified", email.utils.formatdate(modified, usegmt=True))
        if announced:
            self.send_header("Content-Length", str(len(data)))
        else:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data[: len(data) // 2] if cut else data)
        self.wfile.flush()
        if cut:
            self.close_connection = True


def main():
    root, port_file, lifetime = sys.argv[1], sys.argv[2], float(sys.argv[3])
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), EditionHandler)
    server.daemon_threads = True
    server.root = root
    threading.Timer(lifetime, server.shutdown).start()
    with open(port_file + ".new", "w") as out:
        out.write(f"{server.server_address[1]}\n")
    os.replace(port_file + ".new", port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
