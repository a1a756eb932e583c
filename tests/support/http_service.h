#pragma once
// The scripted HTTP service that tests/support/http_server.py runs beside a test executable:
// where it listens and what it received. Every request it got is recorded byte for byte.
#include <string>
#include <vector>

namespace brisel::testing {

// "127.0.0.1:PORT" of the plain HTTP listener, the HTTPS listener and the proxy; empty when the
// service was started without it.
[[nodiscard]] std::string HttpOrigin();
[[nodiscard]] std::string HttpsOrigin();
[[nodiscard]] std::string HttpProxy();
[[nodiscard]] std::string ProxyUser();
[[nodiscard]] std::string ProxyPassword();
// The HTTPS listeners with a certificate of one kind ("OTHER_NAME", "IP", "EXPIRED"; see
// http_server.py): "127.0.0.1:PORT", and the pin of its key ("sha256//BASE64"). TlsPin("UNUSED")
// is the pin of a key that no listener has.
[[nodiscard]] std::string TlsOrigin(const std::string& kind);
[[nodiscard]] std::string TlsPin(const std::string& kind);
// A port of 127.0.0.1 on which nothing listens.
[[nodiscard]] std::string ClosedPort();

// "http://127.0.0.1:PORT" + pathAndQuery.
[[nodiscard]] std::string HttpUrl(const std::string& pathAndQuery);
[[nodiscard]] std::string HttpsUrl(const std::string& pathAndQuery);

// Every request received so far, in arrival order, each exactly as it arrived.
[[nodiscard]] std::vector<std::string> ReceivedRequests();
// Those whose request line contains `marker` (a unique path or query of the case).
[[nodiscard]] std::vector<std::string> ReceivedRequestsWith(const std::string& marker);

// The request with the port of its Host line replaced by "PORT", for comparing with a text
// written down in the test.
[[nodiscard]] std::string WithoutPort(std::string request);

}  // namespace brisel::testing
