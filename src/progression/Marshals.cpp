#include "progression/Marshals.h"

#include "kit/tvBoundaryRecorder.h"
#include "kit/tvLog.h"
#include "kit/tvStringGrid.h"
#include "shell/MainForm.h"

#include <QLabel>

void SetupMarshals()
{
    if (MainForm == nullptr)
        return;
    TtvStringGrid* Grid = MainForm->MarshalsDisplay;
    Grid->SetCells(0, 0, QStringLiteral("Position"));
    Grid->SetCells(1, 0, QStringLiteral("Name"));
    Grid->SetCells(2, 0, QStringLiteral("Class"));
    MainForm->MarshalsCaptionPanel->setText(QStringLiteral("Marshals"));
}

void DisplayMarshals(int Marshal, bool Speak)
{
    if (!RecordBoundaryCall(QStringLiteral("DisplayMarshals"), Marshal, Speak))
        LogText(QStringLiteral("DisplayMarshals"), QStringLiteral("marshal %1, speak %2").arg(Marshal).arg(Speak));
    SetupMarshals();
}
