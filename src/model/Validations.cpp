#include "model/Validations.h"

#include "kit/tvDialogs.h"
#include "kit/tvLog.h"
#include "kit/tvMessageTable.h"
#include "model/Preferences.h"

namespace {
constexpr uint16_t MessageNoID2Description = 44;
constexpr int BlankCodeIndex = 27;
constexpr int FirstDigitIndex = 28;
} // namespace

int ID2CodeIndex(QChar Code)
{
    const char16_t c = Code.unicode();
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 1;
    if (c == u' ')
        return BlankCodeIndex;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + FirstDigitIndex;
    return 0;
}

QChar ValidateID2Value(QChar Value, const QString& Context, TPreferences& Prefs)
{
    const QString Name = QStringLiteral("ValidateID2Value");
    LogText(Name, QStringLiteral("ValidateID2Value, ") + QString(Value));
    const QString Quote = QStringLiteral("\"");
    if (ID2CodeIndex(Value) == 0) {
        PopupError(QStringLiteral("Invalid ID2 (") + Quote + Prefs.DescriptionID2 + Quote + QStringLiteral(") for ")
                   + Context + QStringLiteral("\r\n") + QString(Value)
                   + QStringLiteral("Expected A..Z 0..9 or blank - value set to <blank>"));
        Value = QLatin1Char(' ');
    }
    QString& Description = Prefs.DescriptionID2Codes[ID2CodeIndex(Value)];
    if (Description.trimmed().isEmpty()) {
        const TPreferences& Live = LivePreferences != nullptr ? *LivePreferences : Prefs;
        DisplayDialog(MessageNoID2Description,
                      DialogMessages[MessageNoID2Description] + QStringLiteral(" (") + Quote + Live.DescriptionID2 + Quote
                          + QStringLiteral(") for ") + Context + QStringLiteral("\r\n") + QString(Value)
                          + QStringLiteral("\r\nNO description found for this value, ") + Quote + QStringLiteral("dummy")
                          + Quote + QStringLiteral(" value set up. This can be changed in Preferences, International"));
        Description = Quote + QString(Value) + Quote;
        LogText(Name, QStringLiteral("Description setup :") + QString(Value));
    }
    return Value;
}
