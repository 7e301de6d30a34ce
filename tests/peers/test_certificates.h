// The loopback test CA and its certificates (tests/peers/make_certs.sh),
// made once per process and trusted through SSL_CERT_FILE before any TLS line
// is opened. The program reads its trust once per process, so every helper
// of a test program serves the same CA.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace y3d::test {

inline const std::string& test_certificates() {
  static std::string* dir = [] {
    // A test CA another helper of this process already made trusted (the
    // maker's site makes one at start) is the one to use.
    if (const char* trusted = std::getenv("SSL_CERT_FILE")) {
      std::string path = trusted;
      if (path.size() > 7 && path.compare(path.size() - 7, 7, "/ca.pem") == 0 &&
          access((path.substr(0, path.size() - 7) + "/localhost.pem").c_str(), R_OK) == 0)
        return new std::string(path.substr(0, path.size() - 7));
    }
    char pattern[] = "/tmp/y3d-certs.XXXXXX";
    const char* made_dir = mkdtemp(pattern);
    auto* made = new std::string(made_dir ? made_dir : "");
    std::string command = std::string(Y3D_SOURCE_DIR) + "/tests/peers/make_certs.sh " + *made;
    if (made->empty() || std::system(command.c_str()) != 0) made->clear();
    setenv("SSL_CERT_FILE", (*made + "/ca.pem").c_str(), 1);
    std::atexit([] {
      if (test_certificates().empty()) return;
      std::string command = "rm -rf '" + test_certificates() + "'";
      if (std::system(command.c_str()) != 0) std::fprintf(stderr, "could not remove %s\n", test_certificates().c_str());
    });
    return made;
  }();
  return *dir;
}

}  // namespace y3d::test
