// A certificate authority of the test's own, made with openssl in a temporary folder: the CA
// and a server certificate for "localhost" and 127.0.0.1 signed by it, all PEM.
#pragma once

#include <string>

#include "server/testing/server_harness.h"

namespace prismdrop::server::testing {

class TestCertificates {
 public:
  // Runs openssl; throws std::runtime_error with its output when that fails.
  TestCertificates();

  std::string ca_file() const { return folder_.path() + "/ca.pem"; }
  std::string cert_file() const { return folder_.path() + "/server.pem"; }
  std::string key_file() const { return folder_.path() + "/server.key"; }
  // The CA certificate's PEM text.
  std::string ca_pem() const;

 private:
  TempDir folder_;
};

}  // namespace prismdrop::server::testing
