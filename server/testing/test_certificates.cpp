// The openssl commands of the README's test CA, run in the test's own folder.
#include "server/testing/test_certificates.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace prismdrop::server::testing {

// Makes a throwaway CA and a server certificate with one shell command in the object's own folder.
// The steps are joined by &&, so the first failure ends the script and the constructor throws with
// the log.
TestCertificates::TestCertificates() {
  const std::string dir = folder_.path();
  // By default x509 -req does not carry extensions over from the request, so the names clients
  // check come from server.ext.
  const std::string script =
      "cd '" + dir +
      "' && "
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj '/CN=Prism Drop test CA' "
      "-keyout ca.key -out ca.pem && "
      "openssl req -newkey rsa:2048 -nodes -subj '/CN=localhost' -keyout server.key "
      "-out server.csr && "
      "printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\\n' > server.ext && "
      "openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 "
      "-extfile server.ext -out server.pem";
  // The parentheses make the redirection cover every step, not just the last.
  const std::string command = "(" + script + ") > '" + dir + "/openssl.log' 2>&1";
  if (std::system(command.c_str()) != 0) {
    std::ifstream log(dir + "/openssl.log");
    std::ostringstream text;
    text << log.rdbuf();
    throw std::runtime_error("openssl failed:\n" + text.str());
  }
}

std::string TestCertificates::ca_pem() const {
  std::ifstream file(ca_file());
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace prismdrop::server::testing
