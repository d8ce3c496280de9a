#pragma once
// The certificates of the tests, made when a test first asks for them (once
// per test program, through OpenSSL), so that no key or certificate lives in
// the repository: a test CA, a server certificate for 127.0.0.1 and
// localhost, a company's client certificate with its CNPJ in a
// password-protected PKCS#12, an expired one, and one from a second CA;
// servers for another name and from the second CA, which a client refuses.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace fiscal::test {

// The password of every PKCS#12 of the kit.
inline constexpr char kTestPkcs12Password[] = "Senha#Teste-123";

struct TestCertificate {
    QByteArray certificatePem;
    QByteArray keyPem;   // the private key, unencrypted PEM
    QByteArray pkcs12;   // key, certificate and its CA, under kTestPkcs12Password
    QString certificateFile;  // the three above, written in the kit's folder
    QString keyFile;
    QString pkcs12File;
    // What it was made with.
    QString commonName;
    QString cnpj;    // empty when it carries none
    QString serial;  // upper-case hexadecimal
    QDateTime notAfter;
    QString issuerName;  // RFC 2253
};

struct TestPki {
    QByteArray caPem;
    QByteArray caKeyPem;  // to issue more certificates from the test CA
    QString caFile;
    QByteArray otherCaPem;
    QString otherCaFile;
    TestCertificate server;         // CN localhost; DNS localhost, IP 127.0.0.1
    TestCertificate otherNameServer;  // from the test CA, for another name only
    TestCertificate otherCaServer;    // localhost and 127.0.0.1, from the second CA
    TestCertificate client;         // the company's: CNPJ in the otherName, another one in the CN
    TestCertificate legacyClient;   // the same in a file encrypted as older issuers do (RC2-40, 3DES)
    TestCertificate expiredClient;  // expired at the end of 30/06/2021
    TestCertificate otherCaClient;  // from the second CA; CNPJ only after ":" in the CN
};

const TestPki& testPki();

// A company's certificate from the test CA of this process (so the tests'
// TLS server takes it), with the CNPJ in its otherName and after ":" in
// its CN; its files are written in folder.
TestCertificate makeCompanyCertificate(const QString& name, const QString& cnpj, long serial, const QString& folder);

// A client certificate of its own, from a CA of its own named "AC Teste
// Zoltu", valid from yesterday until notAfter; with a CN "name:cnpj" when a
// CNPJ is given. Its PKCS#12 (under kTestPkcs12Password) is written in folder.
TestCertificate makeClientCertificate(const QString& name, const QString& cnpj, long serial,
                                      const QDateTime& notAfter, const QString& folder);

}  // namespace fiscal::test
