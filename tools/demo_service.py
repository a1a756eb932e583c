#!/usr/bin/env python3
"""A demo of the download service, to try the program on a machine of one's own.

It speaks the service's format:
  POST /downLoad   body '{"url":"<link>"}' in GBK (the link as the user pasted it, unescaped)
                   reply UTF-8 JSON {"meta":{"success":...,"message":...},"data":...}
For a link to a document page of Baidu Wenku, Docin, Doc88 or Book118 it answers success with
a download address on this demo itself, which serves a small sample file; for any other link
it answers a refusal with a message in Chinese. "/" is a small page that says what this is.

Python's standard library only. Usage:
  tools/demo_service.py [--port N] [--address-file FILE]
Port 0 (the default) takes a free port; the base address ("http://127.0.0.1:PORT") is printed
on the first line of standard output and, with --address-file, written to that file.
"""
import argparse
import hashlib
import html
import json
import re
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

# The document libraries the demo knows: (name, host pattern, document page path pattern).
LIBRARIES = [
    ("百度文库", re.compile(r"^(wenku|wk)\.baidu\.com$"), re.compile(r"^/(view|aggs|tfview|share)/[\w-]+")),
    ("豆丁网", re.compile(r"^(www\.|m\.)?docin\.com$"), re.compile(r"^/(p|touch/detail)-?\d+")),
    ("道客巴巴", re.compile(r"^(www\.|m\.)?doc88\.com$"), re.compile(r"^/p-\d+")),
    ("原创力文档", re.compile(r"^(max\.|www\.|m\.)?book118\.com$"), re.compile(r"^/html/\d+/\d+/\d+")),
]

MESSAGE_READY = "演示服务：下载地址已生成"
MESSAGE_UNKNOWN = "演示服务只认识百度文库、豆丁网、道客巴巴和原创力文档的文档页链接"
MESSAGE_EMPTY = "请先把文档页的链接地址粘贴到框里"

HOME_PAGE = """<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8"><title>Brisel 文库下载服务（演示）</title></head>
<body>
<h1>Brisel 文库下载服务（演示）</h1>
<p>这是 Brisel。 文库下载助手的演示服务，运行在本机 {base}。它不下载任何文库的文档：
对百度文库、豆丁网、道客巴巴和原创力文档的文档页链接，它给出本机上的一个示例文件的下载地址；
对其他链接，它回答不支持。</p>
<p>This is the demo of the Brisel download service on {base}. For a document page of Baidu
Wenku, Docin, Doc88 or Book118 it answers with the address of a small sample file served
here; for any other link it answers a refusal.</p>
</body></html>
"""

SAMPLE_FILE = """Brisel 文库下载助手 演示文件
===========================

这是演示服务提供的示例文件，代替文库里的文档。
This sample file stands in for the document that the real service would deliver.

链接 (link): {link}
文库 (library): {library}
"""


def link_of(body: bytes) -> str:
    """The link of a request document; the program sends it in GBK, unescaped."""
    text = body.decode("gb18030", errors="replace")
    match = re.fullmatch(r'\s*\{\s*"url"\s*:\s*"(.*)"\s*\}\s*', text, re.S)
    if match is None:
        return ""
    raw = match.group(1)
    try:  # a link without quotes or backslashes is also a JSON string
        return json.loads('"' + raw + '"')
    except ValueError:
        return raw


def library_of(link: str):
    try:
        parts = urlsplit(link.strip())
    except ValueError:
        return None
    if parts.scheme.lower() not in ("http", "https") or not parts.hostname:
        return None
    for name, host, path in LIBRARIES:
        if host.match(parts.hostname.lower()) and path.match(parts.path):
            return name
    return None


class DemoHandler(BaseHTTPRequestHandler):
    server_version = "BriselDemo/1.0"
    protocol_version = "HTTP/1.1"

    def base(self) -> str:
        return "http://%s:%d" % self.server.server_address[:2]

    def send(self, status: int, body: bytes, content_type: str, extra=()) -> None:
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        for name, value in extra:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, document) -> None:
        body = json.dumps(document, ensure_ascii=False, separators=(",", ":")).encode("utf-8")
        self.send(200, body, "application/json; charset=utf-8")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        if urlsplit(self.path).path != "/downLoad":
            self.send(404, b"not found\n", "text/plain; charset=utf-8")
            return
        link = link_of(body)
        library = library_of(link)
        if not link.strip():
            answer = {"meta": {"success": False, "message": MESSAGE_EMPTY}, "data": None}
        elif library is None:
            answer = {"meta": {"success": False, "message": MESSAGE_UNKNOWN}, "data": None}
        else:
            key = hashlib.sha1(link.encode("utf-8")).hexdigest()[:12]
            address = "%s/files/%s.txt" % (self.base(), key)
            self.server.issued[key] = (link, library)
            answer = {"meta": {"success": True, "message": MESSAGE_READY}, "data": address}
        self.log_message("downLoad %r -> %s", link, "success" if answer["meta"]["success"] else "refused")
        self.send_json(answer)

    def do_GET(self):
        path = urlsplit(self.path).path
        if path == "/":
            page = HOME_PAGE.format(base=html.escape(self.base()))
            self.send(200, page.encode("utf-8"), "text/html; charset=utf-8")
            return
        match = re.fullmatch(r"/files/([0-9a-f]{12})\.txt", path)
        if match:
            link, library = self.server.issued.get(match.group(1), ("?", "?"))
            body = SAMPLE_FILE.format(link=link, library=library).encode("utf-8")
            self.send(200, body, "text/plain; charset=utf-8",
                      [("Content-Disposition", 'attachment; filename="brisel-demo-%s.txt"' % match.group(1))])
            return
        self.send(404, "演示服务没有这个地址\n".encode("utf-8"), "text/plain; charset=utf-8")

    do_HEAD = do_GET

    def log_request(self, code="-", size="-"):
        pass

    def log_message(self, format, *args):
        if not self.server.quiet:
            sys.stderr.write("demo service: %s\n" % (format % args))


def main() -> int:
    parser = argparse.ArgumentParser(description="Demo of the Brisel download service.")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    parser.add_argument("--address-file", help="write the base address to this file")
    parser.add_argument("--quiet", action="store_true", help="log nothing")
    options = parser.parse_args()
    server = ThreadingHTTPServer(("127.0.0.1", options.port), DemoHandler)
    server.daemon_threads = True
    server.issued = {}
    server.quiet = options.quiet
    base = "http://127.0.0.1:%d" % server.server_address[1]
    print(base, flush=True)
    if options.address_file:
        with open(options.address_file, "w") as f:
            f.write(base + "\n")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
