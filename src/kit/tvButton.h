#pragma once
// The kit's push button: the program's font, a height that follows the screen density (27
// pixels at 120 pixels per inch), an optional three-quarter size, the caption translated, and
// disabled on a window opened read-only. Its size is set when the button is first shown.

#include <QPushButton>
#include <QString>

// The button height in pixels at 120 pixels per inch.
inline constexpr int ButtonBaseHeight = 27;
inline constexpr int ButtonBaseDensity = 120;

// The height of a button on a screen of PixelsPerInch, and the three-quarter size of a
// dimension (both rounded, halves to the even neighbour).
int ButtonHeightForDensity(int PixelsPerInch);
int SmallButtonDimension(int Pixels);

class TtvButton : public QPushButton {
    Q_OBJECT

public:
    explicit TtvButton(QWidget* Parent = nullptr);
    explicit TtvButton(const QString& Caption, QWidget* Parent = nullptr);

    // One flag under four names, as the windows know it: the button is drawn at three
    // quarters of its size.
    bool Depracated() const { return FDepracated; }
    bool Down() const { return FDepracated; }
    void SetDown(bool Value) { FDepracated = Value; }
    bool AllowLockDown() const { return FDepracated; }
    bool SmallSize() const { return FDepracated; }
    void SetSmallSize(bool Value) { FDepracated = Value; }
    bool UseGraphics() const { return FDepracated; }
    void SetUseGraphics(bool Value) { FDepracated = Value; }

    // What making the button's window does: its height from the main window's density (the
    // width as designed), the small size, the translated caption, and disabled on a read-only
    // window. Runs when the button is first shown.
    void CreateWnd();

protected:
    void showEvent(QShowEvent* Event) override;

private:
    bool FDepracated = false;
    bool FCreated = false;
};
