#include "cli/MessageCatalogue.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

MessageCatalogue::~MessageCatalogue()
{
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QStringList MessageCatalogue::Folders(const QString &appDir)
{
    QStringList folders{QDir(appDir).filePath(QStringLiteral("translations"))};
#ifdef QUORVIN_INSTALLED_TRANSLATIONS_FROM_BINDIR
    // <prefix>/share/quarvin/translations seen from <prefix>/bin.
    folders.append(QDir::cleanPath(
        QDir(appDir).filePath(QStringLiteral(QUORVIN_INSTALLED_TRANSLATIONS_FROM_BINDIR))));
#endif
    return folders;
}

bool MessageCatalogue::Install(const QString &language, const QString &appDir)
{
    if (language.isEmpty() || language == QLatin1String("en") || m_installed)
        return false;
    const QString name = QStringLiteral("quarvin_") + language + QStringLiteral(".qm");
    for (const QString &folder : Folders(appDir)) {
        // That file only: QTranslator would otherwise also try shorter names.
        const QString file = QDir(folder).filePath(name);
        if (QFileInfo(file).isFile() && m_translator.load(file)) {
            m_installed = QCoreApplication::installTranslator(&m_translator);
            return m_installed;
        }
    }
    return false;
}
