#pragma once
// What every bound control of the kit shares: where its value lives (a variable, or one
// element of a resizable array), the two converters between that value and the text the control
// shows, and the owner that is told of changes and may make its controls read-only.

#include "kit/tvConstants.h"

#include <QChar>
#include <QString>
#include <cstdint>
#include <variant>

class QFocusEvent;
class QWidget;
class TResizeBoolean;
class TResizeBooleanX2;
class TResizeChar;
class TResizeCharX2;
class TResizeDouble;
class TResizeDoubleX2;
class TResizeInteger;
class TResizeIntegerX2;
class TResizeIntegerX3;
class TResizeLongint;
class TResizeLongintX2;
class TResizeString;
class TResizeStringX2;
class TResizeStringX3;

// Where a bound value lives: a plain variable, or an element of an array given by one to three
// indices. A default-made binding is unbound. The binding refers to the variable or array, so
// both must outlive the control that holds it (forms bind to tables that live as long as they).
// Integer and Longint variables are both int32_t; a Word variable is uint16_t.
class TtvBinding {
public:
    TtvBinding() = default;
    TtvBinding(bool& Variable) : FTarget(&Variable) {}
    TtvBinding(QChar& Variable) : FTarget(&Variable) {}
    TtvBinding(int32_t& Variable) : FTarget(&Variable) {}
    TtvBinding(uint16_t& Variable) : FTarget(&Variable) {}
    TtvBinding(double& Variable) : FTarget(&Variable) {}
    TtvBinding(QString& Variable) : FTarget(&Variable) {}
    TtvBinding(TResizeBoolean& Array, int Index1) : FTarget(&Array), FIndex1(Index1) {}
    TtvBinding(TResizeBooleanX2& Array, int Index1, int Index2)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2) {}
    TtvBinding(TResizeChar& Array, int Index1) : FTarget(&Array), FIndex1(Index1) {}
    TtvBinding(TResizeCharX2& Array, int Index1, int Index2)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2) {}
    TtvBinding(TResizeInteger& Array, int Index1) : FTarget(&Array), FIndex1(Index1) {}
    TtvBinding(TResizeIntegerX2& Array, int Index1, int Index2)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2) {}
    TtvBinding(TResizeIntegerX3& Array, int Index1, int Index2, int Index3)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2), FIndex3(Index3) {}
    TtvBinding(TResizeLongint& Array, int Index1) : FTarget(&Array), FIndex1(Index1) {}
    TtvBinding(TResizeLongintX2& Array, int Index1, int Index2)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2) {}
    TtvBinding(TResizeDouble& Array, int Index1) : FTarget(&Array), FIndex1(Index1) {}
    TtvBinding(TResizeDoubleX2& Array, int Index1, int Index2)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2) {}
    TtvBinding(TResizeString& Array, int Index1) : FTarget(&Array), FIndex1(Index1) {}
    TtvBinding(TResizeStringX2& Array, int Index1, int Index2)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2) {}
    TtvBinding(TResizeStringX3& Array, int Index1, int Index2, int Index3)
        : FTarget(&Array), FIndex1(Index1), FIndex2(Index2), FIndex3(Index3) {}

    bool IsBound() const { return !std::holds_alternative<std::monostate>(FTarget); }
    // −1 where the binding has no such index (index 1 is −1 for a plain variable).
    int Index1() const { return FIndex1; }
    int Index2() const { return FIndex2; }
    int Index3() const { return FIndex3; }
    // The bound variable or array when it is of type T, else nullptr.
    template <class T>
    T* Target() const
    {
        T* const* Found = std::get_if<T*>(&FTarget);
        return Found ? *Found : nullptr;
    }
    bool operator==(const TtvBinding& Other) const = default;

private:
    std::variant<std::monostate, bool*, QChar*, int32_t*, uint16_t*, double*, QString*,
                 TResizeBoolean*, TResizeBooleanX2*, TResizeChar*, TResizeCharX2*,
                 TResizeInteger*, TResizeIntegerX2*, TResizeIntegerX3*, TResizeLongint*,
                 TResizeLongintX2*, TResizeDouble*, TResizeDoubleX2*, TResizeString*,
                 TResizeStringX2*, TResizeStringX3*>
        FTarget;
    int FIndex1 = -1;
    int FIndex2 = -1;
    int FIndex3 = -1;
};

// Reads the bound value and writes its display text into Text. Kinds that show nothing of their
// own (the combo box and check box kinds) and a binding of another type than the kind reads
// leave Text as passed. FormatNumber cuts number and string texts to that many characters
// (0: no cut) and is the precision of a real number, FormatDecimal its decimals.
void ValueToText(const TtvBinding& Binding, TtvVariableType Kind, uint8_t FormatNumber,
                 uint8_t FormatDecimal, QString& Text);
