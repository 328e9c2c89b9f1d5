#pragma once
// A label that reads as a link: its text underlined in the link colour, activated by a click.

#include <QLabel>

QLabel* NewLinkLabel(const QString& Name, const QString& Caption, QWidget* Parent);
// The caption of such a label, changed in place.
void SetLinkLabelCaption(QLabel* Link, const QString& Caption);
