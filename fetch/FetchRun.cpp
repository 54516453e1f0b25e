#include "fetch/FetchRun.h"

#include "fetch/HttpClient.h"
#include "list/RowsModel.h"
#include "settings/Settings.h"
#include "util/AppPaths.h"

#include <QTemporaryFile>

// placeholder implementation
FetchRun::FetchRun(RowsModel &rows, HttpClient &client, const TSettings &settings,
                   const TAppPaths &paths, QObject *parent)
    : QObject(parent), m_rows(rows), m_client(client), m_settings(settings), m_paths(paths)
{
}
FetchRun::~FetchRun() = default;
void FetchRun::Start() {}
void FetchRun::Cancel() {}
qint64 FetchRun::ContentLength() const { return m_client.ContentLength(); }
QString FetchRun::PanelText(int panel) const { return m_panel[panel]; }
void FetchRun::NextRow() {}
void FetchRun::OnDocData(qint64) {}
void FetchRun::OnFinished(const THttpResult &) {}
void FetchRun::FinishRow(const THttpResult &) {}
void FetchRun::EndRun() {}
void FetchRun::SetCommands(bool, bool) {}
void FetchRun::SetPanel(int, const QString &) {}
void FetchRun::ClearPanels() {}
