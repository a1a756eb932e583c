#!/usr/bin/env python3
"""The download service as the program's tests script it, on Python's standard library alone.

The program's test build has the service's address built in ("http://127.0.0.1:PORT"), so this
service listens on that fixed port of 127.0.0.1. It records every request byte for byte and
answers from a table that the test rewrites between cases, using the scripted service of
tests/support/http_server.py for both.

    download_server.py --port PORT [--windows-paths] -- COMMAND ARGS...

The command finds the service through its environment:
    BRISEL_HTTP_LOG        the request log, as tests/support/http_server.py writes it
    BRISEL_SERVICE_SCRIPT  a directory where the test steers the service:
        table.json   the table ({"/path": entry}), read again at every request (a list of
                     entries answers successive requests in turn, from the first again
                     whenever the table changes); besides the
                     entries of http_server.py an entry may have
                         hold        true: the answer waits until the file "release" exists
        release      while it is missing, answers that hold wait
        closed       while it exists nothing listens on the port; "closed.done" says so
        deaf         while it exists the port listens but nothing is accepted (connections
                     wait in the backlog unanswered)
    BRISEL_TLS_*           HTTPS listeners answering from the same table, on free ports, with
                           certificates of several kinds (tests/support/http_server.py)
(paths in Windows form "Z:\\..." with --windows-paths). The exit code is the command's.
"""
import argparse
import errno
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import http_server  # noqa: E402


class ScriptedTable(http_server.Table):
    """The table of the current case, as the test last wrote it."""

    def __init__(self, directory):
        super().__init__({})
        self.directory = directory
        self.text = None

    def answer_for(self, path):
        try:
            with open(os.path.join(self.directory, "table.json"), encoding="utf-8") as f:
                text = f.read()
            entries = json.loads(text)
        except (OSError, ValueError):
            text, entries = None, {}
        # A new table starts its lists of answers from the first again.
        with self.lock:
            if text != self.text:
                self.text = text
                self.turns = {}
            self.entries = entries
        entry = dict(super().answer_for(path))
        if entry.get("hold"):
            release = os.path.join(self.directory, "release")
            deadline = time.time() + 120
            while not os.path.exists(release) and time.time() < deadline:
                time.sleep(0.02)
        return entry


def bind(port):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", port))
    sock.listen(64)
    sock.settimeout(0.05)
    return sock


def serve(sock, port, table, recorder):
    closed = os.path.join(table.directory, "closed")
    done = os.path.join(table.directory, "closed.done")
    deaf = os.path.join(table.directory, "deaf")
    unheard = []  # taken while deaf: kept open, never read
    while True:
        if os.path.exists(closed):
            if sock is not None:
                sock.close()
                sock = None
                open(done, "w").close()
            time.sleep(0.02)
            continue
        if sock is None:
            try:
                sock = bind(port)
            except OSError:
                time.sleep(0.05)
                continue
            os.remove(done)
        if os.path.exists(deaf):
            time.sleep(0.02)
            continue
        try:
            conn, _ = sock.accept()
        except socket.timeout:
            continue
        except OSError:
            time.sleep(0.02)
            continue
        if os.path.exists(deaf):
            unheard.append(conn)
            continue
        conn.settimeout(None)
        threading.Thread(target=http_server.serve_connection, args=(conn, table, recorder), daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    try:
        sock = bind(args.port)
    except OSError as error:
        if error.errno == errno.EADDRINUSE:
            sys.stderr.write("download_server.py: port %d of 127.0.0.1, which the program's test build was built "
                             "to use, is taken by another process\n" % args.port)
            return 1
        raise

    directory = tempfile.mkdtemp(prefix="brisel-download-")
    script = os.path.join(directory, "script")
    os.mkdir(script)
    log_path = os.path.join(directory, "requests.log")
    recorder = http_server.Recorder(log_path)
    table = ScriptedTable(script)
    table.origins["HTTP_ORIGIN"] = "127.0.0.1:%d" % args.port
    threading.Thread(target=serve, args=(sock, args.port, table, recorder), daemon=True).start()

    def host(path):
        return ("Z:" + path.replace("/", "\\")) if args.windows_paths else path

    env = dict(os.environ)
    env["BRISEL_HTTP_ORIGIN"] = "127.0.0.1:%d" % args.port
    env["BRISEL_HTTP_LOG"] = host(log_path)
    env["BRISEL_SERVICE_SCRIPT"] = host(script)
    # HTTPS listeners with certificates of each kind and their key pins, answering from the same
    # table (http_server.py, BRISEL_TLS_*).
    http_server.start_tls_listeners(directory, table, recorder, env)
    try:
        return subprocess.call(command, env=env)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
