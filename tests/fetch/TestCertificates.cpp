#include "TestCertificates.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

// Our own configuration, so that the system's openssl.cnf adds nothing. Paths are
// relative: openssl runs in the folder.
const QByteArray Config = R"(# Test certificates for loopback TLS
[ req ]
distinguished_name = dn
prompt = no
[ dn ]
[ ca ]
default_ca = test_ca
[ test_ca ]
database = index.txt
serial = serial
new_certs_dir = .
certificate = ca.pem
private_key = ca.key
default_md = sha256
policy = any_name
unique_subject = no
copy_extensions = none
[ any_name ]
commonName = supplied
[ v3_ca ]
basicConstraints = critical, CA:TRUE
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
[ server_local ]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:localhost, IP:127.0.0.1
[ server_other ]
basicConstraints = CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = DNS:elsewhere.invalid, DNS:xn--r8jz45g.jp
)";

const QStringList NewKey = {
    QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
    QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};

} // namespace

TestCertificates::TestCertificates(const QString &folder) : m_folder(folder) {}

QString TestCertificates::CaFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("ca.pem"));
}

QString TestCertificates::CertificateFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("server.pem"));
}

QString TestCertificates::KeyFile() const
{
    return QDir(m_folder).filePath(QStringLiteral("server.key"));
}

QList<QSslCertificate> TestCertificates::CaCertificates() const
{
    return QSslCertificate::fromPath(CaFile());
}

bool TestCertificates::Make(Server kind)
{
    if (!QDir().mkpath(m_folder)) {
        m_error = QStringLiteral("cannot create ") + m_folder;
        return false;
    }
    if (!WriteConfig())
        return false;
    const QString config = QStringLiteral("openssl.cnf");
    const auto req = [&](const QStringList &more) {
        return QStringList{QStringLiteral("req"), QStringLiteral("-config"), config} + NewKey +
               more;
    };
    if (!Run(req({QStringLiteral("-x509"), QStringLiteral("-extensions"), QStringLiteral("v3_ca"),
                  QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                  QStringLiteral("/CN=Quorvin Test CA"), QStringLiteral("-keyout"),
                  QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem")})))
        return false;

    const QString commonName = kind == Server::OtherHost ? QStringLiteral("/CN=elsewhere.invalid")
                                                         : QStringLiteral("/CN=localhost");
    const QString extensions =
        kind == Server::OtherHost ? QStringLiteral("server_other") : QStringLiteral("server_local");
    if (kind == Server::SelfSigned) {
        return Run(req({QStringLiteral("-x509"), QStringLiteral("-extensions"), extensions,
                        QStringLiteral("-days"), QStringLiteral("3650"), QStringLiteral("-subj"),
                        commonName, QStringLiteral("-keyout"), QStringLiteral("server.key"),
                        QStringLiteral("-out"), QStringLiteral("server.pem")}));
    }
    if (!Run(req({QStringLiteral("-subj"), commonName, QStringLiteral("-keyout"),
                  QStringLiteral("server.key"), QStringLiteral("-out"),
                  QStringLiteral("server.csr")})))
        return false;
    QStringList sign = {QStringLiteral("ca"),
                        QStringLiteral("-batch"),
                        QStringLiteral("-config"),
                        config,
                        QStringLiteral("-notext"),
                        QStringLiteral("-extensions"),
                        extensions,
                        QStringLiteral("-in"),
                        QStringLiteral("server.csr"),
                        QStringLiteral("-out"),
                        QStringLiteral("server.pem")};
    // Fixed dates in the past: expired whatever the day the tests run.
    if (kind == Server::Expired)
        sign << QStringLiteral("-startdate") << QStringLiteral("20000101000000Z")
             << QStringLiteral("-enddate") << QStringLiteral("20010101000000Z");
    else
        sign << QStringLiteral("-days") << QStringLiteral("3650");
    return Run(sign);
}

bool TestCertificates::WriteConfig()
{
    const QDir dir(m_folder);
    const std::pair<const char *, QByteArray> files[] = {
        {"openssl.cnf", Config}, {"index.txt", {}}, {"serial", "1000\n"}};
    for (const auto &[name, content] : files) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(content) != content.size()) {
            m_error = QStringLiteral("cannot write ") + file.fileName();
            return false;
        }
    }
    return true;
}

bool TestCertificates::Run(const QStringList &arguments)
{
    QProcess openssl;
    openssl.setWorkingDirectory(m_folder);
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted(5000)) {
        m_error = QStringLiteral("cannot run openssl: ") + openssl.errorString();
        return false;
    }
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit ||
        openssl.exitCode() != 0) {
        m_error = QStringLiteral("openssl ") + arguments.join(QLatin1Char(' ')) +
                  QStringLiteral(" failed: ") +
                  QString::fromLocal8Bit(openssl.readAllStandardError());
        return false;
    }
    return true;
}
