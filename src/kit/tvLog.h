#pragma once
// The trace log: one text file per run into which every routine writes what it does.

#include <QString>
#include <cstdint>

void LogEnter(const QString& Name);
void LogExit(const QString& Name);
void LogText(const QString& Name, const QString& Text);
void LogTextNumber(const QString& Name, const QString& Text, int32_t Number);
void LogNumber(const QString& Name, uint64_t Number);
