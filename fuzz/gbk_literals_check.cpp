// Checks that the fuzz build's copy of the sources gives the program's texts as the GBK bytes
// that the program's own builds give them: a few literals of the libraries, byte for byte.
#include <cstdio>
#include <cstring>

#include "http/web_request.h"
#include "values/text.h"

int main() {
  struct Row {
    const char* what;
    const char* compiled;
    const char* expected;
  };
  const Row rows[] = {
      {"713", brisel::kErrorRead, "713 \xB6\xC1\xC8\xA1\xCA\xFD\xBE\xDD\xCA\xA7\xB0\xDC!"},
      {"certificate", brisel::kErrorSecurityFlags,
       "\xBA\xF6\xC2\xD4\xB4\xED\xCE\xF3/\xD6\xA4\xCA\xE9\xB4\xED\xCE\xF3  \xCA\xA7\xB0\xDC\xA3\xA1"},
  };
  int failed = 0;
  for (const Row& row : rows) {
    if (std::strcmp(row.compiled, row.expected) != 0) {
      std::fprintf(stderr, "gbk_literals_check: the %s text is not the program's GBK text\n", row.what);
      ++failed;
    }
  }
  if (failed == 0) std::printf("gbk_literals_check: the literals are GBK\n");
  return failed == 0 ? 0 : 1;
}
