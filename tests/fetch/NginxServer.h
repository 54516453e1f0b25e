#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class QProcess;

// A private nginx on 127.0.0.1 for tests: configuration, logs, pid and temporary files
// all live in a temporary directory, and every path below the document root asks for
// Basic credentials. Stopped and removed in the destructor.
//
//   if (!NginxServer::Available())
//       QSKIP("nginx is not installed (/usr/sbin/nginx)");
//   NginxServer nginx("member", "secret");
//   QVERIFY2(nginx.Start(), qPrintable(nginx.ErrorString()));
//   QVERIFY(nginx.AddFile("a/A20000516.lzh", bytes));
//   client.Get(nginx.Url("/a/A20000516.lzh"), &out);
class NginxServer
{
public:
    static QString Program(); // /usr/sbin/nginx
    static bool Available();

    NginxServer(const QByteArray &user = "member", const QByteArray &password = "secret");
    ~NginxServer();
    NginxServer(const NginxServer &) = delete;
    NginxServer &operator=(const NginxServer &) = delete;

    // Writes the configuration and the password file, starts nginx and waits until its
    // port accepts connections. False with ErrorString() set when that fails.
    bool Start();
    QString ErrorString() const { return m_error; }

    quint16 Port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `path`.
    QByteArray Url(const QByteArray &path = "/") const;
    QString DocRoot() const;

    // Writes a file below the document root, creating its folders.
    bool AddFile(const QString &relativePath, const QByteArray &content);
    // A file of `size` bytes of a repeating, position-dependent pattern, written in blocks.
    bool AddPatternFile(const QString &relativePath, qint64 size);

private:
    bool WriteConfig();
    bool WritePasswordFile();
    bool WaitUntilListening();

    QByteArray m_user;
    QByteArray m_password;
    QTemporaryDir m_dir;
    QProcess *m_process = nullptr;
    quint16 m_port = 0;
    QString m_error;
};
