#!/usr/bin/env python3
"""A scripted HTTP service for the tests, on Python's standard library alone.

It listens on free ports of 127.0.0.1, answers each request from a table (a JSON file) by the
request's path, and records every request it receives byte for byte, in arrival order.

Run a command beside it (the usual way, from CTest):

    http_server.py --table cases.json [--https] [--proxy] [--windows-paths] -- COMMAND ARGS...

The command finds the service through its environment:
    BRISEL_HTTP_ORIGIN    127.0.0.1:PORT of the plain HTTP listener
    BRISEL_HTTPS_ORIGIN   127.0.0.1:PORT of the HTTPS listener (--https; a self-signed certificate
                          for "localhost" that openssl makes at start)
    BRISEL_TLS_<KIND>_ORIGIN  with --https, 127.0.0.1:PORT of further HTTPS listeners, each with a
                          certificate of its kind: OTHER_NAME (self-signed for "attacker.invalid"),
                          IP (self-signed for 127.0.0.1), EXPIRED (self-signed for 127.0.0.1,
                          expired in 2020)
    BRISEL_TLS_<KIND>_PIN "sha256//BASE64" of that listener's key (SubjectPublicKeyInfo), and
                          BRISEL_TLS_UNUSED_PIN of a key that no listener has
    BRISEL_HTTP_PROXY     127.0.0.1:PORT of a tinyproxy (--proxy) that asks for Basic credentials
                          BRISEL_PROXY_USER / BRISEL_PROXY_PASSWORD
    BRISEL_CLOSED_PORT    a port of 127.0.0.1 on which nothing listens
    BRISEL_HTTP_LOG       the request log (a Windows path "Z:\\..." with --windows-paths)
and the exit code is the command's. Without a command the service runs until interrupted and
prints its ports.

The log holds, for each request, a line "--- request <n> <length>\r\n", then exactly <length>
bytes as they arrived (request line, header block, body), then "\r\n".

Table: {"/path": entry, ...}; the entry for the request's path (without its query) answers. A
list of entries answers successive requests to that path in turn (the last one repeats). An
entry is an object with any of:
    status       "200 OK" (default): the status code and reason phrase
    status_line  the whole status line instead ("HTTP/1.0 200 Fine")
    raw_headers  text sent as it is before the header lines (each line ended by "\r\n")
    headers      [["Name", "value"], ...] sent in order after the status line; HTTP_ORIGIN and
                 HTTPS_ORIGIN in a value stand for the listeners' "127.0.0.1:PORT"
    body         text of the body, in UTF-8 or in the codec that "encoding" names ("gbk");
                 body_hex: the body as hex digits;
                 body_size: n bytes of a repeating pattern "0123456789abcdef...";
                 body_parts: [[text, count], ...]: each text repeated count times, in order
                 (body_size and body_parts are made and sent piece by piece, however large)
    gzip_layers  n: the body above gzip-compressed n times over (made whole first); name the
                 coding in "raw_headers" ("Transfer-Encoding: gzip, gzip")
    endless      true: after the body, the pattern without end, until the client goes (with
                 length "auto" the Content-Length line announces 2**40 bytes)
    length       "auto" (default: a Content-Length line), "none" (no length: the connection
                 closes after the body), "chunked" (chunked transfer coding)
    delay        seconds to wait before answering at all
    drip         [bytes, seconds]: send the body (as framed) in pieces of that size with that
                 pause between
    reset_after  send that many body bytes, then reset the connection
    reset        cut the connection at a stage of the answer: "before-status" (nothing sent),
                 "in-status" (half the status line), "in-headers" (half the header block),
                 "after-headers" (the whole block, no body byte), "in-body" (half the body),
                 "in-chunk" (in the middle of the first of two chunks), "between-chunks" (after
                 the first of two chunks); the last two send the body chunked whatever "length" says
    reset_with   how "reset" cuts: "rst" (default: a reset, SO_LINGER 0) or "fin" (a plain close)
    stall        like "reset", but the connection stays open with nothing more sent, until the
                 client goes (at most two minutes)
    drip_head    [bytes, seconds]: send the header block in pieces of that size with that pause
                 between (then the body as framed, dripped too when "drip" says so)
    basic        "user:password": answer 401 with a Basic challenge unless the request carries
                 those credentials
    echo         true: the body is the request exactly as received
    header_fill  n: one more header line "X-Fill: " with n bytes of "x"
    header_lines n: n more header lines "X-Line: <number>"
    close        true: "Connection: close" and close after answering
Paths not in the table get "404 Not Found".
"""
import argparse
import gzip
import base64
import hashlib
import itertools
import json
import os
import shutil
import socket
import ssl
import struct
import subprocess
import sys
import tempfile
import threading
import time

