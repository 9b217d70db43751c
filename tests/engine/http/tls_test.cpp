// Certificates are verified: an untrusted one or one for another name ends the request.
#include "engine/http/http_client.h"
#include "engine/http/loopback_servers.h"

#include <gtest/gtest.h>

namespace {

using namespace test_servers;

// Both servers offer the same route, so only their certificates set them apart.
void Hello(httplib::Server& s) {
  s.Get("/hello",
        [](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
}

engine::HttpRequest Get(const std::string& url) {
  engine::HttpRequest request;
  request.url = url;
  return request;
}

TEST(HttpTls, OnlyTrustedCertificatesForTheRightNameAreAccepted) {
  SelfSignedCertificate ours("DNS:localhost,IP:127.0.0.1");
  SelfSignedCertificate elsewhere("DNS:other.example");
  HttplibServer good(Hello, ours.CertificateFile(), ours.KeyFile());
  HttplibServer wrong_name(Hello, elsewhere.CertificateFile(), elsewhere.KeyFile());
  const std::string good_url = "https://127.0.0.1:" + std::to_string(good.Port()) + "/hello";

  // With default options nothing vouches for the self-signed certificate, though its name fits.
  engine::HttpClient system_trust;
  const engine::HttpResult untrusted = SendAndWait(system_trust, Get(good_url));
  EXPECT_EQ(untrusted.outcome, engine::HttpOutcome::Error);
  // Error 60 is libcurl's code for a peer certificate that failed verification.
  EXPECT_NE(untrusted.detail.find("libcurl error 60"), std::string::npos) << untrusted.detail;

  engine::HttpClientOptions trusting;
  // A self-signed certificate is its own issuer, so the same file serves as the CA.
  trusting.extra_ca_file = ours.CertificateFile();
  engine::HttpClient trusts_ours(trusting);
  const engine::HttpResult trusted = SendAndWait(trusts_ours, Get(good_url));
  EXPECT_EQ(trusted.outcome, engine::HttpOutcome::Answered) << trusted.error << " " << trusted.detail;
  EXPECT_EQ(trusted.status, 200);

  // This client trusts the certificate that wrong_name presents, which leaves the name as the only
  // reason to fail: it covers other.example, not 127.0.0.1.
  trusting.extra_ca_file = elsewhere.CertificateFile();
  engine::HttpClient trusts_elsewhere(trusting);
  const engine::HttpResult mismatch =
      SendAndWait(trusts_elsewhere, Get("https://127.0.0.1:" + std::to_string(wrong_name.Port()) + "/hello"));
  EXPECT_EQ(mismatch.outcome, engine::HttpOutcome::Error) << mismatch.status;
  EXPECT_NE(mismatch.detail.find("libcurl error 60"), std::string::npos) << mismatch.detail;
}

}  // namespace
