#include "setup/TreasurerData.h"

#include "kit/tvCommaText.h"
#include "kit/tvDialogs.h"
#include "kit/tvExceptions.h"
#include "kit/tvLog.h"
#include "kit/tvSafeWrite.h"
#include "kit/tvTextFile.h"
#include "kit/tvUtilities.h"
#include "kit/tvVersion.h"
#include "model/GlobalData.h"
#include "model/Rollback.h"
#include "model/MeetingStateHelpers.h"
#include "model/InstallationFolders.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Class, driver, ID2, fee and owed come before anything else a line may hold.
constexpr int LeastTreasurerItems = 5;

}  // namespace

QString TreasurerFileName() { return JoinPath(SaveDirectory, TreasurersDataMain + TreasurersDataExt); }

std::unique_ptr<QStringList> ReadTreasurerData()
{
    const QString FileName = TreasurerFileName();
    if (!QFileInfo::exists(FileName))
        return nullptr;
    auto Lines = std::make_unique<QStringList>();
    try {
        TTextFile File;
        File.OpenRead(FileName);
        File.ReadLine();  // the version of the writer
        while (!File.Eof()) {
            const QString Line = File.ReadLine();
            if (CommaTextSplit(Line).size() < LeastTreasurerItems) {
                PopupError(QStringLiteral("Error reading Treasurer's Data: \r\n") + Line);
                return nullptr;
            }
            Lines->append(Line);
        }
    } catch (const EInOutError& Error) {
        PopupError(QStringLiteral("Error reading Treasurer's Data: \r\n") + Error.Message());
        return nullptr;
    }
    return Lines;
}

void SaveTreasurerData(QStringList& Lines)
{
    LogEnter(QStringLiteral("SaveTreasurerData"));
    std::stable_sort(Lines.begin(), Lines.end(),
                     [](const QString& A, const QString& B) { return A.compare(B, Qt::CaseInsensitive) < 0; });
    const QString FileName = TreasurerFileName();
    try {
        SafeWriteTextFile(
            FileName,
            [&](TTextFile& File) {
                File.WriteLine(ExeVersion + QLatin1Char('.') + ExeRelease);
                for (const QString& Line : Lines)
                    File.WriteLine(Line);
            },
            [] { SaveRollbackFile(QChar(ROLLBACK_TREASURER), 0); });
        CheckIOError(QStringLiteral("Writing Treasurer's Data"), 0, nullptr);
        LoggingCopyToLogFile(FileName);
    } catch (const EInOutError& Error) {
        CheckIOError(QStringLiteral("Writing Treasurer's Data"), 0, &Error);
    }
    LogExit(QStringLiteral("SaveTreasurerData"));
}
