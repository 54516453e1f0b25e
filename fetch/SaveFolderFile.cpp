#include "fetch/SaveFolderFile.h"

#include <QRandomGenerator>

namespace {

constexpr QByteArrayView WorkPrefix(".Quorvin-");
constexpr QByteArrayView WorkSuffix(".$$$");
constexpr qsizetype RandomLength = 12;

} // namespace

QByteArray SaveFolderFile::RandomName()
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray name = WorkPrefix.toByteArray();
    for (qsizetype i = 0; i < RandomLength; ++i)
        name += letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))];
    return name.append(WorkSuffix);
}

bool SaveFolderFile::IsWorkFileName(QByteArrayView name)
{
    if (name.size() != WorkPrefix.size() + RandomLength + WorkSuffix.size() ||
        !name.startsWith(WorkPrefix) || !name.endsWith(WorkSuffix))
        return false;
    const QByteArrayView random = name.sliced(WorkPrefix.size(), RandomLength);
    return std::all_of(random.begin(), random.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

QString SaveFolderFile::Path() const
{
    QString folder = m_folder.isEmpty() ? QStringLiteral(".") : m_folder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QString::fromLatin1(m_name);
}
