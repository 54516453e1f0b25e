#pragma once

#include <QByteArray>

// Existence tests of many file names in one save folder, answering as FileExistsIn does
// one name at a time. When SaveDir ends with '/' (or is empty) the folder is opened once
// and each test looks up a single name in it, which saves the walk of the whole path
// and the text conversion of SaveDir per file; otherwise each test stats the full path.
// The folder is opened at the first test, so a rebuild with nothing due makes no call.
// On Windows every test takes the full path (SaveDirProbe_win.cpp).
class SaveDirProbe
{
public:
    explicit SaveDirProbe(const QByteArray &saveDir);
    ~SaveDirProbe();
    SaveDirProbe(const SaveDirProbe &) = delete;
    SaveDirProbe &operator=(const SaveDirProbe &) = delete;

    // True when a regular file of that name (Shift-JIS bytes) is in the folder.
    bool HasFile(const QByteArray &fileName) const;

private:
    void Open() const;

    QByteArray m_saveDir;
    mutable bool m_opened = false;
    mutable int m_dirFd = -1;
    mutable bool m_relative = false; // names are looked up in m_dirFd
};
