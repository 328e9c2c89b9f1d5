#pragma once
// The race chooser answered as an operator who takes what it offers: the texts of the items it
// opened with chosen are kept, and OK is clicked with the mouse.

#include "kit/tvCustomDialogForm.h"
#include "progression/WhatRaceForm.h"
#include "support/TestSupport.h"

#include <QListWidget>
#include <QPushButton>
#include <QString>
#include <QTest>

#include <gtest/gtest.h>

inline void AcceptChooserAsOpened(QString& Shown)
{
    RunOnModalDialog([&Shown](TCustomDialogForm* Dialog) {
        auto* Form = qobject_cast<TWhatRaceForm*>(Dialog);
        ASSERT_NE(Form, nullptr);
        for (const QListWidgetItem* Item : Form->RaceListBox->selectedItems())
            Shown += Item->text();
        QTest::mouseClick(Form->OKButton, Qt::LeftButton);
    });
}
