#pragma once

#include <QString>
#include <QStringList>
#include <QTranslator>

// The command line's messages in the person's language: Qt's compiled catalogue
// quarvin_<language>.qm, from the folder translations/ beside the executable (the build
// folder, an unpacked Windows copy) or else from where an installed program keeps it
// (<prefix>/share/quarvin/translations/). Without a catalogue for the language the
// messages stay English, as written in the code.
class MessageCatalogue
{
public:
    MessageCatalogue() = default;
    ~MessageCatalogue();
    MessageCatalogue(const MessageCatalogue &) = delete;
    MessageCatalogue &operator=(const MessageCatalogue &) = delete;

    // The folders looked in, in order, for a program whose executable is in `appDir`.
    static QStringList Folders(const QString &appDir);

    // Loads the catalogue of `language` (an ISO 639 code, see UserLanguage) and installs it
    // in the application, which must exist, for as long as this object lives. False when
    // the language needs none (empty, English) or no catalogue of it is found.
    bool Install(const QString &language, const QString &appDir);

private:
    QTranslator m_translator;
    bool m_installed = false;
};
