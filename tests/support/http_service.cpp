/*
 * Reads where the scripted HTTP service listens from BRISEL_* environment variables, and parses
 * its log into the requests it received. An unset variable reads as empty text, so a URL built
 * from it has no host. ReceivedRequests rereads the whole log on each call; ReceivedRequestsWith
 * and WithoutPort filter and normalise what it returns.
 */
#include "tests/support/http_service.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>

namespace brisel::testing {

namespace {
std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}
}  // namespace

std::string HttpOrigin() { return Environment("BRISEL_HTTP_ORIGIN"); }
std::string HttpsOrigin() { return Environment("BRISEL_HTTPS_ORIGIN"); }
std::string HttpProxy() { return Environment("BRISEL_HTTP_PROXY"); }
std::string ProxyUser() { return Environment("BRISEL_PROXY_USER"); }
std::string ProxyPassword() { return Environment("BRISEL_PROXY_PASSWORD"); }
std::string TlsOrigin(const std::string& kind) { return Environment(("BRISEL_TLS_" + kind + "_ORIGIN").c_str()); }
std::string TlsPin(const std::string& kind) { return Environment(("BRISEL_TLS_" + kind + "_PIN").c_str()); }
std::string ClosedPort() { return Environment("BRISEL_CLOSED_PORT"); }

std::string HttpUrl(const std::string& pathAndQuery) { return "http://" + HttpOrigin() + pathAndQuery; }
std::string HttpsUrl(const std::string& pathAndQuery) { return "https://" + HttpsOrigin() + pathAndQuery; }

std::vector<std::string> ReceivedRequests() {
  std::ifstream in(Environment("BRISEL_HTTP_LOG"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> requests;
  std::size_t at = 0;
  // Each record is a line "--- request N LENGTH" ended by CRLF, then LENGTH bytes. A header line
  // that does not parse, or a record cut short, ends the reading and keeps what came before it.
  while (at < log.size()) {
    const std::size_t lineEnd = log.find("\r\n", at);
    if (lineEnd == std::string::npos) break;
    unsigned number = 0;
    unsigned long length = 0;
    if (std::sscanf(log.c_str() + at, "--- request %u %lu", &number, &length) != 2) break;
    const std::size_t start = lineEnd + 2;
    if (start + length > log.size()) break;
    requests.push_back(log.substr(start, length));
    // For "--- request 1 5\r\nGET /", start points past the CRLF and the record is "GET /". The
    // next record is looked for two bytes after its end.
    at = start + length + 2;
  }
  return requests;
}

std::vector<std::string> ReceivedRequestsWith(const std::string& marker) {
  std::vector<std::string> found;
  for (std::string& request : ReceivedRequests()) {
    // Only the request line, up to the first CRLF, is searched, so a marker that appears in a
    // header or the body does not count.
    if (request.substr(0, request.find("\r\n")).find(marker) != std::string::npos) found.push_back(std::move(request));
  }
  return found;
}

std::string WithoutPort(std::string request) {
  static const std::regex host("(\r\nHost: [^:\r\n]+):[0-9]+\r\n", std::regex::icase);
  return std::regex_replace(request, host, "$1:PORT\r\n", std::regex_constants::format_first_only);
}

}  // namespace brisel::testing