PATTERN = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"


class Recorder:
    def __init__(self, path):
        self.path = path
        self.lock = threading.Lock()
        self.count = 0
        open(path, "wb").close()

    def record(self, raw):
        with self.lock:
            self.count += 1
            with open(self.path, "ab") as log:
                log.write(b"--- request %d %d\r\n" % (self.count, len(raw)))
                log.write(raw)
                log.write(b"\r\n")
                log.flush()


class Table:
    def __init__(self, entries):
        self.entries = entries
        self.turns = {}
        self.origins = {}  # "HTTP_ORIGIN" -> "127.0.0.1:PORT", put into header values
        self.lock = threading.Lock()

    def expand(self, value):
        for name, origin in self.origins.items():
            value = value.replace(name, origin)
        return value

    def answer_for(self, path):
        entry = self.entries.get(path)
        if entry is None:
            return {"status": "404 Not Found", "body": "not found"}
        if isinstance(entry, list):
            with self.lock:
                turn = self.turns.get(path, 0)
                self.turns[path] = turn + 1
            return entry[min(turn, len(entry) - 1)]
        return entry


PIECE = 1 << 20  # bytes handed to the socket at a time
ENDLESS_LENGTH = 1 << 40  # what an endless body with a Content-Length announces


def repeated(text, count):
    """text * count, made in pieces of about PIECE bytes."""
    if not text or count <= 0:
        return
    per_piece = max(1, PIECE // len(text))
    block = text * per_piece
    whole, rest = divmod(count, per_piece)
    for _ in range(whole):
        yield block
    if rest:
        yield text * rest


def pattern_pieces(size):
    """size bytes of PATTERN in pieces; endless when size is None."""
    block = PATTERN * (PIECE // len(PATTERN))
    while size is None or size > 0:
        piece = block if size is None or size >= len(block) else block[:size]
        if size is not None:
            size -= len(piece)
        yield piece


def body_of(entry, raw):
    """The entry's body: (pieces, length), pieces an iterator of byte strings, length None when
    the body never ends."""
    if entry.get("echo"):
        parts, length = [raw], len(raw)
    elif "body_hex" in entry:
        data = bytes.fromhex(entry["body_hex"])
        parts, length = [data], len(data)
    elif "body_size" in entry:
        length = int(entry["body_size"])
        parts = pattern_pieces(length)
    elif "body_parts" in entry:
        encoded = [(text.encode(entry.get("encoding", "utf-8")), int(count)) for text, count in entry["body_parts"]]
        length = sum(len(text) * count for text, count in encoded)
        parts = (piece for text, count in encoded for piece in repeated(text, count))
    else:
        data = entry.get("body", "").encode(entry.get("encoding", "utf-8"))
        parts, length = [data], len(data)
    if entry.get("gzip_layers"):
        # The body compressed that many times over (a gzip bomb from a large repeated body).
        data = b"".join(parts)
        for _ in range(int(entry["gzip_layers"])):
            data = gzip.compress(data, 9)
        parts, length = [data], len(data)
    if entry.get("endless"):
        return itertools.chain(parts, pattern_pieces(None)), None
    return iter(parts), length


def chunked(pieces, endless):
    for piece in pieces:
        if piece:
            yield b"%x\r\n" % len(piece) + piece + b"\r\n"
    if not endless:
        yield b"0\r\n\r\n"


def resized(pieces, size):
    """The same bytes in pieces of `size` (the last one shorter)."""
    pending = b""
    for piece in pieces:
        pending += piece
        while len(pending) >= size:
            yield pending[:size]
            pending = pending[size:]
    if pending:
        yield pending


def read_request(conn, pending):
    """One request from the connection: (raw bytes, head text, pending rest) or None at the end."""
    while b"\r\n\r\n" not in pending:
        data = conn.recv(65536)
        if not data:
            return None
        pending += data
    end = pending.index(b"\r\n\r\n") + 4
    head = pending[:end]
    length = 0
    chunked = False
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value.strip() or b"0")
        if name.strip().lower() == b"transfer-encoding" and b"chunked" in value.lower():
            chunked = True
    if chunked:
        # Kept for completeness; the program never sends chunked bodies.
        while not pending.endswith(b"0\r\n\r\n"):
            data = conn.recv(65536)
            if not data:
                break
            pending += data
        return pending, head.decode("latin-1"), b""
    # A body announced and never sent is waited for two seconds; what came is recorded.
    conn.settimeout(2)
    try:
        while len(pending) < end + length:
            data = conn.recv(65536)
            if not data:
                break
            pending += data
    except socket.timeout:
        pass
    conn.settimeout(None)
    raw = pending[: end + length]
    return raw, head.decode("latin-1"), pending[end + length:]


def header_value(head, wanted):
    for line in head.split("\r\n")[1:]:
        name, _, value = line.partition(":")
        if name.strip().lower() == wanted:
            return value.strip()
    return None


def reset(conn):
    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
    conn.close()


def hold(conn):
    """Sends nothing more and keeps the connection until the client goes."""
    conn.settimeout(0.5)
    deadline = time.time() + 120
    while time.time() < deadline:
        try:
            if not conn.recv(65536):
                break
        except socket.timeout:
            continue
        except OSError:
            break
    return False


def cut(conn, entry, sent):
    """Ends the answer at its "reset" or "stall" stage, after `sent` (which the client gets to
    read first)."""
    conn.sendall(sent)
    if entry.get("stall"):
        return hold(conn)
    if sent:
        time.sleep(0.2)
    if entry.get("reset_with", "rst") == "fin":
        conn.shutdown(socket.SHUT_RDWR)
        conn.close()
    else:
        reset(conn)
    return False


def answer(conn, table, raw, head):
    target = head.split(" ", 2)[1] if head.count(" ") >= 2 else "/"
    if target.startswith("http://") or target.startswith("https://"):
        target = "/" + target.split("/", 3)[3] if target.count("/") >= 3 else "/"
    path = target.split("?", 1)[0]
    entry = table.answer_for(path)
    if entry.get("delay"):
        time.sleep(float(entry["delay"]))
    stage = entry.get("reset") or entry.get("stall")
    if stage == "before-status":
        return cut(conn, entry, b"")
    status = entry.get("status", "200 OK")
    headers = [(name, table.expand(value)) for name, value in entry.get("headers", [])]
    pieces, size = body_of(entry, raw)
    if entry.get("basic"):
        import base64
        expected = "Basic " + base64.b64encode(entry["basic"].encode("latin-1")).decode("ascii")
        if header_value(head, "authorization") != expected:
            status = "401 Unauthorized"
            headers = [("WWW-Authenticate", 'Basic realm="brisel"')]
            pieces, size = iter([b"who are you"]), 11
    if entry.get("header_fill"):
        headers.append(("X-Fill", "x" * int(entry["header_fill"])))
    headers.extend(("X-Line", str(n)) for n in range(int(entry.get("header_lines", 0))))
    length = entry.get("length", "auto")
    if stage in ("in-chunk", "between-chunks"):
        length = "chunked"
    close = bool(entry.get("close")) or length == "none"
    if length == "auto":
        headers.append(("Content-Length", str(size if size is not None else ENDLESS_LENGTH)))
    elif length == "chunked":
        headers.append(("Transfer-Encoding", "chunked"))
    headers.append(("Connection", "close" if close else "keep-alive"))
    status_line = entry.get("status_line", "HTTP/1.1 " + status) + "\r\n"
    block = (status_line + entry.get("raw_headers", "") + "".join(n + ": " + v + "\r\n" for n, v in headers) +
             "\r\n").encode("latin-1")
    if stage == "in-status":
        return cut(conn, entry, block[:len(status_line) // 2])
    if stage == "in-headers":
        return cut(conn, entry, block[:(len(status_line) + len(block)) // 2])
    if stage == "after-headers":
        return cut(conn, entry, block)
    if stage in ("in-body", "in-chunk", "between-chunks"):
        body = b"".join(pieces)
        half = body[:len(body) // 2]
        if stage == "in-body":
            return cut(conn, entry, block + half)
        first = b"%x\r\n" % len(half) + half
        if stage == "in-chunk":
            return cut(conn, entry, block + first[:len(first) - len(half) // 2])
        return cut(conn, entry, block + first + b"\r\n")
    if entry.get("drip_head"):
        step, pause = entry["drip_head"]
        for at in range(0, len(block), int(step)):
            conn.sendall(block[at:at + int(step)])
            time.sleep(float(pause))
    else:
        conn.sendall(block)
    if head.startswith("HEAD "):
        return not close
    if length == "chunked":
        pieces = chunked(pieces, size is None)
    if "reset_after" in entry:
        conn.sendall(b"".join(pieces)[: int(entry["reset_after"])])
        time.sleep(0.2)
        reset(conn)
        return False
    if entry.get("drip"):
        step, pause = entry["drip"]
        for piece in resized(pieces, int(step)):
            conn.sendall(piece)
            time.sleep(float(pause))
    else:
        for piece in pieces:
            conn.sendall(piece)
    return not close


def serve_connection(conn, table, recorder):
    pending = b""
    try:
        while True:
            request = read_request(conn, pending)
            if request is None:
                break
            raw, head, pending = request
            recorder.record(raw)
            if not answer(conn, table, raw, head):
                break
    except (OSError, ValueError):
        pass
    try:
        conn.close()
    except OSError:
        pass


def listen(context=None):
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind(("127.0.0.1", 0))
    sock.listen(64)
    return sock


def accept_loop(sock, table, recorder, context=None):
    while True:
        try:
            conn, _ = sock.accept()
        except OSError:
            return
        if context is not None:
            def handshake_then_serve(raw_conn=conn):
                try:
                    raw_conn.settimeout(30)
                    wrapped = context.wrap_socket(raw_conn, server_side=True)
                    wrapped.settimeout(None)
                except (OSError, ssl.SSLError):
                    raw_conn.close()
                    return
                serve_connection(wrapped, table, recorder)
            threading.Thread(target=handshake_then_serve, daemon=True).start()
        else:
            threading.Thread(target=serve_connection, args=(conn, table, recorder), daemon=True).start()


def free_port():
    sock = socket.socket()
    sock.bind(("127.0.0.1", 0))
    port = sock.getsockname()[1]
    sock.close()
    return port


def make_certificate(directory):
    cert = os.path.join(directory, "cert.pem")
    key = os.path.join(directory, "key.pem")
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                    "-days", "2", "-subj", "/CN=localhost"], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def run_openssl(*args, **kwargs):
    return subprocess.run(["openssl"] + list(args), check=True, stdout=subprocess.PIPE,
                          stderr=subprocess.DEVNULL, **kwargs).stdout


def key_pin(key):
    """libcurl's pin of a key: sha256// and the base64 SHA-256 of its SubjectPublicKeyInfo."""
    der = run_openssl("pkey", "-in", key, "-pubout", "-outform", "der")
    return "sha256//" + base64.b64encode(hashlib.sha256(der).digest()).decode("ascii")


def make_test_certificates(directory):
    """Self-signed certificates of each kind the verification cases need, made here, in the
    service's own folder: {kind: (cert, key)}, and a key that no certificate has."""
    made = {}
    for kind, subject, name in (("OTHER_NAME", "attacker.invalid", "DNS:attacker.invalid"),
                                ("IP", "127.0.0.1", "IP:127.0.0.1")):
        cert = os.path.join(directory, kind + ".pem")
        key = os.path.join(directory, kind + ".key")
        run_openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-days", "2",
                    "-subj", "/CN=" + subject, "-addext", "subjectAltName=" + name)
        made[kind] = (cert, key)
    # An expired one: "openssl ca" is what sets a start and end date in the past.
    ca = os.path.join(directory, "expired-ca")
    os.mkdir(ca)
    with open(os.path.join(ca, "ca.cnf"), "w") as f:
        f.write("[ca]\ndefault_ca = self\n[self]\ndatabase = index.txt\nnew_certs_dir = .\nserial = serial\n"
                "default_md = sha256\npolicy = any\ncopy_extensions = copy\nunique_subject = no\n"
                "[any]\ncommonName = supplied\n")
    open(os.path.join(ca, "index.txt"), "w").close()
    with open(os.path.join(ca, "serial"), "w") as f:
        f.write("01\n")
    key = os.path.join(directory, "EXPIRED.key")
    cert = os.path.join(directory, "EXPIRED.pem")
    run_openssl("req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", os.path.join(ca, "r.csr"),
                "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1")
    run_openssl("ca", "-batch", "-config", "ca.cnf", "-selfsign", "-keyfile", key, "-in", "r.csr", "-out", cert,
                "-startdate", "20200101000000Z", "-enddate", "20200102000000Z", "-notext", cwd=ca)
    made["EXPIRED"] = (cert, key)
    unused = os.path.join(directory, "UNUSED.key")
    run_openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", unused)
    return made, unused


def start_tls_listeners(directory, table, recorder, env):
    """An HTTPS listener for each kind of make_test_certificates, answering from the table; their
    origins and pins go into env (BRISEL_TLS_<KIND>_ORIGIN, BRISEL_TLS_<KIND>_PIN)."""
    certificates, unused = make_test_certificates(directory)
    for kind, (cert, key) in certificates.items():
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(cert, key)
        sock = listen()
        threading.Thread(target=accept_loop, args=(sock, table, recorder, context), daemon=True).start()
        env["BRISEL_TLS_%s_ORIGIN" % kind] = "127.0.0.1:%d" % sock.getsockname()[1]
        env["BRISEL_TLS_%s_PIN" % kind] = key_pin(key)
    env["BRISEL_TLS_UNUSED_PIN"] = key_pin(unused)


def start_proxy(directory, user, password):
    port = free_port()
    config = os.path.join(directory, "tinyproxy.conf")
    with open(config, "w") as f:
        f.write("Port %d\nListen 127.0.0.1\nTimeout 60\nMaxClients 20\nLogLevel Critical\n"
                "Allow 127.0.0.1\nBasicAuth %s %s\nDisableViaHeader Yes\nLogFile \"%s\"\n"
                % (port, user, password, os.path.join(directory, "tinyproxy.log")))
    process = subprocess.Popen(["tinyproxy", "-d", "-c", config], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.time() + 10
    while time.time() < deadline:
        try:
            socket.create_connection(("127.0.0.1", port), timeout=1).close()
            return process, port
        except OSError:
            time.sleep(0.05)
    process.kill()
    raise RuntimeError("tinyproxy did not start")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--table", required=True)
    parser.add_argument("--https", action="store_true")
    parser.add_argument("--proxy", action="store_true")
    parser.add_argument("--windows-paths", action="store_true")
    parser.add_argument("--log")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    directory = tempfile.mkdtemp(prefix="brisel-http-")
    with open(args.table, encoding="utf-8") as f:
        table = Table(json.load(f))
    log_path = args.log or os.path.join(directory, "requests.log")
    recorder = Recorder(log_path)
    env = dict(os.environ)
    processes = []

    plain = listen()
    threading.Thread(target=accept_loop, args=(plain, table, recorder), daemon=True).start()
    env["BRISEL_HTTP_ORIGIN"] = table.origins["HTTP_ORIGIN"] = "127.0.0.1:%d" % plain.getsockname()[1]
    if args.https:
        secure = listen()
        context = make_certificate(directory)
        threading.Thread(target=accept_loop, args=(secure, table, recorder, context), daemon=True).start()
        env["BRISEL_HTTPS_ORIGIN"] = table.origins["HTTPS_ORIGIN"] = "127.0.0.1:%d" % secure.getsockname()[1]
        start_tls_listeners(directory, table, recorder, env)
    if args.proxy and shutil.which("tinyproxy"):
        env["BRISEL_PROXY_USER"] = "pu"
        env["BRISEL_PROXY_PASSWORD"] = "pw-42"
        process, port = start_proxy(directory, env["BRISEL_PROXY_USER"], env["BRISEL_PROXY_PASSWORD"])
        processes.append(process)
        env["BRISEL_HTTP_PROXY"] = "127.0.0.1:%d" % port
    env["BRISEL_CLOSED_PORT"] = str(free_port())
    env["BRISEL_HTTP_LOG"] = ("Z:" + log_path.replace("/", "\\")) if args.windows_paths else log_path

    try:
        if not command:
            for name in ("BRISEL_HTTP_ORIGIN", "BRISEL_HTTPS_ORIGIN", "BRISEL_HTTP_PROXY", "BRISEL_HTTP_LOG"):
                if name in env:
                    print("%s=%s" % (name, env[name]), flush=True)
            try:
                while True:
                    time.sleep(3600)
            except KeyboardInterrupt:
                return 0
        return subprocess.call(command, env=env)
    finally:
        for process in processes:
            process.terminate()
            process.wait()
        shutil.rmtree(directory, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
