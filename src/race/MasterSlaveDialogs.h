#pragma once
// The master/slave link's two progress windows, kept apart from the link's logic: the sending
// PC's "Sending File To Slave..." (or "Recovering File From Slave...") and the receiving PC's
// "Receiving file from Master". Both are the kit's lock dialogs with a progress bar and Cancel;
// the link only says what they show and hears when Cancel is pressed. Main thread only.

#include <QString>
#include <functional>
#include <memory>

// Opens the sending window with Text; Cancel stays disabled until StartSendingProgress, and
// pressed, calls OnCancel.
void OpenSendingProgress(const QString& Text, std::function<void()> OnCancel);
void ShowSendingText(const QString& Text);
// The records are about to go: the bar runs to Maximum and Cancel may be pressed.
void StartSendingProgress(int Maximum);
void ShowSendingProgress(int Value);
void CloseSendingProgress();

// Opens the receiving window (closing one still open): its bar runs to Maximum and follows
// Received, read a few times a second; Cancel calls OnCancel.
void OpenReceivingProgress(const QString& Text, int Maximum, std::function<int()> Received, std::function<void()> OnCancel);
void CloseReceivingProgress();

// A wait box (no Cancel) with Text while the link works on, for as long as the holder returned
// is kept: the link's steps that go on from its timer hold it until the last is done.
std::shared_ptr<void> ShowLinkWaitBox(const QString& Text);
