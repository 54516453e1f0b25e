#include "list/SaveDirProbe.h"

#include "list/ListRows.h"

// Windows has no call that tests a name inside a folder held open short of the native
// API, and the full path costs one call as well: every test is FileExistsIn's.

SaveDirProbe::SaveDirProbe(const QByteArray &saveDir) : m_saveDir(saveDir) {}

SaveDirProbe::~SaveDirProbe() = default;

void SaveDirProbe::Open() const
{
    m_opened = true;
}

bool SaveDirProbe::HasFile(const QByteArray &fileName) const
{
    return FileExistsIn(m_saveDir, fileName);
}
