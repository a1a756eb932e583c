#pragma once
// What the program is built for: the download service it talks to and the download's own bound.
// The product's comes from the build's cache variables (ProductConfiguration); a test build, or a
// benchmark, passes its own to RunProgram or to the command's pieces.
#include <chrono>

#include "values/text.h"

namespace brisel {

struct ProgramConfiguration {
  // The download service's web site: scheme and host (with an optional port), without a path or
  // a trailing slash. 打开网页版 opens it unchanged; 下载 posts to it + "/downLoad".
  Text serviceBaseUrl{};
  // Pins of the service's public key, each "sha256//" and the base64 SHA-256 of its
  // SubjectPublicKeyInfo, separated by ";". Empty: the service's certificate is verified against
  // the roots the system trusts; otherwise a key that matches one pin is the one accepted.
  Text serviceKeyPins{};
  // How long a download may take from the click to the service's answer before it is given up:
  // the program's own bound, whatever the service does.
  std::chrono::milliseconds downloadDeadline = std::chrono::seconds(60);
};

// The product's configuration: SERVICE_BASE_URL and SERVICE_KEY_PIN as the build was given them,
// and a minute for a download.
[[nodiscard]] ProgramConfiguration ProductConfiguration();

}  // namespace brisel
