#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

// Certificates for loopback TLS tests, made at test time with the openssl command: a
// test CA (ca.pem) and one server certificate with its key (server.pem, server.key),
// written into a folder. Nothing here touches the system's trusted roots; a client
// trusts the test CA only when it is handed CaCertificates().
class TestCertificates
{
public:
    enum class Server
    {
        Valid,      // localhost and 127.0.0.1, signed by the test CA, valid for ten years
        OtherHost,  // elsewhere.invalid and xn--r8jz45g.jp (例え.jp), signed by the test CA
        SelfSigned, // localhost and 127.0.0.1, signed by its own key
        Expired,    // localhost and 127.0.0.1, signed by the test CA, valid only in 2000
    };

    explicit TestCertificates(const QString &folder);

    // Makes the CA and the server certificate of `kind`. False with ErrorString() set
    // when openssl fails.
    bool Make(Server kind);
    QString ErrorString() const { return m_error; }

    QString CaFile() const;
    QString CertificateFile() const;
    QString KeyFile() const;
    QList<QSslCertificate> CaCertificates() const;

private:
    bool WriteConfig();
    bool Run(const QStringList &arguments);

    QString m_folder;
    QString m_error;
};