QString ValueToText(const TtvBinding& Binding, TtvVariableType Kind, uint8_t FormatNumber = 0,
                    uint8_t FormatDecimal = 0);

// Converts Text by the kind and stores it at the binding; an unbound binding stores nothing.
// Integer and Word values are held to MinValue and MaxValue (0: no limit; a MaxValue of −1 is a
// limit of 0), with the system beep when one is exceeded. A text that is not a number stores 0.
void TextToValue(const QString& Text, const TtvBinding& Binding, TtvVariableType Kind,
                 uint8_t FormatNumber = 0, uint8_t FormatDecimal = 0,
                 bool UseCaseConversion = false, int MinValue = 0, int MaxValue = 0);

// The display text of a real number: FormatDecimal decimals after the locale's separator and
// Precision significant digits (held to 2 .. 18); a value whose integer part needs more digits
// than that is written in the general form with an exponent.
QString FormatRealNumber(double Value, uint8_t Precision, uint8_t FormatDecimal);
// A real number typed with "." or "," whatever the locale, with an optional exponent
// ("1.2E2"); raises EConvertError for anything else, a number beyond a double's range among it.
double ParseRealNumber(const QString& Text);
// True for a number of that form that no double can hold ("9e999").
bool RealNumberOutOfRange(const QString& Text);

// The least number of significant digits a bound control shows a real number with, as the
// preference edits are set.
inline constexpr uint8_t RealEditorPrecision = 10;

// A grid that places a bound control over one of its cells; told after each write-back so that
// it can redraw its current line.
class TtvCellEditorHost {
public:
    virtual ~TtvCellEditorHost() = default;
    virtual void CellEditorClosed(QWidget* Editor) = 0;
};

// The settings a bound edit or combo box hands to the converters (the binding kind, the
// display format, the limits of stored integers), whether it hides after a write-back, and the
// grid that placed it over one of its cells.
class TtvBoundSettings {
public:
    TtvVariableType VariableType() const { return FVarType; }
    void SetVariableType(TtvVariableType Kind) { FVarType = Kind; }
    uint8_t FormatNumber() const { return FFormatNumber; }
    void SetFormatNumber(uint8_t Value) { FFormatNumber = Value; }
    uint8_t FormatDecimal() const { return FFormatDecimal; }
    // The significant digits the control shows its value with: a real number is never shown
    // with fewer than RealEditorPrecision, whatever FormatNumber says, since what the control
    // shows is what it stores back (two digits would turn 29.725 into 30).
    uint8_t ShownFormatNumber() const;
    void SetFormatDecimal(uint8_t Value) { FFormatDecimal = Value; }
    int MinValue() const { return FMinValue; }
    void SetMinValue(int Value) { FMinValue = Value; }
    int MaxValue() const { return FMaxValue; }
    void SetMaxValue(int Value) { FMaxValue = Value; }
    bool HideOnExit() const { return FHideOnExit; }
    void SetHideOnExit(bool Value) { FHideOnExit = Value; }
    TtvCellEditorHost* StringGridControl() const { return FStringGridControl; }
    void SetStringGridControl(TtvCellEditorHost* Grid) { FStringGridControl = Grid; }

protected:
    explicit TtvBoundSettings(TtvVariableType Kind) : FVarType(Kind) {}

    TtvVariableType FVarType;
    uint8_t FFormatNumber = 0;
    uint8_t FFormatDecimal = 0;
    int FMinValue = 0;
    int FMaxValue = 0;
    bool FHideOnExit = false;
    TtvCellEditorHost* FStringGridControl = nullptr;
};

// The window that owns bound controls (the kit's base form implements it): it counts the
// changes its controls report and may forbid them any input. A control finds its owner by
// walking up its parent widgets to the nearest one that implements this.
class TtvChangeSink {
public:
    virtual ~TtvChangeSink() = default;
    // A write-back of Control changed what it shows.
    virtual void ControlChanged(QWidget* Control) = 0;
    // The window was opened read-only: its bound controls let nobody change a value.
    virtual bool ControlsReadOnly() const = 0;
};

TtvChangeSink* FindChangeSink(const QWidget* Control);
// Tells the owner of Control of a change; without an owner nobody is told.
void ReportControlChange(QWidget* Control);
bool IsOwnerReadOnly(const QWidget* Control);
// Whether a focus loss is the user leaving the control: focus taken by a menu or popup, or by
// another application's window, is not.
bool IsControlExit(const QFocusEvent* Event);
// The program replaced the data bound controls show as a whole (a meeting reset, loaded or
// reloaded); a control that still holds a text from before is not to write it over the new data.
// The generation counts such replacements.
void BoundDataReplaced();
uint32_t BoundDataGeneration();
