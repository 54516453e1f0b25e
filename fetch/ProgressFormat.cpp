#include "fetch/ProgressFormat.h"

// placeholder implementation
bool HasProgress(qint64, qint64 contentLength) { return contentLength > 0; }
TProgressPaint ComputeProgress(qint64, qint64, int) { return {}; }
