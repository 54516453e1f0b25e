#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

// One running instance per executable name and user. On Linux the first instance holds a
// lock file in the user's runtime folder for its whole life and listens on a local socket
// of the same name beside it, reachable by this user only (TDupCheck_posix.cpp). On
// Windows it holds the named mutex of the executable's base name and keeps a hidden
// window of class "TApplication" titled with the application title, by which a later
// start finds it (TDupCheck_win.cpp). A later instance finds the lock taken; it can ask
// the holder to come forward and then ends. A lock left by an instance that died is taken
// over. Any front end that uses the same name and folder takes the same lock.
class TDupCheck : public QObject
{
    Q_OBJECT
public:
    enum class TRole
    {
        First,  // this instance holds the lock
        Later,  // another instance holds it
        Failed, // the lock could not be set up (no runtime folder, or not writable)
    };

    // What to tell the user when the lock cannot be set up.
    static QString FailureText();

    // Performs the check for the executable name `name` in `folder`. `title` is the
    // application title; a later start asks only a holder of the same title (compared
    // without regard to the case of ASCII letters) to come forward.
    TDupCheck(const QString &name, const QString &title, const QString &folder,
              QObject *parent = nullptr);
    // Stops listening and releases the lock, so the next start is the first again.
    ~TDupCheck() override;

    TRole Role() const { return m_role; }

    // A connection must send its request within this time, and only a few may be open at
    // once (further ones are closed at once), so that idle clients cannot use up the
    // process's file descriptors.
    static constexpr int RequestTimeoutMs = 5000;
    static constexpr int MaxOpenConnections = 4;
    // Shortens the time a connection is given (tests).
    void SetRequestTimeout(int ms) { m_requestTimeoutMs = ms; }

    // For a later instance: asks the holder to come forward, handing over the desktop's
    // activation token when there is one. Gives up after about `waitMs` milliseconds.
    // True when the holder took the request. Touches nothing of this object's but its
    // names, so it may run on any thread.
    bool AskToComeForward(const QByteArray &activationToken, int waitMs = 5000) const;

    // The executable's file name without its folder and its extension, as the settings
    // file is named.
    static QString NameOf(const QString &exePath);
    // The user's runtime folder; empty when there is none.
    static QString RuntimeFolder();
    static QString LockPath(const QString &folder, const QString &name);
    static QString ServerPath(const QString &folder, const QString &name);

Q_SIGNALS:
    // For the first instance: a later start asked it to come forward.
    void ComeForwardRequested(const QByteArray &activationToken);

private:
    void Listen();
    void OnNewConnection();
    void OnRequest(QLocalSocket *socket);

    QString m_name;
    QString m_title;
    QString m_folder;
    TRole m_role = TRole::Failed;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    int m_requestTimeoutMs = RequestTimeoutMs;
    int m_openConnections = 0;
    // The system's own objects where the lock is not a lock file (Windows).
    struct TNative;
    std::unique_ptr<TNative> m_native;
};
