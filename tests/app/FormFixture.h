#pragma once

#include "app/TFormMain.h"
#include "list/RowsModel.h"
#include "util/AppPaths.h"
#include "util/SjisCodec.h"

#include <QAction>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// Lookups of the main window's parts by object name.
template <class T> T *Child(QObject *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

inline QAction *Action(QObject *form, const char *name)
{
    return Child<QAction>(form, name);
}

inline RowsModel *Rows(QObject *form)
{
    return qobject_cast<RowsModel *>(Child<QTreeView>(form, "ListView1")->model());
}

// Shows the window and waits until it is the active one.
inline bool Activate(QWidget *form)
{
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form);
}

// The data names of the rows, in order.
inline QStringList Titles(QObject *form)
{
    QStringList titles;
    const RowsModel *rows = Rows(form);
    for (int i = 0; i < rows->Count(); ++i)
        titles << SjisCodec::ToUnicode(rows->Row(i).Title);
    return titles;
}

// Focuses the list and makes row r the current one, as a click would.
inline void SelectRow(QObject *form, int r)
{
    auto *list = Child<QTreeView>(form, "ListView1");
    list->setFocus();
    list->setCurrentIndex(Rows(form)->index(r, 0));
}

// Which of the five item commands are enabled, as "add del up down prop" flags.
inline QString ItemCommands(QObject *form)
{
    QString s;
    for (const char *name :
         {"ActionItemAdd", "ActionItemDel", "ActionItemUp", "ActionItemDown", "ActionItemProperty"})
        s += Action(form, name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return s;
}

// Points HOME, XDG_CONFIG_HOME and TMPDIR into `root`, so that nothing reaches the real
// user's files, whatever reads the environment.
inline void IsolateUserFolders(const QTemporaryDir &root)
{
    for (const char *var : {"HOME", "XDG_CONFIG_HOME", "TMPDIR"}) {
        const QString dir = root.path() + QLatin1Char('/') + QString::fromLatin1(var);
        QDir().mkpath(dir);
        qputenv(var, QFile::encodeName(dir));
    }
}

// One item as the settings file stores it.
struct TStoredItem
{
    QByteArray Title;
    QByteArray Url;
    QByteArray Stat;
};

// A private world for one main window: an executable path, HOME, the config and
// temporary folders and a save folder, all inside one temporary folder.
class FormFixture
{
public:
    FormFixture()
    {
        for (const char *sub : {"bin", "home", "config", "tmp", "save"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        Paths = TAppPaths::Resolve(m_dir.path() + QStringLiteral("/bin/quarvin"), Environment());
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), m_dir.path() + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path() + QStringLiteral("/tmp"));
        return env;
    }

    QString Root() const { return m_dir.path(); }
    QString SaveDir() const { return m_dir.path() + QStringLiteral("/save/"); }

    // Writes a settings file with the save folder above and these items.
    void WriteSettings(const QList<TStoredItem> &items,
                       const QByteArray &homeUrl = "http://127.0.0.1/") const
    {
        QByteArray ini =
            "[HP]\nURL=" + homeUrl + "\nSaveDir=" + QFile::encodeName(SaveDir()) + "\n";
        for (int i = 0; i < items.size(); ++i) {
            ini += "[URL" + QByteArray::number(i) + "]\nTITLE=" + items[i].Title +
                   "\nURL=" + items[i].Url + "\nSTAT=" + items[i].Stat + "\n";
        }
        QDir().mkpath(QFileInfo(Paths.SettingsFile).absolutePath());
        QFile file(Paths.SettingsFile);
        if (file.open(QIODevice::WriteOnly))
            file.write(ini);
    }

    QByteArray ReadSettings() const
    {
        QFile file(Paths.SettingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A window whose today is `today`, however long it stays open.
    std::unique_ptr<TFormMain> Open(QDate today) const
    {
        return std::make_unique<TFormMain>(Paths, [today] { return today; });
    }

    TAppPaths Paths;

private:
    QTemporaryDir m_dir;
};
