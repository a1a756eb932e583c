#pragma once
// What the benchmarks' local servers share: a listening TCP socket on 127.0.0.1 at a port the
// system picks (the caller owns it and closes it), and the reading of a request's head.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <sys/types.h>

#include <cstdint>
#include <string>

namespace brisel {

struct LoopbackListener {
  int socket = -1;
  uint16_t port = 0;
};

inline LoopbackListener ListenOnLoopback(int backlog) {
  LoopbackListener listener;
  listener.socket = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener.socket, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener.socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  listen(listener.socket, backlog);
  socklen_t length = sizeof address;
  getsockname(listener.socket, reinterpret_cast<sockaddr*>(&address), &length);
  listener.port = ntohs(address.sin_port);
  return listener;
}

// Receives into `pending` until it holds a whole request head; `end` is then the offset of the
// empty line's CR LF CR LF. False when the connection ends first.
inline bool ReceiveRequestHead(int connection, std::string& pending, std::size_t& end) {
  char buffer[8192];
  while ((end = pending.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = recv(connection, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace brisel
