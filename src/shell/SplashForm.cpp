#include "shell/SplashForm.h"

uint16_t SplashStepCounter = 0;

void ShowSplashScreen(bool Boot) { Q_UNUSED(Boot); }

void ShowSplashProgress(const QString& Text, bool Advance)
{
    Q_UNUSED(Text);
    Q_UNUSED(Advance);
}

bool SplashScreenOpen() { return false; }

void CloseSplashScreen() {}
